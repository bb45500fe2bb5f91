// Audio players, the mixer system and the device-free back ends.
#include "platform/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace platform {

// --- SilentAudio ---

SilentAudio::Voice* SilentAudio::voice(int id) {
    // Ids are indexes into voices_. A negative, unknown or freed id gives null, which the callers
    // turn into doing nothing.
    return id >= 0 && id < static_cast<int>(voices_.size()) && voices_[id].used ? &voices_[id] : nullptr;
}
const SilentAudio::Voice* SilentAudio::voice(int id) const {
    return id >= 0 && id < static_cast<int>(voices_.size()) && voices_[id].used ? &voices_[id] : nullptr;
}

int SilentAudio::createVoice() {
    // The lowest free slot is reused: with voices 0, 1 and 2, destroying 1 makes the next call
    // return 1 again. A caller must therefore drop an id once it has destroyed it.
    for (std::size_t i = 0; i < voices_.size(); ++i)
        if (!voices_[i].used) {
            voices_[i] = Voice{};
            voices_[i].used = true;
            return static_cast<int>(i);
        }
    voices_.push_back(Voice{});
    voices_.back().used = true;
    return static_cast<int>(voices_.size() - 1);
}

void SilentAudio::destroyVoice(int id) {
    if (auto* v = voice(id)) *v = Voice{};
}
void SilentAudio::setClip(int id, std::shared_ptr<const AudioClip> clip) {
    if (auto* v = voice(id)) {
        v->clip = std::move(clip);
        // A new clip does not carry on from the old one: the voice stops and needs another play().
        v->playing = false;
        v->position = 0;
    }
}
void SilentAudio::setLoop(int id, bool loop) {
    if (auto* v = voice(id)) v->loop = loop;
}
void SilentAudio::setVolume(int id, float volume) {
    if (auto* v = voice(id)) v->volume = std::clamp(volume, 0.0f, 1.0f);
}
void SilentAudio::play(int id) {
    if (auto* v = voice(id)) {
        // Without a clip the voice does not start, so playing() stays false.
        v->playing = v->clip != nullptr;
        v->position = 0;
    }
}
void SilentAudio::stop(int id) {
    if (auto* v = voice(id)) {
        v->playing = false;
        v->position = 0;
    }
}
void SilentAudio::setVoicePaused(int id, bool paused) {
    if (auto* v = voice(id)) v->paused = paused;
}
bool SilentAudio::playing(int id) const {
    const Voice* v = voice(id);
    // The paused flag is not consulted, so a voice paused in mid-clip still reports that it is
    // playing.
    return v && v->playing;
}

void SilentAudio::update(float realSeconds) {
    now_ += realSeconds;
    for (Voice& v : voices_) {
        if (!v.used || !audible(v)) continue;
        v.position += realSeconds;
        float len = v.clip->length();
        if (v.position < len) continue;
        // The overshoot is kept so that a loop stays in time: a 2 s clip reaching 2.4 s goes on
        // from 0.4 s. A zero-length clip stops even when looping, which keeps zero out of fmod.
        if (v.loop && len > 0) v.position = std::fmod(v.position, static_cast<double>(len));
        else v.playing = false;
    }
}

// --- RecordingAudio ---

void RecordingAudio::record(Kind kind, int id) {
    const Voice* v = voice(id);
    // An id with no voice is still logged, with an empty clip name and volume 0.
    events_.push_back({now_, kind, id, v && v->clip ? v->clip->name : std::string{}, v ? v->volume : 0.0f});
}
void RecordingAudio::setVolume(int id, float volume) {
    const Voice* v = voice(id);
    // Compared before the base call overwrites the old volume, and after clamping, so asking for
    // 1.5 on a voice already at 1 logs nothing.
    bool changed = v && v->volume != std::clamp(volume, 0.0f, 1.0f);
    SilentAudio::setVolume(id, volume);
    if (changed) record(Kind::Volume, id);
}
void RecordingAudio::play(int id) {
    SilentAudio::play(id);
    record(Kind::Play, id);
}
void RecordingAudio::stop(int id) {
    SilentAudio::stop(id);
    record(Kind::Stop, id);
}
void RecordingAudio::setVoicePaused(int id, bool paused) {
    SilentAudio::setVoicePaused(id, paused);
    record(paused ? Kind::Pause : Kind::Resume, id);
}
void RecordingAudio::setPaused(bool paused) {
    SilentAudio::setPaused(paused);
    events_.push_back({now_, paused ? Kind::GlobalPause : Kind::GlobalResume, -1, {}, 0});
}

void RecordingAudio::update(float realSeconds) {
    // Mix first, from the positions at the start of this stretch of time.
    std::size_t start = mix_.size();
    // The end is rounded from total time, not from the frame's length, so rounding errors do not
    // add up. At a mix rate of 100, three frames of 0.016 s end at samples 2, 3 and 5.
    std::size_t end = static_cast<std::size_t>(std::llround((now_ + realSeconds) * mixRate_));
    if (end > start) mix_.resize(end, 0.0f);
    for (const Voice& v : voices_) {
        if (!v.used || !audible(v) || v.clip->samples.empty()) continue;
        const auto& s = v.clip->samples;
        double pos = v.position;
        double step = 1.0 / mixRate_;
        // Each output sample takes the clip sample at or just before its time, without
        // interpolation, so a clip at half the mix rate has each sample used about twice. Voices
        // are summed without a limit, so the mix can go beyond 1.
        for (std::size_t i = start; i < end; ++i, pos += step) {
            auto idx = static_cast<std::size_t>(pos * v.clip->sampleRate);
            if (idx >= s.size()) {
                if (!v.loop) break;
                idx %= s.size();
            }
            mix_[i] += s[idx] * v.volume;
        }
    }
    // Must come last: it advances now_ and the voice positions that the mixing above starts from.
    SilentAudio::update(realSeconds);
}

