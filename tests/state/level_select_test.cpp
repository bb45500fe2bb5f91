// Level-select screen and world records: the level launch with its access check and page
// preference, pack reset/open, the completion record and its cache, the level buttons' looks
// with their retry, the grid numbering and the rotation-help rule.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "state/level_state.h"
#include "state/prefs_keys.h"

using namespace state;
using platform::Node;

namespace {

// Fixture with a bare runtime and two screens: "Game" is where a level launch leads, "Empty" is a
// blank one to return to. Tests build nodes by hand, call the components' button methods and run
// frames where an effect needs time. The chosen pack, world and level and the record cache are
// static fields, while the preferences belong to the runtime, so a test that runs several cases
// has to clear or set both kinds.
class StateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        rt.registerScreen("Game", [](platform::Runtime& r) { r.createNode("game"); });
        rt.registerScreen("Empty", [](platform::Runtime&) {});
    }
    void frame(float dt = 0.05f) { rt.frame(dt); }
    // Runs whole frames of 0.05 s. The small margin absorbs rounding in the running sum, so
    // advance(0.15f) gives three frames and not a fourth.
    void advance(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) frame();
    }
    platform::PreferenceStore& prefs() { return rt.prefs(); }
    SelectLevel& selectLevel() {
        Node& n = rt.createNode("SelectLevel");
        return n.add<SelectLevel>();
    }
    platform::Runtime rt;
};

}  // namespace

// Completed with two arguments reads a record and with three offers a new one, which is stored
// only when higher: after 9, an offer of 5 changes nothing and 10 replaces it.
TEST_F(StateFixture, CompletedRecordIsReadOnceAndNeverLowered) {
    platform::log::Capture log;
    EXPECT_EQ(LevelButton::Completed(prefs(), 0), 0);  // missing reads 0
    EXPECT_TRUE(log.contains("0world is"));
    LevelButton::Completed(prefs(), 0, 9);
    EXPECT_EQ(prefs().getInt("EASY-Completed"), 9);
    LevelButton::Completed(prefs(), 0, 5);  // replaying an earlier level
    EXPECT_EQ(prefs().getInt("EASY-Completed"), 9);
    EXPECT_EQ(LevelButton::Completed(prefs(), 0), 9);
    LevelButton::Completed(prefs(), 0, 9);
    EXPECT_EQ(LevelButton::Completed(prefs(), 0), 9);
    LevelButton::Completed(prefs(), 0, 10);
    EXPECT_EQ(prefs().getInt("EASY-Completed"), 10);
    // Other worlds keep their own records.
    EXPECT_EQ(LevelButton::Completed(prefs(), 1), 0);
    // Reading a missing record gives 0 without creating its key.
    EXPECT_FALSE(prefs().hasKey("MEDIUM-Completed"));
    LevelButton::Completed(prefs(), 2, 3);
    EXPECT_EQ(prefs().getInt("HARD-Completed"), 3);
}

// The first read fills the cache with 21, which then hides the 4 written directly to the
// preferences. Code that writes these keys without going through Completed must therefore also
// reset the cache.
TEST_F(StateFixture, CompletedReadsTheStoredRecordOnceThenTheCache) {
    prefs().setInt("MEDIUM-Completed", 21);
    EXPECT_EQ(LevelButton::Completed(prefs(), 1), 21);
    prefs().setInt("MEDIUM-Completed", 4);  // written behind the cache's back
    EXPECT_EQ(LevelButton::Completed(prefs(), 1), 21);
    // -1 marks a world as not read yet; 0 could not serve, being a valid record.
    LevelButton::completedCache = {-1, -1, -1};
    EXPECT_EQ(LevelButton::Completed(prefs(), 1), 4);
}

// Worlds run from 0 to 2, so -1 and 3 are the nearest values outside on either side.
TEST_F(StateFixture, CompletedWithAWorldOutsideTheTableStoresNothing) {
    platform::log::Capture log;
    EXPECT_EQ(LevelButton::Completed(prefs(), 3), 0);
    LevelButton::Completed(prefs(), -1, 7);
    LevelButton::Completed(prefs(), 3, 7);
    // Comparing with an empty store catches a stray key under any name, not just the expected
    // ones.
    EXPECT_EQ(prefs().serialize(), platform::PreferenceStore().serialize());
    EXPECT_TRUE(log.contains("There is no world 3"));
}

