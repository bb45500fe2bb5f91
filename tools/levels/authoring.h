// The authoring modes of acequia-levels: the solver, the generator and the comparison of the
// water model with the game engine.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "levels/save.h"
#include "puzzle/board.h"
#include "puzzle/solver.h"

namespace authoring {

// A level record from a .json source or a .bytes file; nullopt with the reason in `error`.
std::optional<levels::Save> readRecord(const std::string& file, std::string& error);

// The solver's figures for a board as one JSON object.
std::string solutionJson(const puzzle::Board& board, const puzzle::Solution& s);

int solveCommand(int argc, char** argv);     // solve FILE...
int generateCommand(int argc, char** argv);  // generate --world W --seed S --count N OUT_DIR
int compareCommand(int argc, char** argv);   // compare --engine PATH [--random N --seed S] [FILE...]
int tableCommand(int argc, char** argv);     // table LEVEL_DIR [OUT.md]

}  // namespace authoring
