// The hint and the dialog host: locked, unlocked and developer-mode hints, the reward through the
// ad manager's single callback, the loading-video indicator on real time, the back key closing
// only the dialog, and the single host.
#include "flow_fixture.h"
#include "state/prefs_keys.h"

namespace {

using flowtest::FlowFixture;

// The tests share world 0, level 12: buildHints() selects it and stored() reads its key, so the
// two have to change together, along with the literals in the tests.
class Hints : public FlowFixture {
protected:
    // Order matters: the controller comes before the manager because the marker is parented to
    // ph->hintButton and the manager is handed ph.
    flow::HintManager& buildHints() {
        buildHost();
        buildController();
        auto& h = rt().createNode("HintManager").add<flow::HintManager>();
        h.watch_video = &rt().createNode("watch_video", ph->hintButton);
        h._playHelper = ph;
        state::LevelButton::current_world = 0;
        state::LevelButton::current_level = 12;
        return h;
    }
    // A missing key also reads as 0, so a test that must tell "nothing written" from "0 written"
    // has to ask hasKey() as well.
    int stored() { return rt().prefs().getInt("Solution-0-12", 0); }
};

TEST_F(Hints, KeyIsWorldAndLevelInPlainDecimals) {
    // The literal pins the text under which unlocks are saved; the second check keeps hintKey()
    // and the shared key helper in agreement.
    EXPECT_EQ(flow::hintKey(0, 12), "Solution-0-12");
    EXPECT_EQ(flow::hintKey(2, 5), state::keys::solution(2, 5));
}

// The hint of a level as it was stored, or developer mode: the marker, and what a press does.
TEST_F(Hints, LockedUnlockedAndDeveloperMode) {
    struct Case {
        const char* name;
        int storedBefore;  // -1: no key
        bool devMode;
        bool marker;       // the watch-a-video marker is shown
    };
    const Case cases[] = {
        {"never unlocked", -1, false, true},
        {"stored 0", 0, false, true},
        {"unlocked earlier", 1, false, false},
        {"developer mode", -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before the developer one leaves a stored 1, which would make developer mode pass
        // for the wrong reason if the rows shared preferences.
        fresh();
        state::GameController::is_dev_mode = c.devMode;
        // -1 leaves the key out and 0 writes it, so both forms of "locked" are covered.
        if (c.storedBefore >= 0) rt().prefs().setInt("Solution-0-12", c.storedBefore);
        auto& h = buildHints();
        frames(1);
        EXPECT_EQ(shown(h.watch_video), c.marker);
        h.Get();
        if (c.marker) {
            EXPECT_EQ(flow::Confirmation::state, flow::Confirmation::kQuestion);
            EXPECT_TRUE(shown(flow::Confirmation::me->dialog));
            EXPECT_EQ(flow::Confirmation::me->message->text, "WATCH VIDEO TO GET HINT?");
            EXPECT_FALSE(shown(ph->hintCloseButtun));
            EXPECT_TRUE(board::PlayLinks::dialogUp()) << "dragging is suspended while the dialog is up";
        } else {
            EXPECT_EQ(flow::Confirmation::state, 0) << "no dialog";
            EXPECT_EQ(calls.rewarded, 0) << "no video";
            EXPECT_TRUE(shown(ph->hintCloseButtun));
            // Only the developer row proves the write, since nothing was stored there before the
            // press; the other row already held 1.
            EXPECT_EQ(stored(), 1) << "each use stores the unlock";
        }
        // The flag is static and outlives the runtime, so it is put back before the next test.
        state::GameController::is_dev_mode = false;
    }
}

TEST_F(Hints, AcceptingAsksForAVideoAndTheRewardUnlocksForGood) {
    auto& h = buildHints();
    frames(1);
    h.Get();
    flow::Confirmation::me->Accept();
    EXPECT_EQ(flow::Confirmation::state, 0) << "the dialog closes before the video";
    EXPECT_FALSE(shown(flow::Confirmation::me->dialog));
    EXPECT_EQ(calls.rewarded, 1);
    // ASSERT, because the callback is invoked below and an empty one must not be called.
    ASSERT_TRUE(calls.reward) << "the reward callback points at the hint";

    // No video was ready: nothing more happens.
    frames(30);
    EXPECT_TRUE(shown(h.watch_video));
    EXPECT_EQ(stored(), 0);
    EXPECT_FALSE(shown(ph->hintCloseButtun));

    // The reward arrives: stored before the solution is shown.
    bool storedFirst = false;
    // The sound hook serves as a probe inside the reward: it reads the preference at the moment
    // the sound plays. storedFirst stays false if no sound plays or if the store comes later.
    flow::FlowLinks::playSound = [&](int) { storedFirst = stored() == 1; };
    calls.reward();
    EXPECT_TRUE(storedFirst);
    EXPECT_FALSE(shown(h.watch_video));
    EXPECT_TRUE(shown(ph->hintCloseButtun));

    // The same level on a new screen: no marker.
    const int keep = stored();
    // The value is carried over by hand and written back after fresh(), standing in for
    // preferences that last from one screen to the next.
    fresh();
    rt().prefs().setInt("Solution-0-12", keep);
    auto& again = buildHints();
    frames(1);
    EXPECT_FALSE(shown(again.watch_video));
}

TEST_F(Hints, ClosingTheQuestionStoresNothing) {
    auto& h = buildHints();
    frames(1);
    h.Get();
    flow::Confirmation::me->Close();
    EXPECT_EQ(calls.rewarded, 0);
    EXPECT_EQ(stored(), 0);
    EXPECT_FALSE(rt().prefs().hasKey("Solution-0-12"));
}

TEST_F(Hints, ARewardAfterTheScreenEndedReachesNothing) {
    auto& h = buildHints();
    frames(1);
    h.Get();
    flow::Confirmation::me->Accept();
    // Takes a copy before the manager goes away, so the late reward can still be delivered after
    // the node is removed.
    auto reward = calls.reward;
    rt().remove(h.node());
    frames(1);
    reward();  // must not touch the removed manager
    EXPECT_EQ(stored(), 0);
}

TEST_F(Hints, OneBackPressClosesOnlyTheDialog) {
    auto& h = buildHints();
    frames(1);
    h.Get();
    back();
    EXPECT_EQ(flow::Confirmation::state, 0);
    EXPECT_FALSE(shown(flow::Confirmation::me->dialog));
    EXPECT_FALSE(flow::PlayHelper::gamePaused) << "the controller did not pause on the same press";
    EXPECT_FALSE(shown(ph->pausePanel));
    back();
    EXPECT_TRUE(shown(ph->pausePanel)) << "the next press is the controller's";
}

// The back key on each dialog state, and the state it leaves.
TEST_F(Hints, BackKeyOnEachDialogState) {
    // No controller is built, so the presses below have only the dialog to act on.
    buildHost();
    frames(1);
    flow::Confirmation& host = *flow::Confirmation::me;
    struct Case {
        const char* name;
        std::function<void()> open;
        platform::Node* closes;
    };
    // All rows use the same host without fresh(), so each one also relies on the previous back
    // press having returned the state to 0.
    const Case cases[] = {
        {"question", [&] { host.Request("?", [] {}); }, host.dialog},
        {"waiting for the video", [&] { host.loading_video(); }, host.loadingVideo},
        {"video closed", [&] { host.videoClosed(); }, host.videoClosedDialog},
        {"video failed", [&] { host.videofailed(); }, host.videoFailedDialog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        frames(12);  // long enough for the indicator to show
        back();
        EXPECT_EQ(flow::Confirmation::state, 0);
        EXPECT_FALSE(shown(c.closes));
    }
}

TEST_F(Hints, LoadingIndicatorShowsAfterATenthOfARealSecond) {
    buildHost();
    frames(1);
    flow::Confirmation& host = *flow::Confirmation::me;
    host.loading_video();
    frames(3);
    host.videoStarted();
    // Well past 0.1 s in total, so a wait that videoStarted() failed to cancel would have shown
    // the indicator by now.
    frames(20);
    EXPECT_FALSE(shown(host.loadingVideo)) << "started within 0.1 s: never shown";
    EXPECT_EQ(flow::Confirmation::state, 0);

    rt().clock().timeScale = 0;
    host.loading_video();
    EXPECT_EQ(flow::Confirmation::state, flow::Confirmation::kWaitingVideo);
    // At 60 frames per second five frames are 0.083 s and seven are 0.117 s. The sixth would land
    // on 0.1 s itself, where rounding decides, so it is not checked.
    frames(5);
    EXPECT_FALSE(shown(host.loadingVideo));
    frames(2);
    EXPECT_TRUE(shown(host.loadingVideo)) << "real time, also at time scale 0";
    EXPECT_LE(host.timer, 0);
    host.videofailed();
    EXPECT_FALSE(shown(host.loadingVideo));
    EXPECT_TRUE(shown(host.videoFailedDialog));
    EXPECT_EQ(flow::Confirmation::state, flow::Confirmation::kVideoFailed);
    host.CloseFailed();
    EXPECT_EQ(flow::Confirmation::state, 0);
}

TEST_F(Hints, ASecondHostRemovesItselfAndTheFirstSurvivesScreens) {
    // The screen builds nothing, so a host found after the switch must be the old one and not a
    // new copy.
    rt().registerScreen("A", [](platform::Runtime&) {});
    auto& first = buildHost();
    frames(1);
    EXPECT_EQ(flow::Confirmation::me, &first);
    rt().loadScreen("A");
    frames(2);
    EXPECT_EQ(flow::Confirmation::me, &first) << "persistent across the switch";
    // Do not use this reference after the next frame: the second host removes itself in it.
    auto& second = rt().createNode("Confirmation").add<flow::Confirmation>();
    frames(1);
    EXPECT_EQ(flow::Confirmation::me, &first);
    EXPECT_TRUE(first.isLive());
    (void)second;
    // me alone would not show that the duplicate is gone, so the hosts are counted too.
    EXPECT_EQ(rt().findAll<flow::Confirmation>().size(), 1u);
}

TEST_F(Hints, LoadingOverlayIsShownByTheLevelButtonAndHiddenByTheLoader) {
    auto& host = buildHost();
    frames(1);
    ASSERT_TRUE(state::StateLinks::showLoading);
    // Showing goes through a link and hiding through a static call, so neither caller needs a
    // pointer to the host.
    state::StateLinks::showLoading();
    EXPECT_TRUE(shown(host.loading));
    levels::LoadingOverlay::hideNow();
    EXPECT_FALSE(shown(host.loading));
}

}  // namespace
