// A small synthesiser (sine and triangle voices, filtered noise, attack/decay envelopes, pitch
// sweeps) and the game's clips made with it.
#include "content/sound_clips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "menus/audio_handler.h"
#include "platform/math.h"
#include "platform/runtime.h"
#include "state/level_state.h"

namespace content {

namespace {

constexpr float kTwoPi = 2 * platform::kPi;

struct Buffer {
    std::vector<float> s;
    explicit Buffer(float seconds) : s(static_cast<std::size_t>(seconds * kClipRate), 0.0f) {}
    std::size_t at(float t) const { return static_cast<std::size_t>(std::max(0.0f, t) * kClipRate); }
};

// Deterministic noise.
struct Noise {
    std::uint32_t state = 0x12345678u;
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
};

float noteHz(int semitonesFromA4) {
    return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f);
}

// A bell-like note: sine with a quieter octave, a 5 ms attack and an exponential decay.
void bell(Buffer& b, float start, float hz, float length, float amp, float decay) {
    std::size_t a = b.at(start), e = std::min(b.s.size(), b.at(start + length));
    for (std::size_t i = a; i < e; ++i) {
        float t = static_cast<float>(i - a) / kClipRate;
        float env = std::min(1.0f, t / 0.005f) * std::exp(-t * decay);
        // Fade the last 10 ms so a note never ends on a step.
        env *= std::min(1.0f, (length - t) / 0.01f);
        b.s[i] += amp * env * (std::sin(kTwoPi * hz * t) + 0.3f * std::sin(kTwoPi * 2 * hz * t));
    }
}

// A soft pad chord: sines with slow attack and release inside [start, start + length).
void pad(Buffer& b, float start, float length, std::initializer_list<float> hz, float amp) {
    std::size_t a = b.at(start), e = std::min(b.s.size(), b.at(start + length));
    for (std::size_t i = a; i < e; ++i) {
        float t = static_cast<float>(i - a) / kClipRate;
        float env = std::min({1.0f, t / 0.8f, (length - t) / 0.8f});
        env = env * env * (3 - 2 * env);
        float v = 0;
        for (float f : hz) v += std::sin(kTwoPi * f * t) + 0.15f * std::sin(kTwoPi * 3 * f * t);
        b.s[i] += amp * env * v / static_cast<float>(hz.size());
    }
}

// A pitch sweep from hz0 to hz1 with a quick decay (drops, clicks).
void sweep(Buffer& b, float start, float length, float hz0, float hz1, float amp, float decay) {
    std::size_t a = b.at(start), e = std::min(b.s.size(), b.at(start + length));
    float phase = 0;
    for (std::size_t i = a; i < e; ++i) {
        float t = static_cast<float>(i - a) / kClipRate;
        float hz = hz0 + (hz1 - hz0) * std::min(1.0f, t / length);
        phase += kTwoPi * hz / kClipRate;
        float env = std::min(1.0f, t / 0.003f) * std::exp(-t * decay) * std::min(1.0f, (length - t) / 0.008f);
        b.s[i] += amp * env * std::sin(phase);
    }
}

// Low-passed noise burst.
void thud(Buffer& b, float start, float length, float amp, float smooth, float decay, Noise& n) {
    std::size_t a = b.at(start), e = std::min(b.s.size(), b.at(start + length));
    float lp = 0;
    for (std::size_t i = a; i < e; ++i) {
        float t = static_cast<float>(i - a) / kClipRate;
        lp += (n.next() - lp) * smooth;
        float env = std::min(1.0f, t / 0.002f) * std::exp(-t * decay) * std::min(1.0f, (length - t) / 0.008f);
        b.s[i] += amp * env * lp;
    }
}

std::shared_ptr<const platform::AudioClip> finish(const char* name, Buffer b, float peak) {
    float m = 0;
    for (float v : b.s) m = std::max(m, std::abs(v));
    if (m > 0)
        for (float& v : b.s) v *= peak / m;
    auto c = std::make_shared<platform::AudioClip>();
    c->name = name;
    c->sampleRate = kClipRate;
    c->samples = std::move(b.s);
    return c;
}

// Slot 0: a light tap.
std::shared_ptr<const platform::AudioClip> click() {
    Buffer b(0.07f);
    sweep(b, 0, 0.07f, 2200, 1200, 1.0f, 70);
    Noise n;
    thud(b, 0, 0.02f, 0.3f, 0.5f, 200, n);
    return finish("click", std::move(b), 0.6f);
}

// Slot 3: a stone block settling into its cell.
std::shared_ptr<const platform::AudioClip> settle() {
    Buffer b(0.25f);
    sweep(b, 0, 0.22f, 170, 95, 1.0f, 22);
    Noise n;
    thud(b, 0, 0.12f, 0.8f, 0.08f, 40, n);
    return finish("settle", std::move(b), 0.8f);
}

// Slot 4: a rising sparkle when the hint solution appears.
std::shared_ptr<const platform::AudioClip> hint() {
    Buffer b(0.8f);
    const int notes[] = {15, 19, 22, 27};  // C6 E6 G6 C7
    for (int i = 0; i < 4; ++i) bell(b, 0.07f * i, noteHz(notes[i]), 0.8f - 0.07f * i, 0.5f, 7);
    return finish("hint", std::move(b), 0.6f);
}

// Slot 5: a short fanfare: an arpeggio up to a ringing chord.
std::shared_ptr<const platform::AudioClip> complete() {
    Buffer b(2.2f);
    const int arp[] = {3, 7, 10, 15};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) bell(b, 0.13f * i, noteHz(arp[i]), 0.5f, 0.5f, 5);
    for (int n : {3, 7, 10, 15, 19}) bell(b, 0.58f, noteHz(n), 1.6f, 0.32f, 2.2f);
    return finish("complete", std::move(b), 0.85f);
}

