// The menu screens driven by their controls, the way a player does (input scripts with "ui:NAME"
// points): the road Home → world → level grid → level → back to the grid → back ×3 → the quit
// question; the world locks by progress and in developer mode; the level looks; paging; the
// alert; settings with its sliders and toggles; sharing and rating through recorded host
// services; the sound of a real level played through.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/content.h"
#include "content/menu_screens.h"
#include "content/statics.h"
#include "flow/hints.h"
#include "platform/log.h"
#include "menus/audio_handler.h"
#include "menus/start_manager.h"
#include "platform/audio.h"
#include "platform/host_services.h"
#include "platform/runtime.h"
#include "platform/script.h"
#include "platform/ui.h"
#include "state/level_state.h"
#include "state/prefs_keys.h"

using platform::Node;

namespace {

// The tests play the registered screens through their controls: home() loads the home screen,
// play() feeds a script of taps and back keys into the runtime frame by frame, and the helpers
// then report what is live, which tiles stand on the grid and which clips were started. Recorders
// replace the audio back end and the host services, so sounds, shares, opened pages and quits can
// be counted. Stored progress has to be written before a screen is loaded, because the screen
// reads it while it is being set up. Results are also read from game-wide statics such as
// PlayMonitor::nivelActual.
class Screens : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any screen is loaded, so that layout and tap points work from one known size.
        rt.input().setScreenSize({720, 1280});
        auto rec = std::make_unique<platform::RecordingAudio>();
        // The pointer is taken before ownership moves to the mixer; it stays usable while the
        // mixer keeps this back end.
        audio = rec.get();
        platform::AudioMixer::of(rt).setBackend(std::move(rec));
        host = platform::recordHostServices(rt);
        content::registerAll(rt);
    }
    void home() {
        // A failed ASSERT leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(rt.loadScreenNow("Home"));
        frames(2);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(1.0f / 60);
    }
    // Plays a script of taps and back keys, then lets the screen settle.
    void play(const std::string& text) {
        // A script with a syntax error stops here with the parser's message, before a single frame
        // is played.
        std::string error;
        auto s = platform::InputScript::parse(text, &error);
        ASSERT_TRUE(s) << error;
        // Names are looked up in the live runtime, so scripts need no coordinates and follow the
        // layout.
        s->setResolver([this](std::string_view n) { return content::resolveScriptPoint(rt, n); });
        rt.setScript(&*s);
        // The loop ends when the script is done, when it reports an error such as a point it
        // cannot find, or after 2000 frames, about 33 s of game time, so a stuck script cannot
        // hang the run.
        for (int i = 0; i < 2000 && !s->finished() && s->error().empty(); ++i) frames(1);
        // The runtime holds a pointer to the local script, so it must be detached before the
        // ASSERT below, which may return early.
        rt.setScript(nullptr);
        ASSERT_TRUE(s->error().empty()) << s->error();
        frames(3);
    }
    // False means either that no such node exists or that it is not live, so a misspelt name also
    // passes an EXPECT_FALSE.
    bool shown(const char* name) {
        Node* n = rt.find(name);
        return n && n->isLive();
    }
    // Dereferences without a check, so a screen with a StartManager must be loaded. Fetch it again
    // after each home() instead of keeping the reference.
    menus::StartManager& manager() { return *rt.findFirst<menus::StartManager>(); }
    // Walks all nodes instead of using find, so a hidden tile of the same name cannot mask the
    // live one. A tile on another page gives nullptr.
    state::LevelButton* tile(int k) {
        for (auto& n : rt.nodes())
            if (n->name() == "Level" + std::to_string(k) && n->isLive()) return n->get<state::LevelButton>();
        return nullptr;
    }
    // Counts from the start of the recording, so the number keeps growing over a test.
    int plays(const char* clip) {
        int n = 0;
        for (auto& e : audio->events())
            if (e.kind == platform::RecordingAudio::Kind::Play && e.clip == clip) ++n;
        return n;
    }
    platform::Runtime rt;
    platform::RecordingAudio* audio = nullptr;
    std::shared_ptr<platform::HostRecord> host;
};

}  // namespace

