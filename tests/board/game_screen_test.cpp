// The game screen started as the headless runner starts it: the packaged level is built by the
// loader, the floor and camera pivot fit the board, and the report describes the board.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "board/piece_setup.h"
#include "board/swipe.h"
#include "support/loader_scene.h"
#include "content/content.h"
#include "content/statics.h"
#include "levels/loader.h"
#include "levels/nrbf.h"
#include "platform/collision.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/runtime.h"
#include "state/level_state.h"
#include "state/play_monitor.h"
#include "state/prefs_keys.h"
#include "water/visuals.h"
#include "support/report_fields.h"

namespace {

using platform::Vec3;

class GameScreen : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = boardtest::uniqueDirectory("acequia-game-");
        std::filesystem::remove_all(dataDir);
        platform::files::dataDirectory() = platform::files::Directory(dataDir);
        platform::files::developmentDirectory() = platform::files::Directory();
        content::registerAll(rt);
    }
    void TearDown() override {
        std::filesystem::remove_all(dataDir);
        platform::files::dataDirectory() = platform::files::Directory();
        platform::renderSettings().reset();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(1.0f / 60.0f);
    }
    // The value of a key in the report's one-line JSON object.
    static std::string field(const std::string& report, const std::string& key) {
        return testsupport::reportValue(report, key);
    }

    platform::Runtime rt;
    std::filesystem::path dataDir;
};

TEST_F(GameScreen, PackagedLevelIsBuiltAndReported) {
    std::string why;
    ASSERT_TRUE(content::startGame(rt, 1, false, &why)) << why;
    EXPECT_EQ(rt.currentScreen(), "Game");
    frames(30);
    const std::string report = content::gameReport(rt);
    EXPECT_EQ(report.find('\n'), std::string::npos);
    EXPECT_EQ(field(report, "level"), "1");
    EXPECT_EQ(field(report, "pieces"), "6");
    EXPECT_EQ(field(report, "goals"), "1");
    EXPECT_EQ(field(report, "markers"), "0");
    EXPECT_EQ(field(report, "solved"), "false");
    EXPECT_EQ(field(report, "frames"), "30");
    EXPECT_EQ(field(report, "board"), "5");
    EXPECT_EQ(state::LevelButton::current_level, 1);
}

TEST_F(GameScreen, SolutionSwitchBuildsTheSolvedBoard) {
    std::string why;
    ASSERT_TRUE(content::startGame(rt, 1, true, &why)) << why;
    frames(600);
    const std::string report = content::gameReport(rt);
    EXPECT_EQ(field(report, "pieces"), "6");
    EXPECT_EQ(field(report, "markers"), "1");
    EXPECT_EQ(field(report, "solved"), "false") << "the stored solution on the board is never counted";
    EXPECT_FALSE(rt.prefs().hasKey("EASY-Completed")) << "nor recorded";
}

TEST_F(GameScreen, TenthLevelShowsItsSolutionForAMomentAndComesBackToThePlayersBoard) {
    std::string why;
    ASSERT_TRUE(content::startGame(rt, 10, false, &why)) << why;
    EXPECT_EQ(state::LevelButton::current_level, 10);
    frames(120);
    auto* loader = levels::SaveLoadManager::instance;
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->solution, 0);
    EXPECT_TRUE(platform::files::dataDirectory().exists("gs0.bytes"));
    const levels::Save board = loader->recordOfBoard();
    ASSERT_EQ(board.size(), 5u);
    EXPECT_FLOAT_EQ(board.positionz[1], 20.0f);  // the player's misplaced block, not the solution's (0)
    EXPECT_EQ(field(content::gameReport(rt), "solved"), "false");
}