TEST_F(StateFixture, LevelLaunchNumbersAccessAndPage) {
    // The global level is the button number plus 50 for each pack before it: pack 2 button 20
    // gives 50 + 20 = 70, and pack 4 button 7 gives 150 + 7 = 157.
    struct Case {
        int pack, button;
        int storedLevelMax;  // -1: missing
        int previousLevel;   // SelectLevel.level before the press
        int nivel;           // PlayMonitor.nivelActual afterwards
        bool access;
        // A page covers ten buttons, so 11 and 20 are both on page 2 and 41 is on page 5; only
        // button 10 departs from this.
        int page;  // stored "panelP" + pack; 0: not written
    };
    // Access reaches one level past the stored maximum, which defaults to 50 * (pack - 1) when
    // missing. With 156 stored, level 157 is granted; with nothing stored, pack 4 starts from 150,
    // so 151 is granted and 157 refused.
    const Case cases[] = {
        {1, 1, -1, 0, 1, true, 1},   // fresh install, EASY level 1
        {1, 0, -1, 7, 0, true, 1},   // button 0 plays global level 0
        {1, 2, -1, 0, 2, false, 0},  // locked on a fresh install: no page written
        {1, 9, 8, 0, 9, true, 1},       {1, 10, 9, 0, 10, true, 2},  // button 10 counts as 11 for the page
        {1, 11, 10, 0, 11, true, 2},    {1, 41, 40, 0, 41, true, 5},
        {2, 1, -1, 0, 51, true, 1},  // MEDIUM level 1 with the pack default 50
        {2, 20, 69, 0, 70, true, 2},    {4, 7, 156, 0, 157, true, 1},  // HARD button 7 plays global level 157
        {4, 7, -1, 0, 157, false, 0},   {4, 1, -1, 0, 151, true, 1},
        {3, 5, -1, 12, 12, true, 1},     // a pack no world plays keeps the previous level ...
        {3, 5, -1, 150, 150, false, 0},  // ... and still checks access against it (default 100)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("pack " + std::to_string(c.pack) + " button " + std::to_string(c.button));
        // Clearing the preferences keeps the "missing" and "not written" cases independent of what
        // earlier cases stored.
        rt.prefs().deleteAll();
        if (c.storedLevelMax >= 0) keys::setLevelMax(prefs(), c.pack, c.storedLevelMax);
        ModeManager::parte = c.pack;
        SelectLevel& sl = selectLevel();
        sl.level = c.previousLevel;
        // No case expects -5, so a launch that failed to set the level would show.
        PlayMonitor::nivelActual = -5;
        sl.Level(c.button);
        EXPECT_EQ(LevelButton::current_level, c.button);
        EXPECT_EQ(sl.level, c.nivel);
        EXPECT_EQ(PlayMonitor::nivelActual, c.nivel);
        EXPECT_EQ(sl.accesoPermitido, c.access);
        EXPECT_EQ(prefs().hasKey(keys::panelPage(c.pack)), c.page != 0);
        if (c.page) {
            EXPECT_EQ(keys::getPanelPage(prefs(), c.pack), c.page);
        }
        frame();
        EXPECT_EQ(rt.currentScreen(), "Game");  // the level starts whatever the check found
        // Leaving "Game" makes the next case prove its own launch.
        rt.loadScreenNow("Empty");
    }
}

// With pack 0 the button number plays no part: the level stays at the earlier 30 and access is
// refused, yet that level is still handed to PlayMonitor.
TEST_F(StateFixture, LevelLaunchWithoutAPackOpensTheLevelAndStoresNothing) {
    ModeManager::parte = 0;
    SelectLevel& sl = selectLevel();
    sl.level = 30;
    platform::log::Capture log;
    sl.Level(4);
    EXPECT_EQ(PlayMonitor::nivelActual, 30);
    EXPECT_FALSE(sl.accesoPermitido);
    EXPECT_TRUE(log.contains("There is no pack 0"));
    EXPECT_EQ(prefs().serialize(), platform::PreferenceStore().serialize());
}

TEST_F(StateFixture, PackResetAndOpenStoreTheProgress) {
    SelectLevel& sl = selectLevel();
    for (int p = 1; p <= 11; ++p) {
        ModeManager::parte = p;
        sl.botonOpenDown();
        // Opening pack 2 stores 100, its last level, and resetting it stores 50, the level before
        // its first. From pack 8 on, both buttons store the same number. The default of -1 tells a
        // missing key from the 0 that resetting pack 1 stores.
        EXPECT_EQ(prefs().getInt(keys::levelMaxP(p), -1), p <= 7 ? 50 * p : 50 * (p - 1)) << p;
        sl.botonRestartDown();
        EXPECT_EQ(prefs().getInt(keys::levelMaxP(p), -1), 50 * (p - 1)) << p;
    }
    ModeManager::parte = 8;
    sl.botonOpenDown();
    EXPECT_EQ(prefs().getInt("levelMaxP8"), 350);
    // An opened pack lets the launch grant access to every level of it.
    ModeManager::parte = 2;
    // The loop left pack 2 reset to 50, which would grant no level above 51; opening it raises the
    // maximum to 100, exactly the level button 50 plays.
    sl.botonOpenDown();
    sl.Level(50);
    EXPECT_TRUE(sl.accesoPermitido);
    EXPECT_EQ(PlayMonitor::nivelActual, 100);
}

