// The sound handler over the recording back end: what plays at start-up, the music switch, the
// level-complete sound, the stored volumes, the one-handler rule, the mute toggle, the value
// labels, and the back end's own clock (clips end, loops wrap, pauses hold the position).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "board/play_links.h"
#include "menus/audio_handler.h"
#include "menus/sound_settings.h"
#include "platform/audio.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "state/level_state.h"
#include "state/prefs_keys.h"

using namespace menus;
using platform::RecordingAudio;

namespace {

// A clip of a steady square wave of amplitude 1, `seconds` long.
std::shared_ptr<platform::AudioClip> tone(const char* name, float seconds) {
    auto c = std::make_shared<platform::AudioClip>();
    c->name = name;
    c->sampleRate = 8000;
    c->samples.resize(static_cast<std::size_t>(seconds * c->sampleRate));
    for (std::size_t i = 0; i < c->samples.size(); ++i) c->samples[i] = (i / 4) % 2 ? 1.0f : -1.0f;
    return c;
}

class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        AudioHandler::resetStatics();
        state::resetLevelState();
        auto rec = std::make_unique<RecordingAudio>();
        recorder = rec.get();
        platform::AudioMixer::of(rt).setBackend(std::move(rec));
        rt.registerScreen("Other", [](platform::Runtime&) {});
    }
    void TearDown() override { AudioHandler::resetStatics(); }

    // A handler node as a screen would configure it: a looping clip in each music slot, short
    // effects in the others.
    AudioHandler& handler() {
        platform::Node& n = rt.createNode("AudioHandler");
        n.add<state::GameController>();
        auto& h = n.add<AudioHandler>();
        const char* names[] = {"click", "music1", "music2", "settle", "hint", "complete", "goal"};
        for (int i = 0; i < kSlotCount; ++i) {
            Sound s;
            s.clip = tone(names[i], isMusicSlot(i) ? 2.0f : 0.3f);
            s.loop = isMusicSlot(i);
            h.sounds.push_back(s);
        }
        return h;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(1.0f / 50);
    }
    bool playing(AudioHandler& h, int slot) { return h.sounds[slot].source->isPlaying(); }
    bool audible(AudioHandler& h, int slot) {
        auto* s = h.sounds[slot].source;
        return s->isPlaying() && s->isLive();
    }
    int plays(const char* clip) {
        int n = 0;
        for (auto& e : recorder->events())
            if (e.kind == RecordingAudio::Kind::Play && e.clip == clip) ++n;
        return n;
    }
    platform::Runtime rt;
    RecordingAudio* recorder = nullptr;
};

}  // namespace

TEST_F(AudioFixture, MusicStartsAtStartUpAtFullGroupVolume) {
    AudioHandler& h = handler();
    frames(2);
    ASSERT_EQ(AudioHandler::instance, &h);
    EXPECT_EQ(AudioHandler::me, &h);
    EXPECT_EQ(plays("music1"), 1);
    EXPECT_EQ(plays("music2"), 1);
    EXPECT_TRUE(audible(h, kSlotMusic1));
    EXPECT_TRUE(audible(h, kSlotMusic2));
    // Fresh store: both groups at 1, each slot at its own 0.7.
    for (int i = 0; i < kSlotCount; ++i) EXPECT_FLOAT_EQ(h.sounds[i].source->volume(), 0.7f) << i;
    EXPECT_EQ(rt.find("Sound_6")->parent(), &h.node());
    // The two music clips sum to 1.4 in the mix, well above silence.
    EXPECT_NEAR(recorder->rms(0.0, 0.04), 1.4f, 0.05f);
}

TEST_F(AudioFixture, StopPausesTheMusicResetBringsItBackEffectsKeepWorking) {
    AudioHandler& h = handler();
    frames(2);
    h.Stop();
    frames(5);
    EXPECT_FALSE(audible(h, kSlotMusic1));
    EXPECT_FALSE(audible(h, kSlotMusic2));
    EXPECT_NEAR(recorder->rms(recorder->now() - 0.05, 0.05), 0.0f, 1e-6f);
    h.PlaySound(kSlotClick);  // effects still play while paused
    frames(2);
    EXPECT_TRUE(audible(h, kSlotClick));
    h.Reset();
    frames(2);
    EXPECT_TRUE(audible(h, kSlotMusic1));
    EXPECT_TRUE(audible(h, kSlotMusic2));
    EXPECT_EQ(plays("music1"), 1);  // continued, not restarted
}

TEST_F(AudioFixture, CompleteStopsTheMusicAndPlaysSlotFive) {
    AudioHandler& h = handler();
    frames(2);
    AudioHandler::complete();
    frames(1);
    EXPECT_FALSE(audible(h, kSlotMusic1));
    EXPECT_EQ(plays("complete"), 1);
    EXPECT_TRUE(audible(h, kSlotLevelComplete));
    // A clip that does not loop ends after its length.
    frames(20);
    EXPECT_FALSE(playing(h, kSlotLevelComplete));
}

