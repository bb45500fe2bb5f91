/*
 * Checks the move planner on small hand-made boards, without running the game. Solvable boards are
 * planned and the moves are then replayed by a separate model of stacking, so the planner's own
 * idea of a legal move is not taken on trust. Boards without a solution must be refused with a
 * telling message. A last test covers how level records become planner pieces with a movable flag.
 */
#include <gtest/gtest.h>

#include "board/autoplay.h"

using namespace board;
using platform::Vec3;

namespace {

// Cells lie 20 units apart, so at(2, 3) has x 40 and z 60.
Vec3 at(int cx, int cz, int level = 0) { return {cx * 20.0f, rootHeight(level), cz * 20.0f}; }

// Replays a plan on the starting board, checking each move lifts an uncovered block and drops it
// where it lands (on the ground or on top of the stack), and returns the final board.
std::vector<PlanPiece> replay(std::vector<PlanPiece> board, const MovePlan& plan) {
    // Gives the level at which a block would rest in the column of p: one above the highest other
    // block, or 0 for an empty cell. `except` leaves out the moving block, which would otherwise
    // count as its own cover. In a stack with levels 0 and 1, the top block gets 1, its own level,
    // while the bottom one gets 2 and so is seen as covered. Rounding x and z keeps small float
    // differences from splitting a column.
    auto height = [&](Vec3 p, std::size_t except) {
        int h = 0;
        for (std::size_t j = 0; j < board.size(); ++j)
            if (j != except && std::lround(board[j].position.x) == std::lround(p.x) &&
                std::lround(board[j].position.z) == std::lround(p.z))
                h = std::max(h, stackLevel(board[j].position.y) + 1);
        return h;
    };
    for (auto& m : plan.moves) {
        EXPECT_TRUE(board[m.piece].movable);
        EXPECT_EQ(height(board[m.piece].position, m.piece), stackLevel(board[m.piece].position.y))
            << "lifted a covered block";
        // The landing check must come before the position is updated, because it needs the board
        // as it stands with this block lifted.
        EXPECT_EQ(height(m.to, m.piece), stackLevel(m.to.y)) << "dropped where it would not land";
        board[m.piece].position = m.to;
    }
    return board;
}

struct Case {
    const char* what;
    std::vector<PlanPiece> start, goal;
    std::size_t maxMoves;
};

// The swap shows why the bounds matter: RectA moves to a free cell, RectB takes its place, and
// RectA then goes to RectB's old cell, three moves in all.
TEST(Autoplay, ReachesTheSolutionWithLegalMoves) {
    Case cases[] = {
        {"one move", {{"Rect", at(0, 0), true}, {"Fuente", at(1, 1), false}},
         {{"Rect", at(2, 2), true}, {"Fuente", at(1, 1), false}}, 1},
        {"already solved", {{"Rect", at(0, 0), true}}, {{"Rect", at(0, 0), true}}, 0},
        {"swap needs a parking cell",
         {{"RectA", at(0, 0), true}, {"RectB", at(1, 0), true}},
         {{"RectA", at(1, 0), true}, {"RectB", at(0, 0), true}}, 3},
        {"covered block waits for the one on top",
         {{"Low", at(0, 0, 0), true}, {"Top", at(0, 0, 1), true}},
         {{"Low", at(2, 0), true}, {"Top", at(3, 0), true}}, 2},
        {"stack built bottom first",
         {{"Low", at(0, 0), true}, {"Top", at(1, 0), true}},
         {{"Low", at(2, 2, 0), true}, {"Top", at(2, 2, 1), true}}, 2},
        {"identical names keep the blocks already in place",
         {{"Rect", at(0, 0), true}, {"Rect", at(1, 0), true}},
         {{"Rect", at(1, 0), true}, {"Rect", at(3, 3), true}}, 1},
        {"block on a fixed pillar", {{"Fijo", at(1, 1), false}, {"Rect", at(0, 0), true}},
         {{"Fijo", at(1, 1), false}, {"Rect", at(1, 1, 1), true}}, 1},
    };
    for (auto& c : cases) {
        MovePlan plan = planMoves(c.start, c.goal, {-20, 60});
        ASSERT_TRUE(plan.ok()) << c.what << ": " << plan.error;
        // This is an upper bound, so shorter plans pass; the solved board allows 0 and therefore
        // demands an empty plan.
        EXPECT_LE(plan.moves.size(), c.maxMoves) << c.what;
        auto end = replay(c.start, plan);
        // Pieces are matched by name and position, not by index, because blocks with the same name
        // are interchangeable. Two of them cannot share one goal place unnoticed, since the replay
        // already fails a drop onto an occupied level.
        for (std::size_t i = 0; i < end.size(); ++i) {
            bool found = false;
            for (auto& g : c.goal)
                found |= g.name == end[i].name && platform::nearlyEqual(g.position, end[i].position, 0.01f);
            EXPECT_TRUE(found) << c.what << ": " << end[i].name << " not in place";
        }
    }
}

TEST(Autoplay, RefusesSolutionsThatCannotBeReached) {
    struct Bad {
        const char* what;
        std::vector<PlanPiece> start, goal;
        const char* says;
    } cases[] = {
        {"fixed piece moved", {{"Fijo", at(0, 0), false}}, {{"Fijo", at(1, 0), false}}, "fixed piece"},
        {"piece missing from the board", {}, {{"Rect", at(1, 0), true}}, "no piece"},
        {"piece missing from the solution", {{"Rect", at(1, 0), true}}, {}, "no place"},
        {"floating target", {{"Rect", at(0, 0), true}}, {{"Rect", at(1, 0, 2), true}}, "reach"},
    };
    for (auto& c : cases) {
        MovePlan plan = planMoves(c.start, c.goal, {-20, 60});
        EXPECT_FALSE(plan.ok()) << c.what;
        // Only a fragment of the message is compared, so its wording may change around that
        // fragment.
        EXPECT_NE(plan.error.find(c.says), std::string::npos) << c.what << ": " << plan.error;
    }
}

TEST(Autoplay, MovableFlagComesFromTheStoredCode) {
    levels::Save save;
    save.pieza = {"BloqueRecta", "BloqueRecta", "Hierba1Col1"};
    save.fijo = std::vector<std::string>{"N", "Y", "N"};
    save.positionx = {0, 20, 40};
    save.positiony = {3.95f, 3.95f, 3.95f};
    save.positionz = {0, 0, 0};
    auto pieces = planPieces(save);
    ASSERT_EQ(pieces.size(), 3u);
    // The first two pieces share a name and differ only in their code. The first and third share
    // the code N yet must differ in the flag, so the code alone does not decide it.
    EXPECT_TRUE(pieces[0].movable);
    EXPECT_FALSE(pieces[1].movable);
    EXPECT_FALSE(pieces[2].movable);
}

}  // namespace
