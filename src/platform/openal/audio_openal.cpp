// OpenAL voices and buffers.
#include "platform/openal/audio_openal.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace platform::openal {

namespace {

// Voice ids are indices into voices_. Slots are reused but not erased, so destroying one voice
// leaves the other ids unchanged. A voice is held while its own pause or the global one is on, and
// a play request made meanwhile waits in pendingPlay until both are off.
class OpenAlAudio : public AudioBackend {
public:
    OpenAlAudio(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}
    ~OpenAlAudio() override {
        // Sources go before buffers because OpenAL refuses to delete a buffer that a source still
        // uses. Both need the context, which is then released, destroyed, and followed by its
        // device.
        for (auto& v : voices_)
            if (v.used) alDeleteSources(1, &v.source);
        for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer.id);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }
    std::string name() const override { return "openal"; }

    int createVoice() override {
        Voice v;
        alGenSources(1, &v.source);
        // On failure no slot is taken, and voice() rejects the returned -1, so later calls with it
        // do nothing.
        if (alGetError() != AL_NO_ERROR) return -1;
        v.used = true;
        for (std::size_t i = 0; i < voices_.size(); ++i)
            if (!voices_[i].used) {
                voices_[i] = v;
                return static_cast<int>(i);
            }
        voices_.push_back(v);
        return static_cast<int>(voices_.size() - 1);
    }
    void destroyVoice(int id) override {
        // A second call with the same id finds the slot unused and does nothing, until createVoice
        // hands that id out again.
        if (Voice* v = voice(id)) {
            alDeleteSources(1, &v->source);
            *v = Voice{};
        }
    }
    void setClip(int id, std::shared_ptr<const AudioClip> clip) override {
        Voice* v = voice(id);
        if (!v) return;
        // OpenAL does not accept a new buffer on a playing or paused source, so it is stopped
        // first. A null clip detaches the buffer.
        alSourceStop(v->source);
        alSourcei(v->source, AL_BUFFER, clip ? static_cast<ALint>(bufferFor(clip)) : 0);
        v->clip = std::move(clip);
        // A waiting play request belonged to the old clip; the caller has to ask again for the new
        // one.
        v->pendingPlay = false;
    }
    void setLoop(int id, bool loop) override {
        if (Voice* v = voice(id)) alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
    void setVolume(int id, float volume) override {
        if (Voice* v = voice(id)) alSourcef(v->source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
    }
    void play(int id) override {
        Voice* v = voice(id);
        if (!v || !v->clip) return;
        // Rewinding makes a repeated play start from the beginning, also for a source that is
        // paused midway.
        alSourceRewind(v->source);
        if (paused_ || v->paused) v->pendingPlay = true;
        else alSourcePlay(v->source);
    }
    void stop(int id) override {
        if (Voice* v = voice(id)) {
            alSourceStop(v->source);
            v->pendingPlay = false;
        }
    }
    void setVoicePaused(int id, bool paused) override {
        Voice* v = voice(id);
        if (!v || v->paused == paused) return;
        v->paused = paused;
        apply(*v);
    }
    bool playing(int id) const override {
        const Voice* v = voice(id);
        if (!v) return false;
        // The source of a waiting voice has not started, so its OpenAL state alone would report it
        // as not playing. Paused voices count as playing too.
        if (v->pendingPlay) return true;
        ALint state = AL_STOPPED;
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING || state == AL_PAUSED;
    }
    void setPaused(bool paused) override {
        if (paused_ == paused) return;
        paused_ = paused;
        for (auto& v : voices_)
            if (v.used) apply(v);
    }

private:
    struct Voice {
        bool used = false;
        ALuint source = 0;
        std::shared_ptr<const AudioClip> clip;
        bool paused = false;
        bool pendingPlay = false;  // asked to play while held
    };
    struct Buffer {
        ALuint id = 0;
        std::shared_ptr<const AudioClip> keep;
    };

    Voice* voice(int id) {
        return id >= 0 && id < static_cast<int>(voices_.size()) && voices_[id].used ? &voices_[id] : nullptr;
    }
    const Voice* voice(int id) const {
        return id >= 0 && id < static_cast<int>(voices_.size()) && voices_[id].used ? &voices_[id] : nullptr;
    }
    // Holds or lets go of a voice after its own pause or the global pause changed.
    void apply(Voice& v) {
        // Either pause is enough to hold: lifting the global one leaves a voice with its own pause
        // silent.
        bool hold = paused_ || v.paused;
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (hold) {
            // Only a playing source is paused, so a voice that had stopped or finished does not
            // start when the hold ends.
            if (state == AL_PLAYING) alSourcePause(v.source);
        } else if (state == AL_PAUSED || v.pendingPlay) {
            // Resumes a paused source where it was, or starts a rewound one from the beginning.
            alSourcePlay(v.source);
            v.pendingPlay = false;
        }
    }
    ALuint bufferFor(const std::shared_ptr<const AudioClip>& clip) {
        // Voices with the same clip object share one buffer. Entries stay until the backend is
        // destroyed.
        auto it = buffers_.find(clip.get());
        if (it != buffers_.end()) return it->second.id;
        std::vector<std::int16_t> pcm(clip->samples.size());
        // Clamping comes first because a value beyond the 16-bit range would not survive the cast.
        // The fraction is cut off: 0.5 becomes 16383, and 2.0 is limited to 32767.
        for (std::size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<std::int16_t>(std::clamp(clip->samples[i], -1.0f, 1.0f) * 32767.0f);
        Buffer b;
        alGenBuffers(1, &b.id);
        // OpenAL copies the samples, so pcm may go out of scope afterwards.
        alBufferData(b.id, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)),
                     clip->sampleRate);
        // Keeps the clip alive, so its address, which is the map key, cannot be reused by another
        // clip.
        b.keep = clip;
        buffers_[clip.get()] = b;
        return b.id;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::vector<Voice> voices_;
    std::map<const AudioClip*, Buffer> buffers_;
    bool paused_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> open(std::string* why) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        if (why) *why = "no sound device can be opened";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        // The context has to go before the device, which cannot be closed while it still has one.
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        if (why) *why = "the sound device has no usable context";
        return nullptr;
    }
    // From here the backend owns both the device and the context, and its destructor releases
    // them.
    return std::make_unique<OpenAlAudio>(device, context);
}

}  // namespace platform::openal
