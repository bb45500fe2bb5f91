// Small levels built from the piece catalogue through the level loader, played through the
// runtime's frames with the completion monitor on the screen: each board is unsolved as laid
// out and solved by its solution, and the water state is checked piece by piece where it matters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/pieces.h"
#include "content/registry.h"
#include "levels/loader.h"
#include "levels/nrbf.h"
#include "platform/resources.h"
#include "platform/runtime.h"
#include "state/level_state.h"
#include "state/play_monitor.h"
#include "water/basin.h"
#include "water/cascade.h"
#include "water/junction.h"

namespace {

using platform::Vec3;

struct Piece {
    std::string name;
    int x, z, level;
};

Vec3 at(const Piece& p) {
    return {float(p.x), 3.95f + 7.92f * float(p.level), float(p.z)};
}

class Level {
public:
    platform::Runtime rt;
    state::PlayHelper* helper = nullptr;

    explicit Level(const std::vector<Piece>& pieces) {
        state::resetMonitorState();
        state::SelectLevel::var_design = 0;
        state::SelectLevel::var_solucion = 0;
        state::PlayMonitor::nivelActual = kLevel;
        content::registerWaterTemplates(rt);
        content::registerPieceTemplates(rt);
        levels::Save s;
        for (const Piece& p : pieces) {
            s.pieza.push_back(p.name);
            Vec3 v = at(p);
            s.positionx.push_back(v.x);
            s.positiony.push_back(v.y);
            s.positionz.push_back(v.z);
            s.fijo->push_back("N");
        }
        platform::resources::add("gm" + std::to_string(kLevel), levels::encodeSave(s));
        helper = &rt.createNode("PlayHelper").add<state::PlayHelper>();
        auto& loader = rt.createNode("SaveLoadManager").add<levels::SaveLoadManager>();
        loader.templates = content::pieceTemplates(rt);
        rt.flushFirstRuns();
    }
    ~Level() {
        platform::resources::remove("gm" + std::to_string(kLevel));
        state::resetMonitorState();
    }

    void run(float seconds) {
        for (int i = 0; i < int(seconds / 0.02f); ++i) rt.frame(0.02f);
    }
    // The junction of the water controller of the piece standing at a cell.
    water::AguasControl* junctionAt(int x, int z, int level) {
        for (auto* j : rt.findAll<water::AguasControl>())
            if (platform::distance(j->node().position(), at({"", x, z, level})) < 0.5f) return j;
        return nullptr;
    }
    bool wetAt(int x, int z, int level) {
        auto* j = junctionAt(x, z, level);
        return j && j->hayOrigen != 0;
    }
    platform::Node* pieceAt(int x, int z, int level) {
        for (auto* n : rt.findAllWithTag("Pieza"))
            if (platform::distance(n->position(), at({"", x, z, level})) < 0.5f) return n;
        return nullptr;
    }
    int markers() { return state::countMarkers(rt); }

