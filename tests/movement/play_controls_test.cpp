// The game screen's play controls built in one call: rotation areas frame the board, the drag
// uses the markers, and the refusal marker shows only while a target is refused.
#include "board/play_controls.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/block_scene.h"
#include "state/prefs_keys.h"

namespace movement_test {
namespace {

using platform::TouchPhase;

class Controls : public ::testing::Test, public BoardScene {
protected:
    board::PlayControls pc;
    Node* pivot = nullptr;
    void SetUp() override {
        floor(5);
        pivot = &rt.createNode("EsferaCamera");
        pc = board::addPlayControls(rt, nullptr, pivot, 5);
        rt.flushFirstRuns();
    }
    void fastSwipe(Vec2 from) {
        rt.input().feedTouch(0, TouchPhase::Began, from);
        frames();
        for (int i = 1; i <= 5; ++i) {
            rt.input().feedTouch(0, TouchPhase::Moved, from + Vec2{-40.0f * static_cast<float>(i), 0});
            frames();
        }
        rt.input().feedTouch(0, TouchPhase::Ended, from + Vec2{-200, 0});
        frames();
    }
};

TEST_F(Controls, SwipesTurnOnlyWhenTheyStartBesideTheBoard) {
    struct Case {
        const char* what;
        Vec2 start;  // world x, z of the touch
        bool turns;
    };
    const Case cases[] = {
        {"left of the board", {-100, 20}, true},
        {"beyond the far edge", {20, 150}, true},
        {"on the board", {20, 20}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc.rotation->rotationFinal = {};
        fastSwipe(screenOf(c.start.x, c.start.y));
        EXPECT_FLOAT_EQ(pc.rotation->rotationFinal.y, c.turns ? -90.0f : 0.0f);
    }
}

TEST_F(Controls, FirstTurnRemembersTheRotationHint) {
    EXPECT_EQ(state::keys::getHelpRotation(rt.prefs()), 0);
    fastSwipe(screenOf(-100, 20));
    frames();
    EXPECT_EQ(state::keys::getHelpRotation(rt.prefs()), 1);
    EXPECT_FALSE(pc.help->checkSwipe);
}

TEST_F(Controls, TouchThatBeganWhileABlockSettledDoesNotTurnTheBoard) {
    // As a phone reports it: the first finger is a touch and button 0 at once.
    auto finger = [&](TouchPhase phase, float x, float z) {
        Vec2 at = screenOf(x, z);
        rt.input().feedTouch(0, phase, at);
        rt.input().feedPointer(at);
        if (phase == TouchPhase::Began) rt.input().feedButton(0, true);
        if (phase == TouchPhase::Ended) rt.input().feedButton(0, false);
        frames();
    };
    auto b = block(0, 0);
    pc.drag->varx = pc.drag->vary = 0;
    // A quarter turn by a swipe that starts beside the board.
    finger(TouchPhase::Began, -100, 20);
    for (int i = 1; i <= 5; ++i) finger(TouchPhase::Moved, -100.0f - 40.0f * static_cast<float>(i), 20);
    finger(TouchPhase::Ended, -300, 20);
    frames(120);
    ASSERT_FLOAT_EQ(pc.rotation->rotationFinal.y, -90);

    // Drag a block one cell; a new finger comes down on the board while it settles and then
    // sweeps across the screen.
    finger(TouchPhase::Began, 0, 0);
    finger(TouchPhase::Moved, 20, 0);
    frames(30);
    finger(TouchPhase::Ended, 20, 0);
    ASSERT_TRUE(pc.drag->settling());
    finger(TouchPhase::Began, 20, 20);
    while (pc.drag->settling()) finger(TouchPhase::Moved, 20, 20);
    float heading = pc.rotation->heading();
    for (int i = 1; i <= 5; ++i) finger(TouchPhase::Moved, 20.0f - 40.0f * static_cast<float>(i), 20);
    EXPECT_LT(std::fabs(board::shortestTurn(pc.rotation->heading(), heading)), 0.1f) << "nothing followed";
    finger(TouchPhase::Ended, -180, 20);
    frames(60);
    EXPECT_FLOAT_EQ(pc.rotation->rotationFinal.y, -90) << "no quarter turn";
    EXPECT_TRUE(near(b.root->position(), {20, kGround, 0}));
}

TEST_F(Controls, RefusalMarkerShowsOnlyWhileRefused) {
    auto b = block(0, 0);
    auto basin = block(40, 0, 0, true, "Suelo1");
    (void)basin;
    Node* redLook = pc.drag->planoGuia1->children().front();
    pc.drag->varx = pc.drag->vary = 0;
    press(0, 0);
    frames(3);
    EXPECT_TRUE(pc.drag->planoGuia->activeSelf());
    EXPECT_FALSE(redLook->activeSelf());
    pointer(40, 0);
    frames(3);
    EXPECT_TRUE(redLook->activeSelf());
    pointer(20, 0);
    frames(3);
    EXPECT_FALSE(redLook->activeSelf());
    release();
    frames(60);
    EXPECT_FALSE(pc.drag->planoGuia->activeSelf());
    EXPECT_TRUE(near(b.root->position(), {20, kGround, 0}));
}

}  // namespace
}  // namespace movement_test
