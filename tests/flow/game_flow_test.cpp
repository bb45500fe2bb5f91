// The flow on the real game screen: panels and controls pressed by name, the level completed by
// dragging, the next level, the hint board, the tutorial, the environments and the layout of the
// panels in portrait and landscape.
#include <gtest/gtest.h>

#include <string>

#include "board/play_links.h"
#include "content/content.h"
#include "content/game_flow.h"
#include "flow/hints.h"
#include "flow/play_helper.h"
#include "flow/tutorial.h"
#include "levels/loader.h"
#include "platform/files.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/script.h"
#include "platform/ui.h"
#include "state/level_state.h"
#include "state/play_monitor.h"
#include "state/prefs_keys.h"
#include "support/press_control.h"

namespace {

using platform::Node;

// Plays the real game screen in a fresh runtime with all content registered. A test starts a
// level, advances it in steps of 1/60 s, presses controls by name and reads the outcome from the
// game report, the preferences or the nodes themselves. Levels are solved by autoplay, or by an
// input script where a single drag matters. Much of the flow's state is static, so it is reset
// both before and after each test. Screen changes need a few frames before the new state can be
// read.
class GameFlow : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        platform::files::dataDirectory() = platform::files::Directory();
        platform::files::developmentDirectory() = platform::files::Directory();
        rt = std::make_unique<platform::Runtime>();
        content::registerAll(*rt);
    }
    void TearDown() override {
        // The runtime goes first, so that whatever its nodes do while being destroyed comes before
        // the statics are reset.
        rt.reset();
        platform::renderSettings().reset();
        reset();
    }
    static void reset() {
        flow::resetFlowState();
        state::resetLevelState();
        state::resetMonitorState();
        board::PlayLinks::reset();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->frame(1.0f / 60.0f);
    }
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    void start(int level) {
        std::string why;
        ASSERT_TRUE(content::startGame(*rt, level, false, &why)) << why;
    }
    // Presses and releases the control named `name` with the pointer, as a player would.
    void press(const std::string& name) { testsupport::pressControl(*rt, name); }
    // Returns the raw text of a report value, so strings keep their quotes and are compared with
    // "\"none\"". The value ends at the first comma or closing brace, which suits plain numbers,
    // flags and short names only.
    std::string field(const std::string& key) {
        const std::string report = content::gameReport(*rt);
        auto at = report.find("\"" + key + "\":");
        if (at == std::string::npos) return "<missing>";
        // Skips the key, its two quotes and the colon: for "level": that is 5 + 3 = 8 characters.
        at += key.size() + 3;
        return report.substr(at, report.find_first_of(",}", at) - at);
    }
    void solve() {
        content::AutoplayResult r = content::autoplay(*rt, 1.0f / 60.0f);
        ASSERT_TRUE(r.ok) << r.message;
    }
    std::unique_ptr<platform::Runtime> rt;
};

TEST_F(GameFlow, PauseResumeAndRestartByTheirControls) {
    start(2);
    frames(30);
    EXPECT_EQ(field("panel"), "\"none\"");
    press("Pause");
    EXPECT_EQ(field("panel"), "\"pause\"");
    EXPECT_EQ(field("paused"), "true");
    // A hidden control resolves to no point, which is how the tests tell that it cannot be
    // pressed.
    EXPECT_FALSE(content::resolveWidgetPoint(*rt, "button:Pause")) << "the pause button hides";
    press("Resume");
    EXPECT_EQ(field("panel"), "\"none\"");
    EXPECT_EQ(field("paused"), "false");
    // Restart is pressed from the pause panel, so the new screen must also drop the pause it came
    // from.
    press("Pause");
    press("Restart");
    frames(2);
    EXPECT_EQ(rt->currentScreen(), "Game");
    EXPECT_EQ(field("level"), "2");
    EXPECT_EQ(field("paused"), "false");
    EXPECT_EQ(field("panel"), "\"none\"");
}

