// Small levels built from the piece catalogue through the level loader, played through the
// runtime's frames with the completion monitor on the screen: each board is unsolved as laid
// out and solved by its solution, and the water state is checked piece by piece where it matters.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "content/pieces.h"
#include "content/registry.h"
#include "content/statics.h"
#include "levels/loader.h"
#include "levels/nrbf.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "platform/runtime.h"
#include "state/level_state.h"
#include "state/play_monitor.h"
#include "water/basin.h"
#include "water/cascade.h"
#include "water/junction.h"

namespace {

using platform::Vec3;

// Arguments x and z are world units, and neighbouring pieces in these tests stand 20 apart, while
// level is a count of storeys 7.92 high. Level 0 gives y 3.95, level 1 gives 11.87 and level 2
// gives 19.79.
Vec3 cellAt(int x, int z, int level) {
    return {float(x), 3.95f + 7.92f * float(level), float(z)};
}

// The level file tests/water/data/levels/<name>.bytes.
levels::Save readBoard(const std::string& name) {
    auto bytes = platform::files::readFile(std::string(ACEQUIA_TEST_DATA) + "/levels/" + name + ".bytes");
    if (!bytes) {
        // The failure is non-fatal because gtest's ASSERT macros cannot be used in a function that
        // returns a value. The caller goes on with an empty record, and the output names the
        // board.
        ADD_FAILURE() << "cannot read " << name;
        return {};
    }
    levels::DecodeResult r = levels::decodeSave(*bytes);
    if (!r.ok()) ADD_FAILURE() << name << " does not decode";
    return r.ok() ? *r.save : levels::Save{};
}

// A game screen's board: the completion monitor and the loader, which lays out the record.
class Level {
public:
    platform::Runtime rt;
    state::PlayHelper* helper = nullptr;

    // The steps build on each other: the reset comes first, then the level number, the templates
    // and the record, and last the loader, whose templates must be set before the first runs are
    // flushed. Solved and unsolved files alike are registered as gm9401, the name built from the
    // same kLevel as nivelActual.
    explicit Level(const std::string& file) {
        content::resetGame();
        state::PlayMonitor::nivelActual = kLevel;
        content::registerWaterTemplates(rt);
        content::registerPieceTemplates(rt);
        platform::resources::add("gm" + std::to_string(kLevel), levels::encodeSave(readBoard(file)));
        helper = &rt.createNode("PlayHelper").add<state::PlayHelper>();
        auto& loader = rt.createNode("SaveLoadManager").add<levels::SaveLoadManager>();
        loader.templates = content::pieceTemplates(rt);
        rt.flushFirstRuns();
    }
    ~Level() {
        // The resource table is not part of rt, so the record has to be taken out here before the
        // next Level adds its own under the same name.
        platform::resources::remove("gm" + std::to_string(kLevel));
    }

    // Time is cut into whole frames of 0.02 s and any remainder is dropped: 8 s make 400 frames,
    // 0.2 s make 10.
    void run(float seconds) {
        for (int i = 0; i < int(seconds / 0.02f); ++i) rt.frame(0.02f);
    }
    // The junction of the water controller of the piece standing at a cell.
    water::AguasControl* junctionAt(int x, int z, int level) {
        // The match is by where the junction's node stands at the moment of the call, within 0.5
        // units, so a piece that has been moved is found at its new cell.
        for (auto* j : rt.findAll<water::AguasControl>())
            if (platform::distance(j->node().position(), cellAt(x, z, level)) < 0.5f) return j;
        return nullptr;
    }
    // A cell without a junction counts as dry, the same as a junction whose hayOrigen is 0.
    bool wetAt(int x, int z, int level) {
        auto* j = junctionAt(x, z, level);
        return j && j->hayOrigen != 0;
    }
    platform::Node* pieceAt(int x, int z, int level) {
        for (auto* n : rt.findAllWithTag("Pieza"))
            if (platform::distance(n->position(), cellAt(x, z, level)) < 0.5f) return n;
        return nullptr;
    }
    int markers() { return state::countMarkers(rt); }

