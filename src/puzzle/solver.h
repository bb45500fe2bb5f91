// The solver: the fewest block moves that solve a board, searched breadth first over the
// arrangements of the movable blocks. A move lifts a movable block with nothing on it and drops
// it on another cell of the board, on top of whatever stands there, unless the top piece refuses
// a block (basins, coloured goals, brick fountains, walls) or the block would stand above the
// dragging's height limit. Identical blocks are interchangeable. Every drop is searched: taking
// the empty cells with no occupied neighbour as one "parking cell" can lose the fewest moves (a
// block that must leave a stack first and whose place is still such a cell), so that shortcut is
// only an option, and a search that uses it proves nothing.
#pragma once

#include <cstddef>
#include <vector>

#include "puzzle/board.h"

namespace puzzle {

struct Move {
    int piece;                          // index into the board's pieces
    int fromCol, fromRow, fromLevel;
    int toCol, toRow, toLevel;
};

struct SolveLimits {
    int maxDepth = 12;               // moves
    std::size_t maxStates = 400000;  // arrangements kept before the search stops
    // Offer one empty cell with no occupied neighbour instead of each: faster, but the fewest
    // found is then only an upper bound (exact stays false, nothing is proven).
    bool parkingShortcut = false;
};

struct Solution {
    bool solvedAtStart = false;
    int fewestMoves = -1;       // -1: no solution found within the limits
    int provenDepth = 0;        // no arrangement of up to this many moves solves the board
    std::vector<Move> moves;    // one shortest solution
    int solvedArrangements = 0; // distinct solved arrangements at the fewest moves; -1 not counted
    std::size_t states = 0;     // arrangements visited
    int movableBlocks = 0;
    int branching = 0;          // moves possible from the start
    int lowerBound = 0;         // no solution has fewer moves than this
    bool exact = false;         // fewestMoves is proven the fewest (no shorter one was missed)
};

// Highest level a dropped block may take (its target must stay below the dragging's limit).
inline constexpr int kMaxDropLevel = 6;

// The moves possible on `board`: every uncovered movable block to every cell that takes it.
std::vector<Move> legalMoves(const Board& board);
// The same with the empty cells that have no occupied neighbour offered once (the first in
// column order): the moves near the pieces. The generator scrambles with these.
std::vector<Move> movesNearPieces(const Board& board);
// `board` after `m`.
void apply(Board& board, const Move& m);

Solution solve(const Board& board, SolveLimits limits = {});

// A quick lower bound on the moves a board needs: for each colour, a chain of neighbouring cells
// must lead from one of its fixed sources to each of its goals, and every cell of the chain that
// holds no water-carrying piece needs at least one block brought in. Pieces hold one colour, so
// the bounds of the colours add up.
int movesLowerBound(const Board& board);

}  // namespace puzzle
