// Points of the game screen's board used by input scripts and autoplay: cell centres, the top
// of a cell's stack, and where the main camera sees a world point.
#pragma once

#include <cstdint>
#include <functional>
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

// The piece on the board (a loader-built root) that `n` belongs to, or nullptr.
platform::Node* pieceRootOf(platform::Node* n);
// Whether a node stands over the cell centred at `cell` (x and z within half a cell).
bool overCell(const platform::Node& n, platform::Vec3 cell);

// A finger position aimed at the top of the stack on `cell` (not counting `except`): the pointer
// ray, `offset` away from the finger, must meet on `mask` a node that `accept` takes. Tries the
// centre of the top face first, then points towards its edges, so a stack in front does not
// hide the aim; nullopt when no point works or the finger would leave the screen.
std::optional<platform::Vec2> fingerFor(platform::Runtime& rt, platform::Vec3 cell, const platform::Node* except,
                                        platform::Vec2 offset, std::uint32_t mask,
                                        const std::function<bool(platform::Node*)>& accept);

}  // namespace content
