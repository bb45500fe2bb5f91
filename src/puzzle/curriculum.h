// The three worlds' teaching order: which mechanics level k of a world brings, on which board, and
// how many moves it must take. World 0 "EASY" (global 1 ... 50), 1 "MEDIUM" (51 ... 100),
// 2 "HARD" (151 ... 200).
#pragma once

#include <string>
#include <vector>

#include "puzzle/board.h"
#include "puzzle/generator.h"

namespace puzzle {

inline constexpr int kLevelsPerWorld = 50;

// World index of "EASY", "MEDIUM" or "HARD"; -1 for another name.
int worldIndex(const std::string& name);
// Global level number of level k of world w (packs 1, 2 and 4).
int globalLevel(int world, int k);

// The recipe of level k (1 ... 50) of world w.
Recipe recipeFor(int world, int k);

// What a level shows the player, read from its board and its solution: colours, cascades and
// their heights, centre inlets, drains, stacks, T and cross junctions, chains of basins,
// coloured goals, stone fountains, centre inlets fed by two cascades, decoys, obstacles, parking.
std::vector<std::string> mechanicsOf(const Board& start, const Board& solution);

}  // namespace puzzle
