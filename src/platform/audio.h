// Sound playback: clips (mono float samples), audio players as node components, and the mixer
// system that hands them to a back end.
//
// AudioPlayer is what the game uses: a clip, a volume 0 … 1, a loop flag, play() (from the
// beginning), stop(). Switching the component off (setEnabled(false)) or hiding its node pauses
// what it plays; switching it on again continues from where it was. The mixer's global pause
// (AudioMixer::setPaused) silences every player until it is lifted.
//
// Back ends (AudioBackend) own voices, one per player. Two live here, GL- and device-free:
//  - SilentAudio plays into nothing but keeps each voice's position, so a clip that does not
//    loop ends after its length in real time (the default of every runtime);
//  - RecordingAudio is a SilentAudio that also logs every request (play, stop, pause, volume)
//    with the real time it came at, and mixes what is audible into a sample buffer, so tests can
//    check what played and how loud.
// The OpenAL back end is a separate library (platform/openal), linked only by the window.
//
// All calls happen on the main loop; a back end is advanced by AudioMixer::frameEnd with the
// frame's real time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/node.h"
#include "platform/runtime.h"

namespace platform {

class AudioPlayer;

// A sound: mono samples in −1 … 1 at `sampleRate`.
struct AudioClip {
    std::string name;
    int sampleRate = 22050;
    std::vector<float> samples;
    float length() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0; }
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // A short name for the log ("silent", "recording", "openal").
    virtual std::string name() const = 0;
    virtual int createVoice() = 0;
    virtual void destroyVoice(int voice) = 0;
    virtual void setClip(int voice, std::shared_ptr<const AudioClip> clip) = 0;
    virtual void setLoop(int voice, bool loop) = 0;
    virtual void setVolume(int voice, float volume) = 0;
    // Starts the clip from its beginning.
    virtual void play(int voice) = 0;
    virtual void stop(int voice) = 0;
    // Pauses or continues one voice (a player switched off and on).
    virtual void setVoicePaused(int voice, bool paused) = 0;
    // Whether the voice is playing (started, not stopped, not at the end of a clip that does
    // not loop); a paused voice still counts as playing.
    virtual bool playing(int voice) const = 0;
    // The global pause.
    virtual void setPaused(bool paused) = 0;
    // Advances by `realSeconds`.
    virtual void update(float /*realSeconds*/) {}
};

// Plays into nothing, keeping the play positions.
class SilentAudio : public AudioBackend {
public:
    std::string name() const override { return "silent"; }
    int createVoice() override;
    void destroyVoice(int voice) override;
    void setClip(int voice, std::shared_ptr<const AudioClip> clip) override;
    void setLoop(int voice, bool loop) override;
    void setVolume(int voice, float volume) override;
    void play(int voice) override;
    void stop(int voice) override;
    void setVoicePaused(int voice, bool paused) override;
    bool playing(int voice) const override;
    void setPaused(bool paused) override { paused_ = paused; }
    void update(float realSeconds) override;

protected:
    struct Voice {
        bool used = false;
        std::shared_ptr<const AudioClip> clip;
        bool loop = false;
        float volume = 1;
        bool playing = false;
        bool paused = false;
        double position = 0;  // seconds into the clip
    };
    Voice* voice(int id);
    const Voice* voice(int id) const;
    bool audible(const Voice& v) const { return v.playing && !v.paused && !paused_ && v.clip; }
    std::vector<Voice> voices_;
    bool paused_ = false;
    double now_ = 0;  // real seconds since the back end started
};

// A SilentAudio that records requests and mixes what is audible.
class RecordingAudio : public SilentAudio {
public:
    enum class Kind { Play, Stop, Pause, Resume, Volume, GlobalPause, GlobalResume };
    struct Event {
        double time;  // real seconds since the back end started
        Kind kind;
        int voice;    // -1 for the global pause
        std::string clip;
        float volume;  // the voice's volume at the time
    };
    explicit RecordingAudio(int mixRate = 8000) : mixRate_(mixRate) {}
    std::string name() const override { return "recording"; }
    void setVolume(int voice, float volume) override;
    void play(int voice) override;
    void stop(int voice) override;
    void setVoicePaused(int voice, bool paused) override;
    void setPaused(bool paused) override;
    void update(float realSeconds) override;

    const std::vector<Event>& events() const { return events_; }
    // The mixed output so far, `mixRate` samples a second.
    const std::vector<float>& mix() const { return mix_; }
    int mixRate() const { return mixRate_; }
    // Root mean square of the mix over [from, from + seconds).
    float rms(double from, double seconds) const;
    double now() const { return now_; }
    void clear() { events_.clear(); }

private:
    void record(Kind kind, int voice);
    int mixRate_;
    std::vector<Event> events_;
    std::vector<float> mix_;
};

// The runtime's audio: one per runtime (made on first use, like the UI system), holding the back
// end (SilentAudio until one is set) and the global pause.
class AudioMixer : public System {
public:
    static AudioMixer& of(Runtime& rt);
    ~AudioMixer() override;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Replaces the back end; players made before keep working on the new one (their voices are
    // made again with their clip, loop and volume; what was playing is not restarted).
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    void frameEnd(Runtime& rt) override;

private:
    friend class AudioPlayer;
    friend struct AudioMixerHolder;
    explicit AudioMixer(Runtime& rt);
    void adopt(AudioPlayer* p);
    void forget(AudioPlayer* p);
    Runtime& rt_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioPlayer*> players_;
    bool paused_ = false;
};

// A sound source on a node.
class AudioPlayer : public Component {
public:
    ~AudioPlayer() override;
    void setClip(std::shared_ptr<const AudioClip> clip);
    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    void setLoop(bool loop);
    bool loop() const { return loop_; }
    void setVolume(float volume);
    float volume() const { return volume_; }
    // Starts the clip from its beginning (nothing while the component is off).
    void play();
    void stop();
    bool isPlaying() const;

protected:
    void attached() override;
    void liveChanged() override;

private:
    friend class AudioMixer;
    void makeVoice();
    AudioMixer* mixer_ = nullptr;
    int voice_ = -1;
    std::shared_ptr<const AudioClip> clip_;
    bool loop_ = false;
    float volume_ = 1;
    bool paused_ = false;
};

}  // namespace platform
