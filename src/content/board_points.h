// Points of the game screen's board used by input scripts and autoplay: cell centres, the top
// of a cell's stack, and where the main camera sees a world point.
#pragma once

#include <optional>

#include "platform/math.h"
#include "platform/node.h"
#include "platform/runtime.h"

namespace content {

// Cells a side of the board on the game screen (5 when no level is loaded).
int boardSize();
// The floor centre of cell (column, row), counted from the board's lowest cell; nullopt off the board.
std::optional<platform::Vec3> cellCentre(int column, int row);
// Height of the top of the stack standing on the cell at `cell` (0 for an empty cell), not
// counting `except`.
float stackTop(platform::Vec3 cell, const platform::Node* except);
// Screen point of a world point for the main camera; nullopt without a camera or behind it.
std::optional<platform::Vec2> screenPointOf(platform::Runtime& rt, platform::Vec3 world);

// How far the carry ray is from the finger while a block is carried (screen units).
platform::Vec2 carryOffset(platform::Runtime& rt);

}  // namespace content
