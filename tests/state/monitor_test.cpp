// Completion monitor: the goal count taken 0.2 s after the controller first runs, the recount on
// each new marker, the solved test, the hint-board skip and markers without a controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/log.h"
#include "platform/runtime.h"
#include "state/play_monitor.h"
#include "state/prefs_keys.h"

using namespace state;
using platform::Node;

namespace {

class Basin : public GoalPiece {};
class OtherGoal : public GoalPiece {};

class Monitor : public ::testing::Test {
protected:
    void SetUp() override {
        PlayHelper::levelCompleteHook = [this](PlayHelper&) { ++hookCalls; };
        StateLinks::playSound = [this](int entry) { sounds.push_back(entry); };
    }

    void frame() { rt.frame(0.05f); }
    void advance(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) frame();
    }
    // Builds the controller and `goals` goal pieces, then lets the goal count be taken.
    PlayHelper& start(int goals, bool waitForCount = true) {
        Node& n = rt.createNode("PlayHelper");
        helper = &n.add<PlayHelper>();
        hintClose = &rt.createNode("hintClose");
        hintClose->setActive(false);
        helper->hintCloseButtun = hintClose;
        for (int i = 0; i < goals; ++i) goalNodes.push_back(&addGoal<Basin>());
        if (waitForCount) advance(0.3f);
        return *helper;
    }
    template <class T>
    Node& addGoal() {
        Node& g = rt.createNode("goal");
        g.add<T>();
        return g;
    }
    // A goal marker comes into being (water reached a goal); it runs first in the next frame.
    Node& marker() {
        Node& m = rt.createNode("marker");
        m.add<Register>();
        frame();
        return m;
    }

    platform::Runtime rt;
    PlayHelper* helper = nullptr;
    Node* hintClose = nullptr;
    std::vector<Node*> goalNodes;
    int hookCalls = 0;
    std::vector<int> sounds;
};

}  // namespace

TEST_F(Monitor, GoalCountIsTakenOnceTwoTenthsOfASecondAfterTheControllerStarts) {
    start(2, false);
    addGoal<OtherGoal>();
    Node& hidden = addGoal<Basin>();
    hidden.setActive(false);  // a goal piece on a hidden node is not live
    Node& off = addGoal<Basin>();
    off.get<Basin>()->setEnabled(false);
    frame();  // the controller runs first here and schedules the count
    EXPECT_EQ(PlayHelper::me, helper);
    advance(0.15f);
    EXPECT_EQ(helper->max_tree, 0);
    EXPECT_FALSE(helper->goalCountTaken());
    advance(0.1f);
    EXPECT_TRUE(helper->goalCountTaken());
    EXPECT_EQ(helper->max_tree, 3);
    // A board rebuilt later does not retake it.
    addGoal<Basin>();
    advance(1.0f);
    EXPECT_EQ(helper->max_tree, 3);
}

TEST_F(Monitor, SolvedWhenTheLastGoalGetsItsMarker) {
    LevelButton::current_world = 1;
    LevelButton::current_level = 12;
    start(3);
    ASSERT_EQ(helper->max_tree, 3);
    marker();
    marker();
    EXPECT_EQ(helper->registered_tree(), 2);
    EXPECT_FALSE(helper->solved());
    EXPECT_EQ(hookCalls, 0);
    EXPECT_FALSE(rt.prefs().hasKey("MEDIUM-Completed"));
    marker();
    EXPECT_EQ(helper->r_tree, 3);
    EXPECT_TRUE(helper->solved());
    EXPECT_GE(hookCalls, 1);
    EXPECT_EQ(keys::getWorldCompleted(rt.prefs(), 1), 12);  // the level is recorded in its world
    EXPECT_EQ(sounds, (std::vector<int>{6, 6, 6}));
}