TEST_F(StateFixture, SelectLevelActivationClearsTheSwitchesAndNamesTheWorld) {
    Node& header = rt.createNode("header");
    auto& text = header.add<platform::Text>();
    Node& n = rt.createNode("select");
    // The node stays inactive while the header is linked and the switches are turned on, so that
    // activating it later has a label to fill and something to clear.
    n.setActive(false);
    auto& sl = n.add<SelectLevel>();
    sl.header1 = &text;
    sl.botonDesignDown2();
    sl.botonDesignSolucion();
    EXPECT_EQ(SelectLevel::var_design, 2);
    EXPECT_EQ(SelectLevel::var_solucion, 1);
    LevelButton::current_world = 2;
    n.setActive(true);
    EXPECT_EQ(SelectLevel::me, &sl);
    EXPECT_EQ(SelectLevel::var_design, 0);
    EXPECT_EQ(SelectLevel::var_solucion, 0);
    EXPECT_EQ(text.text, "HARD");
    sl.botonDesignDown();
    EXPECT_EQ(SelectLevel::var_design, 1);
    // The static pointer to the screen must be null once the screen is gone, or later callers
    // would use a destroyed component.
    rt.remove(n);
    frame();
    EXPECT_EQ(SelectLevel::me, nullptr);
}

// Pack and world are separate numbers set by separate calls: HARD is pack 4 but world 2. Both
// operations are reached by name with an integer argument.
TEST_F(StateFixture, WorldButtonsSetPackWorldAndShowThePanel) {
    Node& panel = rt.createNode("levels");
    panel.setActive(false);
    Node& n = rt.createNode("mode");
    auto& mm = n.add<ModeManager>();
    mm.levels = &panel;
    EXPECT_TRUE(mm.callOperation("botonPartDown", 4));
    EXPECT_TRUE(mm.callOperation("SetWorld", 2));
    EXPECT_EQ(ModeManager::parte, 4);
    EXPECT_EQ(LevelButton::current_world, 2);
    EXPECT_TRUE(panel.activeSelf());
}

namespace {

// A level-select grid: pages holding rows of buttons, each button node with a Button, an Image,
// and the shadow/face labels.
struct Grid {
    Node* root = nullptr;
    // In creation order, row by row, so the button at index i is expected to get number i + 1.
    std::vector<LevelButton*> buttons;
    // Three separate sprite objects, so comparing pointers tells which look a button took.
    std::shared_ptr<platform::Sprite> locked = std::make_shared<platform::Sprite>();
    std::shared_ptr<platform::Sprite> open = std::make_shared<platform::Sprite>();
    std::shared_ptr<platform::Sprite> done = std::make_shared<platform::Sprite>();
};

// Builds the whole grid in one batch, within which each LevelButton also gets its labels and
// sprites. Content is what numbers the buttons; without it they keep number 0 until a test adds
// it.
Grid buildGrid(platform::Runtime& rt, int rows, int perRow, bool withContent) {
    Grid g;
    rt.buildBatch([&] {
        g.root = &rt.createNode("grid");
        for (int r = 0; r < rows; ++r) {
            Node& row = rt.createNode("row" + std::to_string(r), g.root);
            for (int i = 0; i < perRow; ++i) {
                // All button nodes share one name, so their numbers can come only from their place
                // in the tree.
                Node& b = rt.createNode("b", &row);
                b.add<platform::Image>();
                b.add<platform::Button>();
                Node& shadow = rt.createNode("shadow", &b);
                Node& face = rt.createNode("face", &b);
                // The Image and Button are already on the node at this point. Their links in
                // LevelButton are not set here, so the component has to find them itself.
                auto& lb = b.add<LevelButton>();
                lb.shadow = &shadow.add<platform::Text>();
                lb.face = &face.add<platform::Text>();
                lb.locked = g.locked;
                lb.unlocked = g.open;
                lb.completed = g.done;
                g.buttons.push_back(&lb);
            }
        }
        if (withContent) g.root->add<Content>();
    });
    return g;
}

}  // namespace