TEST_F(Screens, RoadFromHomeToALevelAndBackToTheQuitQuestion) {
    home();
    EXPECT_EQ(host->keepAwake, 1);
    EXPECT_FALSE(shown("panelExit"));
    play("tap ui:PlayButton\nwait 2\n");
    ASSERT_TRUE(shown("panelMode"));
    play("tap ui:WorldEASY\nwait 2\n");
    ASSERT_TRUE(shown("panelLevels"));
    EXPECT_FALSE(shown("panelMode"));
    // EASY is 1 in parte but 0 in current_world: one counts from 1 and the other from 0.
    EXPECT_EQ(state::ModeManager::parte, 1);
    EXPECT_EQ(state::LevelButton::current_world, 0);
    ASSERT_NE(tile(1), nullptr);
    EXPECT_EQ(tile(1)->look(), state::ButtonLook::Open);
    // The tile shows the dialog host's loading overlay; the loader hides it once the board stands.
    ASSERT_TRUE(state::StateLinks::showLoading);
    int overlays = 0;
    // Copied by value before the hook is replaced. The wrapper counts and then calls the copy, so
    // the real overlay still appears and can be seen to be hidden later.
    auto showLoading = state::StateLinks::showLoading;
    state::StateLinks::showLoading = [&] {
        ++overlays;
        showLoading();
    };
    play("tap ui:Level1\nwait 3\n");
    ASSERT_EQ(rt.currentScreen(), "Game");
    EXPECT_EQ(state::PlayMonitor::nivelActual, 1);
    EXPECT_EQ(overlays, 1);
    ASSERT_NE(flow::Confirmation::me, nullptr);
    EXPECT_FALSE(flow::Confirmation::me->loading->activeSelf());
    // Back from the level: the home screen's level grid. Where the in-game controller takes the
    // back key it pauses first, and its home control leads back; the grid is then one world away.
    play("back\nwait 3\n");
    if (rt.currentScreen() == "Game" && shown("pausePanel")) {
        play("tap ui:Home\nwait 6\n");
        ASSERT_EQ(rt.currentScreen(), "Home");
        if (!shown("panelLevels")) play("tap ui:PlayButton\nwait 2\ntap ui:WorldEASY\nwait 2\n");
    }
    ASSERT_EQ(rt.currentScreen(), "Home");
    EXPECT_TRUE(shown("panelLevels"));
    // Each back press undoes one step: grid, then world choice, then the bare home screen. Only
    // the next one raises the quit question.
    play("back\nwait 1\n");
    EXPECT_TRUE(shown("panelMode"));
    EXPECT_FALSE(shown("panelLevels"));
    play("back\nwait 1\n");
    EXPECT_FALSE(shown("panelMode"));
    EXPECT_FALSE(shown("panelExit"));
    play("back\nwait 1\n");
    EXPECT_TRUE(shown("panelExit"));
    EXPECT_FALSE(shown("bottom"));
    // While the question is up, the control behind it takes no presses.
    EXPECT_FALSE(manager().PlayButton->get<platform::Button>()->interactable);
    // A further press closes the question again; only its confirm control quits.
    play("back\nwait 1\n");
    EXPECT_FALSE(shown("panelExit"));
    EXPECT_TRUE(shown("bottom"));
    EXPECT_FALSE(rt.quitRequested());
    play("tap ui:ExitButton\nwait 1\ntap ui:ExitYes\nwait 1\n");
    EXPECT_TRUE(rt.quitRequested());
    EXPECT_EQ(host->quits, 1);
}

TEST_F(Screens, WorldLocksFollowProgressAndDeveloperMode) {
    // MEDIUM opens at 20 finished EASY levels, so 19 is not enough, and HARD follows from 20 in
    // MEDIUM. Developer mode opens both even with no progress.
    struct Case {
        int easy, medium;
        bool dev;
        bool mediumLocked, hardLocked;
    } cases[] = {{0, 0, false, true, true},   {19, 0, false, true, true}, {20, 0, false, false, true},
                 {20, 20, false, false, false}, {0, 0, true, false, false}};
    for (const auto& c : cases) {
        // Clears the previous case first; the host record, the progress and the mode are then set
        // anew before home() reads them.
        content::resetGame();
        host = platform::recordHostServices(rt);
        rt.prefs().setInt("EASY-Completed", c.easy);
        rt.prefs().setInt("MEDIUM-Completed", c.medium);
        state::GameController::is_dev_mode = c.dev;
        home();
        auto& sm = manager();
        SCOPED_TRACE(std::to_string(c.easy) + "/" + std::to_string(c.medium) + (c.dev ? " dev" : ""));
        EXPECT_EQ(sm.mLock->activeSelf(), c.mediumLocked);
        EXPECT_EQ(sm.hLock->activeSelf(), c.hardLocked);
        platform::Color white{1, 1, 1, 1};
        // pool goes with the MEDIUM lock and expert with the HARD one: pure white if the world is
        // open, another colour if it is locked.
        EXPECT_EQ(sm.pool->color == white, !c.mediumLocked);
        EXPECT_EQ(sm.expert->color == white, !c.hardLocked);
    }
}

