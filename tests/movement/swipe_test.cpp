// Swipe input: quarter turns of the camera pivot (following, flicks, easing, areas, fingers,
// carried blocks), the quadrant rule, and the small swipe detectors.
#include "board/swipe.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/prefs.h"
#include "platform/script.h"
#include "support/block_scene.h"
#include "state/level_state.h"
#include "state/prefs_keys.h"

namespace movement_test {
namespace {

using board::BlockMovment;
using board::FlickType;
using board::SwipeHandler2;
using board::SwipeHandler3;
using platform::TouchPhase;

// Angular distance between two headings.
float headingGap(float a, float b) {
    // Measured the short way round, so a pivot that reads 270 and a target of -90 are 0 apart.
    // Comparing the raw numbers would fail on such a pair.
    return std::fabs(board::shortestTurn(a, b));
}

// A board scene with a rotation area on "entrada" over the left half of the screen (world x < 0)
// and a camera pivot; `Handler` is SwipeHandler2 or SwipeHandler3.
template <class Handler>
class SwipeScene : public BoardScene {
public:
    Node* pivot = nullptr;
    Handler* handler = nullptr;

    // The default area is 200 wide around x -100, so it spans world x -200 to 0, which is screen x
    // 0 to 200. Touches starting at 10 or 190 are on it, those at 210 or 390 are not. With
    // wholeScreen it spans -200 to 200.
    explicit SwipeScene(bool wholeScreen = false) {
        auto& area = rt.createNode("area");
        area.setLayer(layer("entrada"));
        area.setPosition({wholeScreen ? 0.0f : -100.0f, 10, 0});
        area.template add<BoxVolume>().size = {wholeScreen ? 400.0f : 200.0f, 1, 400};
        pivot = &rt.createNode("EsferaCamera");
        auto& n = rt.createNode("Swipes");
        handler = &n.template add<Handler>();
        handler->EsferaCamera = pivot;
        // These settings are part of the expected numbers: 60 is the first factor of the 4 degrees
        // worked out in FingerTurnsThePivotWhileItMoves, and smoothSpeed decides how near the
        // pivot gets within the frames the tests wait.
        handler->multiplicador = 60;
        handler->smoothSpeed = 8;
        handler->flickType = FlickType::MoveOne;
        rt.flushFirstRuns();
    }
    float heading() const { return pivot->localEulerAngles().y; }

