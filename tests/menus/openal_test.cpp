// The OpenAL back end, recorded for real: OpenAL Soft's wave writer (ALSOFT_CONF naming a config
// with drivers=wave) records what played into a WAV file, written in real time and complete once
// the device is closed. Skipped where OpenAL Soft cannot open its wave writer.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/openal/audio_openal.h"

namespace fs = std::filesystem;

namespace {

// 16-bit PCM samples of a WAV file (every channel interleaved), and its rate and channels.
struct Wav {
    int rate = 0, channels = 0;
    std::vector<std::int16_t> samples;
};

Wav readWav(const fs::path& file) {
    Wav w;
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(u32(at) & 0xffff); };
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::string id(bytes.data() + at, 4);
        std::uint32_t size = u32(at + 4);
        if (id == "fmt ") {
            w.channels = u16(at + 10);
            w.rate = static_cast<int>(u32(at + 12));
            if (u16(at + 22) != 16) return {};
        } else if (id == "data") {
            std::size_t n = std::min<std::size_t>(size, bytes.size() - at - 8) / 2;
            w.samples.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                w.samples[i] = static_cast<std::int16_t>(u16(at + 8 + 2 * i));
            break;
        }
        at += 8 + size + (size & 1);
    }
    return w;
}

double rms(const Wav& w, double from, double seconds) {
    auto a = static_cast<std::size_t>(from * w.rate) * w.channels;
    auto b = std::min(w.samples.size(), static_cast<std::size_t>((from + seconds) * w.rate) * w.channels);
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += static_cast<double>(w.samples[i]) * w.samples[i];
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) / 32768.0 : 0;
}

}  // namespace

TEST(OpenAlAudio, PlaysWhatItIsGivenAtItsVolume) {
    fs::path dir = fs::temp_directory_path() / ("acequia-openal-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path wav = dir / "out.wav", conf = dir / "alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers=wave\nsample-type=int16\nchannels=mono\n[wave]\nfile=" << wav.string() << "\n";
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);
    std::string why;
    auto audio = platform::openal::open(&why);
    ::unsetenv("ALSOFT_CONF");
    if (!audio) GTEST_SKIP() << why;

    auto clip = std::make_shared<platform::AudioClip>();
    clip->sampleRate = 22050;
    clip->samples.resize(22050);  // 1 s of a 441 Hz square wave at full scale
    for (std::size_t i = 0; i < clip->samples.size(); ++i) clip->samples[i] = (i / 25) % 2 ? 0.9f : -0.9f;
    int v = audio->createVoice();
    ASSERT_GE(v, 0);
    audio->setClip(v, clip);
    audio->setLoop(v, true);
    audio->setVolume(v, 0.5f);
    auto t0 = std::chrono::steady_clock::now();
    audio->play(v);
    EXPECT_TRUE(audio->playing(v));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    audio->setVolume(v, 0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    audio->stop(v);
    EXPECT_FALSE(audio->playing(v));
    double played = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    audio.reset();  // closes the device: the file is complete

    Wav w = readWav(wav);
    ASSERT_GT(w.rate, 0);
    ASSERT_GT(w.samples.size(), static_cast<std::size_t>(w.rate * w.channels * 0.5)) << played;
    // Somewhere in the first 0.4 s the tone plays near 0.45 of full scale (gain 0.5 × 0.9);
    // the recording's start is the device's, so look for the loudest window.
    double loud = 0;
    for (double t = 0; t < 0.5; t += 0.05) loud = std::max(loud, rms(w, t, 0.05));
    EXPECT_GT(loud, 0.25);
    EXPECT_LT(loud, 0.6);
    // After the volume went to 0 there is silence at the end.
    double end = static_cast<double>(w.samples.size()) / w.channels / w.rate;
    EXPECT_LT(rms(w, end - 0.1, 0.1), 0.01);
    fs::remove_all(dir);
}

TEST(OpenAlAudio, NoDeviceIsAReasonNotACrash) {
    // A driver list that names no existing driver: no device opens.
    ::setenv("ALSOFT_DRIVERS", "nothing-here", 1);
    std::string why;
    auto audio = platform::openal::open(&why);
    ::unsetenv("ALSOFT_DRIVERS");
    if (audio) GTEST_SKIP() << "this OpenAL opened a device anyway";
    EXPECT_FALSE(why.empty());
}
