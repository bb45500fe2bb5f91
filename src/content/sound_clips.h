// The game's sounds, synthesised in code (docs/sounds.md): two looping music tracks and five
// effects, deterministic (the same samples on every run), mono at 22 050 Hz.
#pragma once

#include <array>
#include <memory>

#include "platform/audio.h"

namespace content {

inline constexpr int kClipRate = 22050;

// The clip of each sound slot 0 … 6: click, music (melody), music (water), block settles, hint
// shown, level complete, goal registered. Made once per process.
const std::array<std::shared_ptr<const platform::AudioClip>, 7>& gameClips();

// Builds the persistent sound handler (with the developer-mode holder) unless one exists.
void addSoundHandler(platform::Runtime& rt);

}  // namespace content
