// Titles, the level-complete panel's records, the congratulation rule, the hint countdown on real
// time, the environments in turn and the small screen behaviours.
#include "flow_fixture.h"
#include "platform/camera.h"
#include "platform/collision.h"
#include "state/prefs_keys.h"

namespace {

using flowtest::FlowFixture;
using platform::Node;

// The level number restarts every 50 global levels, as ((global - 1) % 50) + 1: 157 gives 156 % 50
// + 1 = 7, and 250 gives 50, not 0.
TEST(Titles, TableByPack) {
    struct Case {
        int pack, global;
        const char *longTitle, *shortTitle, *header, *label, *panel;
    };
    // Packs 1, 2 and 4 have a header and a label. The other rows expect both empty and the panel
    // title "LEVEL-0", whatever the level is. Pack 10 has no long title either but keeps its short
    // one.
    const Case cases[] = {
        {1, 1, "EASY 1  LEVEL 1", "LEVEL 1", "LEVEL 1", "EASY", "LEVEL-1"},
        {2, 63, "EASY 2  LEVEL 13", "LEVEL 13", "LEVEL 13", "MEDIUM", "LEVEL-13"},
        {3, 101, "MASTER  LEVEL 1", "LEVEL 1", "", "", "LEVEL-0"},
        {4, 157, "GENIUS  LEVEL 7", "LEVEL 7", "LEVEL 7", "HARD", "LEVEL-7"},
        {5, 250, "NUEVOS  LEVEL 50", "LEVEL 50", "", "", "LEVEL-0"},
        {6, 251, "MIX  LEVEL 1", "LEVEL 1", "", "", "LEVEL-0"},
        {7, 310, "MIX  LEVEL 10", "LEVEL 10", "", "", "LEVEL-0"},
        {8, 351, "MANIAC  LEVEL 1", "LEVEL 1", "", "", "LEVEL-0"},
        {10, 460, "", "LEVEL 10", "", "", "LEVEL-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.global);
        const flow::Titles t = flow::titlesFor(c.pack, c.global);
        EXPECT_EQ(t.longTitle, c.longTitle);
        EXPECT_EQ(t.shortTitle, c.shortTitle);
        EXPECT_EQ(t.header, c.header);
        EXPECT_EQ(t.packLabel, c.label);
        EXPECT_EQ(t.panelTitle, c.panel);
    }
}

class Screens : public FlowFixture {
protected:
    // Each widget gets its own node. A non-empty initial text lets a test tell a widget that was
    // left alone from one that was written with an empty string.
    platform::Text& text(const char* name, const char* initial = "") {
        auto& t = rt().createNode(name).add<platform::Text>();
        t.text = initial;
        return t;
    }
};

TEST_F(Screens, TitleBehavioursWriteTheirWidgets) {
    // The pack and level are static state, set before the first frame so that the behaviours find
    // them when they run.
    state::ModeManager::parte = 4;
    state::PlayMonitor::nivelActual = 157;
    Node& n = rt().createNode("Titulos");
    auto& lt = n.add<flow::Leveltexto>();
    lt.textoFront = &text("front");
    lt.textoSombra = &text("sombra");
    // Only two slots are filled, so the behaviour has to write these and pass over the ones left
    // unset.
    lt.texto[0] = &text("t1");
    lt.texto[10] = &text("t11");
    auto& header = n.add<flow::PlayHeader>();
    header.face = &text("face");
    header.shadow = &text("shadow");
    auto& label = n.add<flow::labelParte>();
    // The starting text is no pack's label, so "HARD" proves a write here, and the same text
    // surviving in the second half proves that none took place.
    label.label1 = &text("label", "configured");
    frames(1);
    EXPECT_EQ(lt.textoFront->text, "GENIUS  LEVEL 7");
    EXPECT_EQ(lt.textoSombra->text, "GENIUS  LEVEL 7");
    EXPECT_EQ(lt.texto[0]->text, "LEVEL 7");
    EXPECT_EQ(lt.texto[10]->text, "LEVEL 7");
    EXPECT_EQ(header.face->text, "LEVEL 7");
    EXPECT_EQ(header.shadow->text, "LEVEL 7");
    EXPECT_EQ(label.label1->text, "HARD");

    fresh();
    state::ModeManager::parte = 9;
    state::PlayMonitor::nivelActual = 410;
    auto& other = rt().createNode("Otro").add<flow::labelParte>();
    other.label1 = &text("label", "configured");
    frames(1);
    EXPECT_EQ(other.label1->text, "configured") << "packs without a label keep the configured one";
}

// The level-complete panel on its first showing: pack progress, the last-level variant, the title.
TEST_F(Screens, CompletePanelRecordsProgressAndShowsTheLastLevelVariant) {
    struct Case {
        const char* name;
        int pack, world, global;
        int maxBefore;           // "levelMaxP" + pack before (-1: missing)
        int maxAfter;
        bool last;
        const char* title;
    };
    // The record keeps the larger of the stored value and the global level: 60 and 99 give 99,
    // while 60 and 55 stay at 60. Global 100 is level 50 of its pack, the one that brings up the
    // second panel. The world is given separately because it is not simply pack - 1: pack 4 is
    // world 2.
    const Case cases[] = {
        {"MEDIUM 50", 2, 1, 100, -1, 100, true, "LEVEL-50"},
        {"MEDIUM 49", 2, 1, 99, 60, 99, false, "LEVEL-49"},
        {"record above stays", 2, 1, 55, 60, 60, false, "LEVEL-5"},
        {"HARD 7", 4, 2, 157, -1, 157, false, "LEVEL-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        state::ModeManager::parte = c.pack;
        state::LevelButton::current_world = c.world;
        state::PlayMonitor::nivelActual = c.global;
        if (c.maxBefore >= 0) rt().prefs().setInt(state::keys::levelMaxP(c.pack), c.maxBefore);
        // Built hidden, so that the panel's behaviours are attached and wired before it is first
        // shown.
        Node& panel = hidden("completePanel");
        Node& p1 = rt().createNode("panel1", &panel);
        Node& p2 = hidden("panel2", &panel);
        auto& area = rt().createNode("area").add<platform::BoxVolume>();
        panel.add<flow::LevelComplete>();
        auto& done = panel.add<flow::LevelCompleted>();
        done.panel1 = &p1;
        done.panel2 = &p2;
        done.labelLevel1 = &rt().createNode("titulo", &p1).add<platform::Text>();
        done.area1 = &area.node();
        // With the panel still hidden these frames must change nothing; showing it is the trigger,
        // not creating it.
        frames(2);
        EXPECT_TRUE(area.enabled());
        panel.setActive(true);
        frames(1);
        EXPECT_FALSE(area.enabled()) << "the rotation areas do not react while the panel is up";
        EXPECT_EQ(rt().prefs().getInt(state::keys::levelMaxP(c.pack), 0), c.maxAfter);
        EXPECT_EQ(shown(&p2), c.last);
        EXPECT_EQ(shown(&p1), !c.last);
        EXPECT_EQ(rt().prefs().getInt(state::keys::worldFinished(c.world), 0), c.last ? 1 : 0);
        EXPECT_EQ(done.labelLevel1->text, c.title);
        // One showing reports one completion; a repeated report would make this 2.
        EXPECT_EQ(calls.completes, 1);
        // Hiding the panel has to give the rotation area back, or the board could not be turned
        // afterwards.
        panel.setActive(false);
        frames(1);
        EXPECT_TRUE(area.enabled());
    }
}

TEST_F(Screens, CongratulationRuleCongratulatesEachWorldOnceThenAllOnce) {
    auto& prefs = rt().prefs();
    // World 1 is left unfinished so that the message for all worlds cannot come yet. Each call
    // hands out one message and remembers it, which is why the third call returns an empty string.
    prefs.setInt(state::keys::worldFinished(0), 1);
    prefs.setInt(state::keys::worldFinished(2), 1);
    EXPECT_EQ(flow::congratulationRule(prefs), "ALL LEVELS IN EASY MODE ARE COMPLETED");
    EXPECT_EQ(flow::congratulationRule(prefs), "ALL LEVELS IN HARD MODE ARE COMPLETED");
    EXPECT_EQ(flow::congratulationRule(prefs), "");
    // The last world is congratulated first, and only the call after that gives the message for
    // all of them.
    prefs.setInt(state::keys::worldFinished(1), 1);
    EXPECT_EQ(flow::congratulationRule(prefs), "ALL LEVELS IN MEDIUM MODE ARE COMPLETED");
    EXPECT_EQ(flow::congratulationRule(prefs), "ALL LEVELS ARE COMPLETED.MORE LEVELS COMING SOON");
    EXPECT_EQ(prefs.getInt(state::keys::kAllDone, 0), 1);
    EXPECT_EQ(flow::congratulationRule(prefs), "");
}

TEST_F(Screens, CongratulationShowsItsPanelAfterAskingForAnInterstitial) {
    rt().prefs().setInt(state::keys::worldFinished(0), 1);
    auto& c = rt().createNode("Congrats").add<flow::Congratulation>();
    c.congrats = &hidden("congrats");
    c.msg = &rt().createNode("msg", c.congrats).add<platform::Text>();
    frames(1);
    EXPECT_EQ(calls.interstitials, 1);
    EXPECT_TRUE(shown(c.congrats));
    EXPECT_EQ(c.msg->text, "ALL LEVELS IN EASY MODE ARE COMPLETED");
}

TEST_F(Screens, CountdownShowsTheSecondsAndClosesTheHintAtTimeScaleZero) {
    buildController();
    // The digits sit under the close button, so they are active only while the hint is open.
    Node& count = rt().createNode("Countdown", ph->hintCloseButtun);
    auto& digits = count.add<platform::Text>();
    count.add<flow::Timer>().ph = ph;
    frames(1);
    rt().clock().timeScale = 0;
    ph->GetHint();
    frames(1);
    EXPECT_EQ(digits.text, "10");
    std::vector<std::string> seen;
    // The bound of 660 frames, 11 s at 60 frames per second, ends the loop even if the hint never
    // closes.
    for (int i = 0; i < 60 * 11 && shown(ph->hintCloseButtun); ++i) {
        frames(1);
        // Only changes are recorded, so hundreds of frames shrink to one entry per number. The
        // hint closes without "0" ever being shown.
        if (seen.empty() || seen.back() != digits.text) seen.push_back(digits.text);
    }
    EXPECT_FALSE(shown(ph->hintCloseButtun)) << "closed after 10 real seconds";
    EXPECT_TRUE(shown(ph->hintButton));
    const std::vector<std::string> expected{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"};
    EXPECT_EQ(seen, expected);
}

TEST_F(Screens, CountdownWaitsWhileAFullScreenAdCoversTheGame) {
    bool covered = true;
    // The hook reads the local by reference, so clearing it later uncovers the game without
    // installing a new hook.
    flow::FlowLinks::coveredByAd = [&] { return covered; };
    buildController();
    Node& count = rt().createNode("Countdown", ph->hintCloseButtun);
    auto& digits = count.add<platform::Text>();
    count.add<flow::Timer>().ph = ph;
    frames(1);
    ph->GetHint();  // the reward arrives while the video is still up
    // Longer than the whole countdown, so "10" afterwards means that not one second was counted
    // under the ad.
    seconds(12);
    EXPECT_TRUE(shown(ph->hintCloseButtun));
    EXPECT_EQ(digits.text, "10");
    covered = false;
    // The digits round up: 0.5 s left still reads "1". Another 0.6 s brings the total to 10.1 s,
    // past the end.
    seconds(9.5f);
    EXPECT_EQ(digits.text, "1");
    seconds(0.6f);
    EXPECT_FALSE(shown(ph->hintCloseButtun));
}

TEST_F(Screens, EnvironmentsComeInTurn) {
    std::vector<std::string> built;
    // Each template logs its name when built; name is captured by value because the loop variable
    // changes.
    for (const char* name : {"EnvA", "EnvB", "EnvC"})
        rt().defineTemplate(name, [&built, name](Node&) { built.push_back(name); });
    // Every pass uses a new loader, so the turn has to be remembered outside the node.
    for (int screen = 0; screen < 3; ++screen) {
        auto& env = rt().createNode("EnvLoader").add<flow::EnvLoader>();
        env.environments = {"EnvA", "EnvB", "EnvC"};
        frames(1);
        EXPECT_EQ(rt().find("EnvLoader"), nullptr) << "it removes its own node";
    }
    // The turn starts at the second entry and wraps: index 1, 2, then 0.
    EXPECT_EQ(built, (std::vector<std::string>{"EnvB", "EnvC", "EnvA"}));
}

TEST_F(Screens, SmallScreenBehaviours) {
    Node& camNode = rt().createNode("Main Camera");
    camNode.setTag("MainCamera");
    camNode.add<platform::Camera>();
    Node& child = hidden("efecto", &camNode);
    // Activate is given no reference to the camera or its child and has to find them itself.
    rt().createNode("Activate").add<flow::Activate>();
    Node& box = rt().createNode("Caja");
    auto& caja = box.add<flow::CajaSolution>();
    caja.buttonOk = &hidden("ok");
    caja.buttonCancel = &hidden("cancel");
    auto& grupo = rt().createNode("Grupo").add<flow::GrupoLev0_1>();
    grupo.esferaControl = &rt().createNode("esferaControl");
    auto& app = rt().createNode("App").add<flow::ApplicationManager>();
    frames(1);
    EXPECT_TRUE(shown(&child));
    EXPECT_TRUE(shown(caja.buttonOk));
    EXPECT_TRUE(shown(caja.buttonCancel));
    // The camera is left at its default position and rotation, so a point straight ahead has x = 0
    // and z equal to the near distance.
    const platform::Vec3 at = grupo.esferaControl->position();
    EXPECT_NEAR(at.z, camNode.get<platform::Camera>()->nearClip, 1e-3f) << "on the near plane, straight ahead";
    EXPECT_NEAR(at.x, 0, 1e-3f);
    EXPECT_FALSE(rt().quitRequested());
    // The operation is chosen by its name as text, so renaming it breaks callers without a compile
    // error.
    app.callOperation("Quit", {});
    EXPECT_TRUE(rt().quitRequested());
    EXPECT_EQ(flow::Helper::GetMouseAxis(rt(), 7), 0.0f);
}

}  // namespace
