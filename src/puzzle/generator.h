// The level generator: builds a solved board from a mix of mechanics (routes of water from
// fountains to basins through channel blocks, cascades from raised fountains and raised runs,
// drains into a block below, T and cross junctions, chains of basins, several colours, fixed
// obstacles), takes some route blocks out of place into a start the player can reach the solution
// from, adds decoy blocks, and keeps the level only when the solver proves it: unsolved at the
// start, solvable in about as many moves as intended and no fewer than asked. Deterministic for a
// seed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "puzzle/board.h"
#include "puzzle/solver.h"

namespace puzzle {

// Small deterministic generator (splitmix64), the same on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    int below(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }

private:
    std::uint64_t state_;
};

// What a level is made of.
struct Recipe {
    int size = 5;
    int colours = 1;
    int routeMin = 2, routeMax = 4;   // channel blocks per route
    int keyBlocks = 1;                // route blocks taken out of place
    int decoys = 0;                   // movable blocks the solution does not need
    int obstacles = 0;                // fixed blocks standing about
    int fountainHeight = 0;           // levels a fountain stands raised (a cascade from it)
    bool raisedRun = false;           // a run on fixed supports ending in a cascade
    bool drain = false;               // a drain block stacked onto a fixed drain block
    bool junction = false;            // a T splitting a route to two basins
    bool cross = false;               // runs along z through crosses
    bool chain = false;               // a basin in the middle of a route
    bool colouredGoal = false;        // coloured goal pieces instead of basins
    bool stackedStart = false;        // key blocks start stacked on others (must be unstacked)
    int movesMin = 1, movesMax = 3;   // fewest moves the solver must find
    std::string dress = "Bloque";     // channel dress: "Bloque" or "Piedra"
    int dressVariant = 0;             // texture variants of fixed pieces and fountains
    bool looseRouteBlocks = true;     // route blocks left in place may still be movable
    bool featureKey = false;          // the piece a level is about (T, cross, centre inlet) is a key
    bool obstacleAhead = false;       // the first obstacle stands where the water would go on
    int decoyKinds = 7;               // decoys from the first N shapes: straight, curves, T, cross,
                                      // straight and cross with a centre inlet
    bool stoneFountain = false;       // colour 1 pours from a fixed stone fountain on the ground
    bool doubleFeed = false;          // two raised fountains cascade onto one centre inlet
    std::vector<std::string> needs;   // mechanics the level must show (curriculum names)
    std::vector<std::string> allows;  // when not empty, the only mechanics the level may show
};

struct Generated {
    Board start, solution;
    Solution solved;      // the solver's figures for the start
    int intendedMoves = 0;
    std::vector<std::string> mechanics;  // what the board uses
    int attempts = 0;
};

// One level for `recipe`, trying up to `attempts` boards; nullopt when none passed.
std::optional<Generated> generate(const Recipe& recipe, std::uint64_t seed, int attempts = 400,
                                  SolveLimits limits = {});

// A grade from what the solver sees: moves, movable blocks, decoys, branching, colours, heights.
double grade(const Board& start, int moves, int decoys, int branching);
// Movable blocks that stand in the same place at the start and in the solution (pieces in the
// same order in both, as the generator writes them).
int decoysOf(const Board& start, const Board& solution);

}  // namespace puzzle