TEST_F(Screens, ALockedWorldExplainsItselfAndTheBackKeyOnlyClosesTheAlert) {
    home();
    play("tap ui:PlayButton\nwait 2\ntap ui:WorldMEDIUM\nwait 2\n");
    EXPECT_TRUE(shown("panelAlert"));
    EXPECT_FALSE(shown("panelLevels"));
    EXPECT_EQ(rt.find("AlertText")->get<platform::Text>()->text, "Complete 20 EASY levels\nto open MEDIUM.");
    play("back\nwait 1\n");
    EXPECT_FALSE(shown("panelAlert"));
    // The back key takes away just the alert; the world choice beneath it stays.
    EXPECT_TRUE(shown("panelMode"));
    EXPECT_TRUE(shown("bottom"));
}

TEST_F(Screens, TwentyEasyLevelsOpenMediumWithItsOwnGrid) {
    rt.prefs().setInt("EASY-Completed", 20);
    rt.prefs().setInt("MEDIUM-Completed", 2);
    home();
    play("tap ui:PlayButton\nwait 2\ntap ui:WorldMEDIUM\nwait 3\n");
    ASSERT_TRUE(shown("panelLevels"));
    EXPECT_EQ(state::ModeManager::parte, 2);
    EXPECT_EQ(rt.find("Header")->get<platform::Text>()->text, "MEDIUM");
    // With two levels finished, tiles 1 and 2 are completed, 3 is the next open one and everything
    // checked after it is locked. Completed tiles can still be pressed.
    struct Want {
        int k;
        state::ButtonLook look;
        bool takes;
    } wants[] = {{1, state::ButtonLook::Completed, true}, {2, state::ButtonLook::Completed, true},
                 {3, state::ButtonLook::Open, true},      {4, state::ButtonLook::Locked, false},
                 {10, state::ButtonLook::Locked, false}};
    for (auto& w : wants) {
        auto* t = tile(w.k);
        ASSERT_NE(t, nullptr) << w.k;
        EXPECT_EQ(t->look(), w.look) << w.k;
        EXPECT_EQ(t->button->interactable, w.takes) << w.k;
    }
    // A locked tile does nothing; the open one plays global level 53.
    play("tap ui:Level4\nwait 3\n");
    EXPECT_EQ(rt.currentScreen(), "Home");
    play("tap ui:Level3\nwait 3\n");
    EXPECT_EQ(rt.currentScreen(), "Game");
    // Each world has 50 levels, so the third of MEDIUM is 50 + 3.
    EXPECT_EQ(state::PlayMonitor::nivelActual, 53);
}

TEST_F(Screens, TheGridOpensOnTheStoredPageAndPages) {
    rt.prefs().setInt("EASY-Completed", 14);
    // The stored page counts from 1: the value 2 opens the page labelled "2 / 5".
    rt.prefs().setInt("panelP1", 2);
    home();
    play("tap ui:PlayButton\nwait 2\ntap ui:WorldEASY\nwait 3\n");
    // Tile 1 belongs to the first page and so is not live here.
    EXPECT_EQ(tile(1), nullptr);
    ASSERT_NE(tile(15), nullptr);
    // Fourteen levels are finished, which makes 15 the next open one.
    EXPECT_EQ(tile(15)->look(), state::ButtonLook::Open);
    EXPECT_EQ(rt.find("PageLabel")->get<platform::Text>()->text, "2 / 5");
    play("tap ui:PageNext\nwait 2\n");
    EXPECT_NE(tile(21), nullptr);
    // From page 3 two presses reach page 1, and the third must change nothing.
    play("tap ui:PagePrev\nwait 1\ntap ui:PagePrev\nwait 1\ntap ui:PagePrev\nwait 2\n");
    EXPECT_NE(tile(1), nullptr);  // the first page is as far as it goes
    EXPECT_EQ(rt.find("PageLabel")->get<platform::Text>()->text, "1 / 5");
}