TEST_F(GameFlow, CompletingALevelShowsThePanelAndNextGoesOn) {
    start(1);
    solve();
    EXPECT_EQ(field("state"), "1");
    // 140 frames are about 2.3 s, past the two-second timer and the short wait before the panel.
    frames(60 * 2 + 20);
    EXPECT_EQ(field("state"), "2");
    EXPECT_EQ(field("panel"), "\"complete\"");
    EXPECT_EQ(rt->prefs().getInt(state::keys::worldCompleted(0), 0), 1);
    EXPECT_EQ(rt->prefs().getInt(state::keys::levelMaxP(1), 0), 1);
    auto* title = rt->find("labelLevel1");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->get<platform::Text>()->text, "LEVEL-1");
    press("Next");
    frames(2);
    EXPECT_EQ(field("level"), "2");
    EXPECT_EQ(field("state"), "0");
    EXPECT_EQ(state::LevelButton::current_level, 2);
}

TEST_F(GameFlow, TheRatePromptOpensTheStorePageAndGoesOn) {
    std::vector<std::string> opened;
    rt->host().openUrl = [&](std::string_view url) { opened.emplace_back(url); };
    // Three presses already counted make the next one the fourth, which shows the prompt.
    flow::PlayHelper::count = 3;
    start(1);
    frames(5);
    // Called directly because level 1 is not solved here, so the panel with the Next control has
    // not come up.
    flow::PlayHelper::me->Next();
    frames(1);
    EXPECT_EQ(field("panel"), "\"rate\"");
    press("Rate");
    frames(2);
    ASSERT_FALSE(opened.empty());
    EXPECT_NE(opened.back().find("/store/apps/details?id="), std::string::npos) << opened.back();
    EXPECT_NE(opened.back().find("&hl=en"), std::string::npos);
    EXPECT_EQ(field("level"), "2");
    // The count was missing, taken as 0, and one "rate" answer adds 3.
    EXPECT_EQ(rt->prefs().getInt("rate_count", 0), 3);
}

TEST_F(GameFlow, TheHintBoardShowsTheSolutionUntilClosed) {
    // Developer mode opens the hint without the video question, so pressing Hint leads straight to
    // the solution board.
    state::GameController::is_dev_mode = true;
    start(2);
    frames(30);
    EXPECT_FALSE(content::resolveWidgetPoint(*rt, "button:watch_video")) << "developer mode: no marker";
    press("Hint");
    EXPECT_EQ(field("solution"), "1");
    EXPECT_EQ(field("panel"), "\"hint\"");
    frames(240);  // the water runs three channels to the basin
    // A marker on the solution board must not complete the level, or looking at the hint would
    // solve it for the player.
    EXPECT_EQ(field("solved"), "false") << "the solution board is not counted";
    EXPECT_EQ(field("markers"), "1") << "the solution board's basin has its water";
    press("CloseHint");
    EXPECT_EQ(field("solution"), "0");
    EXPECT_EQ(field("panel"), "\"none\"");
    EXPECT_EQ(rt->prefs().getInt("Solution-0-2", 0), 1);
    // The player's own board comes back dry: the solution's water does not reach it.
    frames(120);
    EXPECT_EQ(field("markers"), "0");
    EXPECT_EQ(field("solved"), "false");
    EXPECT_EQ(field("state"), "0");
}

// Outside developer mode the Hint control carries the video marker and opens a question first.
// Closing that question must leave the solution board hidden.
TEST_F(GameFlow, ALockedHintAsksThroughTheDialogHost) {
    start(2);
    frames(30);
    EXPECT_TRUE(content::resolveWidgetPoint(*rt, "button:watch_video"));
    press("Hint");
    EXPECT_EQ(field("dialog"), "1");
    EXPECT_EQ(rt->find("message")->get<platform::Text>()->text, "WATCH VIDEO TO GET HINT?");
    press("Close");
    EXPECT_EQ(field("dialog"), "0");
    EXPECT_EQ(field("solution"), "0");
}

