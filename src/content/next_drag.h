// The next block drag that brings the game screen's board closer to the level's stored
// solution, as screen points: where to press (on the block) and where to release (the finger
// position that makes the carried block aim at its target cell). Used by the browser's test
// hooks and by random play, so both drag as a player's finger would.
#pragma once

#include <optional>

#include "platform/math.h"
#include "platform/runtime.h"

namespace content {

struct Drag {
    platform::Vec2 press, release;
};

// nullopt off the game screen, without a readable solution, when the board already matches it,
// or when the pointer cannot reach the block or the target from the current view.
std::optional<Drag> nextSolvingDrag(platform::Runtime& rt);

}  // namespace content