    static constexpr int kLevel = 9401;
};

// The boards of tests/water/data/levels (boards.txt): level number, title and goal count.
struct Board {
    int number;
    const char* title;
    int goals;
    std::string unsolved() const { return "gm" + std::to_string(number); }
    std::string solved() const { return "so" + std::to_string(number); }
};

// The list is static, so the references that board() hands out stay valid for the whole run. The
// numbers have a gap at 10, and asking board() for it throws.
const std::vector<Board>& boards() {
    static const std::vector<Board> list = {
        {3, "straight run", 1},
        {4, "curve and cross", 1},
        {5, "T piece feeds two basins", 2},
        {6, "cascade of one level", 1},
        {7, "cascade of two levels", 1},
        {8, "cascade of three levels", 1},
        {9, "fountain cascade onto a lower block", 1},
        {11, "two colours kept apart", 2},
        {12, "wrong-colour basin", 1},
        {13, "chain of two basins", 2},
        {14, "centre inlet fed by two cascades", 1},
        {15, "stack of blocks with a drain", 1},
        {16, "a block in the way of the cascade", 1},
    };
    return list;
}

const Board& board(int number) {
    for (const Board& b : boards())
        if (b.number == number) return b;
    throw std::out_of_range("no board " + std::to_string(number));
}

TEST(WaterLevels, EachBoardIsUnsolvedUntilItsSolutionIsLaidOut) {
    for (const Board& b : boards()) {
        SCOPED_TRACE(b.title);
        {
            // Each Level gets a block of its own, so that the unsolved one and its gm9401 record
            // are gone before the solved one is built.
            Level level(b.unsolved());
            level.run(8.0f);
            EXPECT_EQ(level.helper->max_tree, b.goals);
            // Only fewer markers than goals are required, not zero: a board with two goals may
            // have one of them fed already.
            EXPECT_LT(level.markers(), b.goals);
            EXPECT_FALSE(level.helper->solved());
        }
        {
            Level level(b.solved());
            level.run(8.0f);
            EXPECT_EQ(level.helper->max_tree, b.goals);
            EXPECT_EQ(level.markers(), b.goals);
            EXPECT_TRUE(level.helper->solved());
        }
    }
}

TEST(WaterLevels, WrongColourBasinShowsItsRefusalPlaneInTheArrivingColour) {
    Level level(board(12).unsolved());
    level.run(4.0f);
    auto* j = level.junctionAt(20, 20, 0);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->hayOrigen, 0);
    // The inlets are siblings of the junction's node, so the way to side 4 goes up to the piece
    // and down by name.
    auto* in = j->node().parent()->child("entrada4")->get<water::FuenteCubetaB>();
    ASSERT_TRUE(in->planoNoEntra->activeSelf());
    // Index 1 of the inlet's materials is the colour of the water that arrived and was turned
    // away, not the basin's own.
    EXPECT_EQ(in->planoNoEntra->get<platform::MeshRenderer>()->sharedMaterial(), in->materialColor[1]);
}

TEST(WaterLevels, TwoColoursStayApart) {
    Level level(board(11).solved());
    level.run(6.0f);
    EXPECT_EQ(level.junctionAt(0, 0, 0)->hayColor, "color1");
    EXPECT_EQ(level.junctionAt(0, 40, 0)->hayColor, "color2");
    EXPECT_EQ(level.junctionAt(20, 40, 0)->hayColor, "color2");
}

TEST(WaterLevels, CascadesCarryTheWaterDownLevelByLevel) {
    struct Case {
        int board, drop, landX;
    };
    // Only the first entry names Case: the list's element type is deduced from it, and the bare
    // braces convert to it. In board 7 the top piece stands at level 2, so altura must be 2 and
    // the water lands at x 20 on level 0.
    for (Case k : {Case{6, 1, 20}, {7, 2, 20}, {8, 3, 20}}) {
        SCOPED_TRACE(board(k.board).title);
        Level level(board(k.board).solved());
        level.run(6.0f);
        auto* top = level.junctionAt(0, 0, k.drop);
        ASSERT_NE(top, nullptr);
        auto* casc = top->node().parent()->child("Cascada3")->get<water::CascadaTest>();
        EXPECT_EQ(casc->altura, k.drop);
        EXPECT_EQ(level.junctionAt(k.landX, 0, 0)->hayOrigen, 5) << "fed at its centre";
    }
}

TEST(WaterLevels, LiftingTheBlockOutOfTheWayLetsTheCascadeThrough) {
    Level level(board(16).unsolved());
    level.run(4.0f);
    ASSERT_FALSE(level.wetAt(0, 0, 0));
    ASSERT_EQ(level.markers(), 0);
    platform::Node* blocker = level.pieceAt(0, 0, 1);
    ASSERT_NE(blocker, nullptr);
    // Dragging: sphere groups hidden, lifted, carried away, set down, groups shown again.
    for (auto* c : blocker->children())
        if (auto* g = c->child("esferas")) g->setActive(false);
    // A lift of 12 is more than one storey of 7.92: the block goes from y 11.87 to 23.87, and the
    // ten frames that follow run with it there.
    blocker->setPosition(blocker->position() + Vec3{0, 12, 0});
    level.run(0.2f);
    blocker->setPosition(cellAt(40, 40, 0));
    for (auto* c : blocker->children())
        if (auto* g = c->child("esferas")) g->setActive(true);
    level.run(6.0f);
    // Origin 5 is the centre inlet, so the piece is fed from above and not through one of its
    // sides.
    EXPECT_EQ(level.junctionAt(0, 0, 0)->hayOrigen, 5);
    EXPECT_EQ(level.markers(), 1);
    EXPECT_TRUE(level.helper->solved());
}

}  // namespace