TEST_F(AudioFixture, StoredVolumesScaleWhatIsPlayed) {
    state::keys::setMusicVolume(rt.prefs(), 0.5f);
    state::keys::setSoundVolume(rt.prefs(), 0.25f);
    AudioHandler& h = handler();
    frames(2);
    EXPECT_FLOAT_EQ(h.sounds[kSlotMusic1].source->volume(), 0.35f);
    EXPECT_FLOAT_EQ(h.sounds[kSlotGoal].source->volume(), 0.175f);
    double t0 = recorder->now();
    frames(2);
    EXPECT_NEAR(recorder->rms(t0, 0.04), 0.7f, 0.03f);  // two tracks at 0.35
    h.Stop();
    h.PlaySound(kSlotGoal);
    t0 = recorder->now();
    frames(3);
    EXPECT_NEAR(recorder->rms(t0, 0.06), 0.175f, 0.01f);
    // A changed store takes effect on changedVolume().
    state::keys::setSoundVolume(rt.prefs(), 0.0f);
    AudioHandler::changedVolume();
    t0 = recorder->now();
    frames(3);
    EXPECT_NEAR(recorder->rms(t0 + 0.01, 0.04), 0.0f, 1e-6f);
}

TEST_F(AudioFixture, LowerModulesPlayThroughTheirHooks) {
    AudioHandler& h = handler();
    frames(2);
    board::PlayLinks::sound(kSlotBlockSettles);
    state::StateLinks::playSound(kSlotGoal);
    frames(1);
    EXPECT_EQ(plays("settle"), 1);
    EXPECT_EQ(plays("goal"), 1);
    h.PlaySound(42);  // a slot that does not exist plays nothing
    h.PlaySound(-1);
}

TEST_F(AudioFixture, ASecondHandlerRemovesItselfAndTheFirstSurvivesScreens) {
    AudioHandler& first = handler();
    frames(2);
    EXPECT_TRUE(rt.loadScreen("Other"));
    frames(2);
    AudioHandler& second = handler();
    EXPECT_FALSE(second.node().isLive());
    frames(2);
    EXPECT_EQ(AudioHandler::instance, &first);
    EXPECT_EQ(plays("music1"), 1);
    EXPECT_TRUE(audible(first, kSlotMusic1));
    EXPECT_EQ(state::GameController::me, first.node().get<state::GameController>());
}

TEST_F(AudioFixture, MuteToggleFlipsTheSliderStoresAndShowsTheStrike) {
    AudioHandler& h = handler();
    platform::Node& panel = rt.createNode("Settings");
    panel.add<platform::RectTransform>();
    platform::Node& sn = rt.createNode("Music", &panel);
    sn.add<platform::RectTransform>();
    auto& slider = sn.add<platform::Slider>();
    slider.setValueWithoutNotify(1);
    platform::Node& strike = rt.createNode("Strike", &panel);
    auto& opt = panel.add<UIManagerOptScript>();
    opt.volumen1 = &slider;
    platform::Node& tn = rt.createNode("Toggle", &panel);
    auto& button = tn.add<platform::Button>();
    auto& sw = tn.add<SwitchSound>();
    sw.slider = &slider;
    sw.strike = &strike;
    frames(2);
    EXPECT_FALSE(strike.activeSelf());
    button.click();
    EXPECT_FLOAT_EQ(slider.value(), 0);
    EXPECT_TRUE(strike.activeSelf());
    EXPECT_FLOAT_EQ(state::keys::getMusicVolume(rt.prefs()), 0);
    EXPECT_FLOAT_EQ(h.sounds[kSlotMusic1].source->volume(), 0);
    button.click();
    EXPECT_FLOAT_EQ(slider.value(), 1);
    EXPECT_FALSE(strike.activeSelf());
    EXPECT_FLOAT_EQ(h.sounds[kSlotMusic1].source->volume(), 0.7f);
    // Below 0.0001 counts as 0: the toggle restores 1.
    slider.setValue(0.00005f);
    EXPECT_TRUE(strike.activeSelf());
    button.click();
    EXPECT_FLOAT_EQ(slider.value(), 1);
}

TEST(SliderValueText, RoundsHalfToEvenWithoutTrailingZeros) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {{1.0f / 8, "0.12"}, {1.0f / 3, "0.33"}, {1, "1"},   {0, "0"},       {0.5f, "0.5"},
                 {0.375f, "0.38"},   {0.625f, "0.62"},  {0.1f, "0.1"}, {0.999f, "1"}, {0.00004f, "0"}};
    for (auto& c : cases) EXPECT_EQ(sliderValueText(c.value), c.text) << c.value;
}

TEST(SilentAudio, ClipsEndLoopsWrapAndPausesHoldThePosition) {
    platform::SilentAudio a;
    auto clip = std::make_shared<platform::AudioClip>();
    clip->samples.resize(2205);  // 0.1 s
    int once = a.createVoice(), looped = a.createVoice();
    a.setClip(once, clip);
    a.setClip(looped, clip);
    a.setLoop(looped, true);
    a.play(once);
    a.play(looped);
    a.setVoicePaused(once, true);
    a.update(0.5f);
    EXPECT_TRUE(a.playing(once));  // paused: still at its start
    a.setVoicePaused(once, false);
    a.update(0.05f);
    EXPECT_TRUE(a.playing(once));
    a.update(0.06f);
    EXPECT_FALSE(a.playing(once));
    EXPECT_TRUE(a.playing(looped));
    a.setPaused(true);
    a.play(once);
    a.update(1.0f);
    EXPECT_TRUE(a.playing(once));  // the global pause holds it too
    a.destroyVoice(once);
    EXPECT_FALSE(a.playing(once));
    a.play(99);  // unknown voices are ignored
}
