// The proof boards (packaged levels 101 ... 115, data/levels/proof.md) played headless on the game
// screen: each is unsolved as laid out and solved by its stored solution, with the water checked
// piece by piece; blocks carried the way dragging carries them drain the water behind them and
// the origin search refills it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/content.h"
#include "levels/loader.h"
#include "levels/save.h"
#include "platform/files.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "state/level_state.h"
#include "state/play_monitor.h"
#include "water/basin.h"
#include "water/cascade.h"
#include "water/inlet.h"
#include "water/junction.h"

namespace {

using platform::Node;
using platform::Vec3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kGround = 3.95f;
constexpr float kStep = 7.92f;

// A board cell and stack level (0 = on the ground), in world x and z.
struct Cell {
    int x, z, level;
};

Vec3 rootAt(Cell c) {
    return {float(c.x), kGround + kStep * float(c.level), float(c.z)};
}

std::string cellName(Cell c) {
    return "(" + std::to_string(c.x) + ", " + std::to_string(c.z) + ", level " + std::to_string(c.level) +
           ")";
}

// The water a piece holds: the side that feeds it (0: dry) and, when wet, its colour tag.
struct Water {
    Cell cell;
    int origin;
    const char* colour;
};

struct ProofBoard {
    int level;
    const char* proves;
    int goals;
    std::vector<Water> asLaidOut;  // as the level file lays it out
    std::vector<Water> solved;     // with the stored solution
};

const std::vector<ProofBoard>& proofBoards() {
    static const std::vector<ProofBoard> list = {
        {101,
         "straight run from a fountain to a basin",
         1,
         {{{20, 40, 0}, 1, "color2"}, {{60, 40, 0}, 0, ""}},
         {{{20, 40, 0}, 1, "color2"}, {{40, 40, 0}, 1, "color2"}, {{60, 40, 0}, 1, "color2"}}},
        {102,
         "curve, cross and T feed two basins",
         2,
         {{{0, 0, 0}, 0, ""}, {{40, 0, 0}, 0, ""}, {{20, 20, 0}, 0, ""}},
         {{{0, -20, 0}, 1, "color3"},
          {{0, 0, 0}, 4, "color3"},
          {{20, 0, 0}, 1, "color3"},
          {{40, 0, 0}, 1, "color3"},
          {{20, 20, 0}, 4, "color3"}}},
        {103,
         "cascade of one level",
         1,
         {{{20, -20, 1}, 1, "color4"}, {{60, -20, 0}, 0, ""}},
         {{{20, -20, 1}, 1, "color4"}, {{40, -20, 0}, 5, "color4"}, {{60, -20, 0}, 1, "color4"}}},
        {104,
         "cascade of two levels",
         1,
         {{{0, 20, 2}, 1, "color1"}, {{40, 20, 0}, 0, ""}},
         {{{0, 20, 2}, 1, "color1"}, {{20, 20, 0}, 5, "color1"}, {{40, 20, 0}, 1, "color1"}}},
        {105,
         "cascade of three levels",
         1,
         {{{20, 60, 3}, 1, "color2"}, {{60, 60, 0}, 0, ""}},
         {{{20, 60, 3}, 1, "color2"}, {{40, 60, 0}, 5, "color2"}, {{60, 60, 0}, 1, "color2"}}},
        {106,
         "fountain cascades onto two lower blocks",
         2,
         {{{0, 0, 0}, 5, "color3"}, {{60, 0, 0}, 0, ""}},
         {{{0, 0, 0}, 5, "color3"}, {{40, 0, 0}, 5, "color3"}, {{60, 0, 0}, 1, "color3"}}},
        {107,
         "two colours that must not mix",
         2,
         {{{40, 0, 0}, 1, "color1"}, {{40, 20, 0}, 4, "color1"}, {{40, 40, 0}, 0, ""}},
         {{{20, 0, 0}, 1, "color1"},
          {{40, 0, 0}, 1, "color1"},
          {{40, 20, 0}, 4, "color1"},
          {{20, 40, 0}, 1, "color3"},
          {{40, 40, 0}, 1, "color3"}}},
        {108,
         "wrong-colour basin refuses, right colour fills it",
         1,
         {{{20, 40, 0}, 1, "color2"}, {{40, 0, 0}, 4, "color4"}, {{40, 40, 0}, 0, ""}},
         {{{0, 40, 0}, 1, "color2"},
          {{40, 0, 0}, 4, "color4"},
          {{40, 20, 0}, 4, "color4"},
          {{40, 40, 0}, 4, "color4"}}},
        {109,
         "chain of two basins",
         2,
         {{{20, -20, 0}, 1, "color1"}, {{20, 20, 0}, 0, ""}},
         {{{0, -20, 0}, 1, "color1"},
          {{20, -20, 0}, 1, "color1"},
          {{20, 0, 0}, 4, "color1"},
          {{20, 20, 0}, 4, "color1"}}},
        {110,
         "centre inlet fed by two cascades at once",
         1,
         {{{20, 20, 0}, 0, ""}},
         {{{20, 0, 0}, 5, "color2"}, {{20, 20, 0}, 4, "color2"}}},
        {111,
         "stack of two blocks joined by their drains",
         1,
         {{{40, -20, 0}, 0, ""}, {{60, -20, 0}, 0, ""}},
         {{{40, -20, 1}, 1, "color4"}, {{40, -20, 0}, 6, "color4"}, {{60, -20, 0}, 1, "color4"}}},
        {112,
         "a block lifted out of the cascade's way",
         1,
         {{{20, 20, 0}, 0, ""}, {{40, 20, 0}, 0, ""}},
         {{{20, 20, 0}, 5, "color1"}, {{40, 20, 0}, 1, "color1"}}},
        {113,
         "coloured goal pieces count, a basin without a jet does not",
         2,
         {{{0, 0, 0}, 1, "color4"}, {{40, 0, 0}, 0, ""}},
         {{{0, 0, 0}, 1, "color4"},
          {{20, 0, 0}, 1, "color4"},
          {{40, 0, 0}, 1, "color4"},
          {{60, 0, 0}, 1, "color4"}}},
        {114,
         "a coloured goal ignores water of another colour",
         1,
         {{{0, 20, 0}, 1, "color1"}, {{20, 20, 0}, 0, ""}},
         {{{20, 40, 0}, 1, "color2"}, {{20, 20, 0}, 2, "color2"}}},
        {115,
         "a long run across a 7x7 board",
         1,
         {{{-40, 0, 0}, 1, "color3"}, {{0, 0, 0}, 0, ""}, {{60, 0, 0}, 0, ""}},
         {{{-20, 0, 0}, 1, "color3"},
          {{0, 0, 0}, 1, "color3"},
          {{20, 0, 0}, 1, "color3"},
          {{60, 0, 0}, 1, "color3"}}},
    };
    return list;
}

class Proof : public ::testing::Test {
protected:
    void SetUp() override {
        // The tenth level of a pack shows its solution for a moment and comes back to the player's
        // board through the snapshot in the data directory.
        dataDir =
            std::filesystem::temp_directory_path() /
            ("acequia-proof-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dataDir);
        platform::files::dataDirectory() = platform::files::Directory(dataDir);
        platform::files::developmentDirectory() = platform::files::Directory();
        content::registerAll(rt);
    }
    void TearDown() override {
        std::filesystem::remove_all(dataDir);
        platform::files::dataDirectory() = platform::files::Directory();
    }

    void start(int level, bool solution) {
        searching.clear();
        std::string why;
        ASSERT_TRUE(content::startGame(rt, level, solution, &why)) << why;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            rt.frame(kFrame);
            ++frameCount;
            watchSearches();
            if (afterFrame) afterFrame();
        }
    }
    void run(float seconds) { frames(int(seconds * 60)); }

