// What must hold after every frame of play, whatever the player did: positions are finite,
// blocks at rest stand on cells and stack levels without overlapping, no body is left on the
// carry layer once its move is over, and the dialog and pause states match what is shown.
// Random play (monkey.h) checks these after each frame; tests can too.
#pragma once

#include <optional>
#include <string>

#include "platform/runtime.h"

namespace content {

// The first invariant that does not hold on the current screen, as a sentence; nullopt when all
// hold.
std::optional<std::string> brokenPlayInvariant(platform::Runtime& rt);

}  // namespace content