// Every packaged level starts unsolved and is solved when its stored solution is laid out.
TEST_F(GameScreen, PackagedLevelsAreUnsolvedUntilTheirSolutionIsLaidOut) {
    struct Case {
        int level, board, goals;
    };
    for (const Case& c :
         {Case{1, 5, 1}, Case{2, 5, 1}, Case{3, 5, 1}, Case{10, 5, 1}, Case{51, 6, 2}, Case{151, 7, 4}}) {
        for (bool solution : {false, true}) {
            std::string why;
            ASSERT_TRUE(content::startGame(rt, c.level, solution, &why)) << why;
            frames(600);
            const std::string report = content::gameReport(rt);
            EXPECT_EQ(field(report, "board"), std::to_string(c.board)) << c.level;
            EXPECT_EQ(field(report, "goals"), std::to_string(c.goals)) << c.level;
            // The stored solution fills every goal; only a player's board counts as solved.
            if (solution) EXPECT_EQ(field(report, "markers"), std::to_string(c.goals)) << c.level << " " << report;
            else EXPECT_LT(std::stoi(field(report, "markers")), c.goals) << c.level << " " << report;
            EXPECT_EQ(field(report, "solved"), "false") << c.level << " " << report;
        }
    }
}

// Solving a level records the progress of the world that plays its pack, and only that; a level of
// a pack that no world plays (the proof boards) records none.
TEST_F(GameScreen, SolvingRecordsTheProgressOfTheLevelsOwnWorldOnly) {
    struct Case {
        int level;
        int world;        // -1: no world
        int easyRecord;   // EASY-Completed afterwards (0: not stored)
    };
    for (const Case& c : {Case{1, 0, 1}, Case{105, -1, 0}, Case{112, -1, 0}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        platform::Runtime run;
        content::resetGame();
        content::registerAll(run);
        std::string why;
        ASSERT_TRUE(content::startGame(run, c.level, false, &why)) << why;
        EXPECT_EQ(state::LevelButton::current_world, c.world);
        const content::AutoplayResult r = content::autoplay(run, 1.0f / 60.0f);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(field(content::gameReport(run), "solved"), "true");
        EXPECT_EQ(run.prefs().hasKey("EASY-Completed"), c.easyRecord != 0);
        if (c.easyRecord) EXPECT_EQ(state::keys::getWorldCompleted(run.prefs(), 0), c.easyRecord);
        EXPECT_FALSE(run.prefs().hasKey("MEDIUM-Completed"));
        EXPECT_FALSE(run.prefs().hasKey("HARD-Completed"));
    }
}

// The tenth level's glimpse of its solution is neither counted nor recorded.
TEST_F(GameScreen, TheTenthLevelsGlimpseOfItsSolutionIsNotCounted) {
    std::string why;
    ASSERT_TRUE(content::startGame(rt, 10, false, &why)) << why;
    frames(300);
    ASSERT_NE(state::PlayHelper::me, nullptr);
    EXPECT_FALSE(state::PlayHelper::me->solved());
    EXPECT_FALSE(state::PlayHelper::solutionOnBoard) << "the player's board is back";
    EXPECT_FALSE(rt.prefs().hasKey("EASY-Completed"));
}

TEST_F(GameScreen, MissingLevelIsRefusedWithAReason) {
    std::string why;
    EXPECT_FALSE(content::startGame(rt, 4999, false, &why));
    EXPECT_NE(why.find("gm4999"), std::string::npos) << why;
    EXPECT_FALSE(content::startGame(rt, -1, false, &why));
    EXPECT_TRUE(content::gameReport(rt).empty());
}

TEST_F(GameScreen, FloorAndPivotFitTheBoardSize) {
    struct Case {
        int level;
        float lowest;
        int size;
    };
    for (const Case& c : {Case{9101, -20, 5}, Case{9102, -40, 6}, Case{9103, -60, 7}}) {
        levels::Save s;
        s.pieza = {"BloqueRecta(Clone)", "BloqueCruz(Clone)"};
        s.fijo = std::vector<std::string>{"N", "N"};
        s.positionx = {c.lowest, 60};
        s.positiony = {3.95f, 3.95f};
        s.positionz = {0, 60};
        platform::resources::add("gm" + std::to_string(c.level), levels::encodeSave(s));
        std::string why;
        ASSERT_TRUE(content::startGame(rt, c.level, false, &why)) << why;
        frames(2);
        int cells = 0;
        for (auto* n : rt.findAllWithTag("Map"))
            if (n->name().rfind("Celda_", 0) == 0) {
                ++cells;
                EXPECT_FLOAT_EQ(n->position().y, -0.25f);
                EXPECT_GE(n->position().x, c.lowest);
                EXPECT_LE(n->position().x, 60.0f);
            }
        EXPECT_EQ(cells, c.size * c.size) << c.size;
        platform::Node* pivot = rt.find("EsferaCamera");
        ASSERT_NE(pivot, nullptr);
        const float centre = (c.lowest + 60.0f) / 2;
        EXPECT_TRUE(platform::nearlyEqual(pivot->position(), {centre, 0, centre})) << c.size;
        EXPECT_NE(rt.mainCamera(), nullptr);
        // A block dropped on an empty cell lands with its root 4.2 above the cell.
        auto hit = rt.collision().raycast({{c.lowest, 100, c.lowest}, {0, -1, 0}});
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->node->tag(), "Map");
        EXPECT_NEAR(hit->node->position().y + 4.2f, 3.95f, 1e-4f);
        platform::resources::remove("gm" + std::to_string(c.level));
    }
}

