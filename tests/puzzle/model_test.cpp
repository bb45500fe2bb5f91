// The water model on the packaged proof boards and on small boards built in place.
#include <gtest/gtest.h>

#include <string>

#include "levels/nrbf.h"
#include "platform/files.h"
#include "puzzle/board.h"
#include "puzzle/water_model.h"

namespace {

// A missing file or a refused board is a non-fatal failure that carries the name, and the function
// then hands back an empty Board, so a loop over many levels still goes on to the next one.
puzzle::Board packaged(const std::string& name) {
    auto bytes = platform::files::readFile(std::string(ACEQUIA_LEVELS_DIR) + "/" + name + ".bytes");
    EXPECT_TRUE(bytes) << name;
    if (!bytes) return {};
    auto decoded = levels::decodeSave(*bytes);
    EXPECT_TRUE(decoded.ok()) << name;
    auto board = puzzle::fromSave(*decoded.save);
    EXPECT_TRUE(board.board) << name << ": " << board.error;
    return board.board ? *board.board : puzzle::Board{};
}

// Each number is read twice: "gm" plus the number is the board as laid out, "so" plus the number
// the same level with its solution.
TEST(WaterModel, EveryProofBoardIsUnsolvedAsLaidOutAndSolvedAsItsSolution) {
    for (int n : {1, 2, 3, 10, 51, 151, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115}) {
        SCOPED_TRACE("level " + std::to_string(n));
        EXPECT_FALSE(puzzle::settle(packaged("gm" + std::to_string(n))).solved());
        puzzle::Flow solved = puzzle::settle(packaged("so" + std::to_string(n)));
        EXPECT_TRUE(solved.solved());
        // Filled goals are not enough here: a solution in which two colours reach one piece
        // together fails even when it counts as solved.
        EXPECT_FALSE(solved.anyContested());
    }
}

// The name must be one that kindOf knows, because its result is dereferenced without a test. Level
// 0 is the ground, so a raised piece needs another piece listed at the same col and row one level
// lower.
puzzle::Piece piece(const std::string& name, int col, int row, int level = 0, std::string code = "N") {
    puzzle::Piece p;
    p.name = name;
    p.code = code;
    p.kind = *puzzle::kindOf(name);
    p.col = col, p.row = row, p.level = level;
    // Both conditions must hold: code "Y" pins even a liftable kind, and code "N" does not free a
    // kind that cannot be lifted.
    p.movable = p.kind.liftable && code == "N";
    return p;
}

// Small boards (5x5), one mechanic each: what the water does there.
TEST(WaterModel, SmallBoards) {
    struct Case {
        const char* what;
        std::vector<puzzle::Piece> pieces;
        bool solved;
    };
    // Several cases differ from a neighbour in one piece, so a wrong result points at one rule.
    // With Hierba1a at level 1 on a BloqueFijo, the block at (1, 0) lies one level below the
    // water: BloqueRecta leaves the basin dry, BloqueRectaCentro fills it.
    const Case cases[] = {
        {"a straight run", {piece("Hierba1a", 0, 0), piece("BloqueRecta", 1, 0), piece("CubaFuente1", 2, 0)}, true},
        {"a basin of another colour refuses", {piece("Hierba2a", 0, 0), piece("BloqueRecta", 1, 0), piece("CubaFuente1", 2, 0)}, false},
        {"a straight does not turn", {piece("Hierba1a", 0, 0), piece("BloqueRecta", 1, 0), piece("CubaFuente1", 1, 1)}, false},
        {"a curve turns to +z", {piece("Hierba1a", 0, 0), piece("BloqueCurva1", 1, 0), piece("CubaFuente1", 1, 1)}, true},
        {"one level down needs a centre inlet",
         {piece("BloqueFijo", 0, 0), piece("Hierba1a", 0, 0, 1), piece("BloqueRecta", 1, 0), piece("CubaFuente1", 2, 0)}, false},
        {"a cascade onto a centre inlet",
         {piece("BloqueFijo", 0, 0), piece("Hierba1a", 0, 0, 1), piece("BloqueRectaCentro", 1, 0), piece("CubaFuente1", 2, 0)}, true},
        {"a drain into the block below",
         {piece("BloqueFijo", 0, 0), piece("Hierba1a", 0, 0, 1), piece("BloqueRectaSexta", 1, 0, 0, "Y"),
          piece("BloqueRectaSexta", 1, 0, 1), piece("CubaFuente1", 2, 0)}, true},
        {"a coloured goal takes its colour",
         {piece("Hierba3a", 0, 0), piece("BloqueRecta", 1, 0), piece("CuFuenteGCol3", 2, 0)}, true},
        {"a chain of basins",
         {piece("Hierba1a", 0, 0), piece("CubaFuente1", 1, 0), piece("BloqueRecta", 2, 0), piece("CubaFuente1", 3, 0)}, true},
        {"two raised fountains cascade onto one centre inlet",
         {piece("BloqueFijo", 0, 2), piece("Hierba1a", 0, 2, 1), piece("BloqueFijo", 2, 2), piece("Hierba1b", 2, 2, 1),
          piece("BloqueTeCentro", 1, 2), piece("CubaFuente1", 1, 3)}, true},
        {"a stone fountain pours at its own level",
         {piece("PiedraFuente5Recta", 0, 0, 0, "Y"), piece("BloqueRecta", 1, 0), piece("CubaFuente1", 2, 0)}, true},
        {"a stone fountain does not pour down",
         {piece("BloqueFijo", 0, 0), piece("PiedraFuente5Recta", 0, 0, 1, "Y"), piece("BloqueRectaCentro", 1, 0),
          piece("CubaFuente1", 2, 0)}, false},
    };
    for (const Case& c : cases) {
        puzzle::Board b;
        b.pieces = c.pieces;
        EXPECT_EQ(puzzle::settle(b).solved(), c.solved) << c.what;
    }
}

TEST(WaterModel, TwoColoursReachingAPieceTogetherAreContested) {
    puzzle::Board b;
    // The pieces stand in columns 0 to 4 in list order, so an index into the flow is also the
    // column. Each fountain has one block to cross before the middle one, so both colours reach
    // index 2 together.
    b.pieces = {piece("Hierba1a", 0, 0), piece("BloqueRecta", 1, 0), piece("BloqueRecta", 2, 0),
                piece("BloqueRecta", 3, 0), piece("Hierba2b", 4, 0)};
    puzzle::Flow f = puzzle::settle(b);
    EXPECT_EQ(f.colour[1], 1);
    EXPECT_EQ(f.colour[3], 2);
    EXPECT_TRUE(f.contested[2]);
}

TEST(WaterModel, UnknownPiecesAndOffGridPiecesAreRefusedWithAReason) {
    levels::Save s;
    s.pieza = {"Tuberia"};
    s.positionx = {0}, s.positiony = {3.95f}, s.positionz = {0};
    EXPECT_NE(puzzle::fromSave(s).error.find("Tuberia"), std::string::npos);
    s.pieza = {"BloqueRecta"};
    // The name is valid by now, so only the position can be refused: x = 5 falls between the cells
    // at 0 and 20.
    s.positionx = {5};
    EXPECT_NE(puzzle::fromSave(s).error.find("cell"), std::string::npos);
    // x goes back onto a cell so that only the height is wrong: 11.87 = 3.95 + 7.92 is level 1,
    // and the save holds no piece below it.
    s.positionx = {0}, s.positiony = {11.87f};
    EXPECT_NE(puzzle::fromSave(s).error.find("nothing"), std::string::npos);
}

}  // namespace
