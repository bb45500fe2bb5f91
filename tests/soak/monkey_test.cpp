// The play invariants catch the faults they name, on a real board; random play is the same game
// for the same seed and keeps progress across app starts in a data directory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "content/content.h"
#include "content/monkey.h"
#include "content/play_invariants.h"
#include "levels/loader.h"
#include "platform/files.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "state/prefs_keys.h"

namespace {

using platform::Node;
using platform::Vec3;

// Fixture that starts a real game, lets it settle and hands each test the pieces of the loaded
// level. The tests ask brokenPlayInvariant about that live board, either as it stands or after
// spoiling it. The pieces are plain pointers, so a test may move or relabel them but must not
// destroy their nodes.
class Invariants : public ::testing::Test {
protected:
    void SetUp() override {
        platform::files::dataDirectory() = platform::files::Directory();
        content::registerAll(rt);
        std::string why;
        ASSERT_TRUE(content::startGame(rt, 1, false, &why)) << why;
        // Ninety frames are 1.5 seconds of game time; the level manager and its pieces are read
        // only after them.
        for (int i = 0; i < 90; ++i) rt.frame(1.0f / 60.0f);
        ASSERT_NE(levels::SaveLoadManager::instance, nullptr);
        pieces = levels::SaveLoadManager::instance->pieces();
        // The stacking case places p[1] on p[0], so it needs two pieces.
        ASSERT_GE(pieces.size(), 2u);
    }
    platform::Runtime rt;
    std::vector<Node*> pieces;
};

TEST_F(Invariants, HoldOnALevelAtRest) { EXPECT_EQ(content::brokenPlayInvariant(rt), std::nullopt); }

TEST_F(Invariants, EachFaultIsNamed) {
    // Each case makes one fault: spoil changes the board and said is the text the reported message
    // must contain.
    struct Case {
        const char* what;
        std::function<void(std::vector<Node*>&)> spoil;
        const char* said;
    } cases[] = {
        {"between cells", [](auto& p) { p[0]->setPosition(p[0]->position() + Vec3{7, 0, 0}); }, "between cells"},
        {"between levels", [](auto& p) { p[0]->setPosition(p[0]->position() + Vec3{0, 3, 0}); }, "between stack levels"},
        {"on top of another", [](auto& p) { p[1]->setPosition(p[0]->position()); }, "stand in one place"},
        {"not a number",
         [](auto& p) { p[0]->setPosition({std::numeric_limits<float>::quiet_NaN(), 0, 0}); }, "not a number"},
        {"carry layer",
         [](auto& p) {
             // The fault is put on the child nodes, which is why the snapshot below saves the
             // layers of the children and not of the root.
             for (Node* c : p[0]->children()) c->setLayer(2);
         },
         "carry layer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Vec3> where;
        std::vector<std::vector<int>> layers;
        // Entry i of both vectors belongs to pieces[i], and the inner entries follow child order,
        // so no case may reorder pieces or children.
        for (Node* p : pieces) {
            where.push_back(p->position());
            layers.emplace_back();
            for (Node* ch : p->children()) layers.back().push_back(ch->layer());
        }
        c.spoil(pieces);
        auto broken = content::brokenPlayInvariant(rt);
        // This must stop the test on failure, because the next line dereferences the result.
        ASSERT_TRUE(broken.has_value());
        EXPECT_NE(broken->find(c.said), std::string::npos) << *broken;
        // Puts back every position and layer whichever the case changed, so one loop undoes all
        // five faults.
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            pieces[i]->setPosition(where[i]);
            for (std::size_t j = 0; j < layers[i].size(); ++j) pieces[i]->children()[j]->setLayer(layers[i][j]);
        }
        // Stops the table if the board was not fully restored; otherwise the next case could pass
        // or fail on a leftover fault.
        ASSERT_EQ(content::brokenPlayInvariant(rt), std::nullopt);
    }
}

// Comparing the whole JSON text catches a difference in any reported value. The run with seed 12
// guards against a summary that ignores the seed.
TEST(RandomPlay, SameSeedSameGame) {
    content::MonkeyOptions o;
    o.seed = 11;
    o.frames = 4000;
    std::string first = content::runMonkey(o).json();
    EXPECT_EQ(content::runMonkey(o).json(), first);
    o.seed = 12;
    EXPECT_NE(content::runMonkey(o).json(), first);
}

TEST(RandomPlay, ProgressOutlivesKillsAndQuits) {
    // The process id keeps simultaneous runs apart, and the removal clears leftovers under the
    // same name, whose progress would otherwise count as this run's.
    auto dir = std::filesystem::temp_directory_path() / ("acequia-monkey-progress-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    content::MonkeyOptions o;
    o.seed = 2;  // this seed kills the app several times and completes levels in between
    o.frames = 20000;
    o.dataDir = dir;
    content::MonkeySummary s = content::runMonkey(o);
    EXPECT_TRUE(s.ok()) << s.json();
    EXPECT_GT(s.appStarts, 1) << s.json();
    EXPECT_GT(s.levelsCompleted, 0) << s.json();
    EXPECT_GT(s.drops, 0) << s.json();
    // Deep into the menus as well as the levels: the level grid and the panels of play.
    for (const char* panel : {"Home/panelMode", "Home/panelLevels", "Game/pausePanel", "Game/completePanel"})
        EXPECT_TRUE(s.panels.count(panel)) << panel << " never showed: " << s.json();
    // Opening the file in a new store after the run shows that the progress reached the disk and
    // was not just held in memory.
    platform::PreferenceStore stored(dir / "preferences.txt");
    EXPECT_GE(state::keys::getWorldCompleted(stored, 0), 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