TEST_F(GameScreen, AimingAtABlockGivesTheSameTargetAsItsCellAndStacksOneLevelUp) {
    std::string why;
    ASSERT_TRUE(content::startGame(rt, 38, false, &why)) << why;
    frames(2);
    // The fountain stands on the pillars at (0, 11.87, 60); a ray from above hits its body.
    auto hit = rt.collision().raycast({{0, 100, 60}, {0, -1, 0}});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->node->tag(), "Map");
    EXPECT_EQ(hit->node->parent()->name(), "Bloque1a(Clone)");
    // Its body node stands on the surface it rests on: 4.2 below its root, 7.92 above the cell's.
    EXPECT_NEAR(hit->node->position().y, 11.87f - 4.2f, 1e-4f);
    EXPECT_NEAR(hit->node->position().y - 7.92f, -0.25f, 1e-4f);
}

// The level's look: the sky tint and its effect when the screen starts, the backdrop material and
// its effect 0.2 s later, and the first piece of the loaded record followed down its child path.
TEST_F(GameScreen, LevelLookIsPickedFromTheScreensListsAndFindsTheFirstPieceOfTheRecord) {
    struct Case {
        int level;
        std::string first;   // first entry of the record
        std::string logged;  // the node the first piece's path reaches, or empty for none
    };
    const Case cases[] = {
        {9301, "PiedraRecta(Clone)", "aguas4444444444"},  // third child: the water controller
        {9302, "Desconocido", ""},                        // no template, so no node of that name
    };
    for (const Case& c : cases) {
        levels::Save s;
        s.pieza = {c.first, "BloqueCruz(Clone)"};
        s.fijo = std::vector<std::string>{"N", "N"};
        s.positionx = {0, 60};
        s.positiony = {3.95f, 3.95f};
        s.positionz = {0, 60};
        platform::resources::add("gm" + std::to_string(c.level), levels::encodeSave(s));
        platform::log::Capture log;
        std::string why;
        ASSERT_TRUE(content::startGame(rt, c.level, false, &why)) << why;

        auto* sky = rt.findFirst<water::skyboxColorchange>();
        auto* colors = rt.findFirst<water::ObjectColors>();
        ASSERT_NE(sky, nullptr);
        ASSERT_NE(colors, nullptr);
        ASSERT_NE(platform::renderSettings().sky, nullptr);
        const auto shownOnly = [](const std::vector<platform::Node*>& effects, int index) {
            for (std::size_t i = 0; i < effects.size(); ++i)
                if (effects[i]->activeSelf() != (static_cast<int>(i) == index)) return false;
            return true;
        };
        const int tint = sky->randNo();
        ASSERT_LT(tint, static_cast<int>(sky->allcolor.size()));
        EXPECT_TRUE(log.contains("Number is:=" + std::to_string(tint)));
        EXPECT_FLOAT_EQ(platform::renderSettings().sky->getColor("_Tint").b, sky->allcolor[tint].b);
        EXPECT_TRUE(shownOnly(sky->particles, tint));
        EXPECT_EQ(colors->primeraPieza(), c.first);

        platform::Node* fondo = rt.find("Fondo");
        ASSERT_NE(fondo, nullptr);
        frames(6);  // 0.1 s: the backdrop keeps its own look
        EXPECT_EQ(boardtest::materialName(fondo), "Fondo");
        frames(12);
        const int pick = colors->randNo();
        ASSERT_LT(pick, static_cast<int>(colors->objectMat.size()));
        EXPECT_EQ(fondo->get<platform::MeshRenderer>()->sharedMaterial(), colors->objectMat[pick]);
        EXPECT_TRUE(shownOnly(colors->allParticle, pick));
        bool followed = false;
        for (const std::string& line : log.lines()) followed |= line.find("4444444444") != std::string::npos;
        if (c.logged.empty())
            EXPECT_FALSE(followed) << c.first;
        else
            EXPECT_TRUE(log.contains(c.logged)) << c.first;
        platform::resources::remove("gm" + std::to_string(c.level));
    }
}

