// The home screen's manager.
#include "menus/start_manager.h"

#include "platform/runtime.h"
#include "platform/ui.h"
#include "state/level_state.h"

namespace menus {

namespace {

bool shown(const platform::Node* n) {
    return n && n->activeSelf();
}
void show(platform::Node* n, bool on) {
    if (n) n->setActive(on);
}

}  // namespace

void StartManager::onCreated() {
    auto& prefs = runtime().prefs();
    bool medium = state::worldLockShown(prefs, 1);
    show(mLock, medium);
    // The picture is turned to full white only when its world shows no lock; otherwise it keeps
    // the colour it already has.
    if (!medium && pool) pool->color = {1, 1, 1, 1};
    bool hard = state::worldLockShown(prefs, 2);
    show(hLock, hard);
    if (!hard && expert) expert->color = {1, 1, 1, 1};
}

void StartManager::onFirstRun() {
    show(panelExit, false);
    if (runtime().host().keepAwake) runtime().host().keepAwake(true);
    if (openLevelsOnEntry) {
        // The flag is static and outlives this screen, so it is cleared on use; left set, later
        // visits would open on the level panel too.
        openLevelsOnEntry = false;
        show(panelMode, false);
        show(panelLevels, true);
    }
}

void StartManager::onFrame() {
    if (runtime().input().backDown()) backKey();
}

// The first match wins, so one press closes one panel. With settings open over the modes, the
// first press closes settings, the second the modes, the third opens the quit question and the
// fourth closes it.
void StartManager::backKey() {
    if (shown(congratulationPanel)) {
        OnButton();
        show(congratulationPanel, false);
    } else if (shown(panelAlert)) {
        show(panelAlert, false);
    } else if (shown(panelSetting)) {
        OnButton();
        show(panelSetting, false);
    } else if (shown(panelRate)) {
        OnButton();
        show(panelRate, false);
    } else if (shown(panelLevels)) {
        show(panelLevels, false);
        show(panelMode, true);
    } else if (shown(panelMode)) {
        show(panelMode, false);
    } else if (shown(panelExit)) {
        OnButton();
        botonCancelDown();
    } else {
        // The bars are hidden here because botonExitDown() leaves them alone; the OnButton() call
        // in the quit row brings them back.
        OffButton();
        botonExitDown();
    }
}

void StartManager::setInteractable(platform::Node* n, bool on) {
    if (!n) return;
    // A node without a Selectable is left unchanged.
    if (auto* s = n->get<platform::Selectable>()) s->interactable = on;
}

// Play and Settings are disabled while the question is up; botonCancelDown() must re-enable the
// same two controls, or they stay dead.
void StartManager::botonExitDown() {
    setInteractable(PlayButton, false);
    setInteractable(SettingsButton, false);
    show(panelExit, true);
}

void StartManager::botonCancelDown() {
    setInteractable(PlayButton, true);
    setInteractable(SettingsButton, true);
    show(panelExit, false);
}

void StartManager::botonCheckOkDown() {
    runtime().requestQuit();
}

void StartManager::OffButton() {
    show(bottom, false);
    show(left, false);
}

void StartManager::OnButton() {
    show(bottom, true);
    show(left, true);
}

bool StartManager::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch(this, name, arg,
                              {{"botonExitDown", &StartManager::botonExitDown},
                               {"botonCancelDown", &StartManager::botonCancelDown},
                               {"botonCheckOkDown", &StartManager::botonCheckOkDown},
                               {"OffButton", &StartManager::OffButton},
                               {"OnButton", &StartManager::OnButton}});
}

}  // namespace menus
