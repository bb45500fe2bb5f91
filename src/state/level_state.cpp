/*
 * Carries the player's choice from the home screen to the game screen through class statics, with
 * progress kept in the preference store. ModeManager sets the pack and world, Content numbers the
 * grid, and a click on a LevelButton reaches SelectLevel::Level by way of Load. That turns the
 * button number into a global level, compares it with the pack's progress, puts it in
 * PlayMonitor::nivelActual and loads "Game", where PlayMonitor prepares dragging and the rotation
 * help. Completion records pass through a per-world cache, so writes must go through
 * LevelButton::Completed to keep cache and store in step.
 */
#include "state/level_state.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "state/play_monitor.h"
#include "state/prefs_keys.h"

namespace state {

void StateLinks::reset() {
    // Assigning nullptr empties the hook, so callers that test it first simply skip the call.
    resetBoardTurn = nullptr;
    showLoading = nullptr;
    playSound = nullptr;
}

// --- PlayMonitor ---

bool alwaysShowsRotationHelp(int nivel) {
    static constexpr std::array<int, 11> kLevels{1, 2, 7, 51, 52, 251, 401, 402, 403, 451, 452};
    return std::find(kLevels.begin(), kLevels.end(), nivel) != kLevels.end();
}

bool rotationHelpRule(platform::PreferenceStore& prefs, int nivel) {
    // The write comes before the read, so a listed level always answers true: level 7 with a
    // stored 1 becomes 0 and shows the help, while level 8 with a stored 1 does not. The 0 stays
    // stored, so later levels show the help as well until another value is written.
    if (alwaysShowsRotationHelp(nivel)) keys::setHelpRotation(prefs, 0);
    return keys::getHelpRotation(prefs) == 0;
}

void PlayMonitor::onCreated() {
    piezasMovibles = true;
}

void PlayMonitor::onFirstRun() {
    piezasMovibles = true;
    if (StateLinks::resetBoardTurn) StateLinks::resetBoardTurn();
    // nivelActual must already hold the new level here; doCallGame() sets it before it loads the
    // screen.
    bool show = rotationHelpRule(runtime().prefs(), nivelActual);
    if (helpRotate) helpRotate->setActive(show);
}

// --- ModeManager ---

void ModeManager::botonPartDown(int part) {
    // The pack is stored before the panel is switched on, so code that runs during activation
    // already reads the new pack.
    parte = part;
    if (levels) levels->setActive(true);
}

void ModeManager::SetWorld(int w) {
    // Nothing is refreshed here: the header and the button looks read the world when they are next
    // activated.
    LevelButton::current_world = w;
}

bool ModeManager::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch(
        this, name, arg,
        {{"botonPartDown", &ModeManager::botonPartDown}, {"SetWorld", &ModeManager::SetWorld}});
}

// --- LevelButton ---

int LevelButton::Completed(platform::PreferenceStore& prefs, int world) {
    if (!validWorld(world)) {
        platform::log::write("There is no world " + std::to_string(world) +
                             "; its completion record reads 0.");
        return 0;
    }
    // A negative entry means not read yet. After the first read the store is not consulted again,
    // so a record changed there directly stays unseen until the entry is reset to -1.
    if (completedCache[world] < 0) completedCache[world] = keys::getWorldCompleted(prefs, world);
    platform::log::write(std::to_string(world) + "world is");
    return completedCache[world];
}

void LevelButton::Completed(platform::PreferenceStore& prefs, int world, int level) {
    if (!validWorld(world)) {
        platform::log::write("There is no world " + std::to_string(world) + "; level " +
                             std::to_string(level) + " is not recorded.");
        return;
    }
    // The record only rises: with 5 stored, levels 3 and 5 change nothing and level 6 updates both
    // store and cache.
    if (Completed(prefs, world) < level) {
        keys::setWorldCompleted(prefs, world, level);
        completedCache[world] = level;
    }
}

