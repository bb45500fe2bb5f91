// Dragging on boards built from level records with the game's piece catalogue and water: a lifted
// block drains the water behind it and refills it once set back; fixed pieces stay; basins refuse.
#include <gtest/gtest.h>

#include <string>

#include "board/play_controls.h"
#include "content/pieces.h"
#include "content/registry.h"
#include "levels/loader.h"
#include "levels/nrbf.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "support/block_scene.h"
#include "state/play_monitor.h"

namespace movement_test {
namespace {

// Feeds both the save's resource name, gm31, and PlayMonitor::nivelActual, so the level being
// played and the registered save stay in step.
constexpr int kLevelNumber = 31;

// A template name and the world position of its cell; cells lie 20 units apart. Height is left out
// because the constructor puts each piece at kGround.
struct Piece {
    const char* name;
    float x, z;
};

// A plain class rather than a gtest fixture, so a test can pass its own pieces and a loop can
// build a fresh board on each pass.
class RealBoard : public BoardScene {
public:
    board::PlayControls pc;
    std::string packaged = "gm" + std::to_string(kLevelNumber);

    // The order matters: the templates are registered before they are handed to the loader, and
    // the encoded save is in place before flushFirstRuns starts the components.
    explicit RealBoard(std::initializer_list<Piece> pieces) {
        platform::files::developmentDirectory() = platform::files::Directory();
        state::PlayMonitor::nivelActual = kLevelNumber;
        state::LevelButton::current_level = 1;  // not a tenth level: no solution preview
        content::registerWaterTemplates(rt);
        content::registerPieceTemplates(rt);
        levels::Save s;
        // The save keeps parallel lists, where one index describes one piece, so each list must
        // grow by one entry per pass.
        for (const Piece& p : pieces) {
            s.pieza.push_back(p.name);
            s.positionx.push_back(p.x);
            s.positiony.push_back(kGround);
            s.positionz.push_back(p.z);
            s.fijo->push_back("N");
        }
        platform::resources::add(packaged, levels::encodeSave(s));
        floor(5);
        auto& n = rt.createNode("SaveLoadManager");
        n.add<levels::SaveLoadManager>().templates = content::pieceTemplates(rt);
        Node* pivot = &rt.createNode("EsferaCamera");
        pc = board::addPlayControls(rt, nullptr, pivot, 5);
        // The expected positions below take the pointer's final cell as the block's cell, so both
        // drag offsets are zeroed.
        pc.drag->varx = pc.drag->vary = 0;
        rt.flushFirstRuns();
    }
    // The save is registered outside rt and would outlive this board, while the next board adds
    // its own under the same name.
    ~RealBoard() {
        platform::resources::remove(packaged);
    }

