// The menus' own behaviours without screens: the game screen's menu operations, the board export,
// the level-template clone, the model dressing with its retry, the rating counter rules, the store
// address and its settings, the promotion strip's draw, and the page opener with its checks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "board/play_links.h"
#include "levels/loader.h"
#include "levels/save.h"
#include "menus/game_ui.h"
#include "menus/sharing.h"
#include "platform/host_services.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "state/level_state.h"

using namespace menus;
using platform::Node;
namespace fs = std::filesystem;

namespace {

// The tests run one menu behaviour at a time in a bare Runtime: a test builds the few nodes the
// behaviour needs, calls its methods or steps frames, and reads the outcome from nodes,
// preferences, the host record or a log capture. Work that a behaviour does on its own, such as
// cloning, dressing or drawing, needs at least one frame after its fields are filled, so setting
// fields comes before frames(). Several inputs are statics (the current level, the loader
// directory, the store settings, the tab opener) that outlive the runtime of a single test, so
// tests assign them before use and some put them back at the end.
class MenusFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Share and page-open requests land in this record, where the tests count them.
        host = platform::recordHostServices(rt);
        // The screen builders are empty: the tests check which screen is current, not what stands
        // on it.
        for (const char* s : {"Game", "Home", "SelLevel1"}) rt.registerScreen(s, [](platform::Runtime&) {});
    }
    // Ten frames at the default step make 0.5 s, the time the model dressing test counts on.
    void frames(int n, float dt = 0.05f) {
        for (int i = 0; i < n; ++i) rt.frame(dt);
    }
    // Each call makes a new node, so two calls give two independent behaviours even under the same
    // default name.
    template <class T>
    T& behaviour(const char* name = "B") {
        return rt.createNode(name).add<T>();
    }
    platform::Runtime rt;
    std::shared_ptr<platform::HostRecord> host;
};

}  // namespace

// Both counters start at 50, so 51 in each shows a raise of exactly one by a single press.
TEST_F(MenusFixture, NextLevelRaisesBothNumbersAndReloadsTheGame) {
    auto& ui = behaviour<UIManagerScript>();
    state::PlayMonitor::nivelActual = 50;
    state::LevelButton::current_level = 50;
    // The capture has to exist before the press to hear the line that names the old level.
    platform::log::Capture log;
    ui.botonNextDown();
    EXPECT_EQ(state::LevelButton::current_level, 51);
    EXPECT_EQ(state::PlayMonitor::nivelActual, 51);
    EXPECT_TRUE(log.contains("50"));
    // The press only asks for the screen; the change is checked after a frame has run.
    frames(1);
    EXPECT_EQ(rt.currentScreen(), "Game");
    // callNext alone leaves the level within the world alone.
    auto& again = behaviour<UIManagerScript>();
    // The global number goes from 51 to 52 here while the number within the world stays at 51.
    again.callNext();
    EXPECT_EQ(state::PlayMonitor::nivelActual, 52);
    EXPECT_EQ(state::LevelButton::current_level, 51);
}

TEST_F(MenusFixture, ScreensTurnsAndTheSolutionBox) {
    // Operations are reached by their text name, so a renamed operation shows up here at run time
    // and not when compiling.
    struct Case {
        const char* op;
        const char* screen;
    } cases[] = {{"botonHomeDown", "Home"}, {"doLoadScene", "SelLevel1"}};
    for (auto& c : cases) {
        // The previous pass changed the screen, so each pass works on a freshly made behaviour.
        auto& ui = behaviour<UIManagerScript>();
        EXPECT_TRUE(ui.callOperation(c.op, {}));
        frames(1);
        EXPECT_EQ(rt.currentScreen(), c.screen);
    }
    auto& menu = behaviour<UIManagerScript1>();
    menu.botonMenuDown();
    frames(1);
    EXPECT_EQ(rt.currentScreen(), "SelLevel1");

    auto& ui = behaviour<UIManagerScript>();
    // The right turn is read through the script's static accessors and the left one straight from
    // board::RotateRequests::game, which ties the two views of the same requests together.
    ui.RotacionDerecha();
    EXPECT_TRUE(UIManagerScript::giroDerecha());
    EXPECT_FALSE(UIManagerScript::giroIzda());
    ui.RotacionIzquierda();
    EXPECT_TRUE(board::RotateRequests::game.giroIzda);
    Node& box = rt.createNode("cajaSolution");
    // The box starts hidden so that showSolution has a visible effect.
    box.setActive(false);
    ui.cajaSolution = &box;
    ui.showSolution();
    EXPECT_TRUE(box.activeSelf());
    EXPECT_FALSE(state::PlayMonitor::piezasMovibles);
    ui.cancelSolution();  // closing without confirming leaves the pieces held
    EXPECT_FALSE(box.activeSelf());
    EXPECT_FALSE(state::PlayMonitor::piezasMovibles);
    ui.showSolution();
    ui.okSolution();  // no loader on this screen: only the box closes
    EXPECT_FALSE(box.activeSelf());
}

