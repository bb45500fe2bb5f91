/*
 * Follows input from raw events to what game code reads. Events fed into an Input show up when
 * beginFrame runs; the script tests instead hand a parsed InputScript to a Runtime, which plays it
 * as frames pass, and read buttons and pointer back from that Runtime's input. The Runtime is
 * given a pointer to the script, so each test keeps the script alive while frames run. The camera
 * test checks that projecting a point and casting a ray back through the result agree.
 */
#include <gtest/gtest.h>

#include "platform/camera.h"
#include "platform/input.h"
#include "platform/runtime.h"
#include "platform/script.h"

using namespace platform;

namespace {

TEST(Input, QuickPressIsSeenDownInOneFrameAndUpInTheNext) {
    Input in;
    in.feedPointer({10, 20});
    // Both edges arrive before a frame starts. The press is reported in the first frame and the
    // release is held over to the second, so a click shorter than a frame is not lost.
    in.feedButton(0, true);
    in.feedButton(0, false);
    in.beginFrame();
    EXPECT_TRUE(in.buttonDown(0));
    EXPECT_TRUE(in.button(0));
    EXPECT_FALSE(in.buttonUp(0));
    in.beginFrame();
    EXPECT_FALSE(in.buttonDown(0));
    EXPECT_TRUE(in.buttonUp(0));
    EXPECT_FALSE(in.button(0));
    in.beginFrame();
    EXPECT_FALSE(in.buttonUp(0));
}

TEST(Input, TouchPhasesAndAxes) {
    Input in;
    in.feedTouch(0, TouchPhase::Began, {5, 5});
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    in.beginFrame();
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Stationary);
    in.feedTouch(0, TouchPhase::Moved, {15, 5});
    in.beginFrame();
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Moved);
    // The delta is the move since the last position: 15 - 5 = 10 in x.
    EXPECT_EQ(in.touches()[0].deltaPosition, Vec2(10, 0));
    in.feedTouch(0, TouchPhase::Ended, {15, 5});
    in.beginFrame();
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    // An ended touch stays listed for one frame so that its phase can be read, then drops out.
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);

    in.feedPointer({0, 0});
    in.beginFrame();
    in.feedPointer({30, -10});
    in.feedKey(Key::Left, true);
    in.beginFrame();
    // The pointer moved 30 and -10 since the last frame, and these axes report a tenth of that.
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(in.axis("Mouse Y"), -1.0f);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), -1.0f);
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 0.0f);
    EXPECT_FLOAT_EQ(in.axis("Nope"), 0.0f);
}

TEST(Script, ParsesEveryActionAndRejectsBadLines) {
    std::string err;
    auto s = InputScript::parse("# a comment\npress 1 2\nmove 3 4 5\nmove cell:2:3\nrelease\ntap cell:1:1\n"
                                "swipe 0 0 100 0 8\nback\nwait 3\nwaitsec 0.5\n",
                                &err);
    ASSERT_TRUE(s) << err;
    // The comment line makes no action, so index 1 is "move 3 4 5", whose last number is its frame
    // count.
    ASSERT_EQ(s->actions().size(), 9u);
    EXPECT_EQ(s->actions()[1].frames, 5);
    EXPECT_EQ(s->actions()[2].a.named, "cell:2:3");
    EXPECT_EQ(s->actions()[5].frames, 8);
    const char* bad[] = {"press 1", "jump 1 2", "move 1 2 0", "wait -1", "waitsec x", "back 1", "swipe 1 2 3",
                         "down", "down 3", "up x", "down 1 2"};
    for (const char* b : bad) {
        EXPECT_FALSE(InputScript::parse(b, &err)) << b;
        EXPECT_NE(err.find("line 1"), std::string::npos) << err;
    }
}