    void run(float seconds) { frames(static_cast<int>(seconds * 60)); }
    // Height is ignored, so on a stack this may return either piece; look nodes up before stacking
    // them. Returns null when no piece is within 1 unit on both axes.
    Node* pieceAt(float x, float z) {
        for (Node* p : rt.findAllWithTag("Pieza"))
            if (!p->removalPending() && std::abs(p->position().x - x) < 1 &&
                std::abs(p->position().z - z) < 1)
                return p;
        return nullptr;
    }
    // The pointer covers the way in 20 equal steps, 2 units a frame for a 40 unit drag, and rests
    // 40 frames before release. Settling gets at most 120 frames, so a block that never settles
    // fails the position check instead of hanging the test.
    void drag(float x, float z, float tx, float tz) {
        press(x, z);
        frames();
        for (int i = 1; i <= 20; ++i) {
            float f = static_cast<float>(i) / 20.0f;
            pointer(x + (tx - x) * f, z + (tz - z) * f);
            frames();
        }
        frames(40);
        release();
        frames();
        for (int i = 0; i < 120 && pc.drag->settling(); ++i) frames();
    }
    int markers() { return state::countMarkers(rt); }
};

// Fountain, channel and basin stand in one row at x -20, 0 and 20, so moving the channel two cells
// along z breaks the water's path.
TEST(RealBoardDrag, LiftingTheFeedDrainsAndSettingItBackRefills) {
    RealBoard b({{"Hierba1a", -20, 0}, {"BloqueRecta", 0, 0}, {"CubaFuente1", 20, 0}});
    b.run(4);
    ASSERT_EQ(b.markers(), 1) << "the level's water reaches the basin";
    Node* channel = b.pieceAt(0, 0);
    ASSERT_NE(channel, nullptr);

    b.drag(0, 0, 0, 40);
    EXPECT_TRUE(near(channel->position(), {0, kGround, 40}));
    b.run(3);
    EXPECT_EQ(b.markers(), 0) << "the basin drained with its feed gone";

    b.drag(0, 40, 0, 0);
    EXPECT_TRUE(near(channel->position(), {0, kGround, 0}));
    b.run(4);
    EXPECT_EQ(b.markers(), 1) << "water refills once the block is back";
}

TEST(RealBoardDrag, FountainsStayAndBasinsRefuseADrop) {
    // The save stores the same "N" in fijo for fountain and channel, so that field is not what
    // tells them apart here.
    RealBoard b({{"Hierba1a", -20, 0}, {"BloqueRecta", 20, 20}, {"CubaFuente1", 20, 0}});
    b.run(1);
    Node* fountain = b.pieceAt(-20, 0);
    ASSERT_NE(fountain, nullptr);
    b.drag(-20, 0, -20, 40);
    EXPECT_TRUE(near(fountain->position(), {-20, kGround, 0})) << "a fountain is not picked";

    Node* channel = b.pieceAt(20, 20);
    ASSERT_NE(channel, nullptr);
    b.drag(20, 20, 20, 0);
    EXPECT_TRUE(near(channel->position(), {20, kGround, 20})) << "dropped on the basin: back on its cell";
    // The flag is static, and while it is true the swipe handler neither eases nor adds turns, so
    // a refused drop must clear it too.
    EXPECT_FALSE(board::BlockMovment::MoviendoBloque);
}

TEST(RealBoardDrag, BlockStacksOnAnotherAndComesOffAgain) {
    RealBoard b({{"BloqueRecta", 0, 0}, {"PiedraCruz", 40, 0}});
    b.run(0.5f);
    // Both nodes are fetched while they stand on separate cells, since pieceAt cannot tell stacked
    // pieces apart.
    Node* top = b.pieceAt(0, 0);
    Node* lower = b.pieceAt(40, 0);
    ASSERT_TRUE(top && lower);
    b.drag(0, 0, 40, 0);
    EXPECT_TRUE(near(top->position(), {40, kGround + kLevel, 0}, 0.05f)) << "one level up";
    // A press on the stack picks the top block; the covered one stays.
    b.drag(40, 0, 0, 20);
    EXPECT_TRUE(near(top->position(), {0, kGround, 20}, 0.05f));
    EXPECT_TRUE(near(lower->position(), {40, kGround, 0}));
}

}  // namespace
}  // namespace movement_test

namespace movement_test {
namespace {

// The carried block's own water volumes must not count as an occupant of its own cell.
TEST(RealBoardDrag, BlockLetGoWithoutMovingLandsBackOnItsCell) {
    struct Case {
        const char* piece;
        int hold;  // frames between press and release
    };
    // Holds run from a release one frame after the press to a full second, so letting go is tried
    // both early and late in the lift.
    const Case cases[] = {{"BloqueRecta", 1}, {"BloqueRecta", 5}, {"BloqueRecta", 60},
                          {"PiedraCruz", 1},  {"PiedraCruz", 5},  {"PiedraCruz", 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.piece << " held " << c.hold);
        RealBoard b({{c.piece, 0, 0}});
        b.run(0.5f);
        Node* p = b.pieceAt(0, 0);
        ASSERT_NE(p, nullptr);
        b.press(0, 0);
        b.frames(c.hold);
        b.release();
        b.frames();
        for (int i = 0; i < 120 && b.pc.drag->settling(); ++i) b.frames();
        EXPECT_TRUE(near(p->position(), {0, kGround, 0}, 0.05f));
    }
}

}  // namespace
}  // namespace movement_test