// The export is read back with the loader's own reader, so writer and reader are held to one
// format.
TEST_F(MenusFixture, BoardExportWritesNamesAndPositionsWithoutCodes) {
    fs::path dir = fs::temp_directory_path() / ("acequia-menus-export-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The exporter and loaderDirectories() both depend on this static, which is why it is set
    // before saving and cleared at the end.
    levels::LoaderSettings::projectResourceDirectory = dir;
    state::PlayMonitor::nivelActual = 12;
    Node& a = rt.createNode("Grass1");
    a.setTag("Pieza");
    a.setPosition({20, 0, 40});
    Node& b = rt.createNode("StoneCol2");
    b.setTag("Pieza");
    b.setPosition({0, 8, -20});
    // This node has no "Pieza" tag and must stay out of the record; the two-name list below proves
    // it.
    rt.createNode("Other").setPosition({1, 1, 1});
    auto& w = behaviour<UIManagerScript1>();
    w.salvarEscena();
    EXPECT_EQ(w.respawns.size(), 2u);
    auto read = levels::readRecord(levels::exportedBoard(12), levels::loaderDirectories());
    ASSERT_TRUE(read.ok()) << read.error.reason;
    EXPECT_TRUE(fs::exists(dir / "gamesave12.bytes"));
    EXPECT_EQ(read.save->level, 12);
    // The lists run in parallel: index 1 is StoneCol2 in the names and its height 8 in positiony.
    EXPECT_EQ(read.save->pieza, (std::vector<std::string>{"Grass1", "StoneCol2"}));
    EXPECT_EQ(read.save->positiony, (std::vector<float>{0, 8}));
    // The list must be present and empty, which is different from being absent.
    ASSERT_TRUE(read.save->fijo.has_value());
    EXPECT_TRUE(read.save->fijo->empty());
    // A directory that cannot be written: a log line, no crash.
    levels::LoaderSettings::projectResourceDirectory = "/proc/acequia-no-such-place";
    platform::log::Capture log;
    w.salvarEscena();
    EXPECT_TRUE(log.contains("could not be written"));
    levels::LoaderSettings::projectResourceDirectory.clear();
    fs::remove_all(dir);
}

TEST_F(MenusFixture, LevelTemplateCloneByLevelNumber) {
    // Level n takes position n - 1, so level 3 clones Nivel2. Level 0 is the exception: it takes
    // position 1.
    struct Case {
        int level, position;
    } cases[] = {{3, 2}, {1, 0}, {0, 1}};
    std::vector<platform::TemplateRef> list;
    for (int i = 0; i < 3; ++i)
        list.push_back(rt.defineTemplate("Nivel" + std::to_string(i), [](Node&) {}));
    // Clones of earlier passes are not removed, but the three positions differ, so an old clone
    // cannot satisfy a later check.
    for (auto& c : cases) {
        state::PlayMonitor::nivelActual = c.level;
        auto& u = behaviour<UIManagerScript2>();
        u.levelTemplates = list;
        frames(1);
        EXPECT_EQ(u.nivel, c.position) << c.level;
        EXPECT_NE(rt.find("Nivel" + std::to_string(c.position) + "(Clone)"), nullptr) << c.level;
    }
    // Past the end of the list: nothing is cloned, a log line says why.
    state::PlayMonitor::nivelActual = 9;
    // The list holds three templates, and level 9 would need position 8.
    platform::log::Capture log;
    auto& u = behaviour<UIManagerScript2>();
    u.levelTemplates = list;
    frames(1);
    EXPECT_TRUE(log.contains("no level template"));
}

TEST_F(MenusFixture, ModelDressingCopiesTheJetMaterialAndRetriesUntilItExists) {
    auto mesh = platform::meshes::box({1, 1, 1});
    // Each mesh gets a material of its own, named after its node, so a later check can tell whose
    // material a renderer carries.
    auto meshNode = [&](const char* name, Node* parent, platform::Color c) -> Node& {
        Node& n = rt.createNode(name, parent);
        n.add<platform::MeshRenderer>(mesh, std::make_shared<platform::Material>(c, name));
        return n;
    };
    Node& model = rt.createNode("Model");
    Node& body = rt.createNode("Body", &model);
    meshNode("BodyMesh", &body, {1, 0, 0, 1});
    Node& plant = rt.createNode("Plant1", &model);
    // The dresser sits beside Body and Plant1 under the same model, and its work reaches those
    // siblings as well as its own children.
    Node& dresser = rt.createNode("Dresser", &model);
    meshNode("Base", &dresser, {0, 1, 0, 1});
    Node& target = meshNode("Water2", &dresser, {0, 0, 1, 1});
    auto& sc = dresser.add<SetContent>();
    platform::log::Capture log;
    frames(1);
    EXPECT_EQ(dresser.children()[0]->get<platform::MeshRenderer>()->sharedMaterial()->name, "Cement");
    EXPECT_EQ(body.children()[0]->get<platform::MeshRenderer>()->sharedMaterial()->name, "Cement");
    EXPECT_FALSE(plant.activeSelf());
    EXPECT_EQ(sc.mr, target.get<platform::MeshRenderer>());
    // The failed attempt must leave the dresser alive to try again, since the jet is added only
    // afterwards.
    frames(10);  // 0.5 s: the first SetMR finds no jet
    EXPECT_TRUE(log.contains("Error"));
    EXPECT_EQ(body.layer(), 13);
    Node& jet = rt.createNode("ChorroA", &model);
    Node& jetMesh = meshNode("JetMesh", &jet, {0.2f, 0.6f, 1, 1});
    frames(10);
    // The pointers are compared: the water must share the jet's material object, and an equal copy
    // would fail.
    EXPECT_EQ(target.get<platform::MeshRenderer>()->sharedMaterial(), jetMesh.get<platform::MeshRenderer>()->sharedMaterial());
}

TEST(RateCount, AnswersMoveTheCounterAsWritten) {
    // Rating adds 3 up to a ceiling of 6: 2 gives 5, 4 gives 6. Answering later keeps the counter
    // but caps it at 5, so 6 and 9 both become 5.
    struct Case {
        int before, rate, later;
    } cases[] = {{0, 3, 0}, {2, 5, 2}, {3, 6, 3}, {4, 6, 4}, {5, 6, 5}, {6, 6, 5}, {9, 6, 5}};
    for (auto& c : cases) {
        EXPECT_EQ(rateCountAfterRate(c.before), c.rate) << c.before;
        EXPECT_EQ(rateCountAfterLater(c.before), c.later) << c.before;
    }
}

TEST_F(MenusFixture, ShareTextAndTheStoreAddressFromSettings) {
    auto& share = behaviour<ShareReview>();
    share.ShareMessage = "Try this";
    share.ShareText();
    ASSERT_EQ(host->shared.size(), 1u);
    EXPECT_EQ(host->shared[0], "Try this https://play.google.com/store/apps/details?id=com.acequia.puzzle&hl=en");
    // Never stores 6 at once, the same ceiling that rating reaches.
    share.Never();
    EXPECT_EQ(rt.prefs().getInt("rate_count"), 6);
    // Settings that would change the address into something else are refused.
    struct Bad {
        const char* host;
        const char* package;
    } bad[] = {{"evil.com/x?", "com.acequia.puzzle"}, {"play.google.com", "a&b=c"}, {"", "x"}, {"h", ""}};
    // Each pair has one bad half: a host with a path and query, a package with query characters,
    // an empty host, an empty package. The address is then empty, and neither Rate nor ShareText
    // may reach the host.
    for (auto& b : bad) {
        StoreSettings::storeHost = b.host;
        StoreSettings::packageId = b.package;
        EXPECT_EQ(storePageUrl(), "") << b.host << " " << b.package;
        share.Rate();
        share.ShareText();
    }
    // The one share is from before the loop.
    EXPECT_EQ(host->shared.size(), 1u);
    EXPECT_TRUE(host->opened.empty());
    StoreSettings::storeHost = "store.example.org";
    StoreSettings::packageId = "org.example.game_2";
    EXPECT_EQ(storePageUrl(), "https://store.example.org/store/apps/details?id=org.example.game_2&hl=en");
    // These statics are put back because other tests expect this address.
    StoreSettings::storeHost = "play.google.com";
    StoreSettings::packageId = "com.acequia.puzzle";
}

TEST_F(MenusFixture, PromotionStripDrawsDistinctEntriesAndOpensTheirPages) {
    auto& strip = behaviour<RandomAdsDisplay>();
    for (int i = 0; i < 3; ++i) {
        Node& b = rt.createNode("Promo" + std::to_string(i));
        b.add<platform::Image>();
        strip.AllButton.push_back(&b);
        // Every entry has its own sprite and address, so a button showing the wrong entry is
        // noticed.
        strip.AlldataInfo.push_back({std::make_shared<platform::Sprite>(), "https://example.org/" + std::to_string(i)});
    }
    frames(1);
    ASSERT_EQ(strip.randomList.size(), 3u);
    // A set drops duplicates, so three members mean that no entry was drawn twice.
    EXPECT_EQ(std::set<int>(strip.randomList.begin(), strip.randomList.end()).size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // randomList maps button to entry. With {2, 0, 1}, button 0 shows entry 2 and
        // InsertedUrl[0] ends in /2.
        int pos = strip.randomList[i];
        EXPECT_EQ(strip.InsertedUrl[i], strip.AlldataInfo[pos].AllUrlData);
        EXPECT_EQ(strip.AllButton[i]->get<platform::Image>()->sprite, strip.AlldataInfo[pos].AllIcondata);
    }
    // Buttons are numbered from 1 here, so 1 opens InsertedUrl[0] and valid numbers end at 3.
    strip.passData(1);
    ASSERT_EQ(host->opened.size(), 1u);
    EXPECT_EQ(host->opened[0], strip.InsertedUrl[0]);
    strip.passData(0);  // no such button
    strip.passData(4);
    EXPECT_EQ(host->opened.size(), 1u);
}

// These buttons have no Image and the entries no sprite, so the draw must also manage without
// them.
TEST_F(MenusFixture, MoreButtonsThanEntriesHidesTheRest) {
    auto& strip = behaviour<RandomAdsDisplay>();
    for (int i = 0; i < 4; ++i) strip.AllButton.push_back(&rt.createNode("Promo" + std::to_string(i)));
    strip.AlldataInfo.push_back({nullptr, "https://example.org/a"});
    strip.AlldataInfo.push_back({nullptr, "https://example.org/b"});
    frames(1);
    EXPECT_EQ(strip.randomList.size(), 2u);
    EXPECT_TRUE(strip.AllButton[1]->activeSelf());
    EXPECT_FALSE(strip.AllButton[2]->activeSelf());
    EXPECT_FALSE(strip.AllButton[3]->activeSelf());
    strip.insertNumber();  // every entry taken: ends at once
    EXPECT_EQ(strip.randomList.size(), 2u);
}

TEST_F(MenusFixture, PagesOpenInATabOrFallBackAndOnlyWebAddresses) {
    platform::log::Capture log;
    // With no tab opener set, the address goes to the host's ordinary page opening.
    CustomTabs::LaunchURL(rt, "https://example.org/portal");
    EXPECT_TRUE(log.contains("No browser tab is available."));
    ASSERT_EQ(host->opened.size(), 1u);
    std::vector<std::string> tabs;
    CustomTabs::tabOpener = [&](std::string_view url, std::string*) {
        tabs.emplace_back(url);
        return true;
    };
    // Cleared so that the count below covers just the next launch.
    log.clear();
    auto& gz = behaviour<Gamezopid>();
    gz.passData("http://example.org/games");
    EXPECT_EQ(tabs, (std::vector<std::string>{"http://example.org/games"}));
    // One passData leaves this exact line twice in the log.
    EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "Launched URL"), 2);
    // A failing opener gives its reason through the second argument; the reason is logged and the
    // host opens the page, raising its count from 1 to 2.
    CustomTabs::tabOpener = [](std::string_view, std::string* e) {
        *e = "the browser is not installed";
        return false;
    };
    CustomTabs::LaunchURL(rt, "https://example.org/x");
    EXPECT_TRUE(log.contains("the browser is not installed"));
    EXPECT_EQ(host->opened.size(), 2u);
    // Without an opener, an address that slipped past the check would show up in host->opened, so
    // the unchanged count is meaningful.
    CustomTabs::tabOpener = nullptr;
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://a b", "https://x\"y", "https://", "ftp://x"})
        CustomTabs::LaunchURL(rt, bad);
    EXPECT_EQ(host->opened.size(), 2u);
    // The scheme must be in lower case, and a line break or quote anywhere refuses the address; a
    // query string is accepted.
    struct Case {
        const char* url;
        bool web;
    } cases[] = {{"https://example.org", true}, {"http://a.b/c?d=e&f", true}, {"HTTPS://x", false},
                 {"https://x\ny", false},       {"mailto:a@b", false},        {"https://x'y", false}};
    for (auto& c : cases) EXPECT_EQ(platform::isWebAddress(c.url), c.web) << c.url;
}