float RecordingAudio::rms(double from, double seconds) const {
    // The window is cut to what has been mixed, and an empty one gives 0. At a mix rate of 100,
    // from 0.5 for 0.25 s covers samples 50 to 74.
    auto a = static_cast<std::size_t>(std::max(0.0, from) * mixRate_);
    auto b = std::min(mix_.size(), static_cast<std::size_t>(std::max(0.0, from + seconds) * mixRate_));
    if (b <= a) return 0;
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += static_cast<double>(mix_[i]) * mix_[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(b - a)));
}

// --- AudioMixer ---

namespace {
// The mixers of all runtimes, not owned here: each adds itself when constructed and removes itself
// when destroyed.
std::vector<AudioMixer*>& mixers() {
    static std::vector<AudioMixer*> all;
    return all;
}
}  // namespace

struct AudioMixerHolder : Component {
    std::unique_ptr<AudioMixer> mixer;
};

AudioMixer& AudioMixer::of(Runtime& rt) {
    // One mixer per runtime, created on first request. The constructor registers it, so the next
    // call finds it here.
    for (AudioMixer* m : mixers())
        if (&m->rt_ == &rt) return *m;
    Node& holder = rt.createNode("AudioMixer");
    holder.setActive(false);
    rt.makePersistent(holder);
    auto& h = holder.add<AudioMixerHolder>();
    // The component on the persistent node owns the mixer, so the returned reference is good only
    // while that node exists.
    h.mixer.reset(new AudioMixer(rt));
    return *h.mixer;
}

AudioMixer::AudioMixer(Runtime& rt) : rt_(rt), backend_(std::make_unique<SilentAudio>()) {
    rt_.addSystem(this);
    mixers().push_back(this);
}

AudioMixer::~AudioMixer() {
    // Players may outlive the mixer. With mixer_ null their setters only store the value, and
    // their destructor leaves the voice alone.
    for (AudioPlayer* p : players_) {
        p->mixer_ = nullptr;
        p->voice_ = -1;
    }
    rt_.removeSystem(this);
    auto& all = mixers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// Voice ids belong to one back end, so after the swap every player gets a new voice from its
// stored settings. Playback is not restarted: whatever was sounding stays silent until play() is
// called again. Null selects the silent back end.
void AudioMixer::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) backend = std::make_unique<SilentAudio>();
    backend_ = std::move(backend);
    // The new back end has not seen earlier pauses, so the current state is passed on before any
    // voice is made.
    backend_->setPaused(paused_);
    for (AudioPlayer* p : players_) p->makeVoice();
}

void AudioMixer::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    backend_->setPaused(paused);
}

void AudioMixer::frameEnd(Runtime& rt) {
    // Sound advances by real time, not by the runtime's scaled or paused game time.
    backend_->update(static_cast<float>(rt.clock().realDeltaTime));
}

void AudioMixer::adopt(AudioPlayer* p) {
    players_.push_back(p);
}
void AudioMixer::forget(AudioPlayer* p) {
    players_.erase(std::remove(players_.begin(), players_.end(), p), players_.end());
}

// --- AudioPlayer ---

AudioPlayer::~AudioPlayer() {
    // If the mixer went first, it has already cleared this pointer and there is no voice left to
    // free.
    if (!mixer_) return;
    if (voice_ >= 0) mixer_->backend().destroyVoice(voice_);
    mixer_->forget(this);
}

void AudioPlayer::attached() {
    mixer_ = &AudioMixer::of(runtime());
    // Registered so that a later setBackend reaches this player and the mixer's destructor can
    // detach it.
    mixer_->adopt(this);
    makeVoice();
}

void AudioPlayer::makeVoice() {
    if (!mixer_) return;
    AudioBackend& b = mixer_->backend();
    // Any previous id is overwritten without being destroyed, so call this only when the player
    // has no voice in the current back end. The player's own fields are the lasting copy of clip,
    // loop, volume and pause, including values set before it was attached.
    voice_ = b.createVoice();
    b.setClip(voice_, clip_);
    b.setLoop(voice_, loop_);
    b.setVolume(voice_, volume_);
    if (paused_) b.setVoicePaused(voice_, true);
}

void AudioPlayer::setClip(std::shared_ptr<const AudioClip> clip) {
    clip_ = std::move(clip);
    if (mixer_) mixer_->backend().setClip(voice_, clip_);
}
void AudioPlayer::setLoop(bool loop) {
    loop_ = loop;
    if (mixer_) mixer_->backend().setLoop(voice_, loop);
}
void AudioPlayer::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (mixer_) mixer_->backend().setVolume(voice_, volume_);
}
void AudioPlayer::play() {
    // A play request while not live is dropped, not remembered for when the player becomes live.
    if (!mixer_ || !isLive()) return;
    mixer_->backend().play(voice_);
}
void AudioPlayer::stop() {
    if (mixer_) mixer_->backend().stop(voice_);
}
bool AudioPlayer::isPlaying() const {
    return mixer_ && mixer_->backend().playing(voice_);
}

void AudioPlayer::liveChanged() {
    bool pause = !isLive();
    // Only a real change reaches the back end. Pausing leaves the position alone, so a player that
    // becomes live again continues where it was.
    if (pause == paused_ || !mixer_) return;
    paused_ = pause;
    mixer_->backend().setVoicePaused(voice_, pause);
}

}  // namespace platform
