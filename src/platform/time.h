// Game and real clocks: a game clock that follows the time scale, a real clock that ignores it,
// the per-frame deltas and the fixed physics step.
#pragma once

#include <cstdint>

namespace platform {

struct Clock {
    float timeScale = 1.0f;
    double time = 0;              // game time, seconds
    double realTime = 0;          // real time, seconds, ignores timeScale
    float deltaTime = 0;          // game time of this frame
    float realDeltaTime = 0;      // real time of this frame
    float fixedDeltaTime = 0.02f; // game time of one physics step
    float maxDeltaTime = 0.1f;    // longest game frame fed to the physics steps
    std::uint64_t frameCount = 0;
    double fixedTime = 0;         // game time of the last physics step
    double physicsAccumulator = 0;
};

}  // namespace platform
