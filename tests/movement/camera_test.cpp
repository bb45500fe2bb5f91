// Camera and view behaviours: the rotation hint, button quarter turns, facing the camera,
// stepped and swinging turns, the follow camera and the orbit camera.
#include <gtest/gtest.h>

#include <cmath>

#include "board/cameras.h"
#include "board/swipe.h"
#include "support/block_scene.h"
#include "state/prefs_keys.h"

namespace movement_test {
namespace {

using board::RotateRequests;

// Unsigned gap, so a test bounds it with one upper limit, whichever heading is ahead.
float headingGap(float a, float b) {
    return std::fabs(board::shortestTurn(a, b));
}

// The flag is raised by hand in place of a real swipe. The frames before it show that the hint
// stays and the stored preference is still 0. Three frames follow, so a second fade-out call would
// make the count 2.
TEST(HelpRotateTest, HintGoesOnceTheBoardHasBeenTurned) {
    BoardScene s;
    auto& hint = s.rt.createNode("hint");
    auto& h = s.rt.createNode("help").add<board::HelpRotate>();
    int fades = 0;
    h.fadeOut = [&] { ++fades; };
    h.Rotation = &hint;
    s.frames(3);
    EXPECT_TRUE(hint.activeSelf());
    EXPECT_EQ(state::keys::getHelpRotation(s.rt.prefs()), 0);
    board::SwipeHandler2::girado = true;
    s.frames(3);
    EXPECT_FALSE(hint.activeSelf());
    EXPECT_FALSE(h.checkSwipe);
    EXPECT_EQ(state::keys::getHelpRotation(s.rt.prefs()), 1);
    EXPECT_EQ(fades, 1) << "acts once";
}

// The requests are static and outlive a test, so a flag left set would start a turn in the next
// one. SetUp clears both sets before the pivot exists. TearDown clears just the game set, so a
// test that raises a design flag has to clear it itself.
class RotateButtons : public ::testing::Test, public BoardScene {
protected:
    board::RotateCamera3* rc = nullptr;
    void SetUp() override {
        RotateRequests::game = {};
        RotateRequests::design = {};
        rc = &rt.createNode("pivot").add<board::RotateCamera3>();
        rc->speed = 6;
    }
    void TearDown() override { RotateRequests::game = {}; }
    // Frames until the request flag clears (at most `limit`).
    int untilCleared(bool& flag, int limit = 600) {
        int n = 0;
        // The limit keeps a flag that never clears from hanging the run. The loop then simply
        // ends, so callers must check the flag or the angle afterwards.
        while (flag && n < limit) {
            frames();
            ++n;
        }
        return n;
    }
};

TEST_F(RotateButtons, RightPressTurnsAQuarterAndClearsWithinThreeDegrees) {
    RotateRequests::game.giroDerecha = true;
    frames();
    EXPECT_FALSE(rc->check);
    EXPECT_FLOAT_EQ(rc->wantedRotationAngle, 90);
    untilCleared(RotateRequests::game.giroDerecha);
    EXPECT_FALSE(RotateRequests::game.giroDerecha);
    EXPECT_TRUE(rc->check);
    // The flag clears while the angle is still up to three degrees short of 90, so this is a lower
    // bound and not an equality.
    EXPECT_GT(rc->currentRotationAngle, 87);
    EXPECT_LT(headingGap(rc->node().localEulerAngles().y, rc->currentRotationAngle), 1e-3f);

    // The next press snaps onto the previous target and turns on from there.
    RotateRequests::game.giroDerecha = true;
    frames();
    EXPECT_FLOAT_EQ(rc->wantedRotationAngle, 180);
    EXPECT_GT(rc->currentRotationAngle, 90);
}

TEST_F(RotateButtons, SecondPressWhileTurningHasNoEffect) {
    // The request flag stays true for the whole turn, so a second press writes the value it
    // already has and cannot be counted as another quarter.
    RotateRequests::game.giroDerecha = true;
    frames(3);
    RotateRequests::game.giroDerecha = true;  // pressed again, still far from 90
    frames(3);
    EXPECT_FLOAT_EQ(rc->wantedRotationAngle, 90);
    untilCleared(RotateRequests::game.giroDerecha);
    // The turn goes on after the flag clears. These frames let the angle close the last three
    // degrees, and would also show a queued turn heading for 180.
    frames(200);
    EXPECT_FLOAT_EQ(rc->wantedRotationAngle, 90);
    EXPECT_NEAR(rc->currentRotationAngle, 90, 0.1f);
}

TEST_F(RotateButtons, LeftPressTurnsTheOtherWay) {
    RotateRequests::game.giroIzda = true;
    untilCleared(RotateRequests::game.giroIzda);
    // The target is kept as a signed angle, -90 and not 270, so the three-degree margin lies on
    // the other side, above -90.
    EXPECT_FLOAT_EQ(rc->wantedRotationAngle, -90);
    EXPECT_LT(rc->currentRotationAngle, -87);
    EXPECT_TRUE(rc->check);
}

TEST_F(RotateButtons, OppositePressDuringATurnIsDropped) {
    RotateRequests::game.giroDerecha = true;
    frames(3);
    RotateRequests::game.giroIzda = true;
    // One frame is enough for the opposite flag to be dropped. It is not held back until the right
    // turn ends, which the later check of the target at 90 confirms.
    frames();
    EXPECT_FALSE(RotateRequests::game.giroIzda);
    EXPECT_TRUE(RotateRequests::game.giroDerecha) << "the right turn goes on";
    untilCleared(RotateRequests::game.giroDerecha);
    frames(200);
    EXPECT_FLOAT_EQ(rc->wantedRotationAngle, 90) << "no extra quarter turn";
    EXPECT_NEAR(rc->currentRotationAngle, 90, 0.1f);
}

// Both pivots run in the same frame, so a component reading the wrong set of flags would show up
// as a changed target on the other one.
TEST_F(RotateButtons, DesignerFlagsDriveOnlyRotateCamera4) {
    auto& rc4 = rt.createNode("designPivot").add<board::RotateCamera4>();
    RotateRequests::design.giroDerecha = true;
    frames();
    EXPECT_FLOAT_EQ(rc4.wantedRotationAngle, 90);
    EXPECT_FLOAT_EQ(rc->wantedRotationAngle, 0);
    RotateRequests::design = {};
}

// The label stands off the camera's axis, so the first direction is oblique. Moving the camera
// onto the label's x axis makes the second one exactly -x, and shows that the facing follows a
// camera that moves later.
TEST(LookToCameraTest, FacesTheMainCamera) {
    BoardScene s;
    auto& n = s.rt.createNode("label");
    n.setPosition({30, 0, 0});
    n.add<board::LookToCamera>();
    s.frames();
    Vec3 toCamera = (s.camera->position() - n.position()).normalized();
    EXPECT_TRUE(near(n.forward(), toCamera, 1e-4f));
    s.camera->setPosition({-400, 0, 0});
    s.frames();
    EXPECT_TRUE(near(n.forward(), {-1, 0, 0}, 1e-4f));
}

// Each step turns 1.5 degrees against the sign of targetAngle and counts it down towards 0. So 90
// takes 60 steps, and 2 takes one step of 1.5 and one of 0.5.
TEST(RotateCamera1Test, StepsUntilTheAngleIsUsedUp) {
    struct Case {
        float targetAngle;
        int steps;
        float turned;  // about the vertical axis, degrees
    };
    // The last step takes only what is left, so angles off the 1.5 grid end at 0 as well.
    const Case cases[] = {{90, 60, -90}, {-3, 2, 3}, {2, 2, -2}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetAngle);
        BoardScene s;
        auto& centre = s.rt.createNode("centre");
        centre.setPosition({10, 0, 0});
        auto& n = s.rt.createNode("cam");
        n.setPosition({20, 0, 0});
        auto& r = n.add<board::RotateCamera1>();
        r.targetAngle = c.targetAngle;
        r.targetObject = &centre;
        s.frames(c.steps);
        EXPECT_FLOAT_EQ(r.targetAngle, 0);
        // Extra frames after the angle is used up must leave the position alone.
        s.frames(10);
        // For the first case a is -90 degrees, which puts the node at (10, 0, 10), a quarter
        // circle around the centre at (10, 0, 0).
        float a = c.turned * platform::kDeg2Rad;
        // Turning (10, 0, 0) about +y by a gives (10 cos a, 0, -10 sin a).
        EXPECT_TRUE(near(n.position(), {10 + 10 * std::cos(a), 0, -10 * std::sin(a)}));
    }
}

TEST(RotateCamera5Test, AsksForSixtyFramesWithoutVsync) {
    BoardScene s;
    bool vsync = true;
    int fps = 0;
    // The hook has to be in place before the component is added, because no frame is run here: the
    // request is made while adding it. Both locals start at values that the call must change.
    board::PlayLinks::framePacing = [&](bool v, int f) {
        vsync = v;
        fps = f;
    };
    s.rt.createNode("pacing").add<board::RotateCamera5>();
    EXPECT_FALSE(vsync);
    EXPECT_EQ(fps, 60);
}

// Thirty frames give 45 degrees, so the swing advances 1.5 degrees a frame and reaches 90 at frame
// 60. There rotate goes false, and ten more frames must not carry the angle further.
TEST(CameraControllerTest, SwingsAQuarterCircleInOneSecond) {
    BoardScene s;
    auto& n = s.rt.createNode("swing");
    auto& c = n.add<board::CameraController>();
    s.frames(30);
    EXPECT_TRUE(c.rotate);
    EXPECT_NEAR(c.currentAngle, 45, 1e-3f);
    s.frames(30);
    EXPECT_FALSE(c.rotate);
    EXPECT_FLOAT_EQ(c.currentAngle, 90);
    EXPECT_TRUE(near(n.localPosition(), {0, 10, 0}, 1e-4f));
    s.frames(10);
    EXPECT_FLOAT_EQ(c.currentAngle, 90);
}

TEST(CameraMotorTest, SwipesAndArrowsTurnTheOffset) {
    BoardScene s;
    auto& sm = s.rt.createNode("sm").add<board::SwipeManager>();
    sm.alturaMinima = 1000;
    auto& target = s.rt.createNode("target");
    auto& marker = s.rt.createNode("objeto");
    auto& n = s.rt.createNode("motor");
    auto& m = n.add<board::CameraMotor>();
    m.lookAt = &target;
    m.objeto = &marker;
    m.distance = 2;
    s.frames(5);  // a few physics steps
    EXPECT_TRUE(near(m.offset, {0, 0, -20}));
    EXPECT_TRUE(near(marker.position(), {0, 0, -20})) << "objeto rides at the first goal";
    EXPECT_LT(m.dist, 1.0f) << "the distance term shrinks by the step time";

    struct Step {
        const char* what;
        int kind;  // 0: swipe right, 1: swipe left, 2: up arrow, 3: down arrow
        Vec3 offset;
    };
    // The steps share one motor and each starts from the offset the last one left, so their order
    // matters. The left swipe brings the offset back onto the forward axis, where the arrow's turn
    // about that axis cannot change it.
    const Step steps[] = {
        {"swipe right: +90 about y", 0, {-20, 0, 0}},
        {"swipe left: back", 1, {0, 0, -20}},
        {"up arrow: -90 about the forward axis", 2, {0, 0, -20}},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        if (st.kind <= 1) {
            // The press is latched in a frame of its own, so the release 100 pixels to the side
            // reads as a swipe.
            s.rt.input().feedPointer({200, 100});
            s.rt.input().feedButton(0, true);
            s.frames();
            s.rt.input().feedPointer({st.kind == 0 ? 300.0f : 100.0f, 100});
            s.rt.input().feedButton(0, false);
            s.frames(2);
        } else {
            s.rt.input().feedKey(st.kind == 2 ? platform::Key::Up : platform::Key::Down, true);
            s.frames();
            s.rt.input().feedKey(st.kind == 2 ? platform::Key::Up : platform::Key::Down, false);
            s.frames();
        }
        EXPECT_TRUE(near(m.offset, st.offset));
    }
    // The camera looks at what it follows.
    Vec3 toTarget = (target.position() - n.position()).normalized();
    EXPECT_TRUE(near(n.forward(), toTarget, 1e-3f));
}

// With xOffset at 5 the offset has a part off the forward axis, so an arrow's turn becomes
// visible. It is set before the first frame, as the offset is checked against it after a single
// turn.
TEST(CameraMotorTest, ArrowTurnsAnOffsetOffTheForwardAxis) {
    BoardScene s;
    auto& target = s.rt.createNode("target");
    auto& m = s.rt.createNode("motor").add<board::CameraMotor>();
    m.lookAt = &target;
    m.xOffset = 5;
    s.frames();
    s.rt.input().feedKey(platform::Key::Down, true);
    s.frames();
    // +90 about z turns (5, 0, -50) into (0, 5, -50).
    EXPECT_TRUE(near(m.offset, {0, 5, -50}));
}

TEST(ArcBallTest, ScrollIsBoundedAndTheOrbitCoasts) {
    BoardScene s;
    auto& n = s.rt.createNode("orbit");
    auto& a = n.add<board::ArcBall>();
    s.frames();
    EXPECT_NEAR(n.position().length(), a.radius, 1e-3f);
    // A hundred notches are far more than the range needs, so the target radius must stop at its
    // bound, 1.5 here and 10 in the other direction.
    for (int i = 0; i < 100; ++i) {
        s.rt.input().feedScroll(1);
        s.frames();
    }
    EXPECT_FLOAT_EQ(a.targetRadius, 1.5f);
    // The actual radius may still be on its way to the target, so it is checked just for not
    // passing below the bound.
    EXPECT_GE(a.radius, 1.5f);
    for (int i = 0; i < 100; ++i) {
        s.rt.input().feedScroll(-1);
        s.frames();
    }
    EXPECT_FLOAT_EQ(a.targetRadius, 10.0f);

    // Drag, then let go: the rates decay by a fifth per frame and the orbit slows.
    s.rt.input().feedPointer({200, 200});
    s.rt.input().feedButton(0, true);
    // This frame fixes the start of the drag at x = 200. The next one then sees a move of 30
    // pixels, which gives a rate of 3.0.
    s.frames();
    s.rt.input().feedPointer({230, 200});
    s.frames();
    EXPECT_FLOAT_EQ(a.mouseX, 3.0f);
    s.rt.input().feedButton(0, false);
    s.frames();
    // The decay starts in the release frame itself: 3.0 * 0.8 = 2.4, then 2.4 * 0.8 = 1.92.
    EXPECT_FLOAT_EQ(a.mouseX, 2.4f);
    s.frames();
    EXPECT_FLOAT_EQ(a.mouseX, 1.92f);
    EXPECT_NEAR(n.position().length(), a.radius, 1e-3f);
    EXPECT_TRUE(near(n.forward(), -n.position().normalized(), 1e-3f)) << "looks at the origin";
}

}  // namespace
}  // namespace movement_test