// Slot 6: a water drop when a goal registers.
std::shared_ptr<const platform::AudioClip> goal() {
    Buffer b(0.3f);
    sweep(b, 0, 0.14f, 420, 1300, 1.0f, 18);
    bell(b, 0.1f, noteHz(22), 0.2f, 0.25f, 18);
    return finish("goal", std::move(b), 0.7f);
}

// Slot 1: a calm loop of four bars (C, Am, F, G) with a pentatonic melody, 12 s.
std::shared_ptr<const platform::AudioClip> melody() {
    constexpr float kBeat = 0.75f, kBar = 4 * kBeat;
    Buffer b(4 * kBar);
    const float chords[4][3] = {{noteHz(-9), noteHz(-5), noteHz(-2)},
                                {noteHz(-12), noteHz(-9), noteHz(-5)},
                                {noteHz(-16), noteHz(-12), noteHz(-9)},
                                {noteHz(-14), noteHz(-10), noteHz(-7)}};
    for (int bar = 0; bar < 4; ++bar)
        pad(b, bar * kBar, kBar, {chords[bar][0], chords[bar][1], chords[bar][2]}, 0.35f);
    // Pentatonic C D E G A around C5; a fixed little tune, two notes a beat.
    const int scale[] = {3, 5, 7, 10, 12, 15};
    const int tune[32] = {2, -1, 4, 3, 2, -1, 1, -1, 0, -1, 2, 4, 5, -1, 4, -1,
                          3, -1, 2, 0, 1, -1, 2, -1, 3, 4, 3, 1, 2, -1, -1, -1};
    for (int i = 0; i < 32; ++i)
        if (tune[i] >= 0) bell(b, i * kBeat / 2, noteHz(scale[tune[i]]), 1.1f, 0.22f, 3.5f);
    return finish("music_melody", std::move(b), 0.5f);
}

// Slot 2: running water: soft filtered noise with slow swells and a few drips, 8 s, looping
// seamlessly (the tail is cross-faded into the head).
std::shared_ptr<const platform::AudioClip> water() {
    constexpr float kLength = 8, kFade = 1;
    Buffer b(kLength + kFade);
    Noise n;
    float lp = 0, lp2 = 0;
    for (std::size_t i = 0; i < b.s.size(); ++i) {
        float t = static_cast<float>(i) / kClipRate;
        lp += (n.next() - lp) * 0.06f;
        lp2 += (lp - lp2) * 0.2f;
        float swell = 0.6f + 0.4f * std::sin(kTwoPi * t / 4.0f);
        b.s[i] = (lp - lp2) * 3.0f * swell;
    }
    const float drips[] = {0.7f, 2.3f, 3.1f, 5.2f, 6.6f};
    for (float t : drips) sweep(b, t, 0.08f, 900, 1700, 0.12f, 30);
    std::size_t len = static_cast<std::size_t>(kLength * kClipRate), fade = b.s.size() - len;
    for (std::size_t i = 0; i < fade; ++i) {
        float w = static_cast<float>(i) / fade;
        b.s[i] = b.s[i] * w + b.s[len + i] * (1 - w);
    }
    b.s.resize(len);
    return finish("music_water", std::move(b), 0.25f);
}

}  // namespace

const std::array<std::shared_ptr<const platform::AudioClip>, 7>& gameClips() {
    static const std::array<std::shared_ptr<const platform::AudioClip>, 7> clips{
        click(), melody(), water(), settle(), hint(), complete(), goal()};
    return clips;
}

void addSoundHandler(platform::Runtime& rt) {
    if (menus::AudioHandler::instance) return;
    platform::Node& n = rt.createNode("AudioHandler");
    n.add<state::GameController>();
    auto& h = n.add<menus::AudioHandler>();
    const auto& clips = gameClips();
    for (int i = 0; i < menus::kSlotCount; ++i) {
        menus::Sound s;
        s.clip = clips[i];
        s.loop = menus::isMusicSlot(i);
        h.sounds.push_back(s);
    }
}

}  // namespace content
