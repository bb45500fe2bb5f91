// World/pack table, global numbers, pack progress values, pages and the button and world locks.
#include <gtest/gtest.h>

#include "state/worlds.h"

using namespace state;

// A global number is 50·(pack − 1) + k, so level 7 of pack 4 is 150 + 7 = 157. k is neither
// clamped nor carried over: level 51 of pack 1 gives 51, the same number as level 1 of pack 2.
TEST(Numbering, GlobalLevelOfPackAndLevel) {
    struct Case {
        int pack, k, global;
    };
    const Case cases[] = {
        {1, 1, 1},   {1, 50, 50},  {2, 1, 51},    {2, 50, 100}, {4, 1, 151},
        {4, 7, 157}, {4, 50, 200}, {11, 50, 550}, {1, 51, 51},  // the next-level step after level 50 stays in
                                                                // the pack's numbering
    };
    for (const auto& c : cases)
        EXPECT_EQ(globalLevel(c.pack, c.k), c.global) << "pack " << c.pack << " k " << c.k;
}

// World and pack numbers do not run in step: world 2 plays pack 4, and pack 3 belongs to no world.
// A failed lookup gives pack 0 in one direction but −1 in the other, because 0 is itself a valid
// world.
TEST(Numbering, WorldsPlayPacksOneTwoAndFour) {
    struct Case {
        int world;
        std::string_view name;
        int pack;
    };
    const Case cases[] = {{0, "EASY", 1}, {1, "MEDIUM", 2}, {2, "HARD", 4}, {3, "", 0}, {-1, "", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(worldName(c.world), c.name) << c.world;
        EXPECT_EQ(packOfWorld(c.world), c.pack) << c.world;
        if (c.pack) {
            EXPECT_EQ(worldOfPack(c.pack), c.world);
        }
    }
    EXPECT_EQ(worldOfPack(3), -1);
    EXPECT_EQ(worldOfPack(0), -1);
}

TEST(Numbering, PackProgressStartAndOpenValues) {
    // Pack reset stores 50·(p − 1); pack open stores 50·p up to pack 7, then 50·(p − 1): pack 8 gives 350.
    const int start[] = {0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500};
    const int open[] = {50, 100, 150, 200, 250, 300, 350, 350, 400, 450, 500};
    // Packs count from 1 and the arrays from 0, hence p − 1. Both arrays hold eleven values, so a
    // larger kPackCount needs new entries here.
    for (int p = 1; p <= kPackCount; ++p) {
        EXPECT_EQ(packProgressStart(p), start[p - 1]) << p;
        EXPECT_EQ(packProgressOpen(p), open[p - 1]) << p;
    }
}

// Ten buttons share a page, so 10 is still on page 1 and 11 starts page 2. Numbers past either end
// stay on the nearest page: 0 gives 1 and 51 gives 5.
TEST(Numbering, PageOfButtonNumber) {
    struct Case {
        int number, page;
    };
    const Case cases[] = {{0, 1},  {1, 1},  {9, 1},  {10, 1}, {11, 2}, {20, 2}, {21, 3},
                          {30, 3}, {31, 4}, {40, 4}, {41, 5}, {50, 5}, {51, 5}};
    for (const auto& c : cases) EXPECT_EQ(pageOfButton(c.number), c.page) << c.number;
}

// Buttons up to the record are completed, the one right after it is open and the rest are locked:
// with record 9, button 10 is open and 11 is locked. Developer mode lets locked buttons take
// presses without changing their look.
TEST(Numbering, ButtonLookFollowsTheWorldRecord) {
    struct Case {
        int id, record;
        ButtonLook look;
        bool presses, pressesInDevMode;
    };
    const Case cases[] = {
        {1, 0, ButtonLook::Open, true, true},     // fresh install: button 1 open
        {2, 0, ButtonLook::Locked, false, true},  // ... the others locked
        {50, 0, ButtonLook::Locked, false, true},  {9, 9, ButtonLook::Completed, true, true},
        {1, 9, ButtonLook::Completed, true, true}, {10, 9, ButtonLook::Open, true, true},
        {11, 9, ButtonLook::Locked, false, true},  {50, 50, ButtonLook::Completed, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(buttonLook(c.id, c.record), c.look) << c.id << " record " << c.record;
        EXPECT_EQ(buttonTakesPresses(c.look, false), c.presses) << c.id;
        EXPECT_EQ(buttonTakesPresses(c.look, true), c.pressesInDevMode) << c.id;
    }
}

// World 0 is open even with a record of 0. Worlds 1 and 2 open once the previous record reaches
// 20, so 19 still locks them, unless developer mode is on.
TEST(Numbering, WorldLocksOpenAtTwentyLevels) {
    struct Case {
        int world, previousRecord;
        bool dev, locked;
    };
    const Case cases[] = {
        {0, 0, false, false},  {1, 0, false, true},   {1, 19, false, true},
        {1, 20, false, false}, {1, 50, false, false}, {2, 19, false, true},
        {2, 20, false, false}, {1, 0, true, false},   {2, 0, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(worldLocked(c.world, c.previousRecord, c.dev), c.locked)
            << "world " << c.world << " previous record " << c.previousRecord << " dev " << c.dev;
}
