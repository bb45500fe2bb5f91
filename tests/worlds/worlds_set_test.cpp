// The figures of the level set as the solver sees them: the fewest moves climb through the
// worlds, nothing after the first five levels is solved in one move, decoys from the middle of
// EASY on, every level is its own board, every solution is solved in the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>

#include "authoring.h"
#include "generator_mode.h"
#include "puzzle/curriculum.h"
#include "puzzle/water_model.h"

namespace {

puzzle::Board load(const std::string& stem) {
    std::string error;
    auto save = authoring::readRecord(std::string(ACEQUIA_LEVELS_DIR) + "/" + stem + ".bytes", error);
    EXPECT_TRUE(save) << stem << ": " << error;
    if (!save) return {};
    auto b = puzzle::fromSave(*save);
    EXPECT_TRUE(b.board) << stem << ": " << b.error;
    return b.board ? *b.board : puzzle::Board{};
}

// A board as a sorted list of (name, place): the same board whatever the piece order.
std::vector<std::tuple<std::string, int, int, int>> shape(const puzzle::Board& b) {
    std::vector<std::tuple<std::string, int, int, int>> out;
    for (const auto& p : b.pieces) out.push_back({p.name, p.col, p.row, p.level});
    std::sort(out.begin(), out.end());
    return out;
}

TEST(WorldSet, FiguresClimbAndEveryLevelIsItsOwnBoard) {
    struct World {
        int index, size, minMoves, maxMoves;
    };
    std::set<std::vector<std::tuple<std::string, int, int, int>>> boards;
    for (World w : {World{0, 5, 1, 3}, World{1, 6, 3, 6}, World{2, 7, 6, 99}}) {
        int withDecoys = 0;
        for (int k = 1; k <= puzzle::kLevelsPerWorld; ++k) {
            const std::string n = std::to_string(puzzle::globalLevel(w.index, k));
            SCOPED_TRACE("level " + n);
            puzzle::Board start = load("gm" + n), solution = load("so" + n);
            EXPECT_EQ(start.size, w.size);
            EXPECT_TRUE(puzzle::settle(solution).solved());
            EXPECT_FALSE(puzzle::settle(solution).anyContested());
            EXPECT_TRUE(boards.insert(shape(start)).second) << "the same board as an earlier level";
            authoring::LevelFigures f = authoring::figuresOf(start, solution, 4000);
            const int moves = f.fewest >= 0 ? f.fewest : f.lowerBound;
            EXPECT_GE(moves, w.index == 0 && k <= 5 ? 1 : std::max(2, w.minMoves)) << "too few moves";
            if (f.fewest >= 0) {
                EXPECT_LE(f.fewest, w.maxMoves);
            }
            if (k > 25 || w.index > 0) withDecoys += f.decoys > 0;
        }
        if (w.index == 0) {
            EXPECT_GE(withDecoys, 20) << "decoys from the middle of EASY on";
        }
    }
}

}  // namespace

namespace {

// The levels of a world that show `mechanic`, as the table reads them.
std::vector<int> levelsShowing(int world, const std::string& mechanic) {
    std::vector<int> out;
    for (int k = 1; k <= puzzle::kLevelsPerWorld; ++k) {
        const std::string n = std::to_string(puzzle::globalLevel(world, k));
        const auto shown = puzzle::mechanicsOf(load("gm" + n), load("so" + n));
        if (std::find(shown.begin(), shown.end(), mechanic) != shown.end()) out.push_back(k);
    }
    return out;
}

}  // namespace

// EASY brings its elements one at a time, in this order, a few levels apart, and stays one
// colour; HARD has a few levels of stone fountains and of centre inlets fed twice.
TEST(WorldSet, EasyTeachesOneElementAtATimeAndHardHasEveryElement) {
    struct First {
        const char* mechanic;
        int level;
    };
    for (First f : {First{"straight", 1}, {"curve", 1}, {"obstacle", 11}, {"T junction", 15},
                    {"chain of basins", 21}, {"decoy", 25}, {"cross", 31}, {"cascade 1", 38}, {"centre inlet", 38}}) {
        const std::vector<int> at = levelsShowing(0, f.mechanic);
        ASSERT_FALSE(at.empty()) << f.mechanic;
        EXPECT_EQ(at.front(), f.level) << f.mechanic << " comes first on another level";
    }
    for (const char* never : {"2 colours", "coloured goal", "stack", "unstacking", "drain"})
        EXPECT_TRUE(levelsShowing(0, never).empty()) << never << " in EASY";
    for (const char* element : {"stone fountain", "centre inlet fed twice"})
        EXPECT_GE(levelsShowing(2, element).size(), 3u) << element << " in HARD";
}