    // A junction may hold 9 (origin being searched) only within a frame, or for one frame in a
    // basin; a piece left at 9 would never fill again.
    void watchSearches() {
        std::map<const water::AguasControl*, int> now;
        for (auto* j : rt.findAll<water::AguasControl>()) {
            if (j->hayOrigen != 9) continue;
            now[j] = searching[j] + 1;
            EXPECT_LE(now[j], 1) << "a junction stays at 9 at " << j->node().position().x << ", "
                                 << j->node().position().z;
        }
        searching = std::move(now);
    }

    Node* pieceAt(Cell c) {
        auto* loader = levels::SaveLoadManager::instance;
        if (!loader) return nullptr;
        for (Node* p : loader->pieces())
            if (!p->removalPending() && platform::distance(p->position(), rootAt(c)) < 0.5f) return p;
        return nullptr;
    }
    water::AguasControl* junctionAt(Cell c) {
        for (auto* j : rt.findAll<water::AguasControl>())
            if (!j->node().removalPending() && platform::distance(j->node().position(), rootAt(c)) < 0.5f)
                return j;
        return nullptr;
    }
    // The inlet behaviour of `side` of the piece at `c`.
    template <class T>
    T* inletAt(Cell c, int side) {
        auto* j = junctionAt(c);
        if (!j || !j->node().parent()) return nullptr;
        Node* n = j->node().parent()->child("entrada" + std::to_string(side));
        return n ? n->get<T>() : nullptr;
    }
    int markers() { return state::countMarkers(rt); }
    bool solved() { return state::PlayHelper::me && state::PlayHelper::me->solved(); }
    // The stored solution fills every goal, but a board that is the stored solution never counts.
    void expectSolutionFillsEveryGoal() {
        ASSERT_NE(state::PlayHelper::me, nullptr);
        EXPECT_EQ(markers(), state::PlayHelper::me->max_tree);
        EXPECT_FALSE(solved()) << "the stored solution on the board is not the player's solve";
    }

