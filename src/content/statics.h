// One owner for the game's statics: resetGame() puts every module's statics back to their start
// values by calling each module's resetStatics() (src/<module>/statics.h) in module order.
// The front ends call it at every game start (before the runtime is set up), and every test
// executable calls it before each test (tests/support/test_main.cpp).
//
// A module that adds statics gives them a line in its own statics.cpp; a new module adds its
// statics.h and one call in resetGame() (src/content/statics.cpp).
#pragma once

namespace content {

void resetGame();

}  // namespace content
