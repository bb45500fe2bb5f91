// The in-game controller: the level-complete sequence on real time, further markers, the back
// key's table, pause and resume, the rate prompt and its stored counter.
#include "flow_fixture.h"
#include "state/prefs_keys.h"

namespace {

using flowtest::FlowFixture;

// Drives the in-game controller frame by frame on the fixture's small screen, where panels and
// buttons are plain nodes. Markers, back-key presses and direct calls go in; the checks read its
// state, the visible nodes, the stored preferences and the counters that the fixture's doubles
// fill in calls. Tests that complete a level go through startLevel first, since the goal count
// must be taken before a marker can complete it. The table tests call fresh for each row, so
// neither static state nor counters carry over.
class Controller : public FlowFixture {};

TEST_F(Controller, LastMarkerPausesRecordsAndShowsThePanelAfterTwoRealSecondsAndAWait) {
    buildController();
    state::LevelButton::current_world = 1;
    state::LevelButton::current_level = 7;
    // Places one basin, so the single marker below completes the level.
    startLevel();
    EXPECT_FALSE(flow::PlayHelper::gamePaused);
    EXPECT_FALSE(board::PlayLinks::paused());

    addMarker();
    frames(1);
    EXPECT_EQ(ph->state, flow::PlayHelper::kCompleteWaiting);
    EXPECT_TRUE(flow::PlayHelper::gamePaused);
    EXPECT_TRUE(board::PlayLinks::paused()) << "dragging stops with the level complete";
    EXPECT_FALSE(shown(ph->top));
    // The record is stored as soon as the level completes, before any panel appears.
    EXPECT_EQ(rt().prefs().getInt(state::keys::worldCompleted(1), 0), 7);

    // The timer runs on real time: a time scale of 0 does not hold it.
    rt().clock().timeScale = 0;
    // With the frame above this is just under the two seconds, and the next 0.2 s crosses them.
    seconds(1.9f);
    EXPECT_EQ(calls.interstitials, 0);
    seconds(0.2f);
    EXPECT_EQ(calls.interstitials, 1);
    EXPECT_FALSE(shown(ph->completePanel)) << "the wait after the interstitial is game time";
    rt().clock().timeScale = 1;
    // The second wait ends between 0.15 s and 0.25 s of game time. It starts to count only now,
    // with the time scale back at 1.
    seconds(0.15f);
    EXPECT_FALSE(shown(ph->completePanel));
    seconds(0.1f);
    EXPECT_EQ(ph->state, flow::PlayHelper::kCompletePanel);
    EXPECT_TRUE(shown(ph->completePanel));
}

TEST_F(Controller, AFurtherMarkerDelaysThePanelOrRunsTheSequenceOnceMore) {
    buildController();
    startLevel();
    addMarker();
    seconds(1.5f);
    addMarker();  // before the timer ran out: only delays the panel
    // 2.5 s after the first marker but only 1 s after the second, and still no interstitial: the
    // two seconds count from the latest marker.
    seconds(1.0f);
    EXPECT_EQ(calls.interstitials, 0);
    // Now 2.3 s after the second marker, enough for both the timer and the short wait.
    seconds(1.3f);
    EXPECT_EQ(calls.interstitials, 1);
    EXPECT_TRUE(shown(ph->completePanel));

    addMarker();  // after the panel: the whole panel sequence once more, 2.2 s later
    frames(1);
    EXPECT_EQ(ph->state, flow::PlayHelper::kCompleteWaiting);
    seconds(1.9f);
    EXPECT_EQ(calls.interstitials, 1);
    seconds(0.15f);
    EXPECT_EQ(calls.interstitials, 2);
    EXPECT_EQ(ph->state, flow::PlayHelper::kCompleteWaiting);
    seconds(0.25f);
    EXPECT_EQ(ph->state, flow::PlayHelper::kCompletePanel);
}

TEST_F(Controller, ANewControllerStartsUnpaused) {
    // The flag is static and outlives a controller, so a new one has to clear it or the level
    // would begin paused.
    flow::PlayHelper::gamePaused = true;
    buildController();
    frames(1);
    EXPECT_FALSE(flow::PlayHelper::gamePaused);
    EXPECT_EQ(flow::PlayHelper::me, ph);
}

TEST_F(Controller, PauseAndResumeStopAndRestartTheMusicAndSwapTheControls) {
    buildController();
    frames(1);
    ph->Pause();
    EXPECT_TRUE(flow::PlayHelper::gamePaused);
    EXPECT_TRUE(shown(ph->pausePanel));
    EXPECT_FALSE(shown(ph->pauseButtun));
    EXPECT_EQ(calls.stops, 1);
    ph->Resume();
    EXPECT_FALSE(flow::PlayHelper::gamePaused);
    EXPECT_FALSE(shown(ph->pausePanel));
    EXPECT_TRUE(shown(ph->pauseButtun));
    EXPECT_EQ(calls.releases, 1);
    EXPECT_EQ(calls.resets, 1);
}

// One back-key press in each situation, and what the controller did with it.
TEST_F(Controller, BackKeyActsByTheFirstRuleThatApplies) {
    enum class Then { Nothing, Home, Paused, Resumed, HintClosed, DialogClosed };
    struct Case {
        // The situation is prepared after the controller's first frame, so its start cannot undo
        // it.
        const char* name;
        std::function<void(FlowFixture&, flow::PlayHelper&)> setUp;
        Then then;
    };
    const Case cases[] = {
        {"playing", [](FlowFixture&, flow::PlayHelper&) {}, Then::Paused},
        {"paused", [](FlowFixture&, flow::PlayHelper& p) { p.Pause(); }, Then::Resumed},
        {"hint shown", [](FlowFixture&, flow::PlayHelper& p) { p.GetHint(); }, Then::HintClosed},
        {"complete, waiting", [](FlowFixture&, flow::PlayHelper& p) { p.state = 1; }, Then::Nothing},
        {"complete, waiting while paused",
         [](FlowFixture&, flow::PlayHelper& p) {
             // The pause panel is still open when the level counts as complete: the waiting state
             // must win over resuming.
             p.Pause();
             p.state = 1;
         },
         Then::Nothing},
        {"panel shown", [](FlowFixture&, flow::PlayHelper& p) { p.state = 2; }, Then::Home},
        {"question dialog up",
         [](FlowFixture&, flow::PlayHelper&) { flow::Confirmation::me->Request("?", [] {}); }, Then::DialogClosed},
        {"nothing to act on",
         [](FlowFixture&, flow::PlayHelper& p) { p.pauseButtun->setActive(false); }, Then::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();  // each case on a screen of its own
        // The question-dialog row needs Confirmation::me, so the host is built on every screen.
        buildHost();
        buildController();
        frames(1);
        c.setUp(*this, *ph);
        // Taken after the set-up, because a row may already be paused before the key is pressed.
        const bool pausedBefore = flow::PlayHelper::gamePaused;
        back();
        EXPECT_EQ(ph->homeLoad() != nullptr, c.then == Then::Home);
        EXPECT_EQ(calls.interstitials, c.then == Then::Home ? 1 : 0);
        // Back opens the pause panel only in the Paused rows. In "complete, waiting while paused"
        // nothing happens, so the panel that was open stays open.
        EXPECT_EQ(shown(ph->pausePanel), c.then == Then::Paused || (c.then == Then::Nothing && pausedBefore));
        // Pausing sets the flag, resuming clears it, and every other outcome must leave it as it
        // was.
        EXPECT_EQ(flow::PlayHelper::gamePaused, c.then == Then::Paused || (c.then != Then::Resumed && pausedBefore));
        if (c.then == Then::HintClosed) {
            EXPECT_FALSE(shown(ph->hintCloseButtun));
        }
        if (c.then == Then::DialogClosed) {
            EXPECT_EQ(flow::Confirmation::state, 0);
            EXPECT_FALSE(shown(flow::Confirmation::me->dialog));
        }
    }
}

// The rate prompt: which next-level presses show it, and what each answer stores.
TEST_F(Controller, RatePromptComesOnEveryFourthPressUntilAnsweredForGood) {
    struct Case {
        const char* name;
        int startCount;               // "rate_count" before (-1: missing)
        const char* answer;           // the answer given to every prompt
        int presses;
        std::vector<int> promptsAt;   // presses (1-based) that showed the prompt
        int endCount;
    };
    // "Later" adds 1 up to 5, so three prompts take a missing count to 3. "Rate" adds 3: from 0
    // the count goes to 3, prompts again at press 8 and reaches 6. "Never" goes straight to 6,
    // where prompts stop.
    const Case cases[] = {
        {"later, for ever", -1, "CancelRateUs", 12, {4, 8, 12}, 3},
        {"later from 5 stays at 5", 5, "CancelRateUs", 8, {4, 8}, 5},
        {"never", -1, "DenyRateUs", 12, {4}, 6},
        {"rate at 3 ends it", 3, "RateUs", 12, {4}, 6},
        {"rate at 0 asks again", 0, "RateUs", 8, {4, 8}, 6},
        {"already never", 6, "DenyRateUs", 9, {}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (c.startCount >= 0) rt().prefs().setInt(flow::kRateCountKey, c.startCount);
        std::string opened;
        // Records the address instead of opening it.
        rt().host().openUrl = [&](std::string_view url) { opened = std::string(url); };
        buildController();
        frames(1);
        calls.nexts = 0;
        std::vector<int> prompts;
        for (int press = 1; press <= c.presses; ++press) {
            const int before = calls.nexts;
            ph->Next();
            if (shown(ph->ratePanel)) {
                prompts.push_back(press);
                EXPECT_EQ(calls.nexts, before) << "the prompt holds the next level";
                ph->callOperation(c.answer, {});
                // Hidden by hand, so that a panel seen after the next press means a new prompt.
                ph->ratePanel->setActive(false);
            }
            // Without a prompt the press itself goes on; with one, the answer does. Either way it
            // is exactly one step.
            EXPECT_EQ(calls.nexts, before + 1) << "every press ends on the next level";
        }
        EXPECT_EQ(prompts, c.promptsAt);
        EXPECT_EQ(rt().prefs().getInt(flow::kRateCountKey, 0), c.endCount);
        if (std::string(c.answer) == "RateUs" && !c.promptsAt.empty()) {
            EXPECT_EQ(opened, "https://play.google.com/store/apps/details?id=com.acequia.puzzle&hl=en");
        }
    }
    // Reads the last row, whose nine presses showed no prompt.
    EXPECT_GE(flow::PlayHelper::count, 9) << "with the prompts over, count keeps growing";
}

TEST_F(Controller, HintBoardSwapsTheControlsAndPlaysItsSound) {
    buildController();
    frames(1);
    ph->GetHint();
    EXPECT_FALSE(shown(ph->pauseButtun));
    EXPECT_FALSE(shown(ph->hintButton));
    EXPECT_TRUE(shown(ph->hintCloseButtun));
    // One sound, number 4, has been played by the time the board is open.
    EXPECT_EQ(calls.sounds, std::vector<int>{4});
    ph->CloseHint();
    EXPECT_TRUE(shown(ph->pauseButtun));
    EXPECT_TRUE(shown(ph->hintButton));
    EXPECT_FALSE(shown(ph->hintCloseButtun));
}

}  // namespace
