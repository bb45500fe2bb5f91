// Autoplay planning: the block moves that turn a level's board into its stored solution, in an
// order a player could make them (only uncovered blocks are lifted, and a block is only dropped
// where it lands at its final height), parking blocks on free floor cells when a move must wait.
#pragma once

#include <string>
#include <vector>

#include "levels/save.h"
#include "platform/math.h"

namespace board {

struct PlanPiece {
    std::string name;
    platform::Vec3 position;  // the piece root's world position
    bool movable = false;
};

struct PlannedMove {
    std::size_t piece;        // index into the starting board
    platform::Vec3 from, to;  // root positions before and after
};

struct MovePlan {
    std::vector<PlannedMove> moves;
    std::string error;  // empty when the solution can be reached
    bool ok() const { return error.empty(); }
};

// The board's free floor cells a block may be parked on, lowest x then z first: every cell of
// the board (see boardSizeFor) without a piece and not a target of the solution.
struct PlanBounds {
    float lowest = -20;   // lowest cell coordinate in x and z
    float highest = 60;   // highest cell coordinate
};

// Stack level of a root height: 0 on the ground (y 3.95), 1 at 11.87, ...
int stackLevel(float rootY);
float rootHeight(int level);

// Plans the moves from `start` to `goal`. Pieces are matched by name; fixed pieces must stand
// where the solution has them. Fails with a reason when the solution cannot be reached by
// lifting uncovered blocks.
MovePlan planMoves(const std::vector<PlanPiece>& start, const std::vector<PlanPiece>& goal, PlanBounds bounds);

// The pieces of a level record, with the movable flag from each piece's family and stored code
// (a loaded board can tell better: its movable bodies are the ones on the pick layer).
std::vector<PlanPiece> planPieces(const levels::Save& save);

}  // namespace board