    void expectWater(const std::vector<Water>& expected) {
        for (const Water& w : expected) {
            auto* j = junctionAt(w.cell);
            ASSERT_NE(j, nullptr) << "no water controller at " << cellName(w.cell);
            EXPECT_EQ(j->hayOrigen, w.origin) << cellName(w.cell);
            if (w.origin != 0) {
                EXPECT_EQ(j->hayColor, w.colour) << cellName(w.cell);
            }
        }
    }

    // Carries the block standing at `from` to `to` as dragging does: the sphere groups under the
    // root's children are hidden and the body leaves the ray layers, the block rises, travels,
    // comes down onto its cell, then the groups are shown again and the body is back on its layer.
    void carry(Cell from, Cell to) {
        Node* block = pieceAt(from);
        ASSERT_NE(block, nullptr) << "no block at " << cellName(from);
        auto groups = [&](bool on) {
            for (Node* ch : std::vector<Node*>(block->children()))
                if (Node* g = ch ? ch->child("esferas") : nullptr) g->setActive(on);
        };
        Node* body = block->child("objeto");
        const int bodyLayer = body ? body->layer() : 0;
        groups(false);
        if (body) body->setLayer(platform::layers::kIgnoreRaycast);
        const Vec3 a = rootAt(from), b = rootAt(to), lift{0, 12, 0};
        for (int i = 1; i <= 10; ++i) {
            block->setPosition(platform::lerp(a, a + lift, float(i) / 10));
            frames(1);
        }
        for (int i = 1; i <= 20; ++i) {
            block->setPosition(platform::lerp(a + lift, b + lift, float(i) / 20));
            frames(1);
        }
        for (int i = 1; i <= 10; ++i) {
            block->setPosition(platform::lerp(b + lift, b, float(i) / 10));
            frames(1);
        }
        groups(true);
        if (body) body->setLayer(bodyLayer);
    }