    static constexpr int kLevel = 9401;
};

struct Board {
    const char* title;
    std::vector<Piece> unsolved;
    std::vector<Piece> solved;
    int goals;
};

const std::vector<Board>& boards() {
    static const std::vector<Board> list = {
        {"straight run",
         {{"Hierba1a", -20, 0, 0}, {"PiedraRecta", 0, 40, 0}, {"CubaFuente1", 20, 0, 0}},
         {{"Hierba1a", -20, 0, 0}, {"PiedraRecta", 0, 0, 0}, {"CubaFuente1", 20, 0, 0}},
         1},
        {"curve and cross",
         {{"Hierba2a", -20, 0, 0},
          {"BloqueCurva1", 0, 0, 0},
          {"PiedraCruz", 40, 40, 0},
          {"CubaFuente2", 20, 20, 0}},
         {{"Hierba2a", -20, 0, 0},
          {"BloqueCurva1", 0, 0, 0},
          {"PiedraCruz", 0, 20, 0},
          {"CubaFuente2", 20, 20, 0}},
         1},
        {"T piece feeds two basins",
         {{"Hierba1a", -20, 0, 0},
          {"PiedraRecta", 0, 0, 0},
          {"CubaFuente1", 20, 0, 0},
          {"CubaFuente1", 0, 20, 0}},
         {{"Hierba1a", -20, 0, 0},
          {"PiedraTe", 0, 0, 0},
          {"CubaFuente1", 20, 0, 0},
          {"CubaFuente1", 0, 20, 0}},
         2},
        {"cascade of one level",
         {{"BloqueFijo", -20, 0, 0},
          {"Hierba1a", -20, 0, 1},
          {"BloqueFijo", 0, 0, 0},
          {"PiedraRecta", 0, 0, 1},
          {"PiedraRecta", 20, 0, 0},
          {"CubaFuente1", 40, 0, 0}},
         {{"BloqueFijo", -20, 0, 0},
          {"Hierba1a", -20, 0, 1},
          {"BloqueFijo", 0, 0, 0},
          {"PiedraRecta", 0, 0, 1},
          {"PiedraRectaCentro", 20, 0, 0},
          {"CubaFuente1", 40, 0, 0}},
         1},
        {"cascade of two levels",
         {{"Hierba4a", -20, 0, 2},
          {"PiedraRecta", 0, 0, 2},
          {"PiedraRectaCentro", 40, 0, 0},
          {"CubaFuente4", 40, 20, 0}},
         {{"Hierba4a", -20, 0, 2},
          {"PiedraRecta", 0, 0, 2},
          {"PiedraRectaCentro", 20, 0, 0},
          {"CubaFuente4", 40, 0, 0}},
         1},
        {"cascade of three levels",
         {{"Hierba3a", -20, 0, 3},
          {"PiedraRecta", 0, 0, 3},
          {"BloqueRectaCentro", 20, 0, 1},
          {"CubaFuente3", 40, 0, 0}},
         {{"Hierba3a", -20, 0, 3},
          {"PiedraRecta", 0, 0, 3},
          {"BloqueRectaCentro", 20, 0, 0},
          {"CubaFuente3", 40, 0, 0}},
         1},
        {"fountain cascade onto a lower block",
         {{"BloqueFijo", -20, 0, 0},
          {"Tierra3a", -20, 0, 1},
          {"PiedraRecta", 0, 0, 0},
          {"CubaFuente3", 20, 0, 0}},
         {{"BloqueFijo", -20, 0, 0},
          {"Tierra3a", -20, 0, 1},
          {"PiedraRectaCentro", 0, 0, 0},
          {"CubaFuente3", 20, 0, 0}},
         1},
        {"two colours kept apart",
         {{"Hierba1a", -20, 0, 0},
          {"PiedraRecta", 0, 0, 0},
          {"CubaFuente1", 20, 0, 0},
          {"Hierba2a", -20, 40, 0},
          {"CubaFuente2", 20, 40, 0},
          {"PiedraRecta", 60, 60, 0}},
         {{"Hierba1a", -20, 0, 0},
          {"PiedraRecta", 0, 0, 0},
          {"CubaFuente1", 20, 0, 0},
          {"Hierba2a", -20, 40, 0},
          {"CubaFuente2", 20, 40, 0},
          {"PiedraRecta", 0, 40, 0}},
         2},
        {"wrong-colour basin",
         {{"Hierba1a", -20, 0, 0}, {"PiedraRecta", 0, 0, 0}, {"CubaFuente2", 20, 0, 0}},
         {{"Hierba2a", -20, 0, 0}, {"PiedraRecta", 0, 0, 0}, {"CubaFuente2", 20, 0, 0}},
         1},
        {"chain of two basins",
         {{"Hierba1a", -20, 0, 0},
          {"CubaFuente1", 0, 0, 0},
          {"PiedraRecta", 20, 40, 0},
          {"CubaFuente1", 40, 0, 0}},
         {{"Hierba1a", -20, 0, 0},
          {"CubaFuente1", 0, 0, 0},
          {"PiedraRecta", 20, 0, 0},
          {"CubaFuente1", 40, 0, 0}},
         2},
        {"centre inlet fed by two cascades",
         {{"BloqueFijo", -20, 0, 0},
          {"Hierba1a", -20, 0, 1},
          {"BloqueFijo", 20, 0, 0},
          {"Hierba1b", 20, 0, 1},
          {"BloqueCruz", 0, 0, 0},
          {"CubaFuente1", 0, 20, 0}},
         {{"BloqueFijo", -20, 0, 0},
          {"Hierba1a", -20, 0, 1},
          {"BloqueFijo", 20, 0, 0},
          {"Hierba1b", 20, 0, 1},
          {"BloqueCruzCentro", 0, 0, 0},
          {"CubaFuente1", 0, 20, 0}},
         1},
        {"stack of blocks with a drain",
         {{"BloqueFijo", -20, 0, 0},
          {"Hierba2a", -20, 0, 1},
          {"PiedraRecta", 0, 0, 1},
          {"PiedraRecta", 0, 0, 0},
          {"CubaFuente2", 20, 0, 0}},
         {{"BloqueFijo", -20, 0, 0},
          {"Hierba2a", -20, 0, 1},
          {"PiedraRectaSexta", 0, 0, 1},
          {"PiedraRectaSexta", 0, 0, 0},
          {"CubaFuente2", 20, 0, 0}},
         1},
        {"a block in the way of the cascade",
         {{"BloqueFijo", -20, 0, 0},
          {"Hierba1a", -20, 0, 1},
          {"PiedraRectaCentro", 0, 0, 0},
          {"PiedraCurva1", 0, 0, 1},
          {"CubaFuente1", 20, 0, 0}},
         {{"BloqueFijo", -20, 0, 0},
          {"Hierba1a", -20, 0, 1},
          {"PiedraRectaCentro", 0, 0, 0},
          {"PiedraCurva1", 40, 40, 0},
          {"CubaFuente1", 20, 0, 0}},
         1},
    };
    return list;
}

TEST(WaterLevels, EachBoardIsUnsolvedUntilItsSolutionIsLaidOut) {
    for (const Board& b : boards()) {
        SCOPED_TRACE(b.title);
        {
            Level level(b.unsolved);
            level.run(8.0f);
            EXPECT_EQ(level.helper->max_tree, b.goals);
            EXPECT_LT(level.markers(), b.goals);
            EXPECT_FALSE(level.helper->solved());
        }
        {
            Level level(b.solved);
            level.run(8.0f);
            EXPECT_EQ(level.helper->max_tree, b.goals);
            EXPECT_EQ(level.markers(), b.goals);
            EXPECT_TRUE(level.helper->solved());
        }
    }
}

TEST(WaterLevels, WrongColourBasinShowsItsRefusalPlaneInTheArrivingColour) {
    Level level(boards()[8].unsolved);
    level.run(4.0f);
    auto* j = level.junctionAt(20, 0, 0);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->hayOrigen, 0);
    auto* in = j->node().parent()->child("entrada1")->get<water::FuenteCubetaB>();
    ASSERT_TRUE(in->planoNoEntra->activeSelf());
    EXPECT_EQ(in->planoNoEntra->get<platform::MeshRenderer>()->sharedMaterial(), in->materialColor[1]);
}

