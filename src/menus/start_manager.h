// The home screen's manager: the lock badges over the two higher worlds, the quit question, the
// button bars, keeping the screen awake, and the back key's cascade of panels:
//   1 congratulation shown  → OnButton, hide it        5 level panel shown → hide it, show modes
//   2 alert shown           → hide it                  6 mode panel shown  → hide it
//   3 settings shown        → OnButton, hide it        7 quit panel shown  → OnButton, botonCancelDown
//   4 rating shown          → OnButton, hide it        8 otherwise         → OffButton, botonExitDown
// Only the quit panel's confirm control (botonCheckOkDown) quits the app.
//
// All nodes are configured on the screen; a missing node is skipped (its row never matches).
#pragma once

#include <string_view>

#include "platform/behaviour.h"

namespace platform {
class Image;
class Button;
}  // namespace platform

namespace menus {

class StartManager : public platform::Behaviour {
public:
    // The home screen opens on the level panel of the current world once (set when a level is
    // left for the level grid; cleared when the home screen has used it).
    static inline bool openLevelsOnEntry = false;

    platform::Node* panelExit = nullptr;
    platform::Node* panelSetting = nullptr;
    platform::Node* panelRate = nullptr;
    platform::Node* panelMode = nullptr;
    platform::Node* panelLevels = nullptr;
    platform::Node* panelAlert = nullptr;
    platform::Node* mLock = nullptr;
    platform::Node* hLock = nullptr;
    platform::Node* congratulationPanel = nullptr;
    platform::Node* PlayButton = nullptr;
    platform::Node* bottom = nullptr;
    platform::Node* left = nullptr;
    platform::Node* SettingsButton = nullptr;
    platform::Image* pool = nullptr;
    platform::Image* expert = nullptr;

    // Lock badges and mode pictures.
    void onCreated() override;
    // Hides the quit panel and keeps the screen awake.
    void onFirstRun() override;
    // The back key.
    void onFrame() override;

    void botonExitDown();
    void botonCancelDown();
    void botonCheckOkDown();
    void OffButton();
    void OnButton();
    // The back key's cascade, one press.
    void backKey();
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

private:
    void setInteractable(platform::Node* n, bool on);
};

}  // namespace menus
