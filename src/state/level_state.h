// The state every game screen shares: the level being played and whether blocks may be dragged,
// the player's selection (pack, world, level, designer and solution switches, developer mode),
// and the behaviours of the level-select and home screens that own that selection.
//
// The statics live for the whole run of the app and are not stored; resetLevelState() puts them
// back to their start values (a fresh game start, tests).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/behaviour.h"
#include "platform/camera.h"
#include "state/worlds.h"

namespace platform {
class Button;
class Image;
class Text;
class PreferenceStore;
struct Sprite;
}  // namespace platform

namespace state {

// Links to subsystems built above this module. They fill the hooks when they start; an empty hook
// means nobody is there (no sound handler, no loading overlay, ...).
struct StateLinks {
    // SwipeHandler2.girado := false (the board has not been turned yet on this level).
    static inline std::function<void()> resetBoardTurn;
    // Shows the loading overlay of the dialog host (Confirmation.me.loading).
    static inline std::function<void()> showLoading;
    // Plays an entry of the sound handler's sound table (AudioHandler.me).
    static inline std::function<void(int entry)> playSound;
    static void reset();
};

// Level state, and the game screen's behaviour that resets the drag flag and shows the
// rotation-help overlay.
class PlayMonitor : public platform::Behaviour {
public:
    // Global level number of the level on the game screen.
    static inline int nivelActual = 0;
    // While false no block can be picked up or dragged.
    static inline bool piezasMovibles = true;

    // The rotation-help overlay (configured on the screen).
    platform::Node* helpRotate = nullptr;

    void onCreated() override;
    void onFirstRun() override;
};

// Levels that always show the rotation help again.
bool alwaysShowsRotationHelp(int nivel);
// The rotation-help rule of a level start: resets "helpRotation" on the levels that always show
// the help, then tells whether the overlay is shown.
bool rotationHelpRule(platform::PreferenceStore& prefs, int nivel);

// World buttons of the home screen.
class ModeManager : public platform::Behaviour {
public:
    // The current pack.
    static inline int parte = 1;

    // The level panel shown by a world button (configured).
    platform::Node* levels = nullptr;

    void botonPartDown(int part);
    void SetWorld(int w);
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;
};

// A level button of the level-select grid, and the world completion records.
class LevelButton : public platform::Behaviour {
public:
    // The current world index 0 … 2; -1 while a level of a pack that no world plays is on the
    // game screen (nothing is recorded for it).
    static inline int current_world = 0;
    // The level number k within the world.
    static inline int current_level = 0;
    static inline const std::array<std::string, kWorldCount> worlds{"EASY", "MEDIUM", "HARD"};
    // Completion record of each world as last read or written; -1: not read yet.
    static inline std::array<int, kWorldCount> completedCache{-1, -1, -1};

    // The world's completion record (default 0), read once and then kept in the cache. Writes
    // the world number followed by "world is" to the log. 0 for a world outside 0 … 2.
    static int Completed(platform::PreferenceStore& prefs, int world);
    // Records `level` as the world's completion record if it is higher than the record.
    static void Completed(platform::PreferenceStore& prefs, int world, int level);

    // The button's level number k; 0 until the grid numbers it. Setting it shows it in `shadow`
    // and `face`.
    int id() const { return id_; }
    void setId(int id);

    // Configured on the button. `button` defaults to the Button on the same node; the button's
    // clicks call Load(). `image` defaults to the Image on the same node.
    platform::Text* shadow = nullptr;
    platform::Text* face = nullptr;
    platform::Button* button = nullptr;
    platform::Image* image = nullptr;
    std::shared_ptr<platform::Sprite> locked, unlocked, completed;
    platform::Color lockedColor{0.5f, 0.5f, 0.5f, 1}, unlockedColor{1, 1, 1, 1},
        completedColor{1, 0.85f, 0.2f, 1};

    // The look the button-state rule last gave; Locked until it has run with a number.
    ButtonLook look() const { return look_; }
    // Whether the rule has applied a look since the button was last activated.
    bool stateApplied() const { return applied_; }

    void onCreated() override;
    void onActivated() override;
    void onDeactivated() override;
    // The button's press: shows the loading overlay, then launches level `id`.
    void Load();
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

private:
    void applyState();
    int id_ = 0;
    ButtonLook look_ = ButtonLook::Locked;
    bool applied_ = false;
    bool clickBound_ = false;
    bool retryPending_ = false;
};

// Numbers the level buttons of the grid 1, 2, 3 … when created: the LevelButtons on the
// grandchildren of its node, child by child, in order.
class Content : public platform::Behaviour {
public:
    void onCreated() override;
};

// The level-select screen: designer and solution switches, the level launch with its access
// check and page preference, and the pack reset/open controls.
class SelectLevel : public platform::Behaviour {
public:
    static inline SelectLevel* me = nullptr;
    // Designer variant: 0 none, 1 or 2.
    static inline int var_design = 0;
    // Non-zero: the chosen level opens on its stored solution.
    static inline int var_solucion = 0;
    // The level-select page (1 … 5) the page swiper opened.
    static inline int ventana = 1;

    // Global level number to play (configured start value; kept between presses).
    int level = 0;
    // The button number used for the page preference.
    int numlevel1 = 0;
    // Pack progress read from the store.
    int levelMax = 0;
    bool accesoPermitido = false;
    // Header text: the current world's name.
    platform::Text* header1 = nullptr;

    void onCreated() override;
    void onActivated() override;
    void onRemoved() override;

    void botonDesignDown();
    void botonDesignDown2();
    void botonDesignSolucion();
    // Launches level `numlevel` of the current world and switches to the screen "Game".
    void Level(int numlevel);
    void doControlAcceso();
    void doCallGame();
    // Resets the current pack's progress to its start.
    void botonRestartDown();
    // Opens the whole current pack.
    void botonOpenDown();
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;
};

// The developer-mode holder; it sits on the sound handler's persistent node, which sets `me`.
class GameController : public platform::Behaviour {
public:
    static inline GameController* me = nullptr;
    static inline bool is_dev_mode = false;
    void onRemoved() override;
};

// Whether the home screen shows the lock over world `world`: while the record of the world before
// it is below 20 (read through LevelButton::Completed), never in developer mode, never for world 0.
bool worldLockShown(platform::PreferenceStore& prefs, int world);

// Puts every static of this file back to its start value (hooks included).
void resetLevelState();

}  // namespace state