TEST(WaterLevels, TwoColoursStayApart) {
    Level level(boards()[7].solved);
    level.run(6.0f);
    EXPECT_EQ(level.junctionAt(0, 0, 0)->hayColor, "color1");
    EXPECT_EQ(level.junctionAt(0, 40, 0)->hayColor, "color2");
    EXPECT_EQ(level.junctionAt(20, 40, 0)->hayColor, "color2");
}

TEST(WaterLevels, CascadesCarryTheWaterDownLevelByLevel) {
    struct Case {
        int board, drop, landX;
    };
    for (Case k : {Case{3, 1, 20}, {4, 2, 20}, {5, 3, 20}}) {
        SCOPED_TRACE(boards()[std::size_t(k.board)].title);
        Level level(boards()[std::size_t(k.board)].solved);
        level.run(6.0f);
        auto* top = level.junctionAt(0, 0, k.drop);
        ASSERT_NE(top, nullptr);
        auto* casc = top->node().parent()->child("Cascada3")->get<water::CascadaTest>();
        EXPECT_EQ(casc->altura, k.drop);
        EXPECT_EQ(level.junctionAt(k.landX, 0, 0)->hayOrigen, 5) << "fed at its centre";
    }
}

TEST(WaterLevels, LiftingTheBlockOutOfTheWayLetsTheCascadeThrough) {
    Level level(boards()[12].unsolved);
    level.run(4.0f);
    ASSERT_FALSE(level.wetAt(0, 0, 0));
    ASSERT_EQ(level.markers(), 0);
    platform::Node* blocker = level.pieceAt(0, 0, 1);
    ASSERT_NE(blocker, nullptr);
    // Dragging: sphere groups hidden, lifted, carried away, set down, groups shown again.
    for (auto* c : blocker->children())
        if (auto* g = c->child("esferas")) g->setActive(false);
    blocker->setPosition(blocker->position() + Vec3{0, 12, 0});
    level.run(0.2f);
    blocker->setPosition(at({"", 40, 40, 0}));
    for (auto* c : blocker->children())
        if (auto* g = c->child("esferas")) g->setActive(true);
    level.run(6.0f);
    EXPECT_EQ(level.junctionAt(0, 0, 0)->hayOrigen, 5);
    EXPECT_EQ(level.markers(), 1);
    EXPECT_TRUE(level.helper->solved());
}

}  // namespace
