// The game's one sound handler: seven numbered sound slots (0 click, 1 and 2 music, 3 block
// settles, 4 hint shown, 5 level complete, 6 goal registered), each a `Sound` record with its
// own level, scaled by the stored music or effects volume ("Conf_music" / "Conf_sound").
//
// The handler lives on a persistent node (with the developer-mode holder GameController); the
// first one created stays for the whole run and a later copy removes itself at once. When it
// first runs it gives every slot an audio player on a child "Sound_<i>", starts both music
// slots and applies the stored volumes. Stop() switches the music players off, Reset() on again
// (the music continues where it was), Complete() stops the music and plays slot 5.
//
// While it lives it fills the sound hooks of the lower modules (state::StateLinks::playSound,
// board::PlayLinks::playSound). Callers that may run without a handler use the static helpers
// (play, stopMusic, resumeMusic, complete), which do nothing when there is none.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/behaviour.h"

namespace menus {

// Slot numbers.
enum SoundSlot : int {
    kSlotClick = 0,
    kSlotMusic1 = 1,
    kSlotMusic2 = 2,
    kSlotBlockSettles = 3,
    kSlotHint = 4,
    kSlotLevelComplete = 5,
    kSlotGoal = 6,
    kSlotCount = 7
};

// Whether a slot belongs to the music group (1 and 2) or the effects group (the others).
constexpr bool isMusicSlot(int slot) {
    return slot == kSlotMusic1 || slot == kSlotMusic2;
}

// One slot: what it plays, whether it loops, its own level (multiplied by its group volume) and
// the player made for it at start-up.
struct Sound {
    std::shared_ptr<const platform::AudioClip> clip;
    bool loop = false;
    float volume = 0.7f;
    platform::AudioPlayer* source = nullptr;
};

class AudioHandler : public platform::Behaviour {
public:
    static inline AudioHandler* instance = nullptr;
    static inline AudioHandler* me = nullptr;

    // The slots (configured on the handler's node; at least kSlotCount, filled up when fewer).
    std::vector<Sound> sounds;
    float volumenMusic = 1;
    float volumenSound = 1;

    void onCreated() override;
    void onFirstRun() override;
    void onRemoved() override;

    // Starts slot `id` from its beginning (nothing for a slot that does not exist).
    void PlaySound(int id);
    // Switches the music players (slots 1 and 2) off.
    void Stop();
    // Switches the music players back on.
    void Reset();
    // Stops the music and plays slot 5.
    void Complete();
    // Reads both stored volumes and applies them: player volume = slot level x group volume.
    void ChangeVolume();
    // ChangeVolume() on the live handler.
    static void changedVolume();

    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

    // The same operations on the live handler, when there is one.
    static void play(int slot);
    static void stopMusic();
    static void resumeMusic();
    static void complete();
    // Forgets the live handler and its hooks (tests, a fresh start).
    static void resetStatics();

private:
    void apply(int slot);
    bool owner_ = false;
};

}  // namespace menus