TEST(Script, PlaysPointerActionsFrameByFrame) {
    Runtime rt;
    std::string err;
    auto s = InputScript::parse("press 0 0\nmove 100 0 4\nrelease\nwait 2\nswipe here 10 0 2\n", &err);
    ASSERT_TRUE(s);
    // Names are looked up during play, not while parsing: "press nowhere" below parses and sets
    // its error only once a frame runs.
    s->setResolver([](std::string_view n) -> std::optional<Vec2> {
        if (n == "here") return Vec2{50, 50};
        return std::nullopt;
    });
    rt.setScript(&*s);
    std::vector<std::string> seen;
    for (int i = 0; i < 14; ++i) {
        rt.frame(1.0f / 60);
        const Input& in = rt.input();
        seen.push_back((in.buttonDown(0) ? "D" : in.buttonUp(0) ? "U" : in.button(0) ? "H" : "-") +
                       std::to_string(static_cast<int>(in.pointer().x)));
    }
    // The letter is the state of button 0 and the number is the pointer's x; a dash means idle,
    // not a minus sign. The move covers 0 to 100 in four steps of 25, with the release a frame
    // later. The swipe goes from 50 to 10 in two steps of 20 and releases in the frame it arrives.
    EXPECT_EQ(seen, (std::vector<std::string>{"D0", "H25", "H50", "H75", "H100", "U100", "-100", "-100", "D50",
                                              "H30", "U10", "-10", "-10", "-10"}));
    EXPECT_TRUE(s->finished());
    auto bad = InputScript::parse("press nowhere\n", &err);
    rt.setScript(&*bad);
    rt.frame(1.0f / 60);
    EXPECT_NE(bad->error().find("nowhere"), std::string::npos);
}

TEST(Script, HoldsTheSecondaryButtonBesideThePrimary) {
    Runtime rt;
    std::string err;
    auto s = InputScript::parse("press 10 10\ndown 1\nmove 30 10 2\nup 1\nrelease\n", &err);
    ASSERT_TRUE(s) << err;
    rt.setScript(&*s);
    std::vector<std::string> seen;
    for (int i = 0; i < 7; ++i) {
        rt.frame(1.0f / 60);
        const Input& in = rt.input();
        seen.push_back(std::string(in.button(0) ? "P" : "-") + (in.button(1) ? "S" : "-") +
                       std::to_string(static_cast<int>(in.pointer().x)));
    }
    // Each one-frame action takes its own entry, and the two-frame move steps x by 10 with both
    // buttons held.
    EXPECT_EQ(seen, (std::vector<std::string>{"P-10", "PS10", "PS20", "PS30", "P-30", "--30", "--30"}));
}

TEST(CameraRays, ScreenPointsAndWorldPointsAgree) {
    for (bool ortho : {false, true}) {
        Runtime rt;
        Node& n = rt.createNode("cam");
        Camera& cam = n.add<Camera>();
        cam.orthographic = ortho;
        cam.orthographicSize = 30;
        n.setPosition({0, 60, -60});
        // From (0, 60, -60) this direction leads straight to the world origin, which must
        // therefore project to the middle of the screen, (640, 360).
        n.setRotation(lookRotation(Vec3{0, -60, 60}));
        Vec2 size{1280, 720};
        Vec3 world{12, 0, 20};
        Vec3 sp = cam.worldToScreenPoint(world, size);
        Ray r = cam.screenPointToRay({sp.x, sp.y}, size);
        // The ray passes through the world point.
        float t = dot(world - r.origin, r.direction);
        // With a unit direction, t is how far along the ray its nearest point to the world point
        // lies, so the distance measured here is the ray's miss.
        EXPECT_LT(distance(r.at(t), world), 1e-2f) << (ortho ? "ortho" : "persp");
        Vec3 centre = cam.worldToScreenPoint({0, 0, 0}, size);
        EXPECT_NEAR(centre.x, 640, 0.5f);
        EXPECT_NEAR(centre.y, 360, 0.5f);
    }
}

}  // namespace
