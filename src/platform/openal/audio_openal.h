// The OpenAL back end: one OpenAL source per voice, one buffer per clip (16-bit mono, made on
// first use). Opening the default device may fail (no sound card, no ALSA default device): then
// open() returns nullptr with the reason, and the caller keeps the silent back end.
#pragma once

#include <memory>
#include <string>

#include "platform/audio.h"

namespace platform::openal {

std::unique_ptr<AudioBackend> open(std::string* why);

}  // namespace platform::openal