    // Feeds input without running a frame, so several touches can reach the handler in the same
    // frame.
    void touch(TouchPhase phase, Vec2 at, int finger = 0) { rt.input().feedTouch(finger, phase, at); }
    // A one-finger swipe from `from` to `to` in `moves` frames of movement; `pause` still frames
    // before the finger lifts.
    void swipe(Vec2 from, Vec2 to, int moves, int pause = 0) {
        touch(TouchPhase::Began, from);
        frames();
        for (int i = 1; i <= moves; ++i) {
            float f = static_cast<float>(i) / static_cast<float>(moves);
            touch(TouchPhase::Moved, from + (to - from) * f);
            frames();
        }
        frames(pause);
        // The finger lifts where the last move left it, so the release frame adds no movement.
        // Speed therefore depends on `moves` alone: 180 px in 5 moves is 36 px a frame, in 90
        // moves 2 px.
        touch(TouchPhase::Ended, to);
        frames();
    }
};

using Swipe2 = SwipeScene<SwipeHandler2>;
using Swipe3 = SwipeScene<SwipeHandler3>;

TEST(SwipeRotation, FastSwipeOnAnAreaTurnsAQuarterAndEasesThere) {
    struct Case {
        const char* what;
        Vec2 from, to;
        float target;
    };
    const Case cases[] = {
        {"to the left", {190, 200}, {10, 200}, -90},
        {"to the right", {10, 200}, {190, 200}, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Swipe2 s;
        s.swipe(c.from, c.to, 5);
        // The target jumps by a quarter as soon as the finger lifts, while the pivot needs the
        // following frames to get there; that is why the heading is checked after 120 more.
        EXPECT_FLOAT_EQ(s.handler->rotationFinal.y, c.target);
        EXPECT_TRUE(SwipeHandler2::girado);
        s.frames(120);
        EXPECT_LT(headingGap(s.heading(), c.target), 0.5f);
    }
}

// The same mouse swipe (180 px to the left in 0.1 s, the mouse reporting 125 times a second) at
// the frame rates of phones and desktop screens: always one clean quarter turn, never a heading
// left between quarters.
TEST(SwipeRotation, MouseSwipeTurnsACleanQuarterAtEveryFrameRate) {
    // A new scene per rate keeps one rate's target from adding to the next one's.
    for (float fps : {30.0f, 60.0f, 90.0f, 120.0f, 144.0f}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(fps)) + " frames per second");
        Swipe2 s;
        const float dt = 1.0f / fps;
        const Vec2 from{190, 200}, to{10, 200};
        auto& in = s.rt.input();
        in.feedPointer(from);
        in.feedButton(0, true);
        s.rt.frame(dt);
        float t = 0, nextEvent = 0;
        const float duration = 0.1f, eventGap = 1.0f / 125.0f;
        // At 144 frames per second a frame is shorter than the 8 ms between reports, so some
        // frames see no movement: the eighth ends at 55.6 ms, before the report due at 56 ms. Such
        // a frame in mid-swipe must not be taken for a pause.
        while (t < duration) {
            t += dt;
            if (t >= nextEvent) {  // the mouse reports only so often; frames between see it still
                // The last frame can end past the swipe's duration. At 144 frames per second it
                // ends at 104.2 ms, and without the limit the pointer would overshoot from x 10 to
                // 2.5.
                in.feedPointer(from + (to - from) * std::min(1.0f, t / duration));
                // Moves on to the first report time after t: at 30 frames per second the first
                // frame ends at 33.3 ms, so five gaps are added and the next report is due at 40
                // ms. The small addend covers t falling exactly on a report time, where ceil would
                // give 0 and leave nextEvent unchanged.
                nextEvent += eventGap * std::ceil((t - nextEvent) / eventGap + 1e-4f);
            }
            s.rt.frame(dt);
        }
        in.feedPointer(to);
        in.feedButton(0, false);
        s.rt.frame(dt);
        EXPECT_FLOAT_EQ(s.handler->rotationFinal.y, -90);
        // Counted in seconds, not frames, so that each rate gets the same three seconds to ease.
        for (int i = 0; i < static_cast<int>(3 * fps); ++i) s.rt.frame(dt);
        EXPECT_LT(headingGap(s.heading(), -90), 0.5f) << "rests at " << s.heading();
    }
}

// Tests the following on its own, with the finger still down, so neither a quarter turn nor easing
// can mix into the heading.
TEST(SwipeRotation, FingerTurnsThePivotWhileItMoves) {
    Swipe2 s;
    s.touch(TouchPhase::Began, {150, 200});
    s.frames();
    s.touch(TouchPhase::Moved, {100, 200});
    s.frames();
    // 60 x 0.08 x 50 x (1/60) degrees, to the left.
    EXPECT_NEAR(s.handler->degree, -4.0f, 1e-3f);
    EXPECT_LT(headingGap(s.heading(), -4.0f), 1e-3f);
    s.touch(TouchPhase::Moved, {100, 260});  // straight up: x unchanged, no turn
    s.frames();
    EXPECT_LT(headingGap(s.heading(), -4.0f), 1e-3f);
}

TEST(SwipeRotation, SlowSwipeSpringsBackToTheTargetHeading) {
    Swipe2 s;
    // At 0.08 degrees per pixel, the rate of the test above, 180 px turn the pivot up to 14.4
    // degrees. The check for more than 5 leaves room for easing that has already begun on release.
    s.swipe({190, 200}, {10, 200}, 90);
    EXPECT_FLOAT_EQ(s.handler->rotationFinal.y, 0);
    EXPECT_FALSE(SwipeHandler2::girado);
    EXPECT_GT(headingGap(s.heading(), 0), 5.0f) << "the finger turned the pivot";
    s.frames(120);
    EXPECT_LT(headingGap(s.heading(), 0), 0.5f);
}

TEST(SwipeRotation, SwipesThatDoNotTurn) {
    struct Case {
        const char* what;
        Vec2 from, to;
        FlickType flick;
        int pause;
    };
    const Case cases[] = {
        {"starts outside the rotation areas", {390, 200}, {210, 200}, FlickType::MoveOne, 0},
        {"inertia flicks", {190, 200}, {10, 200}, FlickType::Inertia, 0},
        {"finger pauses before lifting", {190, 200}, {10, 200}, FlickType::MoveOne, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Swipe2 s;
        // Set after the scene is built, because its constructor chooses MoveOne.
        s.handler->flickType = c.flick;
        s.swipe(c.from, c.to, 5, c.pause);
        float after = s.heading();
        s.frames(60);
        EXPECT_FLOAT_EQ(s.handler->rotationFinal.y, 0);
        EXPECT_FALSE(SwipeHandler2::girado);
        // The pause case stands apart: after it the pivot stays at the angle the finger left,
        // between quarters, whereas a slow swipe springs back.
        if (c.pause > 0) {
            EXPECT_FLOAT_EQ(s.heading(), after) << "no easing after a pause";
        }
    }
    // The loop checks the target and the flag, which would also hold if the pivot had followed the
    // finger; this run checks the heading itself.
    Swipe2 outside;
    outside.swipe({390, 200}, {210, 200}, 5);
    EXPECT_FLOAT_EQ(outside.heading(), 0) << "nothing followed the finger";
}

TEST(SwipeRotation, SecondFingerStopsFollowingButNotEasing) {
    Swipe2 s;
    s.swipe({190, 200}, {10, 200}, 5);
    // Stops partway through the easing, so the later check can tell a pivot that went on from one
    // that froze.
    s.frames(3);
    float easing = s.heading();
    // Two fingers down: the new touch does not take over, the earlier swipe keeps easing.
    s.touch(TouchPhase::Began, {150, 200}, 0);
    // Both touches are fed before a frame runs, so the handler never sees the first finger alone.
    s.touch(TouchPhase::Began, {300, 200}, 1);
    s.frames();
    // Followed at 0.08 degrees per pixel, these 100 px would add 8 degrees, well outside the 1
    // degree allowed below.
    s.touch(TouchPhase::Moved, {50, 200}, 0);
    s.frames(30);
    EXPECT_FALSE(s.handler->hayClick);
    EXPECT_LT(headingGap(s.heading(), -90), headingGap(easing, -90));
    EXPECT_LT(headingGap(s.heading(), -90), 1.0f);
}

TEST(SwipeRotation, NothingTurnsWhileABlockMoves) {
    Swipe2 s;
    s.swipe({190, 200}, {10, 200}, 5);
    // Static and set by hand, so it must be cleared before the test ends. The checks in between
    // are EXPECT, not ASSERT, so a failure cannot skip the reset.
    BlockMovment::MoviendoBloque = true;
    float held = s.heading();
    s.frames(30);
    EXPECT_FLOAT_EQ(s.heading(), held) << "no easing";
    // Had this swipe counted, the target would be -180.
    s.swipe({190, 200}, {10, 200}, 5);
    EXPECT_FLOAT_EQ(s.handler->rotationFinal.y, -90) << "no new quarter turn";
    BlockMovment::MoviendoBloque = false;
    // No new swipe is made here: the turn left unfinished when the flag was set resumes by itself.
    s.frames(120);
    EXPECT_LT(headingGap(s.heading(), -90), 0.5f);
}

TEST(SwipeRotation, MouseDragCountsAsOneFinger) {
    Swipe2 s;
    s.rt.input().feedPointer({190, 200});
    s.rt.input().feedButton(0, true);
    s.frames();
    for (int i = 1; i <= 5; ++i) {
        // The same 36 px a frame as swipe() with 5 moves, but through pointer and button with no
        // touch fed.
        s.rt.input().feedPointer({190.0f - 36.0f * static_cast<float>(i), 200});
        s.frames();
    }
    s.rt.input().feedButton(0, false);
    s.frames();
    EXPECT_FLOAT_EQ(s.handler->rotationFinal.y, -90);
}

TEST(SwipeRotation, ScriptedSwipesTurnTheBoard) {
    struct Case {
        const char* script;
        float target;
    };
    // The last number of a swipe line is its length in frames, and the cases repeat swipes made by
    // hand in the tests above. The wait gives the pivot time to ease before the script counts as
    // finished.
    const Case cases[] = {
        {"swipe 190 200 10 200 5\nwait 120\n", -90},
        {"swipe 10 200 190 200 5\nwait 120\n", 90},
        {"swipe 190 200 10 200 90\nwait 120\n", 0},  // slow: springs back
        {"swipe 390 200 210 200 5\nwait 120\n", 0},  // starts beside the areas
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Swipe2 s;
        std::string error;
        auto script = platform::InputScript::parse(c.script, &error);
        ASSERT_TRUE(script) << error;
        s.rt.setScript(&*script);
        // The longest script needs a little over 210 frames, so 400 is there only to end a script
        // that never finishes.
        for (int i = 0; i < 400 && !script->finished(); ++i) s.frames();
        // The runtime holds a pointer to `script`, which is destroyed before `s`, so it is
        // detached first.
        s.rt.setScript(nullptr);
        EXPECT_FLOAT_EQ(s.handler->rotationFinal.y, c.target);
        EXPECT_LT(headingGap(s.heading(), c.target), 0.5f);
    }
}

// Right adds 90 and left takes 90 away, so right, right, left ends at 90. The target and the flag
// change at once, but the pivot does not move.
TEST(SwipeRotation, ButtonsTurnTheTargetOnly) {
    Swipe2 s;
    EXPECT_TRUE(s.handler->callOperation("GirarDerecha", {}));
    EXPECT_TRUE(s.handler->callOperation("GirarDerecha", {}));
    EXPECT_TRUE(s.handler->callOperation("GirarIzquierda", {}));
    EXPECT_FLOAT_EQ(s.handler->rotationFinal.y, 90);
    EXPECT_TRUE(SwipeHandler2::girado);
    s.frames(10);
    EXPECT_FLOAT_EQ(s.heading(), 0) << "eases only after a swipe";
}

TEST(SwipeRotation, LevelStartClearsTheTurnedFlag) {
    Swipe2 s;
    s.swipe({190, 200}, {10, 200}, 5);
    ASSERT_TRUE(SwipeHandler2::girado);
    // An ASSERT, because calling the hook on the next line while it is empty would break the whole
    // test run.
    ASSERT_TRUE(state::StateLinks::resetBoardTurn);
    state::StateLinks::resetBoardTurn();
    EXPECT_FALSE(SwipeHandler2::girado);
    // The links are static; clearing them keeps this hook from reaching later tests.
    state::StateLinks::reset();
}

TEST(SwipeQuadrants, RuleByStartQuadrant) {
    Swipe3 s;
    // The start points below, 100 and 300 on each axis, fall in four different quadrants only with
    // the centre at 200, 200.
    ASSERT_FLOAT_EQ(s.handler->widthCenter, 200);
    ASSERT_FLOAT_EQ(s.handler->heightCenter, 200);
    struct Case {
        Vec2 start;
        Vec2 move;  // end - start
        bool allowed;
    };
    const Vec2 ul{100, 300}, ur{300, 300}, ll{100, 100}, lr{300, 100};
    const Vec2 rightUp{50, 50}, rightDown{50, -50}, leftUp{-50, 50}, leftDown{-50, -50};
    // An upper left start allows all four diagonals. Upper right and lower left starts allow
    // right-down and left-up; a lower right start allows the opposite pair, right-up and
    // left-down.
    const Case cases[] = {
        {ul, rightUp, true},    {ul, rightDown, true}, {ul, leftUp, true},    {ul, leftDown, true},
        {ur, rightUp, false},   {ur, leftDown, false}, {ur, rightDown, true}, {ur, leftUp, true},
        {ll, rightUp, false},   {ll, leftDown, false}, {ll, rightDown, true}, {ll, leftUp, true},
        {lr, rightDown, false}, {lr, leftUp, false},   {lr, rightUp, true},   {lr, leftDown, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.start.x << "," << c.start.y << " by " << c.move.x << "," << c.move.y);
        EXPECT_EQ(s.handler->quadrantAllows(c.start, c.start + c.move), c.allowed);
    }
}

TEST(SwipeQuadrants, RefusedSwipeAddsNoQuarterTurn) {
    struct Case {
        const char* what;
        Vec2 from, to;
        bool permitido1;
        float target;
    };
    const Case cases[] = {
        {"lower right, right and down", {250, 150}, {390, 100}, true, 0},
        {"upper left, right and down", {50, 350}, {190, 300}, true, 90},
        {"permitidoGiro1 off", {50, 350}, {190, 300}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The area covers the whole screen, because the first case starts at x 250, where the
        // default area would already refuse it and hide the quadrant rule.
        Swipe3 s(true);
        s.handler->permitidoGiro1 = c.permitido1;
        s.swipe(c.from, c.to, 5);
        EXPECT_FLOAT_EQ(s.handler->rotationFinal.y, c.target);
        // The flag is static: the second case leaves it true and the third expects false, so a new
        // scene has to start with it cleared.
        EXPECT_EQ(SwipeHandler3::girado, c.target != 0);
    }
}

class SwipeManagerTest : public ::testing::Test, public BoardScene {
protected:
    board::SwipeManager* sm = nullptr;
    void SetUp() override {
        auto& n = rt.createNode("SwipeManager");
        sm = &n.add<board::SwipeManager>();
        sm->alturaMinima = 150;
        rt.flushFirstRuns();
    }
    // Takes exactly three frames, for press, move and release, and reads Direction straight after
    // the last, since the next frame resets it.
    int swipe(Vec2 from, Vec2 to) {
        rt.input().feedPointer(from);
        rt.input().feedButton(0, true);
        frames();
        rt.input().feedPointer(to);
        frames();
        rt.input().feedButton(0, false);
        frames();
        return sm->Direction;
    }
};

TEST_F(SwipeManagerTest, DirectionsOfARelease) {
    using board::SwipeDirection;
    struct Case {
        const char* what;
        Vec2 from, to;
        int direction;
    };
    // A sideways swipe counts at 60 px but not at 40, and a left one is dropped at height 300,
    // above alturaMinima, while a downward one from there counts. The diagonal starts at 240 and
    // ends at 120 yet still gives Left, so the start height is not what is compared. Directions
    // are bits, so two can be set together.
    const Case cases[] = {
        {"60 left, low", {200, 100}, {140, 100}, SwipeDirection::Left},
        {"60 left, above alturaMinima", {200, 300}, {140, 300}, SwipeDirection::None},
        {"60 right, low", {140, 100}, {200, 100}, SwipeDirection::Right},
        {"40 left: too short", {200, 100}, {160, 100}, SwipeDirection::None},
        {"120 up", {200, 20}, {200, 140}, SwipeDirection::Up},
        {"120 down, high", {200, 300}, {200, 180}, SwipeDirection::Down},
        {"diagonal left and down", {260, 240}, {200, 120}, SwipeDirection::Left | SwipeDirection::Down},
    };
    EXPECT_EQ(board::SwipeManager::Instance, sm);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(swipe(c.from, c.to), c.direction);
        // For the None cases this also requires IsSwiping(None) to be true.
        EXPECT_TRUE(sm->IsSwiping(c.direction));
        frames();
        EXPECT_EQ(sm->Direction, SwipeDirection::None) << "holds for the frame of the release only";
    }
}

TEST(SwipeDetectorTest, VerticalSwipes) {
    using Dir = board::SwipeDetector::SwipeDirection;
    struct Case {
        const char* what;
        Vec2 to;     // from (200, 200)
        int frames;  // of movement
        Dir expected;
    };
    // "too slow" covers the same 60 px as "quick up", over 40 frames instead of 5. A sideways
    // drift of 10 px is accepted, one of 90 px is not.
    const Case cases[] = {
        {"quick up", {200, 260}, 5, Dir::Up},          {"quick down", {210, 150}, 5, Dir::Down},
        {"too slow", {200, 260}, 40, Dir::None},       {"too short", {200, 210}, 5, Dir::None},
        {"drifts sideways", {290, 260}, 5, Dir::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardScene s;
        auto& d = s.rt.createNode("d").add<board::SwipeDetector>();
        s.rt.input().feedTouch(0, TouchPhase::Began, {200, 200});
        s.frames();
        for (int i = 1; i <= c.frames; ++i) {
            float f = static_cast<float>(i) / static_cast<float>(c.frames);
            s.rt.input().feedTouch(0, TouchPhase::Moved, Vec2{200, 200} + (c.to - Vec2{200, 200}) * f);
            s.frames();
        }
        s.rt.input().feedTouch(0, TouchPhase::Ended, c.to);
        s.frames();
        EXPECT_EQ(d.lastSwipe, c.expected);
        // The time stays 0 unless a swipe was recognised, so a refused one must leave both fields
        // untouched.
        EXPECT_EQ(d.lastSwipeTime > 0, c.expected != Dir::None);
    }
}

TEST(SwipeTestRecorder, DistanceAndDuration) {
    BoardScene s;
    auto& t = s.rt.createNode("t").add<board::SwipeTest>();
    s.rt.input().feedTouch(0, TouchPhase::Began, {100, 100});
    s.frames();
    s.rt.input().feedTouch(0, TouchPhase::Moved, {130, 140});
    s.frames(9);
    s.rt.input().feedTouch(0, TouchPhase::Ended, {130, 140});
    s.frames();
    // The finger moves 30 across and 40 up, so the straight distance is 50.
    EXPECT_FLOAT_EQ(t.distance, 50);
    // The touch begins in the first frame and ends in the eleventh, after nine frames of holding,
    // which makes ten frame steps.
    EXPECT_NEAR(t.duration, 10 * kDt, 1e-4f);
}

TEST(SwipeHandler1Test, RestoresTheStoredPage) {
    struct Case {
        int stored;  // -1: none stored
        int ventana;
        float x;
    };
    // Pages 1 ... 5 are shown; 0 or a missing value is page 1; other values leave the page.
    const Case cases[] = {{-1, 1, 0}, {0, 1, 0}, {1, 1, 0}, {3, 3, -800}, {5, 5, -1600}, {7, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        BoardScene s;
        state::ModeManager::parte = 2;
        // Page 4 differs from the pages restored below, so a value that was not overwritten shows
        // up.
        state::SelectLevel::ventana = 4;
        if (c.stored >= 0) state::keys::setPanelPage(s.rt.prefs(), 2, c.stored);
        state::keys::setPanelPage(s.rt.prefs(), 1, 2);  // another mode's page is not used
        auto& paneles = s.rt.createNode("paneles");
        // The odd x shows that the panels are moved in each case, and 7 and 9 show that y and z
        // are kept.
        paneles.setLocalPosition({123, 7, 9});
        auto& h = s.rt.createNode("h").add<board::SwipeHandler1>();
        h.paneles = &paneles;
        h.distPaneles = 400;
        s.rt.flushFirstRuns();
        EXPECT_EQ(state::SelectLevel::ventana, c.ventana);
        EXPECT_TRUE(near(paneles.localPosition(), {c.x, 7, 9}));
    }
    // parte and ventana are static and would otherwise carry over into later tests.
    state::resetLevelState();
}

}  // namespace
}  // namespace movement_test