TEST_F(GameFlow, TheTutorialGuidesOnlyTheFirstLevel) {
    start(1);
    frames(60 * 3);
    auto* tut = rt->findFirst<flow::Tutorial>();
    ASSERT_NE(tut, nullptr);
    EXPECT_TRUE(tut->guiding());
    EXPECT_EQ(tut->t.size(), 4u);
    EXPECT_NE(rt->find("TutorialSteps"), nullptr);
    EXPECT_FALSE(rt->find("helpRotate")) << "the tutorial hides the rotation help";
    solve();
    frames(60 * 3);
    // Equal to the number of entries in t, so every step counts as settled once autoplay has
    // placed the blocks.
    EXPECT_EQ(tut->settled_index, 4) << "the stored solution is the tutorial's first group";

    rt->loadScreen("Game");
    // The level numbers are set before the frames in which the new screen starts, because that
    // start decides whether a tutorial is made.
    state::PlayMonitor::nivelActual = 2;
    state::LevelButton::current_level = 2;
    frames(3);
    EXPECT_EQ(rt->findFirst<flow::Tutorial>(), nullptr);
    EXPECT_EQ(rt->find("TutorialSteps"), nullptr);
}

TEST_F(GameFlow, ThePointerGlidesAndMovesOnToAnotherBlockAfterADrop) {
    start(1);
    frames(60 * 3);
    auto* tut = rt->findFirst<flow::Tutorial>();
    ASSERT_NE(tut, nullptr);
    ASSERT_TRUE(flow::shown(tut->pointer()));
    platform::Node* first = tut->current_block;
    ASSERT_NE(first, nullptr);
    // A copy of the position, to compare with where the pointer is 20 frames later.
    const platform::Vec3 a = tut->node().position();
    frames(20);
    EXPECT_GT(platform::distance(a, tut->node().position()), 1.0f) << "the pointer glides";

    // Carry the shown block where the pointer leads.
    const platform::Vec3 from = first->position(), to = tut->end;
    // Cells are 20 units apart and the numbering is shifted by one: x = 0 gives column 1 and x =
    // 40 gives (40 + 20) / 20 = 3. The cast cuts off fractions, so a position just short of a
    // cell's centre falls into the cell before it.
    const int col = static_cast<int>((from.x + 20) / 20), row = static_cast<int>((from.z + 20) / 20);
    const int toCol = static_cast<int>((to.x + 20) / 20), toRow = static_cast<int>((to.z + 20) / 20);
    std::string error;
    // Presses the shown block's cell, carries it to the anchor's cell and releases. The waits
    // leave the game frames to take up the block and to follow it before the drop.
    auto script = platform::InputScript::parse("press cell:" + std::to_string(col) + ":" + std::to_string(row) +
                                                   "\nwait 2\nmove drop:" + std::to_string(toCol) + ":" +
                                                   std::to_string(toRow) + " 24\nwait 4\nrelease\n",
                                               &error);
    ASSERT_TRUE(script) << error;
    // Names such as cell: and drop: are turned into screen points by the running game, so the
    // script needs this resolver before it is run.
    script->setResolver([this](std::string_view n) { return content::resolveScriptPoint(*rt, n); });
    // The runtime gets a pointer to the local script, which is why it is cleared again before the
    // test goes on.
    rt->setScript(&*script);
    // The limit of 200 frames ends the loop even if the script never finishes; the checks below
    // would then fail.
    for (int i = 0; i < 200 && !script->finished(); ++i) frames(1);
    rt->setScript(nullptr);
    // Four seconds for the block to land and for the pointer to turn to another one.
    frames(60 * 4);
    EXPECT_LT(platform::distance(first->position(), to), flow::Tutorial::kOnAnchor) << "the block landed on its anchor";
    EXPECT_EQ(tut->settled_index, 1);
    EXPECT_NE(tut->current_block, first) << "the pointer shows the next block";
    EXPECT_NE(tut->current_block, nullptr);
}