    platform::Runtime rt;
    std::filesystem::path dataDir;
    std::map<const water::AguasControl*, int> searching;
    int frameCount = 0;
    std::function<void()> afterFrame;  // runs after every frame the test steps
};

TEST_F(Proof, EachBoardIsUnsolvedAsLaidOutAndSolvedByItsSolution) {
    for (const ProofBoard& b : proofBoards()) {
        SCOPED_TRACE("level " + std::to_string(b.level) + ": " + b.proves);
        start(b.level, false);
        run(8);
        ASSERT_NE(state::PlayHelper::me, nullptr);
        EXPECT_EQ(state::PlayHelper::me->max_tree, b.goals);
        EXPECT_LT(markers(), b.goals);
        EXPECT_FALSE(solved());
        expectWater(b.asLaidOut);

        start(b.level, true);
        run(8);
        EXPECT_EQ(state::PlayHelper::me->max_tree, b.goals);
        EXPECT_EQ(markers(), b.goals);
        expectSolutionFillsEveryGoal();
        expectWater(b.solved);
    }
}

// The puzzle is in the level: a movable block stands elsewhere than the solution has it, and the
// solution moves nothing that cannot be dragged.
TEST_F(Proof, EachLevelHasAMovableBlockOutOfPlace) {
    const levels::Directories dirs = levels::loaderDirectories();
    for (const ProofBoard& b : proofBoards()) {
        SCOPED_TRACE(b.level);
        auto level = levels::readLevel(b.level, false, dirs);
        auto solution = levels::readSolution(b.level, false, dirs);
        ASSERT_TRUE(level.ok() && solution.ok());
        ASSERT_EQ(level.save->size(), solution.save->size());
        EXPECT_EQ(level.save->level, b.level);
        int outOfPlace = 0;
        for (std::size_t i = 0; i < level.save->size(); ++i) {
            if (level.save->positionAt(i) == solution.save->positionAt(i)) continue;
            const std::string& name = level.save->pieza[i];
            EXPECT_EQ(levels::familyOf(name), levels::Family::ControlPieza) << name;
            EXPECT_EQ(level.save->codeAt(i), "N") << name;
            ++outOfPlace;
        }
        EXPECT_GE(outOfPlace, 1);
    }
}

TEST_F(Proof, WrongColourBasinShowsItsRefusalPlaneInTheArrivingColour) {
    start(108, false);
    run(6);
    auto* in = inletAt<water::FuenteCubetaB>({40, 40, 0}, 1);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(in->planoNoEntra, nullptr);
    EXPECT_TRUE(in->planoNoEntra->activeSelf());
    auto* r = in->planoNoEntra->get<platform::MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->sharedMaterial(), in->materialColor[2]) << "shown in the colour of the refused water";

    // The colour-2 block carried over to the colour-4 lane: the plane goes, the basin fills.
    carry({20, 40, 0}, {40, 20, 0});
    run(6);
    EXPECT_FALSE(in->planoNoEntra->activeSelf());
    expectWater({{{40, 40, 0}, 4, "color4"}});
    EXPECT_TRUE(solved());
}

TEST_F(Proof, TwoColoursMeetWithoutMixing) {
    start(107, false);
    run(5);
    carry({60, -20, 0}, {20, 40, 0});
    run(6);
    ASSERT_EQ(markers(), 2);
    // The cross between the basins took colour 1 first; colour 3 reaches it from the other basin
    // and it stays colour 1. Each basin refuses the other colour at its side facing the cross.
    expectWater({{{40, 20, 0}, 4, "color1"}, {{40, 40, 0}, 1, "color3"}, {{40, 0, 0}, 1, "color1"}});
    auto* meeting = inletAt<water::FuenteTest1>({40, 20, 0}, 2);
    ASSERT_NE(meeting, nullptr);
    EXPECT_NE(meeting->Agua2, nullptr) << "the meeting of the streams is shown where colour 3 arrives";
    EXPECT_EQ(meeting->prefabUnion, meeting->prefabUnionN[1]) << "in the colour already in the piece";
    auto* basin3 = inletAt<water::FuenteCubetaB>({40, 40, 0}, 4);
    ASSERT_NE(basin3, nullptr);
    EXPECT_TRUE(basin3->planoNoEntra->activeSelf());
    EXPECT_EQ(basin3->planoNoEntra->get<platform::MeshRenderer>()->sharedMaterial(),
              basin3->materialColor[1]);

    // Colour 1 taken away: the cross refills from the colour-3 basin, and the colour-1 basin,
    // now dry, refuses what the cross passes on.
    carry({20, 0, 0}, {60, 60, 0});
    run(6);
    expectWater({{{40, 0, 0}, 0, ""}, {{40, 20, 0}, 2, "color3"}, {{40, 40, 0}, 1, "color3"}});
    auto* basin1 = inletAt<water::FuenteCubetaB>({40, 0, 0}, 2);
    ASSERT_NE(basin1, nullptr);
    EXPECT_TRUE(basin1->planoNoEntra->activeSelf());
    EXPECT_EQ(basin1->planoNoEntra->get<platform::MeshRenderer>()->sharedMaterial(),
              basin1->materialColor[3]);
    EXPECT_EQ(markers(), 1);
}