// Numbering carries on across rows: the first button of the second row, at index 3, gets number 4.
// No frame is run, so numbers and labels must be ready as soon as the grid is built.
TEST_F(StateFixture, GridNumbersButtonsAcrossRowsInOrder) {
    Grid g = buildGrid(rt, 2, 3, true);
    for (std::size_t i = 0; i < g.buttons.size(); ++i) {
        EXPECT_EQ(g.buttons[i]->id(), static_cast<int>(i) + 1);
        EXPECT_EQ(g.buttons[i]->shadow->text, std::to_string(i + 1));
        EXPECT_EQ(g.buttons[i]->face->text, std::to_string(i + 1));
    }
}

TEST_F(StateFixture, ButtonLooksFollowTheRecordOfTheCurrentWorld) {
    struct Case {
        int world;
        int record;
        bool dev;
    };
    const Case cases[] = {{0, 0, false}, {1, 3, false}, {2, 5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("world " + std::to_string(c.world));
        // The static state is reset together with the preferences, because a cached record could
        // hide the one stored for this case. The world and developer flag are set again after it.
        resetLevelState();
        rt.prefs().deleteAll();
        if (c.record) keys::setWorldCompleted(prefs(), c.world, c.record);
        // 40 exceeds the eight buttons, so reading the wrong world would make all of them look
        // completed.
        keys::setWorldCompleted(prefs(), (c.world + 1) % 3, 40);  // another world's record plays no part
        LevelButton::current_world = c.world;
        GameController::is_dev_mode = c.dev;
        Grid g = buildGrid(rt, 1, 8, true);
        advance(0.15f);  // the buttons were activated before the grid numbered them: one retry
        for (LevelButton* b : g.buttons) {
            const int id = b->id();
            // With a record of 3, buttons 1 to 3 are completed, 4 is open and 5 to 8 are locked.
            ButtonLook want = id <= c.record       ? ButtonLook::Completed
                              : id == c.record + 1 ? ButtonLook::Open
                                                   : ButtonLook::Locked;
            EXPECT_EQ(b->look(), want) << id;
            // Developer mode only makes locked buttons pressable; their look, sprite and colour
            // stay those of a locked button.
            EXPECT_EQ(b->button->interactable, want != ButtonLook::Locked || c.dev) << id;
            auto sprite = want == ButtonLook::Completed ? g.done
                          : want == ButtonLook::Open    ? g.open
                                                        : g.locked;
            EXPECT_EQ(b->image->sprite, sprite) << id;
            auto colour = want == ButtonLook::Completed ? b->completedColor
                          : want == ButtonLook::Open    ? b->unlockedColor
                                                        : b->lockedColor;
            EXPECT_EQ(b->face->color, colour) << id;
        }
        rt.remove(*g.root);
        frame();
    }
}

// Number 0 means not numbered yet. Such a button keeps checking instead of settling on a look, so
// the grid may be numbered at any later time.
TEST_F(StateFixture, UnnumberedButtonRetriesUntilTheGridNumbersIt) {
    platform::log::Capture log;
    Grid g = buildGrid(rt, 1, 2, false);  // activated before anything numbered them
    EXPECT_TRUE(log.contains("0id che"));
    EXPECT_FALSE(g.buttons[0]->stateApplied());
    advance(0.3f);
    EXPECT_FALSE(g.buttons[0]->stateApplied());  // still retrying
    g.root->add<Content>();
    // The number is there at once, but the look follows only when the button next retries, hence
    // the frames below.
    EXPECT_EQ(g.buttons[1]->id(), 2);
    advance(0.15f);
    EXPECT_TRUE(g.buttons[0]->stateApplied());
    EXPECT_TRUE(log.contains("1id che"));
    // With no stored record the first button is open and the second locked.
    EXPECT_EQ(g.buttons[0]->look(), ButtonLook::Open);
    EXPECT_EQ(g.buttons[1]->look(), ButtonLook::Locked);
    EXPECT_FALSE(g.buttons[1]->button->interactable);
}

TEST_F(StateFixture, ButtonPressShowsLoadingAndLaunchesItsLevel) {
    int loading = 0;
    StateLinks::showLoading = [&] { ++loading; };
    ModeManager::parte = 4;
    LevelButton::current_world = 2;
    // The buttons are given no link to this screen, so it has to exist before the click.
    SelectLevel& sl = selectLevel();
    Grid g = buildGrid(rt, 1, 7, true);
    // Index 6 is button 7, which in pack 4 is level 150 + 7 = 157.
    g.buttons[6]->button->click();
    EXPECT_EQ(loading, 1);
    EXPECT_EQ(LevelButton::current_level, 7);
    EXPECT_EQ(sl.level, 157);
    EXPECT_EQ(PlayMonitor::nivelActual, 157);
    frame();
    EXPECT_EQ(rt.currentScreen(), "Game");
}

// Level 15 lies beyond the fresh limit of 1, so access is refused and the page is not stored, but
// the level is launched all the same.
TEST_F(StateFixture, DevModeLockedButtonLaunchesWithoutWritingThePage) {
    GameController::is_dev_mode = true;
    ModeManager::parte = 1;
    SelectLevel& sl = selectLevel();
    Grid g = buildGrid(rt, 1, 15, true);
    // The buttons need a retry before the developer flag can show in their interactable state.
    advance(0.15f);
    ASSERT_TRUE(g.buttons[14]->button->interactable);
    g.buttons[14]->button->click();
    EXPECT_FALSE(sl.accesoPermitido);
    EXPECT_EQ(PlayMonitor::nivelActual, 15);
    EXPECT_FALSE(prefs().hasKey("panelP1"));
}

// A stored 1 means the help was dismissed. The listed levels override that: they show the help and
// set the value to 0. On other levels the dismissal holds, and a missing value counts as not
// dismissed.
TEST_F(StateFixture, RotationHelpRule) {
    struct Case {
        int nivel;
        int stored;
        bool shown;
        int storedAfter;
    };  // stored -1: missing
    const Case cases[] = {
        {7, 1, true, 0},    // level 7 after the player dismissed the help: shown again
        {8, 1, false, 1},   // level 8 after the dismissal: hidden
        {8, -1, true, -1},  // fresh install: shown, nothing written
        {1, 1, true, 0},   {2, 1, true, 0},    {51, 1, true, 0},  {52, 1, true, 0},  {251, 1, true, 0},
        {401, 1, true, 0}, {402, 1, true, 0},  {403, 1, true, 0}, {451, 1, true, 0}, {452, 1, true, 0},
        {3, 1, false, 1},  {151, 1, false, 1}, {0, 1, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.nivel));
        rt.prefs().deleteAll();
        if (c.stored >= 0) keys::setHelpRotation(prefs(), c.stored);
        PlayMonitor::nivelActual = c.nivel;
        PlayMonitor::piezasMovibles = false;
        int turnResets = 0;
        // Set anew in each pass because it captures that pass's counter.
        StateLinks::resetBoardTurn = [&] { ++turnResets; };
        Node& overlay = rt.createNode("helpRotate");
        // The overlay starts in the opposite state, so the check fails if the monitor leaves it
        // alone.
        overlay.setActive(!c.shown);
        Node& n = rt.createNode("monitor");
        // The overlay is linked after the component is created, so its state is checked only after
        // a frame.
        n.add<PlayMonitor>().helpRotate = &overlay;
        EXPECT_TRUE(PlayMonitor::piezasMovibles);  // set when created
        PlayMonitor::piezasMovibles = false;
        frame();
        EXPECT_TRUE(PlayMonitor::piezasMovibles);  // and again when it first runs
        EXPECT_EQ(turnResets, 1);
        EXPECT_EQ(overlay.activeSelf(), c.shown);
        // The default of -1 shows whether the key was left unwritten.
        EXPECT_EQ(prefs().getInt("helpRotation", -1), c.storedAfter);
        rt.remove(n);
        rt.remove(overlay);
        frame();
    }
}

// Each later world is gated by the record of the one before it: MEDIUM looks at EASY, and HARD at
// MEDIUM. An EASY record of 19 is one short and 20 is enough, but it does nothing for HARD.
TEST_F(StateFixture, WorldLocksOnTheHomeScreen) {
    // Fresh install: MEDIUM and HARD locked.
    EXPECT_FALSE(worldLockShown(prefs(), 0));
    EXPECT_TRUE(worldLockShown(prefs(), 1));
    EXPECT_TRUE(worldLockShown(prefs(), 2));
    LevelButton::Completed(prefs(), 0, 19);
    EXPECT_TRUE(worldLockShown(prefs(), 1));
    LevelButton::Completed(prefs(), 0, 20);  // completing EASY level 20 opens MEDIUM
    EXPECT_FALSE(worldLockShown(prefs(), 1));
    EXPECT_TRUE(worldLockShown(prefs(), 2));
    GameController::is_dev_mode = true;
    platform::log::Capture log;
    // HARD opens here although MEDIUM has no record, so the flag alone decides.
    EXPECT_FALSE(worldLockShown(prefs(), 2));
    EXPECT_TRUE(log.contains("1world is"));  // the record is read in developer mode too
}
