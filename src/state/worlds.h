// Worlds, packs and level numbering: the world/pack table, global level numbers, the pack
// progress values and the level-select page of a level.
#pragma once

#include <array>
#include <string_view>

namespace state {

constexpr int kLevelsPerPack = 50;
constexpr int kPackCount = 11;  // packs 1 … 11
constexpr int kWorldCount = 3;  // worlds 0 … 2
constexpr int kLevelsPerPage = 10;

// World names by world index.
inline constexpr std::array<std::string_view, kWorldCount> kWorldNames{"EASY", "MEDIUM", "HARD"};
// The pack each world plays.
inline constexpr std::array<int, kWorldCount> kWorldPacks{1, 2, 4};

constexpr bool validWorld(int world) {
    return world >= 0 && world < kWorldCount;
}
constexpr bool validPack(int pack) {
    return pack >= 1 && pack <= kPackCount;
}

// "EASY", "MEDIUM", "HARD"; empty for an index outside 0 … 2.
constexpr std::string_view worldName(int world) {
    return validWorld(world) ? kWorldNames[world] : std::string_view{};
}
// Pack of a world (1, 2, 4), or 0 for an index outside 0 … 2.
constexpr int packOfWorld(int world) {
    return validWorld(world) ? kWorldPacks[world] : 0;
}
// World index of a pack (0, 1, 2), or -1 for a pack that no world plays.
constexpr int worldOfPack(int pack) {
    for (int w = 0; w < kWorldCount; ++w)
        if (kWorldPacks[w] == pack) return w;
    return -1;
}

// Global level number of level k of pack p: 50·(p − 1) + k.
constexpr int globalLevel(int pack, int k) {
    return kLevelsPerPack * (pack - 1) + k;
}

// Pack progress ("levelMaxP" + p) before anything was completed in the pack: 50·(p − 1).
constexpr int packProgressStart(int pack) {
    return kLevelsPerPack * (pack - 1);
}
// Pack progress stored by the "open the pack" control: 50·p for packs 1 … 7, 50·(p − 1) for 8 … 11
// (so pack 8 stores 350, like pack 7).
constexpr int packProgressOpen(int pack) {
    return pack <= 7 ? kLevelsPerPack * pack : kLevelsPerPack * (pack - 1);
}

// Level-select page (1 … 5) of a button number: 1 up to 10, 2 up to 20, …, 5 above 40.
constexpr int pageOfButton(int number) {
    if (number <= 10) return 1;
    if (number <= 20) return 2;
    if (number <= 30) return 3;
    if (number <= 40) return 4;
    return 5;
}

// Look of a level button for its number and the world's completion record.
enum class ButtonLook { Completed, Open, Locked };
constexpr ButtonLook buttonLook(int id, int completedRecord) {
    if (id <= completedRecord) return ButtonLook::Completed;
    if (id == completedRecord + 1) return ButtonLook::Open;
    return ButtonLook::Locked;
}
// Whether a button of that look takes presses (a locked one only in developer mode).
constexpr bool buttonTakesPresses(ButtonLook look, bool devMode) {
    return look != ButtonLook::Locked || devMode;
}

// The lock over world `world` (1 or 2) on the home screen is shown while the record of the world
// before it is below 20, except in developer mode. World 0 is never locked.
constexpr int kUnlockThreshold = 20;
constexpr bool worldLocked(int world, int recordOfPreviousWorld, bool devMode) {
    return world > 0 && !devMode && recordOfPreviousWorld < kUnlockThreshold;
}

}  // namespace state
