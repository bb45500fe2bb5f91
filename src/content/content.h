// The game's authored content: piece templates and screens registered with the runtime, and the
// report the headless runner prints for a game screen.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime.h"

namespace content {

// Registers every template and screen of the game with the runtime (once per runtime).
void registerAll(platform::Runtime& rt);

// Starts the game screen on global level `level` (optionally showing the stored solution).
// Returns false with a reason when the level cannot be started.
bool startGame(platform::Runtime& rt, int level, bool solution, std::string* why);

// One JSON object describing the game screen's board: level, pieces, goals, markers, solved,
// frames, hash (content/board_hash.h) and more as the game grows. Empty when no game screen is
// showing.
std::string gameReport(platform::Runtime& rt);

// The board's water, one entry per loaded piece: [x, y, z, water colour (0 dry), goal piece (0/1),
// goal marker up (0/1)], as a JSON array. Empty when no game screen is showing.
std::string waterReport(platform::Runtime& rt);

// The screen point of a named point of an input script, or nullopt when there is no such point:
// "cell:C:R" the top of the stack on board cell column C, row R (a press there picks its top
// block); "drop:C:R" where to hold the finger so a carried block aims at that cell.
std::optional<platform::Vec2> resolveScriptPoint(platform::Runtime& rt, std::string_view name);

// Outcome of autoplay.
struct AutoplayResult {
    bool ok = false;        // every planned drag landed and the level is solved
    int moves = 0;          // drags made
    int turns = 0;          // quarter turns of the view made by swipes
    int frames = 0;         // frames run
    std::string message;    // what went wrong, or a one-line summary
};

// Solves the level on the game screen the way a player would: plans the block moves from the
// board to the level's stored solution and makes each one as a pointer drag (press on the
// block, move to the target cell, release), turning the view by swipes when a block or cell
// cannot be reached from it, running frames at `frameTime` until the level is solved or a drag
// lands from none of the four views.
AutoplayResult autoplay(platform::Runtime& rt, float frameTime);

}  // namespace content
