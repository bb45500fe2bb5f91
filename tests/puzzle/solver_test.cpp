// The solver on the packaged levels: fewest moves as the stored solution shows them.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "levels/nrbf.h"
#include "platform/files.h"
#include "puzzle/generator.h"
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

namespace {

puzzle::Piece block(const std::string& name, int col, int row, int level = 0, bool movable = true) {
    puzzle::Piece p;
    p.name = name;
    p.code = movable ? "N" : "Y";
    p.kind = *puzzle::kindOf(name);
    p.col = col, p.row = row, p.level = level;
    p.movable = movable && p.kind.liftable;
    return p;
}

// A 5x5 board where parking matters: the curve on top of a stack must leave first, and its place
// (2,1) is still an empty cell with no occupied neighbour when it goes there. Three moves solve it
// (curve to (2,1), straight to (1,1), cross to (2,2)); offering one parking cell costs a fourth.
puzzle::Board parkingBoard() {
    puzzle::Board b;
    b.pieces = {block("Hierba1a", 0, 1, 0, false),   block("CubaFuente1", 2, 3, 0, false),
                block("BloqueCruz", 4, 4, 0),        block("BloqueRecta", 4, 4, 1),
                block("BloqueCurva1", 4, 4, 2)};
    return b;
}

// Small random boards: a fountain, a basin, a fixed block now and then, two to four movable
// blocks, some of them stacked.
puzzle::Board smallBoard(puzzle::Random& pick) {
    static const char* shapes[] = {"BloqueRecta", "BloqueCurva1", "BloqueCurva3", "BloqueTe", "BloqueCruz"};
    puzzle::Board b;
    b.size = 5;
    auto put = [&](puzzle::Piece p) {
        p.level = b.height(p.col, p.row);
        if (p.level <= 2 && (p.level == 0 || b.pieces[static_cast<std::size_t>(b.at(p.col, p.row, p.level - 1))].movable ||
                             !p.movable))
            b.pieces.push_back(p);
    };
    put(block("Hierba1a", 0, pick.below(5), 0, false));
    put(block("CubaFuente1", pick.between(2, 4), pick.below(5), 0, false));
    if (pick.chance(40)) put(block("BloqueFijo", pick.between(1, 4), pick.below(5), 0, false));
    const int n = pick.between(2, 4);
    for (int i = 0; i < n; ++i) {
        // Stacks on the far corner half the time, so that blocks must leave in order.
        const bool stack = pick.chance(50);
        put(block(shapes[pick.below(5)], stack ? 4 : pick.below(5), stack ? 4 : pick.below(5)));
    }
    return b;
}

}  // namespace

TEST(Solver, OneParkingCellForAllCanMissTheFewestMoves) {
    const puzzle::Board b = parkingBoard();
    puzzle::Solution plain = puzzle::solve(b);
    EXPECT_EQ(plain.fewestMoves, 3);
    EXPECT_TRUE(plain.exact);
    puzzle::SolveLimits shortcut;
    shortcut.parkingShortcut = true;
    puzzle::Solution parked = puzzle::solve(b, shortcut);
    EXPECT_EQ(parked.fewestMoves, 4);
    EXPECT_FALSE(parked.exact) << "a search with the shortcut proves nothing beyond one move";
    EXPECT_LE(parked.lowerBound, plain.fewestMoves) << "and claims no bound it has not earned";
}

// Over many small boards: the shortcut never finds fewer moves than the plain search (its moves
// are a subset), agrees whenever one move solves, and what it calls proven holds.
TEST(Solver, TheShortcutAgainstThePlainSearchOnSmallBoards) {
    puzzle::Random pick(11);
    int solvable = 0, differ = 0;
    puzzle::SolveLimits plainLimits{3, 50000}, shortcutLimits{3, 50000, true};
    for (int i = 0; i < 200; ++i) {
        const puzzle::Board b = smallBoard(pick);
        SCOPED_TRACE("board " + std::to_string(i));
        const puzzle::Solution plain = puzzle::solve(b, plainLimits);
        const puzzle::Solution parked = puzzle::solve(b, shortcutLimits);
        if (plain.solvedAtStart || plain.fewestMoves < 0) continue;
        ++solvable;
        ASSERT_TRUE(plain.exact);
        if (parked.fewestMoves < 0) continue;
        EXPECT_GE(parked.fewestMoves, plain.fewestMoves);
        if (plain.fewestMoves == 1) {
            EXPECT_EQ(parked.fewestMoves, 1);
        }
        if (parked.exact) {
            EXPECT_EQ(parked.fewestMoves, plain.fewestMoves);
        }
        EXPECT_LE(parked.lowerBound, plain.fewestMoves);
        differ += parked.fewestMoves != plain.fewestMoves;
    }
    EXPECT_GT(solvable, 30) << "the boards are puzzles often enough to say something";
    std::cout << solvable << " solvable boards, the shortcut longer on " << differ << "\n";
}
