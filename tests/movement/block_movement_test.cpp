// Block dragging driven through the runtime's input: pick, carry, snap, refusal, stacking and
// its height limit, bounds, settling, and the conditions that keep it idle.
#include <gtest/gtest.h>

#include <string>

#include "platform/script.h"
#include "support/block_scene.h"

namespace movement_test {
namespace {

using board::BlockMovment;
using board::PlayLinks;

// A board with one BlockMovment and recording hooks; one per test or table case.
class DragScene : public BoardScene {
public:
    BlockMovment* bm = nullptr;
    std::vector<int> sounds;
    int tutorialChanges = 0;
    int dialog = 0;
    bool paused = false;

    explicit DragScene(int cells = 5) {
        PlayLinks::playSound = [this](int slot) { sounds.push_back(slot); };
        PlayLinks::tutorialChange = [this] { ++tutorialChanges; };
        PlayLinks::dialogState = [this] { return dialog; };
        PlayLinks::gamePaused = [this] { return paused; };
        state::PlayMonitor::piezasMovibles = false;
        floor(cells);
        auto& n = rt.createNode("Juego");
        bm = &n.add<BlockMovment>();
        bm->varx = bm->vary = 0;  // carry ray straight under the finger
        bm->configureBoard(cells);
        rt.flushFirstRuns();
    }

