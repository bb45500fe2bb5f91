// Shared pieces of the generate and compare modes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "puzzle/board.h"
#include "puzzle/solver.h"

namespace authoring {

struct CompareResult {
    bool ran = false;           // the engine played the board
    bool contested = false;     // the model saw two colours reach a piece at nearly the same time
    bool engineSolved = false;  // every goal marker up in the engine
    bool modelSolved = false;
    std::vector<std::string> problems;  // disagreements, one line each
};

// Plays `board` in the engine (`engine` is the acequia program) and compares it with the model.
CompareResult compareBoard(const std::string& engine, const puzzle::Board& board, const std::filesystem::path& scratch);

// `count` boards from the generator for the comparison: solved boards, their scrambled starts and
// near-solutions with one block off, named "random-<seed>-<i>-<what>".
std::vector<std::pair<std::string, puzzle::Board>> randomBoards(int count, std::uint64_t seed);

// The solver's figures of a packaged level: the fewest moves (-1 when not proven), the lower
// bound, decoys and the search itself.
struct LevelFigures {
    puzzle::Solution solution;
    int fewest = -1;
    int lowerBound = 0;
    int decoys = 0;
};
LevelFigures figuresOf(const puzzle::Board& start, const puzzle::Board& solution, std::size_t states = 30000);

}  // namespace authoring