// The rotation help of the game screen: some levels always show it again, the others show it
// until the player has turned the board once.
TEST_F(GameScreen, RotationHelpShowsOnItsLevelsAndUntilTheBoardHasBeenTurned) {
    struct Case {
        int level;
        int storedBefore;
        bool shown;
        int storedAfter;
    };
    const Case cases[] = {{7, 1, true, 0}, {8, 1, false, 1}, {8, 0, true, 0}, {51, 1, true, 0}};
    for (const Case& c : cases) {
        levels::Save s;
        s.pieza = {"BloqueRecta(Clone)"};
        s.fijo = std::vector<std::string>{"N"};
        s.positionx = {0};
        s.positiony = {3.95f};
        s.positionz = {0};
        const std::string file = "gm" + std::to_string(c.level);
        const bool added = !platform::resources::exists(file);
        if (added) platform::resources::add(file, levels::encodeSave(s));
        state::keys::setHelpRotation(rt.prefs(), c.storedBefore);
        std::string why;
        ASSERT_TRUE(content::startGame(rt, c.level, false, &why)) << why;
        frames(2);
        auto* monitor = rt.findFirst<state::PlayMonitor>();
        ASSERT_NE(monitor, nullptr);
        platform::Node* help = monitor->helpRotate;
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->activeSelf(), c.shown) << c.level << " " << c.storedBefore;
        EXPECT_EQ(state::keys::getHelpRotation(rt.prefs()), c.storedAfter) << c.level;
        if (c.shown) {
            // The first quarter turn of the board puts the help away for good.
            board::SwipeHandler2::girado = true;
            frames(1);
            EXPECT_FALSE(help->activeSelf()) << c.level;
            EXPECT_EQ(state::keys::getHelpRotation(rt.prefs()), 1) << c.level;
            board::SwipeHandler2::girado = false;
        }
        if (added) platform::resources::remove(file);
    }
}

// The floor takes the material of the level's pack: EASY (pack 1) the first, MEDIUM and HARD
// (packs 2 and 4) the second.
TEST_F(GameScreen, FloorMaterialFollowsThePackOfTheLevel) {
    struct Case {
        int level;
        const char* material;
    };
    for (const Case& c : {Case{1, "Suelo1"}, Case{51, "Suelo2"}, Case{151, "Suelo2"}}) {
        std::string why;
        ASSERT_TRUE(content::startGame(rt, c.level, false, &why)) << why;
        frames(1);
        EXPECT_EQ(boardtest::materialName(rt.find("Suelo")), c.material) << c.level;
    }
}

}  // namespace