    // Presses on (x, z), carries to (tx, tz) over `steps` frames, holds, and releases.
    void drag(float x, float z, float tx, float tz, int steps = 20, int hold = 40) {
        press(x, z);
        frames();
        for (int i = 1; i <= steps; ++i) {
            float f = static_cast<float>(i) / static_cast<float>(steps);
            pointer(x + (tx - x) * f, z + (tz - z) * f);
            frames();
        }
        frames(hold);
        release();
        frames();
    }
    // Frames until settling ends (at most `limit`); returns the frames used.
    int settle(int limit = 300) {
        int n = 0;
        while (bm->settling() && n < limit) {
            frames();
            ++n;
        }
        return n;
    }
};

class Dragging : public ::testing::Test, public DragScene {};

TEST_F(Dragging, FirstRunAllowsMovingPieces) {
    EXPECT_TRUE(state::PlayMonitor::piezasMovibles);
    EXPECT_TRUE(bm->inicioFijacion);
    EXPECT_FALSE(bm->fijarPieza);
}

TEST_F(Dragging, PickCarryAndLandSnappedOnTheCell) {
    Block b = block(0, 0);
    press(0, 0);
    frames();
    ASSERT_TRUE(BlockMovment::MoviendoBloque);
    EXPECT_EQ(b.body->layer(), platform::layers::kIgnoreRaycast);
    EXPECT_FALSE(b.esferas->activeSelf()) << "sensor spheres hidden while the block is off the board";
    EXPECT_TRUE(bm->planoGuia->activeSelf());
    EXPECT_TRUE(near(bm->planoGuia->position(), {0, kFloorY, 0}));
    EXPECT_GT(b.root->position().y, kGround) << "the first carried frame starts the lift";

    // Carry to a point inside the cell (20, 0) but off its centre: the marker snaps to the centre.
    for (int i = 1; i <= 10; ++i) {
        pointer(2.5f * static_cast<float>(i), 3.0f);
        frames();
    }
    EXPECT_TRUE(near(bm->planoGuia->position(), {20, kFloorY, 0}));
    EXPECT_TRUE(near(bm->esferaGuia->position(), {25, 0, 3}, 1e-3f));
    frames(60);
    EXPECT_NEAR(b.root->position().x, 25.0f, 2.0f) << "the block follows the finger";
    EXPECT_GT(b.root->position().y, 25.0f) << "and floats above the board";

    release();
    frames();
    EXPECT_EQ(b.body->layer(), layer("bloque"));
    EXPECT_EQ(tutorialChanges, 1);
    EXPECT_TRUE(bm->settling());
    settle();
    EXPECT_FALSE(bm->settling());
    EXPECT_FALSE(BlockMovment::MoviendoBloque);
    EXPECT_TRUE(near(b.root->position(), Vec3{20, kGround, 0})) << "placed exactly on the cell";
    EXPECT_TRUE(b.esferas->activeSelf());
    EXPECT_FALSE(bm->planoGuia->activeSelf());
    EXPECT_EQ(sounds, std::vector<int>{3}) << "one settle sound";
}

TEST_F(Dragging, CarryRayIsOffsetFromTheFinger) {
    bm->varx = -20;  // the default offset: the cell aimed at is up and to the left of the finger
    bm->vary = 20;
    auto b = block(0, 0);
    press(0, 0);
    frames();
    pointer(40, -20);
    frames(5);
    EXPECT_TRUE(near(bm->planoGuia->position(), {20, kFloorY, 0}));
    release();
    frames();
    settle();
    EXPECT_TRUE(near(b.root->position(), Vec3{20, kGround, 0}));
}

TEST(DraggingPick, PressesThatPickNothing) {
    struct Case {
        const char* what;
        float x, z;  // where the press lands
        bool fixed;  // the block at (-20, 40) is fixed (layer 0)
    };
    const Case cases[] = {
        {"fixed block on layer 0", -20, 40, true},
        {"bare floor cell", 40, 0, false},
        {"off the board", -150, -150, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragScene s;
        auto b = s.block(-20, 40, 0, !c.fixed);
        s.press(c.x, c.z);
        s.frames();
        EXPECT_FALSE(BlockMovment::MoviendoBloque);
        EXPECT_FALSE(s.bm->getTarget);
        EXPECT_FALSE(s.bm->planoGuia->activeSelf());
        s.pointer(0, 0);
        s.frames(5);
        s.release();
        s.frames(5);
        EXPECT_TRUE(near(b.root->position(), Vec3{-20, kGround, 40}));
        EXPECT_EQ(s.tutorialChanges, 0);
        EXPECT_TRUE(s.sounds.empty());
    }
}

// A body on "bloque" without a parent root is not a block: the press picks nothing and leaves the
// body on its layer, so it stays pickable.
TEST_F(Dragging, ParentlessBodyIsNotPickedAndKeepsItsLayer) {
    auto& body = rt.createNode("objeto");
    body.setPosition({20, kFloorY + 4, 20});
    body.setLayer(layer("bloque"));
    body.add<BoxVolume>().size = {16, 7.8f, 16};
    press(20, 20);
    frames();
    EXPECT_FALSE(BlockMovment::MoviendoBloque);
    EXPECT_FALSE(bm->getTarget);
    EXPECT_EQ(body.layer(), layer("bloque"));
    release();
    frames();
}

TEST_F(Dragging, BlockUnderAnotherCannotBePicked) {
    // Seen from the side, so that the ray reaches the lower block of a stack of two.
    camera->setPosition({-500, kGround, 0});
    camera->setEulerAngles({0, 90, 0});  // looks along +x, screen right = -z, screen up = +y
    Block lower = block(0, 0, 0);
    Block upper = block(0, 0, 1);
    rt.input().feedPointer({200, 200 + kGround});  // straight at the lower block's centre
    rt.input().feedButton(0, true);
    frames();
    EXPECT_TRUE(bm->checkCollision) << "the probe above the lower block finds the upper one";
    EXPECT_FALSE(BlockMovment::MoviendoBloque);
    EXPECT_EQ(lower.body->layer(), layer("bloque"));
    (void)upper;
}

TEST(DraggingRefusal, RefusingSurfaceMovesOnlyTheRefusalMarker) {
    struct Case {
        const char* what;
        bool viaAcceptedCell;  // pass over (0, 20) before ending on the basin
        Vec3 landing;
    };
    const Case cases[] = {
        {"straight onto a basin: back on its own cell", false, {0, kGround, 0}},
        {"over a free cell, then a basin: on that cell", true, {0, kGround, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragScene s;
        // A basin piece at (20, 0): its body is tagged "Map" on the refusing layer.
        auto basin = s.block(20, 0, 0, true, "Suelo1");
        auto b = s.block(0, 0);
        s.press(0, 0);
        s.frames();
        if (c.viaAcceptedCell) {
            s.pointer(0, 20);
            s.frames(5);
        }
        Vec3 accepted = s.bm->planoGuia->position();
        s.pointer(20, 0);
        s.frames(5);
        EXPECT_FALSE(s.bm->planoG);
        EXPECT_TRUE(near(s.bm->planoGuia1->position(), basin.body->position()));
        EXPECT_EQ(s.bm->planoGuia->position(), accepted)
            << "the landing marker stays on the last accepted cell";
        s.release();
        s.frames();
        s.settle();
        EXPECT_TRUE(near(b.root->position(), c.landing));
    }
}

TEST_F(Dragging, RefusalProbeFindsRefusingOccupant) {
    // A plain cell whose target position holds something on "Suelo1" (e.g. a fountain's indicator).
    auto& ind = rt.createNode("indicador");
    ind.setPosition({40, kGround, 2.5f});  // beside the pointer's ray, inside the probe's reach
    ind.setLayer(layer("Suelo1"));
    ind.add<platform::SphereVolume>().radius = 2;
    Block b = block(0, 0);
    press(0, 0);
    frames();
    pointer(40, 0);
    frames(3);
    EXPECT_TRUE(bm->checkSuelo1);
    EXPECT_FALSE(bm->planoG);
    release();
    frames();
    settle();
    EXPECT_TRUE(near(b.root->position(), Vec3{0, kGround, 0}));
}

TEST(StackingProbe, RaisesPerOccupantUpToSevenTimes) {
    BoardScene s;
    auto& n = s.rt.createNode("Juego");
    auto& bm = n.add<BlockMovment>();
    s.rt.flushFirstRuns();
    struct Case {
        int occupants;
        int raises;
    };
    // Seven tests at most; when the seventh still touches, a seventh raise follows without a test.
    const Case cases[] = {{0, 0}, {1, 1}, {3, 3}, {6, 6}, {7, 7}, {9, 7}};
    float x = -200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.occupants);
        x += 40;
        for (int k = 0; k < c.occupants; ++k) s.block(x, 0, k);
        bm.variax = x;
        bm.variay = kFloorY;
        bm.variaz = 0;
        bm.doCheckTarget1();
        EXPECT_NEAR(bm.variay, kFloorY + kLevel * static_cast<float>(c.raises), 1e-3f);
        EXPECT_EQ(bm.checkCollisionTarget1, c.occupants >= 7);
    }
}

TEST(DraggingStack, LandsOnTopUntilTheHeightLimit) {
    struct Case {
        int stack;      // blocks already in the target cell (40, 40)
        bool accepted;  // target height below 53
        Vec3 landing;
    };
    const float top1 = kFloorY + kLevel, top6 = kFloorY + 6 * kLevel;
    const Case cases[] = {
        {1, true, {40, top1 + 4.2f, 40}},
        {6, true, {40, top6 + 4.2f, 40}},
        // Refused: the block lands on the last cell accepted on the way, (20, 20).
        {7, false, {20, kGround, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stack);
        DragScene s;
        for (int k = 0; k < c.stack; ++k) s.block(40, 40, k);
        auto b = s.block(0, 0);
        s.drag(0, 0, 40, 40);
        EXPECT_NEAR(s.bm->variay, kFloorY + kLevel * static_cast<float>(c.stack), 1e-3f);
        EXPECT_EQ(s.bm->planoG, c.accepted);
        s.settle();
        EXPECT_TRUE(near(b.root->position(), c.landing, 1e-3f)) << b.root->position().y;
    }
}

TEST(DraggingBounds, TargetAndHitPointStayInsideTheBounds) {
    // Surfaces outside the board: beyond 80 the target is pulled back; the hit point is kept at or
    // above the lower bounds and its z at or below 100 (x has no upper bound).
    struct Case {
        Vec3 surface;
        Vec3 target;  // expected variax, variay, variaz
        Vec3 hit;     // expected hitx, -, hitz
    };
    const Case cases[] = {
        {{100, kFloorY, 0}, {80, kFloorY, 0}, {100, 0, 0}},
        {{0, kFloorY, 120}, {0, kFloorY, 80}, {0, 0, 100}},
        {{-60, kFloorY, -60}, {-20, kFloorY, -20}, {-20, 0, -20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surface.x + c.surface.z);
        DragScene s;
        s.surface(c.surface.x, c.surface.z, false);
        s.block(0, 0);
        s.press(0, 0);
        s.frames();
        s.pointer(c.surface.x, c.surface.z);
        s.frames();
        EXPECT_FLOAT_EQ(s.bm->variax, c.target.x);
        EXPECT_FLOAT_EQ(s.bm->variay, c.target.y);
        EXPECT_FLOAT_EQ(s.bm->variaz, c.target.z);
        EXPECT_NEAR(s.bm->hitx, c.hit.x, 1e-3f);
        EXPECT_NEAR(s.bm->hitz, c.hit.z, 1e-3f);
    }
}

TEST_F(Dragging, ConfiguredBoardWidensTheBounds) {
    bm->configureBoard(7);
    EXPECT_FLOAT_EQ(bm->minX2, -60);
    EXPECT_FLOAT_EQ(bm->minZ2, -60);
    EXPECT_FLOAT_EQ(bm->minX, -60);
    surface(-60, -60, false);
    Block b = block(0, 0);
    drag(0, 0, -60, -60);
    settle();
    EXPECT_TRUE(near(b.root->position(), Vec3{-60, kGround, -60}));
}

TEST_F(Dragging, CarriedBlockRisesOverWhatItTouchesAndKeepsTheHeight) {
    Block b = block(0, 0);
    // An obstacle at carry height beside the path at x = 20 (off the pointer's ray at z = 0).
    auto& ob = rt.createNode("obstacle");
    ob.setPosition({20, kFloorY + 35, 12});
    ob.setLayer(layer("bloque"));
    ob.add<BoxVolume>().size = {4, 4, 4};
    press(0, 0);
    frames();
    for (int i = 1; i <= 8; ++i) {
        pointer(5.0f * static_cast<float>(i), 0);
        frames();
    }
    EXPECT_FLOAT_EQ(bm->arriba, 10.0f) << "one frame of contact, then clear above it";
    pointer(60, 0);
    frames(10);
    EXPECT_FLOAT_EQ(bm->arriba, 10.0f) << "the gained height stays for the carry";
    EXPECT_NEAR(bm->hitPosition1.y, 0 + (kFloorY - 0 + 35) + 10, 1e-3f);

    // Pointer off every surface: the block jumps to the last goal without the gained height.
    pointer(-150, -150);
    frames();
    EXPECT_TRUE(near(b.root->position(), {bm->hitx + bm->orix, bm->hity + bm->oriy, bm->hitz + bm->oriz}));
    EXPECT_NEAR(b.root->position().y, kFloorY + 35, 1e-3f);
    release();
    frames();
    settle();
    EXPECT_TRUE(near(b.root->position(), Vec3{60, kGround, 0}));

    // The next press starts from no gained height.
    press(60, 0);
    frames();
    EXPECT_FLOAT_EQ(bm->arriba, 0.0f);
}

// What the carried block rises over: movable blocks, and also fixed blocks and fixed fountains,
// whose bodies the set-up moves to layer 0, and refusing surfaces.
TEST(DraggingRise, CarriedBlockRisesOverMovableFixedAndRefusingBodies) {
    struct Case {
        const char* what;
        int layer;  // of the obstacle's body
    };
    const Case cases[] = {{"a movable block (bloque)", platform::layers::byName("bloque")},
                          {"a fixed block or fountain (layer 0)", platform::layers::kDefault},
                          {"a refusing surface (Suelo1)", platform::layers::byName("Suelo1")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragScene s;
        s.block(0, 0);
        auto& ob = s.rt.createNode("obstacle");
        ob.setPosition({20, kFloorY + 35, 12});
        ob.setLayer(c.layer);
        ob.add<BoxVolume>().size = {4, 4, 4};
        s.press(0, 0);
        s.frames();
        for (int i = 1; i <= 8; ++i) {
            s.pointer(5.0f * static_cast<float>(i), 0);
            s.frames();
        }
        EXPECT_FLOAT_EQ(s.bm->arriba, 10.0f);
        s.release();
        s.frames();
    }
}

TEST_F(Dragging, FirstCarriedFrameWithoutAHitDoesNotMoveTheBlock) {
    Block b = block(0, 0);
    // The carry ray is offset far off the board, so the first carried frame hits nothing.
    bm->varx = -380;
    press(0, 0);
    frames(3);
    EXPECT_TRUE(BlockMovment::MoviendoBloque);
    EXPECT_TRUE(bm->faseA);
    EXPECT_TRUE(near(b.root->position(), Vec3{0, kGround, 0}));
}

TEST(DraggingIdle, NothingHappensWhileMovingIsOffOrADialogIsUpOrPaused) {
    struct Case {
        const char* what;
        bool movable, dialogUp, gamePaused;
    };
    const Case cases[] = {
        {"piezasMovibles false", false, false, false},
        {"dialog up", true, true, false},
        {"game paused", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragScene s;
        auto b = s.block(0, 0);
        state::PlayMonitor::piezasMovibles = c.movable;
        s.dialog = c.dialogUp ? 1 : 0;
        s.paused = c.gamePaused;
        s.drag(0, 0, 40, 0, 10, 10);
        s.frames(30);
        EXPECT_FALSE(BlockMovment::MoviendoBloque);
        EXPECT_TRUE(near(b.root->position(), Vec3{0, kGround, 0}));
        EXPECT_TRUE(b.esferas->activeSelf());
        EXPECT_EQ(s.tutorialChanges, 0);
        EXPECT_TRUE(s.sounds.empty());
    }
}

TEST_F(Dragging, DialogInTheMiddleOfACarryFreezesTheBlockUntilItCloses) {
    Block b = block(0, 0);
    press(0, 0);
    frames();
    pointer(20, 0);
    frames(20);
    dialog = 1;
    Vec3 frozen = b.root->position();
    pointer(60, 40);
    frames(20);
    EXPECT_EQ(b.root->position(), frozen);
    dialog = 0;
    frames(60);
    release();
    frames();
    settle();
    EXPECT_TRUE(near(b.root->position(), Vec3{60, kGround, 40}));
}

TEST(DraggingSuspended, FingerLiftedWhileSuspendedLandsTheBlockOnResume) {
    // The finger lifts while dragging is suspended; the block must not stay in the air, unpickable
    // on layer 2, with board rotation blocked.
    struct Case {
        const char* what;
        bool dialogUp, gamePaused, movable;
    };
    const Case cases[] = {
        {"dialog up", true, false, true},
        {"game paused", false, true, true},
        {"piezasMovibles false", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragScene s;
        auto b = s.block(0, 0);
        s.press(0, 0);
        s.frames();
        s.pointer(20, 0);
        s.frames(20);
        s.dialog = c.dialogUp ? 1 : 0;
        s.paused = c.gamePaused;
        state::PlayMonitor::piezasMovibles = c.movable;
        s.release();
        s.frames(5);
        s.dialog = 0;
        s.paused = false;
        state::PlayMonitor::piezasMovibles = true;
        s.frames();
        EXPECT_FALSE(s.bm->carrying());
        s.settle();
        EXPECT_FALSE(BlockMovment::MoviendoBloque);
        EXPECT_TRUE(near(b.root->position(), Vec3{20, kGround, 0})) << "on the last accepted cell";
        EXPECT_EQ(b.body->layer(), s.layer("bloque"));
        EXPECT_TRUE(b.esferas->activeSelf());
        EXPECT_EQ(s.sounds, std::vector<int>{3});
        EXPECT_EQ(s.tutorialChanges, 1);

        // The next press picks the block again.
        s.press(20, 0);
        s.frames();
        EXPECT_TRUE(BlockMovment::MoviendoBloque);
        EXPECT_EQ(s.bm->pickedRoot(), b.root);
    }
}

TEST_F(Dragging, PressAndReleaseInOneFrameLeavesTheBlockInPlace) {
    Block b = block(20, 20);
    rt.input().feedPointer(screenOf(20, 20));
    frames();
    bm->doProcess1();
    EXPECT_FALSE(b.esferas->activeSelf());
    bm->doEnd();
    bm->doFijarPieza();
    EXPECT_FALSE(bm->settling());
    EXPECT_FALSE(BlockMovment::MoviendoBloque);
    EXPECT_TRUE(near(b.root->position(), Vec3{20, kGround, 20}));
    EXPECT_TRUE(b.esferas->activeSelf());
    EXPECT_EQ(sounds, std::vector<int>{3});
    EXPECT_EQ(tutorialChanges, 1);
}

TEST_F(Dragging, ReleaseAfterAnIgnoredPressDoesNotSettleAgain) {
    Block b = block(0, 0);
    drag(0, 0, 20, 0, 10, 20);
    // Press while the block settles (ignored), release once it has settled.
    press(20, 0);
    settle();
    frames();
    release();
    frames(5);
    EXPECT_TRUE(near(b.root->position(), Vec3{20, kGround, 0}));
    EXPECT_EQ(sounds.size(), 1u);
    EXPECT_EQ(tutorialChanges, 1);
}

TEST_F(Dragging, BlockRemovedWhileCarriedEndsTheMove) {
    Block b = block(0, 0);
    press(0, 0);
    frames();
    rt.remove(*b.root);
    frames(3);
    release();
    frames(3);
    EXPECT_FALSE(bm->carrying());
    EXPECT_FALSE(bm->settling());
    EXPECT_FALSE(BlockMovment::MoviendoBloque);
}

TEST(DraggingRemoved, BlockGoneByTheReleaseEndsTheMove) {
    struct Case {
        const char* what;
        bool suspended;  // removed and released while a dialog is up (the stored solution replaces
                         // the board)
    };
    const Case cases[] = {{"removed in the frame of the release", false},
                          {"removed and released while suspended", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragScene s;
        auto b = s.block(0, 0);
        s.press(0, 0);
        s.frames();
        s.pointer(20, 0);
        s.frames(5);
        if (c.suspended) s.dialog = 1;
        s.rt.remove(*b.root);
        s.release();
        s.frames();
        s.dialog = 0;
        s.frames(3);
        EXPECT_FALSE(s.bm->carrying());
        EXPECT_FALSE(s.bm->settling());
        EXPECT_FALSE(BlockMovment::MoviendoBloque) << "board rotation is not left blocked";
        EXPECT_FALSE(s.bm->planoGuia->activeSelf());
        EXPECT_TRUE(s.sounds.empty());
        EXPECT_EQ(s.tutorialChanges, 0);
    }
}

TEST_F(Dragging, WidgetPressIsNotAPick) {
    Block b = block(0, 0);
    press(0, 0);
    rt.input().beginFrame();  // latch now, then mark the press as taken by a widget
    rt.input().consumePointer();
    bm->HandleMouseSwipe();
    EXPECT_FALSE(BlockMovment::MoviendoBloque);
    (void)b;
}

TEST_F(Dragging, ScriptedDragOverTheBoard) {
    Block b = block(-20, -20);
    std::string error;
    Vec2 from = screenOf(-20, -20), to = screenOf(40, 20);
    std::string text = "press " + std::to_string(from.x) + " " + std::to_string(from.y) + "\nmove " +
                       std::to_string(to.x) + " " + std::to_string(to.y) + " 30\nwait 40\nrelease\nwait 60\n";
    auto script = platform::InputScript::parse(text, &error);
    ASSERT_TRUE(script) << error;
    rt.setScript(&*script);
    for (int i = 0; i < 200 && !script->finished(); ++i) frames();
    rt.setScript(nullptr);
    EXPECT_TRUE(near(b.root->position(), Vec3{40, kGround, 20}));
    EXPECT_EQ(sounds, std::vector<int>{3});
}

}  // namespace
}  // namespace movement_test

namespace movement_test {
namespace {

TEST(DraggingScreenPoints, MovesPlayedFromScreenPointsUnderAPerspectiveCamera) {
    struct Case {
        const char* what;
        float tx, tz;
        int stack;  // blocks already on the target cell
    };
    const Case cases[] = {
        {"to a free cell", 40, -40, 0},
        {"onto a block", -40, 20, 1},
        {"onto a stack of two", 60, 60, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragScene s(7);
        s.bm->varx = -20;  // the game's offsets
        s.bm->vary = 20;
        s.rt.input().setScreenSize({1280, 720});
        auto& cam = *s.camera->get<platform::Camera>();
        cam.orthographic = false;
        s.camera->setPosition({0, 170, -170});
        s.camera->setRotation(platform::lookRotation(Vec3{0, 0, 0} - s.camera->position()));
        auto b = s.block(0, 0);
        for (int k = 0; k < c.stack; ++k) s.block(c.tx, c.tz, k);

        auto press = s.bm->pressPointFor(BlockMovment::blockTop(*b.root));
        auto aim = s.bm->aimPointFor(BlockMovment::cellTop(c.tx, c.tz, c.stack));
        ASSERT_TRUE(press && aim);
        s.rt.input().feedPointer(*press);
        s.rt.input().feedButton(0, true);
        s.frames();
        ASSERT_TRUE(BlockMovment::MoviendoBloque);
        for (int i = 1; i <= 20; ++i) {
            s.rt.input().feedPointer(*press + (*aim - *press) * (static_cast<float>(i) / 20.0f));
            s.frames();
        }
        s.frames(30);
        s.release();
        s.frames();
        s.settle();
        EXPECT_TRUE(near(b.root->position(), {c.tx, kGround + kLevel * static_cast<float>(c.stack), c.tz}));
    }
}

TEST(DraggingScreenPoints, PointsOffTheScreenOrBehindTheCameraAreNone) {
    DragScene s;
    EXPECT_TRUE(s.bm->pressPointFor({0, 0, 0}));
    EXPECT_FALSE(s.bm->pressPointFor({0, 600, 0})) << "behind the camera";
    EXPECT_FALSE(s.bm->pressPointFor({0, 0, 300})) << "off the screen";
    s.bm->varx = 500;
    EXPECT_FALSE(s.bm->aimPointFor({0, 0, 0})) << "the finger would be off the screen";
}

}  // namespace
}  // namespace movement_test
