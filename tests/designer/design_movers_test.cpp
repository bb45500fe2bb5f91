// Block placement in the designer: MoveBloqueDesign2 and the older MoveBloqueDesign on small boards
// seen from straight above (movement/scene.h).
#include <gtest/gtest.h>

#include "board/design_movers.h"
#include "support/block_scene.h"

namespace {

using board::MoveBloqueDesign;
using board::MoveBloqueDesign2;
using movement_test::BoardScene;
using movement_test::kGround;
using movement_test::kLevel;
using movement_test::near;
using platform::Vec3;

template <class Mover>
class MoverScene : public BoardScene {
public:
    Mover* mover = nullptr;
    explicit MoverScene(int cells = 5) {
        MoveBloqueDesign2::setBoardBounds(cells);
        floor(cells);
        mover = &rt.createNode("Mover").template add<Mover>();
        mover->varx = mover->vary = 0;
        rt.flushFirstRuns();
    }
    ~MoverScene() { MoveBloqueDesign2::resetBounds(); }
    // Press on the block at (x, z), carry to (tx, tz) over `steps` frames, release.
    void drag(float x, float z, float tx, float tz, int steps = 30) {
        press(x, z);
        frames();
        for (int i = 1; i <= steps; ++i) {
            pointer(x + (tx - x) * i / steps, z + (tz - z) * i / steps);
            frames();
        }
        release();
        frames();
    }
};

TEST(MoveBloqueDesign2, AFixedBlockKeepingThePickLayerIsMoved) {
    MoverScene<MoveBloqueDesign2> s;
    // In the designer a fixed piece keeps its template's body on "bloque".
    auto b = s.block(0, 0, 0, true);
    s.drag(0, 0, 40, 20);
    s.frames(40);
    EXPECT_TRUE(near(b.root->position(), {40, kGround, 20}));
    EXPECT_EQ(s.mover->contadorDown, 1);
    EXPECT_EQ(s.mover->contadorUp, 1);
    EXPECT_GT(s.mover->contadorDragging, 0);
    EXPECT_EQ(b.body->layer(), BoardScene::layer("bloque"));
}

TEST(MoveBloqueDesign2, TargetBoundsFollowTheBoardSize) {
    struct Case {
        int cells;
        float nodeX, expectedX;
    };
    const Case cases[] = {{7, -60, -60}, {7, -70, -60}, {5, -60, -20}, {6, -70, -40}};
    for (const Case& c : cases) {
        MoverScene<MoveBloqueDesign2> s(c.cells);
        s.surface(c.nodeX, 100, false, 8);
        auto b = s.block(20, 20);
        s.press(20, 20);
        s.frames();
        s.pointer(c.nodeX, 100);
        s.frames(3);
        EXPECT_EQ(s.mover->variax, c.expectedX) << c.cells << " " << c.nodeX;
        s.release();
        s.frames(40);
        EXPECT_FLOAT_EQ(b.root->position().x, c.expectedX);
    }
}

// Occupants are small volumes standing where the stacking probe looks on cell (40, 40); the pointer
// aims at the floor of that cell beside them, so the target is the floor cell itself.
TEST(MoveBloqueDesign2, StackingRaisesAtMostThreeTimes) {
    for (int occupants : {1, 2, 3, 4}) {
        MoverScene<MoveBloqueDesign2> s;
        for (int l = 0; l < occupants; ++l) {
            auto& n = s.rt.createNode("ocupante");
            n.setPosition({40, kGround + kLevel * static_cast<float>(l), 40});
            n.add<platform::BoxVolume>().size = {2, 2, 2};
        }
        auto b = s.block(0, 0);
        s.press(0, 0);
        s.frames();
        s.pointer(48, 48);
        s.frames();
        const int raises = std::min(occupants, 3);
        EXPECT_FLOAT_EQ(s.mover->variay, movement_test::kFloorY + kLevel * static_cast<float>(raises)) << occupants;
        EXPECT_EQ(s.mover->check2, occupants >= 2) << occupants;
        EXPECT_EQ(s.mover->check3, occupants >= 3) << occupants;
        s.release();
        s.frames(40);
        EXPECT_NEAR(b.root->position().y, kGround + kLevel * static_cast<float>(raises), 1e-3) << occupants;
    }
}

TEST(MoveBloqueDesign2, ReleasingOverARefusingSurfaceLandsOnTheLastAcceptedCell) {
    MoverScene<MoveBloqueDesign2> s;
    s.surface(40, 80, true);  // a basin-like surface on "Suelo1"
    auto b = s.block(0, 0);
    s.press(0, 0);
    s.frames();
    s.pointer(20, 0);
    s.frames(3);
    s.pointer(40, 80);
    s.frames(3);
    EXPECT_TRUE(near(s.mover->planoGuia1->position(), {40, movement_test::kFloorY, 80}));
    s.release();
    s.frames(40);
    EXPECT_TRUE(near(b.root->position(), {20, kGround, 0}));
}

TEST(MoveBloqueDesign2, SpheresComeBackOnFrameSixteenAndTheBlockSnapsOnThirtyOne) {
    for (float dt : {1.0f / 60, 1.0f / 20}) {
        MoverScene<MoveBloqueDesign2> s;
        auto b = s.block(0, 0);
        s.press(0, 0);
        s.rt.frame(dt);
        EXPECT_FALSE(b.esferas->activeSelf());
        for (int i = 0; i < 20; ++i) {
            s.pointer(i * 2.0f, 0);
            s.rt.frame(dt);
        }
        s.release();
        s.rt.frame(dt);  // the release starts the landing; its first step runs in this frame
        int frame = 1;
        for (; frame < 15; ++frame) s.rt.frame(dt);
        EXPECT_FALSE(b.esferas->activeSelf()) << dt;
        s.rt.frame(dt);  // the 16th landing frame
        EXPECT_TRUE(b.esferas->activeSelf()) << dt;
        for (++frame; frame < 30; ++frame) s.rt.frame(dt);
        EXPECT_TRUE(s.mover->landing()) << dt;
        s.rt.frame(dt);  // the 31st
        EXPECT_FALSE(s.mover->landing()) << dt;
        EXPECT_TRUE(near(b.root->position(), {40, kGround, 0})) << dt;
    }
}

TEST(MoveBloqueDesign2, PressesOnTheWidgetsAndDuringALandingAreIgnored) {
    MoverScene<MoveBloqueDesign2> s;
    auto b = s.block(0, 0);
    auto other = s.block(40, 0);
    s.drag(0, 0, 20, 40);
    // Still landing: a press on the other block picks nothing.
    s.press(40, 0);
    s.frames();
    EXPECT_EQ(s.mover->contadorDown, 1);
    s.release();
    s.frames(40);
    EXPECT_TRUE(near(other.root->position(), {40, kGround, 0}));
    EXPECT_TRUE(near(b.root->position(), {20, kGround, 40}));
    // A release with nothing picked moves nothing.
    s.release();
    s.frames(2);
    EXPECT_TRUE(near(b.root->position(), {20, kGround, 40}));
}

TEST(MoveBloqueDesign, PlacesAtOnceWithFixedBoundsAndNoRefusal) {
    MoverScene<MoveBloqueDesign> s(7);
    s.surface(-60, 100, false, 8);
    s.surface(40, 80, true);
    auto b = s.block(0, 0);
    s.press(0, 0);
    s.frames();
    // The press places the block at once, and the first carried frame, in the same frame, puts it
    // 35 above the target.
    EXPECT_TRUE(near(b.root->position(), {0, movement_test::kFloorY + 35, 0}));
    s.pointer(-60, 100);
    s.frames();
    EXPECT_EQ(s.mover->variax, -20.0f);  // fixed to the 5 x 5 board
    s.pointer(40, 80);
    s.frames();
    EXPECT_EQ(s.mover->variax, 40.0f);  // a refusing surface is taken all the same
    s.release();
    s.frames();
    EXPECT_TRUE(near(b.root->position(), {40, movement_test::kFloorY + 4.2f, 80}));
    EXPECT_TRUE(b.esferas->activeSelf());
}

TEST(MoveBloqueDesign, AReleaseBeforeAnyTargetPutsTheBlockBack) {
    MoverScene<MoveBloqueDesign> s;
    auto b = s.block(0, 0);
    s.press(0, 0);
    s.frames();
    s.pointer(500, 500);  // off every surface
    s.frames();
    s.release();
    s.frames();
    EXPECT_TRUE(near(b.root->position(), {0, kGround, 0}));
}

}  // namespace
