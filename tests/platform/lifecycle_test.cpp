/*
 * Drives a Runtime frame by frame and checks when behaviour hooks, scheduled operations,
 * sequences, screen changes and physics steps happen. Recorder behaviours append to one shared
 * event list, so the tests can compare order across nodes as well as counts. Several tests run a
 * frame to get past creation and first run, clear the list, then act and look only at what
 * follows. Time advances only through the frame calls, which makes the expected counts computable
 * from the step length.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/runtime.h"

using namespace platform;

namespace {

// Global so that Recorders on different nodes write into one sequence. It outlives a single test,
// which is why SetUp clears it, while googletest builds a fresh fixture and Runtime for each test.
std::vector<std::string> events;

// Records its hooks as "<tag>:<hook>"; `flag` stands for a field a loader writes after cloning.
class Recorder : public Behaviour {
public:
    std::string tag = "r";
    bool flag = false;
    void onCreated() override { events.push_back(tag + ":created flag=" + (flag ? "1" : "0")); }
    void onActivated() override { events.push_back(tag + ":activated"); }
    void onDeactivated() override { events.push_back(tag + ":deactivated"); }
    void onFirstRun() override { events.push_back(tag + ":first flag=" + (flag ? "1" : "0")); }
    void onFrame() override { events.push_back(tag + ":frame"); }
    void onRemoved() override { events.push_back(tag + ":removed"); }
    void doPing() { events.push_back(tag + ":ping"); }
    // Scheduled calls arrive here as a name, and the table maps that name to a member function. An
    // operation has to be listed in the table to be reachable through invoke.
    bool callOperation(std::string_view n, const OpArg& a) override {
        return dispatch(this, n, a, {{"doPing", &Recorder::doPing}});
    }
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { events.clear(); }
    Runtime rt;
    void frame() { rt.frame(1.0f / 60.0f); }
};

TEST_F(Lifecycle, CloneCreatesAtOnceAndRunsFirstAfterTheLoaderWrites) {
    rt.defineTemplate("Piece", [](Node& root) {
        // The tag is written after add returns, yet the created event below already carries "p".
        // Inside a template the hooks wait until the builder has finished, so it can set fields
        // after adding a behaviour.
        auto& r = root.add<Recorder>();
        // A sibling created after the behaviour is already there when onCreated runs.
        root.runtime().createNode("body", &root);
        r.tag = "p";
    });
    Node* n = rt.instantiate("Piece");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "p:created flag=0");
    EXPECT_EQ(events[1], "p:activated");
    n->get<Recorder>()->flag = true;  // what a loader writes between the clone and its first run
    frame();
    EXPECT_EQ(events[2], "p:first flag=1");
    EXPECT_EQ(events[3], "p:frame");
}

TEST_F(Lifecycle, HiddenBehaviourIsCreatedAndRunsOnlyOnceShown) {
    Node& parent = rt.createNode("parent");
    parent.setActive(false);
    Node& n = rt.createNode("n", &parent);
    n.add<Recorder>();
    frame();
    EXPECT_TRUE(events.empty());
    // Showing the parent runs onCreated and onActivated inside this call, without waiting for a
    // frame; only the first run waits for one.
    parent.setActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"r:created flag=0", "r:activated"}));
    frame();
    parent.setActive(false);
    parent.setActive(true);
    frame();
    // The second hide and show repeats only the activation pair. onCreated and onFirstRun happen
    // once in a behaviour's life.
    EXPECT_EQ(events, (std::vector<std::string>{"r:created flag=0", "r:activated", "r:first flag=0", "r:frame",
                                                "r:deactivated", "r:activated", "r:frame"}));
}

TEST_F(Lifecycle, NoFirstRunWhileHiddenEvenIfQueued) {
    Node& n = rt.createNode("n");
    n.add<Recorder>();
    // Hidden before any frame has run, so the first run is still pending. It must be kept for
    // later rather than dropped or run while hidden.
    n.setActive(false);
    frame();
    EXPECT_EQ(std::count(events.begin(), events.end(), "r:first flag=0"), 0);
    n.setActive(true);
    frame();
    EXPECT_EQ(std::count(events.begin(), events.end(), "r:first flag=0"), 1);
}

TEST_F(Lifecycle, RemovalTakesEffectAtTheEndOfTheFrame) {
    struct Remover : Behaviour {
        Node* victim = nullptr;
        bool sawVictim = false;
        void onFrame() override {
            if (!victim) return;
            runtime().remove(*victim);
            sawVictim = runtime().find("victim") != nullptr;
            // Cleared so the removal is asked for once and no later frame uses a pointer to a node
            // that is gone.
            victim = nullptr;
        }
    };
    Node& victim = rt.createNode("victim");
    victim.add<Recorder>();
    // The child is removed through its parent, never directly, and its own tag lets its removal be
    // counted separately.
    rt.createNode("child", &victim).add<Recorder>().tag = "c";
    Remover& rem = rt.createNode("remover").add<Remover>();
    frame();
    events.clear();
    rem.victim = &victim;
    frame();
    EXPECT_TRUE(rem.sawVictim);  // still found during the frame of its removal
    EXPECT_EQ(rt.find("victim"), nullptr);
    EXPECT_EQ(rt.find("child"), nullptr);
    EXPECT_EQ(std::count(events.begin(), events.end(), "r:removed"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "c:removed"), 1);
    // Deactivated before removed.
    auto d = std::find(events.begin(), events.end(), "r:deactivated");
    auto r = std::find(events.begin(), events.end(), "r:removed");
    // std::find returns end() when nothing matches, so a missing deactivation fails here as well
    // as a late one.
    EXPECT_LT(d, r);
    events.clear();
    frame();
    EXPECT_TRUE(events.empty());
}

TEST_F(Lifecycle, ScheduledOperationsRunByNameInOrderAndSkipRemovedBehaviours) {
    Node& a = rt.createNode("a");
    auto& ra = a.add<Recorder>();
    ra.tag = "a";
    Node& b = rt.createNode("b");
    auto& rb = b.add<Recorder>();
    rb.tag = "b";
    frame();
    events.clear();
    // Calls run by due time, and equal times keep the order of the invoke calls. So a's 0.05 comes
    // first, then b's 0.1, then a's 0.1. The unknown name produces no ping and does not stop the
    // rest, and b's 0.5 is still waiting after 0.167 s.
    rb.invoke("doPing", 0.1f);
    ra.invoke("doPing", 0.1f);
    ra.invoke("doPing", 0.05f);
    ra.invoke("doMissing", 0.0f);
    rb.invoke("doPing", 0.5f);
    for (int i = 0; i < 10; ++i) frame();  // ~0.167 s
    std::vector<std::string> pings;
    for (auto& e : events)
        if (e.find("ping") != std::string::npos) pings.push_back(e);
    EXPECT_EQ(pings, (std::vector<std::string>{"a:ping", "b:ping", "a:ping"}));
    rt.remove(b);
    events.clear();
    // Forty frames add about 0.67 s, well past b's remaining 0.5 s call, so its absence comes from
    // the removal and not from stopping too early.
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(std::count(events.begin(), events.end(), "b:ping"), 0);
    // A hidden behaviour still gets its scheduled call (they are never cancelled).
    ra.invoke("doPing", 0.0f);
    a.setActive(false);
    frame();
    EXPECT_EQ(std::count(events.begin(), events.end(), "a:ping"), 1);
}

// Steps capture log and go by reference, so both must outlive the running sequence.
TEST_F(Lifecycle, SequencesWaitGameRealFrameAndCondition) {
    std::vector<std::string> log;
    bool go = false;
    Sequence s;
    s.then([&] { log.push_back("start"); })
        .waitFrame()
        .then([&] { log.push_back("frame"); })
        .waitGame(0.5f)
        .then([&] { log.push_back("game"); })
        .waitReal(1.0f)
        .then([&] { log.push_back("real"); })
        .waitUntil([&] { return go; })
        .then([&] { log.push_back("until"); });
    rt.start(nullptr, std::move(s));
    // start runs the steps up to the first wait at once, before any frame.
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    frame();
    EXPECT_EQ(log.size(), 2u);
    rt.clock().timeScale = 0;  // game time stops; the real-time wait must not
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_EQ(log.size(), 2u);
    rt.clock().timeScale = 1;
    // Thirty frames make 0.5 s; one more covers float rounding in the sum. The 2 s spent paused do
    // not count towards the real-time wait, which begins only after the game wait ends, so the log
    // stops at 3.
    for (int i = 0; i < 31; ++i) frame();
    ASSERT_EQ(log.size(), 3u);
    rt.clock().timeScale = 0;
    for (int i = 0; i < 61; ++i) frame();
    EXPECT_EQ(log.size(), 4u);
    go = true;
    frame();
    EXPECT_EQ(log.back(), "until");
}

TEST_F(Lifecycle, SequenceStopsWhenItsOwnerIsHidden) {
    Node& n = rt.createNode("n");
    auto& r = n.add<Recorder>();
    int ran = 0;
    Sequence s;
    s.waitGame(0.1f).then([&] { ++ran; });
    rt.start(&r, std::move(s));
    // Hiding the owner ends the sequence for good rather than pausing it. Each loop lasts about
    // 0.33 s, longer than the 0.1 s wait, so a resumed sequence would have raised ran.
    n.setActive(false);
    for (int i = 0; i < 20; ++i) frame();
    n.setActive(true);
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ(ran, 0);
}

struct Keeper : Behaviour {
    static Keeper* instance;
    void onCreated() override { claimSingleton(this, instance); }
    void onRemoved() override {
        // A duplicate that lost the claim is removed too, and without this test it would wipe the
        // pointer to the surviving Keeper.
        if (instance == this) instance = nullptr;
    }
};
Keeper* Keeper::instance = nullptr;

TEST_F(Lifecycle, ScreenSwitchKeepsPersistentSingletonOnly) {
    rt.registerScreen("One", [](Runtime& r) {
        r.createNode("keeper").add<Keeper>();
        r.createNode("one");
    });
    rt.registerScreen("Two", [](Runtime& r) {
        r.createNode("keeper").add<Keeper>();
        r.createNode("two");
    });
    ASSERT_TRUE(rt.loadScreenNow("One"));
    Keeper* first = Keeper::instance;
    ASSERT_NE(first, nullptr);
    // loadScreen only accepts the request, and the switch is checked after the next frame. Screen
    // "Two" builds a second Keeper, whose claim must fail against the one carried over.
    EXPECT_TRUE(rt.loadScreen("Two"));
    frame();
    EXPECT_EQ(rt.currentScreen(), "Two");
    EXPECT_EQ(rt.find("one"), nullptr);
    ASSERT_NE(rt.find("two"), nullptr);
    EXPECT_EQ(Keeper::instance, first);
    frame();
    EXPECT_EQ(rt.findAll<Keeper>().size(), 1u);
    EXPECT_FALSE(rt.loadScreen("Missing"));

    auto handle = rt.loadScreenAsync("One");
    EXPECT_FALSE(handle->done);
    EXPECT_EQ(rt.find("one"), nullptr);
    frame();
    EXPECT_TRUE(handle->done);
    EXPECT_NE(rt.find("one"), nullptr);
    EXPECT_EQ(Keeper::instance, first);
    // The static outlives this test's Runtime, so it is reset to keep a later claim from finding
    // the old pointer.
    Keeper::instance = nullptr;
}

TEST_F(Lifecycle, PhysicsStepsFollowGameTimeAtTheFixedStep) {
    struct Stepper : Behaviour {
        int steps = 0;
        void onPhysicsStep() override { ++steps; }
    };
    auto& s = rt.createNode("s").add<Stepper>();
    for (int i = 0; i < 60; ++i) frame();  // one second
    // 50 steps in one second give a fixed step of 0.02 s. The 5 s frame below adds only 5 more,
    // about 0.1 s of game time, where an uncut one would add 250.
    EXPECT_EQ(s.steps, 50);
    rt.clock().timeScale = 0;
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(s.steps, 50);
    rt.clock().timeScale = 1;
    rt.frame(5.0f);  // a long stall is cut to the longest frame
    EXPECT_EQ(s.steps, 55);
}

TEST_F(Lifecycle, SameInputsPlayTheSame) {
    // Each run builds its own Runtime, so nothing carries over. The results are compared exactly,
    // without a tolerance, because a replay must match to the last bit.
    auto run = [] {
        Runtime r;
        struct Mover : Behaviour {
            void onFrame() override {
                node().translate({runtime().deltaTime(), 0, 0});
                // x grows by the frame time, so this passes after about half a second; fired keeps
                // it to a single scheduled call.
                if (node().position().x > 0.5f && !fired) {
                    fired = true;
                    invoke("doNothing", 0.25f);
                }
            }
            bool fired = false;
        };
        Node& n = r.createNode("n");
        n.add<Mover>();
        for (int i = 0; i < 120; ++i) r.frame(1.0f / 60.0f);
        return n.position().x;
    };
    EXPECT_EQ(run(), run());
}

}  // namespace
