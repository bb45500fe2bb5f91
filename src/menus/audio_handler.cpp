// The sound handler: slots, players, the music switch and the stored volumes.
#include "menus/audio_handler.h"

#include <string>

#include "board/play_links.h"
#include "platform/runtime.h"
#include "state/level_state.h"
#include "state/prefs_keys.h"

namespace menus {

void AudioHandler::onCreated() {
    // A handler that loses the claim returns with `owner_` false, which keeps its later callbacks
    // from creating players or clearing the live handler's hooks.
    if (!platform::claimSingleton(this, instance)) return;
    owner_ = true;
    me = this;
    if (auto* gc = node().get<state::GameController>()) state::GameController::me = gc;
    // The hooks capture nothing and look up `instance` on each call, so they hold no pointer to
    // this handler.
    state::StateLinks::playSound = [](int slot) { AudioHandler::play(slot); };
    board::PlayLinks::playSound = [](int slot) { AudioHandler::play(slot); };
}

void AudioHandler::onFirstRun() {
    if (!owner_) return;
    // Only grows the list: extra configured slots are kept, and added ones have no clip and level
    // 0.7.
    if (sounds.size() < kSlotCount) sounds.resize(kSlotCount);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        platform::Node& n = runtime().createNode("Sound_" + std::to_string(i), &node());
        auto& player = n.add<platform::AudioPlayer>();
        player.setClip(sounds[i].clip);
        player.setLoop(sounds[i].loop);
        sounds[i].source = &player;
    }
    PlaySound(kSlotMusic1);
    PlaySound(kSlotMusic2);
    // Has to follow the loop, because apply() skips a slot that has no player yet.
    changedVolume();
}

void AudioHandler::onRemoved() {
    if (!owner_) return;
    // Each pointer is cleared only if it still names this handler, so another handler's
    // registration survives.
    if (instance == this) instance = nullptr;
    if (me == this) me = nullptr;
    state::StateLinks::playSound = nullptr;
    board::PlayLinks::playSound = nullptr;
}

void AudioHandler::PlaySound(int id) {
    // `source` is null until onFirstRun(), so a request that comes earlier is dropped rather than
    // queued.
    if (id < 0 || id >= static_cast<int>(sounds.size()) || !sounds[id].source) return;
    sounds[id].source->play();
}

void AudioHandler::Stop() {
    for (int s : {kSlotMusic1, kSlotMusic2})
        if (s < static_cast<int>(sounds.size()) && sounds[s].source) sounds[s].source->setEnabled(false);
}

void AudioHandler::Reset() {
    for (int s : {kSlotMusic1, kSlotMusic2})
        if (s < static_cast<int>(sounds.size()) && sounds[s].source) sounds[s].source->setEnabled(true);
}

void AudioHandler::Complete() {
    // Stop() touches slots 1 and 2 only, so the player of slot 5 stays enabled and can sound.
    Stop();
    PlaySound(kSlotLevelComplete);
}

void AudioHandler::apply(int slot) {
    Sound& s = sounds[slot];
    // A slot level of 0.7 with a stored group volume of 0.5 gives 0.35. The index is not checked
    // here; ChangeVolume() passes only valid ones.
    if (s.source) s.source->setVolume(s.volume * (isMusicSlot(slot) ? volumenMusic : volumenSound));
}

void AudioHandler::ChangeVolume() {
    auto& prefs = runtime().prefs();
    volumenMusic = state::keys::getMusicVolume(prefs);
    volumenSound = state::keys::getSoundVolume(prefs);
    for (int i = 0; i < static_cast<int>(sounds.size()); ++i) apply(i);
}

void AudioHandler::changedVolume() {
    if (instance) instance->ChangeVolume();
}

bool AudioHandler::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch(this, name, arg,
                              {{"PlaySound", &AudioHandler::PlaySound},
                               {"Stop", &AudioHandler::Stop},
                               {"Reset", &AudioHandler::Reset},
                               {"Complete", &AudioHandler::Complete},
                               {"ChangeVolume", &AudioHandler::ChangeVolume}});
}

void AudioHandler::play(int slot) {
    if (instance) instance->PlaySound(slot);
}
void AudioHandler::stopMusic() {
    if (instance) instance->Stop();
}
void AudioHandler::resumeMusic() {
    if (instance) instance->Reset();
}
void AudioHandler::complete() {
    if (instance) instance->Complete();
}

void AudioHandler::resetStatics() {
    // With `instance` null the static helpers do nothing, even if the handler's node still exists.
    instance = nullptr;
    me = nullptr;
    state::StateLinks::playSound = nullptr;
    board::PlayLinks::playSound = nullptr;
}

}  // namespace menus