TEST_F(Screens, SettingsShowTheStoredVolumesAndTheTogglesMute) {
    // Only the sound volume is stored; music is left unset to show that it starts at 1.
    state::keys::setSoundVolume(rt.prefs(), 0.5f);
    home();
    play("tap ui:SettingsButton\nwait 2\n");
    ASSERT_TRUE(shown("panelSetting"));
    EXPECT_FALSE(shown("bottom"));
    auto* music = rt.find("MusicSlider")->get<platform::Slider>();
    auto* sound = rt.find("SoundSlider")->get<platform::Slider>();
    EXPECT_FLOAT_EQ(music->value(), 1);
    EXPECT_FLOAT_EQ(sound->value(), 0.5f);
    EXPECT_EQ(rt.find("SoundValue")->get<platform::Text>()->text, "0.5");
    play("tap ui:MusicToggle\nwait 2\n");
    // The toggle has to reach the slider, the stored volume, the label and the playing source
    // alike.
    EXPECT_FLOAT_EQ(music->value(), 0);
    EXPECT_FLOAT_EQ(state::keys::getMusicVolume(rt.prefs()), 0);
    EXPECT_TRUE(shown("Strike"));
    EXPECT_EQ(rt.find("MusicValue")->get<platform::Text>()->text, "0");
    auto* handler = menus::AudioHandler::instance;
    ASSERT_NE(handler, nullptr);
    EXPECT_FLOAT_EQ(handler->sounds[menus::kSlotMusic1].source->volume(), 0);
    // The click keeps its volume: the music toggle does not silence the effects.
    EXPECT_FLOAT_EQ(handler->sounds[menus::kSlotClick].source->volume(), 0.35f);
    play("back\nwait 1\n");
    EXPECT_FALSE(shown("panelSetting"));
    EXPECT_TRUE(shown("bottom"));
}

TEST_F(Screens, SharingAndRatingGoThroughTheHost) {
    home();
    play("tap ui:ShareButton\nwait 2\n");
    ASSERT_EQ(host->shared.size(), 1u);
    EXPECT_EQ(host->shared[0], "Download here  https://play.google.com/store/apps/details?id=com.acequia.puzzle&hl=en");
    // Rating from 4 would give 7, but the counter stops at 6.
    rt.prefs().setInt("rate_count", 4);
    play("tap ui:RateButton\nwait 2\n");
    ASSERT_TRUE(shown("panelRate"));
    play("tap ui:RateNow\nwait 2\n");
    EXPECT_EQ(rt.prefs().getInt("rate_count"), 6);
    ASSERT_EQ(host->opened.size(), 1u);
    EXPECT_EQ(host->opened[0], "https://play.google.com/store/apps/details?id=com.acequia.puzzle&hl=en");
    EXPECT_FALSE(shown("panelRate"));
    EXPECT_TRUE(shown("bottom"));
    play("tap ui:RateButton\nwait 2\ntap ui:RateLater\nwait 2\n");
    // Answering later caps the counter at 5, so the 6 left by the rating drops by one.
    EXPECT_EQ(rt.prefs().getInt("rate_count"), 5);
}

TEST_F(Screens, MusicFromStartUpAndTheSoundsOfALevelPlayedThrough) {
    home();
    EXPECT_EQ(plays("music_melody"), 1);
    EXPECT_EQ(plays("music_water"), 1);
    play("tap ui:PlayButton\nwait 2\n");
    EXPECT_GE(plays("click"), 1);  // every styled button clicks
    std::string why;
    ASSERT_TRUE(content::startGame(rt, 1, false, &why)) << why;
    frames(5);
    // Looks the source up again on every call instead of keeping a pointer across screens.
    auto music = [] { return menus::AudioHandler::instance->sounds[menus::kSlotMusic1].source; };
    // Pausing stops the music; resuming brings it back.
    play("tap ui:Pause\nwait 3\n");
    EXPECT_FALSE(music()->isLive());
    // Measures the last 0.03 s of recorded sound, which must be exactly silent and not merely
    // quiet.
    EXPECT_EQ(audio->rms(audio->now() - 0.03, 0.03), 0.0f);
    play("tap ui:Resume\nwait 3\n");
    EXPECT_TRUE(music()->isLive());
    EXPECT_GT(audio->rms(audio->now() - 0.03, 0.03), 0.01f);
    // Plays level 1 to its end without scripted taps; the sounds checked below come from this run.
    auto played = content::autoplay(rt, 1.0f / 60);
    ASSERT_TRUE(played.ok) << played.message;
    EXPECT_GE(plays("settle"), 1);  // slot 3: a dropped block settled
    EXPECT_GE(plays("goal"), 1);    // slot 6: a goal registered
    EXPECT_EQ(plays("music_melody"), 1);  // started once, kept playing across screens
    // The level-complete sequence: 2 s, then the panel, whose sound stops the music and plays slot 5.
    frames(240);
    // The 240 frames are 4 s at 1/60, enough to pass the 2 s delay before the panel.
    EXPECT_EQ(plays("complete"), 1);
    EXPECT_FALSE(music()->isLive());
}