// Changes the texts only. The look follows when applyState() next runs, on activation or through
// its retry.
void LevelButton::setId(int id) {
    id_ = id;
    std::string text = std::to_string(id);
    if (shadow) shadow->text = text;
    if (face) face->text = shadow ? shadow->text : text;
}

void LevelButton::onCreated() {
    if (!button) button = node().get<platform::Button>();
    if (!image) image = node().get<platform::Image>();
    // The flag keeps the listener single if this runs again; a second one would launch the level
    // twice per press.
    if (button && !clickBound_) {
        button->onClick.addListener(platform::callOperation(*this, "Load"));
        clickBound_ = true;
    }
}

void LevelButton::onActivated() {
    applied_ = false;
    applyState();
}

void LevelButton::onDeactivated() {
    applied_ = false;
}

void LevelButton::applyState() {
    platform::log::write(std::to_string(id_) + "id che");
    if (id_ == 0) {
        // The grid has not numbered this button yet: try again shortly (one retry chain at a time).
        if (!retryPending_) {
            retryPending_ = true;
            invokeLater(0.1f, [this] {
                // Cleared before the new attempt, so that applyState() can schedule another one
                // while the id is still 0.
                retryPending_ = false;
                applyState();
            });
        }
        return;
    }
    int c = Completed(runtime().prefs(), current_world);
    look_ = buttonLook(id_, c);
    applied_ = true;
    // The locked sprite and colour are the starting choice; only the Completed and Open looks
    // replace them.
    const std::shared_ptr<platform::Sprite>* sprite = &locked;
    const platform::Color* colour = &lockedColor;
    if (look_ == ButtonLook::Completed) {
        sprite = &completed;
        colour = &completedColor;
    } else if (look_ == ButtonLook::Open) {
        sprite = &unlocked;
        colour = &unlockedColor;
    }
    // Developer mode is read at this moment, so switching it later affects the button only after
    // applyState() runs again.
    if (button) button->interactable = buttonTakesPresses(look_, GameController::is_dev_mode);
    if (image) image->sprite = *sprite;
    if (face) face->color = *colour;
}

void LevelButton::Load() {
    if (StateLinks::showLoading) StateLinks::showLoading();
    if (SelectLevel::me) SelectLevel::me->Level(id_);
}

bool LevelButton::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch(this, name, arg, {{"Load", &LevelButton::Load}});
}

// --- Content ---

void Content::onCreated() {
    // The counter runs on across the children: if the first holds 20 buttons, the second starts at
    // 21. Reordering nodes therefore changes which level a button opens.
    int next = 1;
    for (platform::Node* child : node().children())
        for (platform::Node* grandchild : child->children())
            for (LevelButton* b : grandchild->getAll<LevelButton>()) b->setId(next++);
}

// --- SelectLevel ---

void SelectLevel::onCreated() {
    me = this;
}

void SelectLevel::onRemoved() {
    // Clears the pointer only if it is still this instance, so a late removal does not wipe out a
    // newer screen that has registered itself.
    if (me == this) me = nullptr;
}

void SelectLevel::onActivated() {
    // The designer and solution switches last for one visit; each activation of the screen turns
    // them off.
    var_design = 0;
    var_solucion = 0;
    if (header1) header1->text = std::string(worldName(LevelButton::current_world));
}

void SelectLevel::botonDesignDown() {
    var_design = 1;
}
void SelectLevel::botonDesignDown2() {
    var_design = 2;
}
void SelectLevel::botonDesignSolucion() {
    var_solucion = 1;
}

void SelectLevel::Level(int numlevel) {
    LevelButton::current_level = numlevel;
    accesoPermitido = false;
    // Button 10 counts as 11 for the page preference only; the level itself is still worked out
    // from numlevel.
    numlevel1 = numlevel == 10 ? 11 : numlevel;
    const int p = ModeManager::parte;
    // A pack that belongs to no world keeps the earlier or configured `level`. The value must be
    // settled before the two calls below, which both read it.
    if (worldOfPack(p) >= 0) level = globalLevel(p, numlevel);
    doControlAcceso();
    doCallGame();
}