TEST_F(Proof, CascadesMeasureTheirDropLevelByLevel) {
    struct Case {
        int level;
        Cell top;
        int drop;
    };
    for (const Case& c : {Case{103, {20, -20, 1}, 1}, Case{104, {0, 20, 2}, 2}, Case{105, {20, 60, 3}, 3}}) {
        SCOPED_TRACE(c.level);
        start(c.level, true);
        run(6);
        auto* j = junctionAt(c.top);
        ASSERT_NE(j, nullptr);
        Node* cascadeNode = j->node().parent()->child("Cascada3");
        ASSERT_NE(cascadeNode, nullptr);
        EXPECT_TRUE(cascadeNode->activeSelf());
        auto* cascade = cascadeNode->get<water::CascadaTest>();
        ASSERT_NE(cascade, nullptr);
        EXPECT_EQ(cascade->altura, c.drop);
    }
}

TEST_F(Proof, CentreInletCountsBothCascades) {
    start(110, true);
    run(6);
    auto* centre = inletAt<water::FuenteTest1>({20, 0, 0}, 5);
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->numOrigen5, 2);
    expectSolutionFillsEveryGoal();
}

// Lifting a block out of a wet line and setting it back: what lies downstream drains piece by
// piece and fills again; what lies upstream keeps its water.
TEST_F(Proof, CarryingABlockAwayDrainsDownstreamAndSettingItBackRefills) {
    struct Case {
        int level;
        Cell block, parking;
        std::vector<Water> drained;  // with the block away
    };
    const std::vector<Case> cases = {
        {101, {40, 40, 0}, {20, 0, 0}, {{{20, 40, 0}, 1, "color2"}, {{60, 40, 0}, 0, ""}}},
        {102,
         {20, 0, 0},
         {60, 60, 0},
         {{{0, -20, 0}, 1, "color3"}, {{0, 0, 0}, 4, "color3"}, {{40, 0, 0}, 0, ""}, {{20, 20, 0}, 0, ""}}},
        // The cascades find their landing gone and come back when it returns; the fountain's
        // other side keeps pouring.
        {103, {40, -20, 0}, {40, 40, 0}, {{{20, -20, 1}, 1, "color4"}, {{60, -20, 0}, 0, ""}}},
        {106, {40, 0, 0}, {40, 60, 0}, {{{0, 0, 0}, 5, "color3"}, {{60, 0, 0}, 0, ""}}},
        // Both basins of the chain drain when their shared feed goes.
        {109, {0, -20, 0}, {60, 60, 0}, {{{20, -20, 0}, 0, ""}, {{20, 0, 0}, 0, ""}, {{20, 20, 0}, 0, ""}}},
        {110, {20, 0, 0}, {60, -20, 0}, {{{20, 20, 0}, 0, ""}}},
        // The lower block of the stack touches water only at its drain: it stays dry.
        {111, {40, -20, 1}, {-20, 40, 0}, {{{40, -20, 0}, 0, ""}, {{60, -20, 0}, 0, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const ProofBoard& b = proofBoards()[std::size_t(c.level - 101)];
        start(c.level, true);
        run(6);
        ASSERT_EQ(markers(), b.goals);
        carry(c.block, c.parking);
        run(4);
        expectWater(c.drained);
        expectWater({{c.parking, 0, ""}});
        EXPECT_LT(markers(), b.goals);
        carry(c.parking, c.block);
        run(6);
        expectWater(b.solved);
        EXPECT_EQ(markers(), b.goals);
    }
}

// Lifting the block at the head of a long wet line: the pieces downstream empty one after the
// other, each within a frame or two of the one before it, while the block is still rising.
TEST_F(Proof, TakeDownMovesDownstreamPieceByPiece) {
    start(115, true);
    run(8);
    const Cell line[] = {{0, 0, 0}, {20, 0, 0}, {40, 0, 0}, {60, 0, 0}};
    std::vector<int> dryAt(std::size(line), -1);
    const int lifted = frameCount;
    afterFrame = [&] {
        for (std::size_t i = 0; i < std::size(line); ++i)
            if (auto* j = junctionAt(line[i]); dryAt[i] < 0 && j && j->hayOrigen == 0)
                dryAt[i] = frameCount - lifted;
    };
    carry({-20, 0, 0}, {-60, 60, 0});
    afterFrame = nullptr;
    for (std::size_t i = 0; i < std::size(line); ++i) {
        SCOPED_TRACE(cellName(line[i]));
        ASSERT_GE(dryAt[i], 0) << "still wet";
        EXPECT_LE(dryAt[i], 10) << "emptied while the block was still rising";
        if (i > 0) {
            EXPECT_GE(dryAt[i], dryAt[i - 1]) << "downstream empties after upstream";
            EXPECT_LE(dryAt[i] - dryAt[i - 1], 2) << "within a frame or two of the one before";
        }
    }
    expectWater({{{-40, 0, 0}, 1, "color3"}});
    EXPECT_EQ(markers(), 0);
}

// Both basins of the chain show their basin water and their high jet while fed, and lose both
// when the block feeding the chain is carried away.
TEST_F(Proof, ChainedBasinsShowTheirWaterAndJetsOnlyWhileFed) {
    start(109, true);
    run(6);
    struct Fed {
        Cell basin;
        int side;
    };
    const Fed fed[] = {{{20, -20, 0}, 1}, {{20, 20, 0}, 4}};
    for (const Fed& f : fed) {
        auto* in = inletAt<water::FuenteCubetaB>(f.basin, f.side);
        ASSERT_NE(in, nullptr) << cellName(f.basin);
        ASSERT_NE(in->Agua1, nullptr) << cellName(f.basin);
        ASSERT_NE(in->Agua2, nullptr) << cellName(f.basin);
        EXPECT_NEAR(in->Agua2->localPosition().y, 23.12f, 1e-3f) << "high jet";
    }
    carry({0, -20, 0}, {60, 60, 0});
    run(3);
    for (const Fed& f : fed) {
        auto* in = inletAt<water::FuenteCubetaB>(f.basin, f.side);
        EXPECT_EQ(in->Agua1, nullptr) << cellName(f.basin);
        EXPECT_EQ(in->Agua2, nullptr) << cellName(f.basin);
    }
    EXPECT_EQ(markers(), 0);
}

// The basin without a jet passes the water on but brings no marker; the coloured goals each
// bring one, the colour filter (no jet, no large fountain) included.
TEST_F(Proof, GoalPiecesAndTheBasinWithoutAJet) {
    start(113, true);
    run(6);
    EXPECT_EQ(state::countGoalPieces(rt), 2);
    auto* plain = inletAt<water::FuenteCubetaB>({0, 0, 0}, 1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->tipoFuente, 3);
    EXPECT_NE(plain->Agua1, nullptr) << "the basin fills";
    EXPECT_EQ(plain->Agua2, nullptr) << "but makes no jet";
    EXPECT_EQ(markers(), 2);
    expectSolutionFillsEveryGoal();
}

TEST_F(Proof, ColouredGoalIgnoresWaterOfAnotherColour) {
    start(114, true);
    run(6);
    expectWater({{{20, 20, 0}, 2, "color2"}});
    auto* refused = inletAt<water::FuenteTest3>({20, 20, 0}, 1);
    ASSERT_NE(refused, nullptr);
    EXPECT_FALSE(refused->triggered) << "colour 1 stands at side 1 but is not taken";
    EXPECT_EQ(refused->Agua2, nullptr) << "no meeting of the streams either";
    expectSolutionFillsEveryGoal();
}

TEST_F(Proof, LiftingTheBlockOffTheLandingLetsTheCascadeThrough) {
    start(112, false);
    run(5);
    ASSERT_EQ(markers(), 0);
    carry({20, 20, 1}, {-20, 60, 0});
    run(6);
    expectWater({{{20, 20, 0}, 5, "color1"}, {{40, 20, 0}, 1, "color1"}});
    EXPECT_TRUE(solved());

    // Set back on the landing, it stops the fountain's water again and the line below drains.
    carry({-20, 60, 0}, {20, 20, 1});
    run(5);
    expectWater({{{20, 20, 0}, 0, ""}, {{40, 20, 0}, 0, ""}});
    EXPECT_EQ(markers(), 0);
}

}  // namespace
