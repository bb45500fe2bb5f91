// The solver on the packaged levels: fewest moves as the stored solution shows them.
#include <gtest/gtest.h>

#include <string>

#include "levels/nrbf.h"
#include "platform/files.h"
#include "puzzle/solver.h"
#include "puzzle/water_model.h"

namespace {

puzzle::Board packaged(const std::string& name) {
    auto bytes = platform::files::readFile(std::string(ACEQUIA_LEVELS_DIR) + "/" + name + ".bytes");
    if (!bytes) return {};
    auto decoded = levels::decodeSave(*bytes);
    auto board = puzzle::fromSave(*decoded.save);
    return board.board ? *board.board : puzzle::Board{};
}

TEST(Solver, FewestMovesOfTheProofBoards) {
    struct Case {
        int level, moves;
    };
    for (Case c : {Case{101, 1}, {102, 2}, {109, 1}, {111, 1}, {115, 2}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        puzzle::Board b = packaged("gm" + std::to_string(c.level));
        puzzle::Solution s = puzzle::solve(b);
        EXPECT_EQ(s.fewestMoves, c.moves);
        EXPECT_TRUE(s.exact);
        ASSERT_EQ(static_cast<int>(s.moves.size()), c.moves);
        for (const auto& m : s.moves) puzzle::apply(b, m);
        EXPECT_TRUE(puzzle::settle(b).solved()) << "the moves it gives solve the board";
    }
}

TEST(Solver, ASolvedBoardNeedsNoMoveAndALimitIsReportedAsSuch) {
    EXPECT_TRUE(puzzle::solve(packaged("so101")).solvedAtStart);
    puzzle::Solution capped = puzzle::solve(packaged("gm102"), {1, 100000});
    EXPECT_EQ(capped.fewestMoves, -1);
    EXPECT_EQ(capped.provenDepth, 1) << "no solution of one move, and nothing said beyond";
}

TEST(Solver, MovesNeverLandOnRefusingPiecesOrCoveredBlocks) {
    puzzle::Board b = packaged("gm111");
    for (const puzzle::Move& m : puzzle::legalMoves(b)) {
        int top = b.at(m.toCol, m.toRow, m.toLevel - 1);
        if (top >= 0) {
            EXPECT_FALSE(b.pieces[top].kind.refusesDrop) << b.pieces[top].name;
        }
        EXPECT_LT(b.at(m.fromCol, m.fromRow, m.fromLevel + 1), 0) << "a covered block was lifted";
        EXPECT_EQ(b.at(m.toCol, m.toRow, m.toLevel), -1);
    }
}

}  // namespace