TEST_F(Monitor, EmptyingAndRefillingOneBasinWhileAnotherIsDryStaysUnsolved) {
    start(3);
    Node& first = marker();
    marker();
    rt.remove(first);  // the water leaves a basin: its marker goes, and nothing is tested
    frame();
    EXPECT_EQ(helper->r_tree, 2);  // the count is only refreshed by a new marker
    marker();                      // the basin fills again
    EXPECT_EQ(helper->r_tree, 2);
    EXPECT_FALSE(helper->solved());
    marker();  // the third basin
    EXPECT_TRUE(helper->solved());
}

TEST_F(Monitor, MarkersOnHiddenNodesDoNotCount) {
    start(2);
    marker();
    Node& m = marker();
    EXPECT_TRUE(helper->solved());
    int calls = hookCalls;
    m.setActive(false);
    Node& third = rt.createNode("marker");
    third.setActive(false);
    third.add<Register>();
    frame();  // never runs while hidden
    EXPECT_EQ(helper->r_tree, 2);
    EXPECT_EQ(hookCalls, calls);
    Node& fourth = rt.createNode("marker");
    fourth.add<Register>();
    frame();
    EXPECT_EQ(helper->r_tree, 2);  // the hidden marker is left out of the recount
}

TEST_F(Monitor, NothingIsCountedWhileTheHintBoardIsShown) {
    start(2);
    marker();
    ASSERT_EQ(helper->r_tree, 1);
    hintClose->setActive(true);
    marker();
    marker();
    EXPECT_EQ(helper->r_tree, 1);
    EXPECT_FALSE(helper->solved());
    hintClose->setActive(false);
    marker();  // back on the player's board: the live markers are counted again
    EXPECT_EQ(helper->r_tree, 4);
    EXPECT_TRUE(helper->solved());
}

TEST_F(Monitor, EachMarkerRecountsTwiceAndLogsTheCount) {
    start(1);
    platform::log::Capture log;
    marker();
    EXPECT_NE(std::find(log.lines().begin(), log.lines().end(), "1"), log.lines().end());
    EXPECT_EQ(helper->completions(), 2);  // the second recount passes the test again
    EXPECT_EQ(hookCalls, 2);
    marker();  // a further marker repeats the first step of the sequence
    EXPECT_EQ(helper->completions(), 4);
}

TEST_F(Monitor, BoardWithoutGoalsIsSolvedByItsFirstMarker) {
    start(0);
    EXPECT_EQ(helper->max_tree, 0);
    EXPECT_FALSE(helper->solved());
    marker();
    EXPECT_TRUE(helper->solved());
}

TEST_F(Monitor, MarkerBeforeTheGoalCountIsJudgedWhenTheCountIsTaken) {
    struct Case {
        int goals, earlyMarkers;
        bool solvedAfterCount;
    };
    const Case cases[] = {{1, 1, true}, {2, 1, false}, {2, 2, true}, {0, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.goals) + " goals, " + std::to_string(c.earlyMarkers) +
                     " early markers");
        hookCalls = 0;
        start(c.goals, false);
        frame();  // the controller runs first
        for (int i = 0; i < c.earlyMarkers; ++i) marker();
        EXPECT_FALSE(helper->solved());  // not compared with a goal count of 0
        EXPECT_EQ(helper->r_tree, c.earlyMarkers);
        advance(0.3f);
        EXPECT_EQ(helper->max_tree, c.goals);
        EXPECT_EQ(helper->solved(), c.solvedAfterCount);
        EXPECT_EQ(hookCalls > 0, c.solvedAfterCount);
        for (auto& n : rt.nodes()) rt.remove(*n);
        goalNodes.clear();
        frame();
        EXPECT_EQ(PlayHelper::me, nullptr);
    }
}

TEST_F(Monitor, MarkerWithoutAControllerDoesNothing) {
    addGoal<Basin>();
    platform::log::Capture log;
    marker();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(rt.prefs().serialize(), platform::PreferenceStore().serialize());
}

TEST_F(Monitor, GetRunsByName) {
    start(0, false);
    addGoal<Basin>();
    addGoal<OtherGoal>();
    EXPECT_TRUE(helper->callOperation("Get", {}));
    EXPECT_EQ(helper->max_tree, 2);
    EXPECT_FALSE(helper->callOperation("Nope", {}));
}