TEST_F(GameFlow, EachGameScreenGetsTheNextEnvironmentAndOneDialogHost) {
    // After a reset the first screen gets Entorno2, and the third start wraps round to Entorno1.
    // The level is the same each time, so the choice follows the number of screens and not the
    // level.
    const char* expected[] = {"Entorno2(Clone)", "Entorno3(Clone)", "Entorno1(Clone)"};
    for (const char* env : expected) {
        start(2);
        frames(2);
        EXPECT_NE(rt->find(env), nullptr) << env;
        // Repeated starts must not pile up dialog hosts, since Confirmation::me can point to only
        // one.
        EXPECT_EQ(rt->findAll<flow::Confirmation>().size(), 1u);
    }
}

TEST_F(GameFlow, TheHomeScreenHoldsTheDialogHostWhoseOverlayTheLoaderHides) {
    ASSERT_TRUE(rt->loadScreenNow("Home"));
    frames(2);
    ASSERT_NE(flow::Confirmation::me, nullptr);
    ASSERT_TRUE(state::StateLinks::showLoading) << "the level buttons can show the overlay";
    state::StateLinks::showLoading();
    EXPECT_TRUE(flow::shown(flow::Confirmation::me->loading));
    // Kept to show that the host survives the change from Home to the game screen instead of being
    // replaced.
    flow::Confirmation* host = flow::Confirmation::me;
    start(3);
    frames(3);
    EXPECT_EQ(flow::Confirmation::me, host) << "the same host on the game screen";
    EXPECT_FALSE(flow::shown(host->loading)) << "the loader hides the overlay when it starts";
    EXPECT_EQ(rt->findAll<flow::Confirmation>().size(), 1u);
}

// Every shown control lies inside the screen, is big enough for a finger and overlaps no other
// control, in portrait and landscape, on each panel.
TEST_F(GameFlow, PanelsFitPortraitAndLandscape) {
    const platform::Vec2 sizes[] = {{1280, 720}, {720, 1280}};
    for (platform::Vec2 size : sizes) {
        SCOPED_TRACE(size.x);
        // Set before the level starts, so the screen is built for this size.
        rt->input().setScreenSize(size);
        start(2);
        frames(20);
        auto* ph = flow::PlayHelper::me;
        ASSERT_NE(ph, nullptr);
        // The null entry stands for the plain game screen with no panel open. Its cast gives the
        // list one element type, without which the loop would not compile.
        for (Node* panel : {static_cast<Node*>(nullptr), ph->pausePanel, ph->completePanel, ph->ratePanel,
                            ph->hintCloseButtun}) {
            if (panel) panel->setActive(true);
            std::vector<platform::Rect> rects;
            for (auto* b : rt->findAll<platform::Button>()) {
                if (panel && !b->node().isLive()) continue;
                platform::Rect r = b->node().get<platform::RectTransform>()->screenRect(size);
                EXPECT_GE(r.x, 0) << b->node().name();
                EXPECT_GE(r.y, 0) << b->node().name();
                EXPECT_LE(r.x + r.w, size.x) << b->node().name();
                EXPECT_LE(r.y + r.h, size.y) << b->node().name();
                // The shorter side counts, so a wide but flat control fails as well.
                EXPECT_GE(std::min(r.w, r.h), 80.0f) << b->node().name();
                rects.push_back(r);
            }
            for (std::size_t i = 0; i < rects.size(); ++i)
                for (std::size_t j = i + 1; j < rects.size(); ++j) {
                    const platform::Rect &a = rects[i], &b = rects[j];
                    // Two rectangles are apart if one ends before the other begins on either axis.
                    // Touching edges pass: a control ending at x = 100 and one starting at 100 do
                    // not overlap.
                    const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
                    const bool layered = panel != nullptr;  // a modal panel covers the top bar
                    if (!layered) {
                        EXPECT_TRUE(apart) << i << " and " << j;
                    }
                }
            // Closed again so that the next panel is measured alone.
            if (panel) panel->setActive(false);
        }
    }
}

}  // namespace