TEST_F(Screens, LevelSelectScreenLaunchesAndGoesHome) {
    rt.prefs().setInt("EASY-Completed", 1);
    ASSERT_TRUE(rt.loadScreenNow("SelLevel1"));
    frames(3);
    EXPECT_EQ(tile(1)->look(), state::ButtonLook::Completed);
    EXPECT_EQ(tile(2)->look(), state::ButtonLook::Open);
    play("back\nwait 3\n");
    EXPECT_EQ(rt.currentScreen(), "Home");
    // The back key led to the home screen, so the level select is loaded again for the tap.
    ASSERT_TRUE(rt.loadScreenNow("SelLevel1"));
    frames(3);
    play("tap ui:Level2\nwait 3\n");
    EXPECT_EQ(rt.currentScreen(), "Game");
    EXPECT_EQ(state::PlayMonitor::nivelActual, 2);
}

TEST_F(Screens, AFinishedWorldIsCongratulatedOnceAndTheBackKeyClosesIt) {
    // This key, with an underscore, marks the whole world as finished; "EASY-Completed" is the
    // separate count of levels.
    rt.prefs().setInt("EASY_COMPLETED", 1);
    home();
    ASSERT_TRUE(shown("congratulationPanel"));
    EXPECT_EQ(rt.find("CongratsText")->get<platform::Text>()->text, "ALL LEVELS IN EASY MODE ARE COMPLETED");
    play("back\nwait 1\n");
    EXPECT_FALSE(shown("congratulationPanel"));
    EXPECT_TRUE(shown("bottom"));
    EXPECT_FALSE(shown("panelExit"));
    // Loading the screen again shows that the first display used up the mark.
    home();
    EXPECT_FALSE(shown("congratulationPanel"));
}

TEST_F(Screens, TheTwentiethEasyLevelOpensMediumOnTheNextVisit) {
    rt.prefs().setInt("EASY-Completed", 19);
    home();
    EXPECT_TRUE(manager().mLock->activeSelf());
    // The level-complete sequence records level 20 (through the completion cache).
    state::LevelButton::Completed(rt.prefs(), 0, 20);
    EXPECT_TRUE(manager().mLock->activeSelf());  // this visit keeps its badge
    home();
    // The lock is worked out when the screen loads, so the count of 20 takes effect only now. HARD
    // stays locked because no MEDIUM level is finished.
    EXPECT_FALSE(manager().mLock->activeSelf());
    EXPECT_TRUE(manager().hLock->activeSelf());
}

namespace {

// The badge depends on each level's own "Perfect-" entry: level 2 is completed without one and
// level 4 is not completed, so both stay bare.
TEST_F(Screens, TilesOfLevelsCompletedInTheFewestMovesCarryABadge) {
    rt.prefs().setInt("EASY-Completed", 3);
    rt.prefs().setInt("Perfect-1", 1);
    rt.prefs().setInt("Perfect-3", 1);
    home();
    play("tap ui:PlayButton\nwait 2\ntap ui:WorldEASY\nwait 2\n");
    ASSERT_TRUE(shown("panelLevels"));
    for (int k : {1, 2, 3, 4}) {
        ASSERT_NE(tile(k), nullptr);
        // The badge node exists on all four tiles, and only whether it is live tells them apart.
        Node* badge = tile(k)->node().child("Perfect");
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->isLive(), k == 1 || k == 3) << "level " << k;
    }
}

}  // namespace