void SelectLevel::doControlAcceso() {
    const int p = ModeManager::parte;
    if (!validPack(p)) {
        platform::log::write("There is no pack " + std::to_string(p) +
                             "; the level opens without an access check.");
        return;
    }
    auto& prefs = runtime().prefs();
    levelMax = keys::getLevelMaxAtLaunch(prefs, p);
    // One level beyond the stored progress passes: with levelMax 4, level 5 sets the flag and
    // saves the page, while level 6 leaves both as they were.
    if (levelMax + 1 >= level) {
        accesoPermitido = true;
        PlayMonitor::nivelActual = level;
        keys::setPanelPage(prefs, p, pageOfButton(numlevel1));
    }
}

void SelectLevel::doCallGame() {
    PlayMonitor::nivelActual = level;
    runtime().loadScreen("Game");
}

namespace {
// Stores the current pack's progress as `progressOf` gives it; `verb` names the control in the log
// line for a pack outside 1 … 11.
void storeCurrentPackProgress(platform::PreferenceStore& prefs, int (*progressOf)(int), const char* verb) {
    const int p = ModeManager::parte;
    if (!validPack(p)) {
        platform::log::write("There is no pack " + std::to_string(p) + " to " + verb + ".");
        return;
    }
    // Reset and open share this path and differ only in the function that supplies the value for
    // the pack.
    keys::setLevelMax(prefs, p, progressOf(p));
}
}  // namespace

void SelectLevel::botonRestartDown() {
    storeCurrentPackProgress(runtime().prefs(), packProgressStart, "reset");
}

void SelectLevel::botonOpenDown() {
    storeCurrentPackProgress(runtime().prefs(), packProgressOpen, "open");
}

bool SelectLevel::callOperation(std::string_view name, const platform::OpArg& arg) {
    // The strings are the names callers pass in, so renaming a method must leave its string
    // unchanged.
    return platform::dispatch(this, name, arg,
                              {{"botonDesignDown", &SelectLevel::botonDesignDown},
                               {"botonDesignDown2", &SelectLevel::botonDesignDown2},
                               {"botonDesignSolucion", &SelectLevel::botonDesignSolucion},
                               {"Level", &SelectLevel::Level},
                               {"doControlAcceso", &SelectLevel::doControlAcceso},
                               {"doCallGame", &SelectLevel::doCallGame},
                               {"botonRestartDown", &SelectLevel::botonRestartDown},
                               {"botonOpenDown", &SelectLevel::botonOpenDown}});
}

// --- GameController ---

void GameController::onRemoved() {
    if (me == this) me = nullptr;
}

bool worldLockShown(platform::PreferenceStore& prefs, int world) {
    // World 0 has no predecessor, so it returns before world - 1 is used.
    if (world <= 0 || !validWorld(world)) return false;
    // The record is read (and logged) before developer mode is looked at.
    const int record = LevelButton::Completed(prefs, world - 1);
    return worldLocked(world, record, GameController::is_dev_mode);
}

void resetLevelState() {
    PlayMonitor::nivelActual = 0;
    PlayMonitor::piezasMovibles = true;
    ModeManager::parte = 1;
    LevelButton::current_world = 0;
    LevelButton::current_level = 0;
    // Setting -1 forces a fresh read of each world's record; the preference store itself is left
    // alone.
    LevelButton::completedCache = {-1, -1, -1};
    SelectLevel::me = nullptr;
    SelectLevel::var_design = 0;
    SelectLevel::var_solucion = 0;
    SelectLevel::ventana = 1;
    GameController::me = nullptr;
    GameController::is_dev_mode = false;
    // Empties the hooks too, so subsystems have to fill them again before their calls take effect.
    StateLinks::reset();
    resetMonitorState();
}

}  // namespace state
