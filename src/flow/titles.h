// Level titles, the level-complete panel's behaviours, the home screen's congratulation, the hint
// countdown and a few small screen behaviours. Each acts once when it first runs (or when its
// node is shown) and keeps no state afterwards, except `EnvLoader::i` (the environment turn,
// process-wide).
//
// Titles use the pack level n = nivelActual - 50 (p - 1) of pack p = ModeManager.parte:
//   long  "EASY 1  LEVEL n" (p 1), "EASY 2  LEVEL n" (2), "MASTER  LEVEL n" (3),
//         "GENIUS  LEVEL n" (4), "NUEVOS  LEVEL n" (5), "MIX  LEVEL n" (6, 7),
//         "MANIAC  LEVEL n" (8), none for 9 … 11 (two spaces before LEVEL);
//   short "LEVEL n" (every pack; Leveltexto writes it for packs 1 … 8 only);
//   header "LEVEL n" and pack label "EASY"/"MEDIUM"/"HARD" for packs 1, 2, 4 only;
//   panel "LEVEL-" + n for packs 1, 2, 4, "LEVEL-0" otherwise.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/runtime.h"

namespace platform {
class Text;
class PreferenceStore;
}  // namespace platform

namespace flow {

class PlayHelper;

// The level within pack `pack` of global level `global`.
int packLevel(int global, int pack);
// The title texts of the table for pack `pack` and global level `global` (empty: none).
struct Titles {
    std::string longTitle, shortTitle, header, packLabel, panelTitle;
};
Titles titlesFor(int pack, int global);

class Leveltexto : public platform::Behaviour {
public:
    platform::Text *textoFront = nullptr, *textoPerfil1 = nullptr, *textoPerfil2 = nullptr,
                   *textoPerfil3 = nullptr, *textoSombra = nullptr;
    // texto1 … texto11.
    std::array<platform::Text*, 11> texto{};
    void onFirstRun() override;
};

class Leveltexto1 : public platform::Behaviour {
public:
    std::array<platform::Text*, 11> texto{};
    void onFirstRun() override;
};

class PlayHeader : public platform::Behaviour {
public:
    platform::Text *shadow = nullptr, *face = nullptr;
    void onFirstRun() override;
};

class labelParte : public platform::Behaviour {
public:
    platform::Text* label1 = nullptr;
    void onFirstRun() override;
};

// Pack progress: "levelMaxP" + p := nivelActual when higher.
class LevelComplete : public platform::Behaviour {
public:
    void onFirstRun() override;
};

// The level-complete panel's title and last-level variant; while the panel is up the rotation
// areas' volumes are off.
class LevelCompleted : public platform::Behaviour {
public:
    platform::Node* panel1 = nullptr;
    platform::Node* panel2 = nullptr;
    platform::Text* labelLevel1 = nullptr;
    platform::Node* area1 = nullptr;
    platform::Node* area2 = nullptr;
    // The board's other rotation areas (this board has four), switched with area1 and area2.
    std::vector<platform::Node*> moreAreas;
    void onFirstRun() override;
    void onActivated() override;
    void onDeactivated() override;

private:
    void switchAreas(bool on);
};

// Home screen: congratulates each finished world once, then all of them once.
class Congratulation : public platform::Behaviour {
public:
    platform::Node* congrats = nullptr;
    platform::Text* msg = nullptr;
    void onFirstRun() override;
};
// The congratulation rule; returns the message shown (empty: none) and stores what it showed.
std::string congratulationRule(platform::PreferenceStore& prefs);

// The hint countdown: 10 real seconds after its node is shown it closes the hint.
class Timer : public platform::Behaviour {
public:
    static constexpr float kSeconds = 10.0f;
    PlayHelper* ph = nullptr;
    float timer = 0;
    void onActivated() override;
    void onFrame() override;

private:
    platform::Text* text_ = nullptr;
    void showSeconds();
};

class CajaSolution : public platform::Behaviour {
public:
    platform::Node* buttonOk = nullptr;
    platform::Node* buttonCancel = nullptr;
    void onFirstRun() override;
};

// Shows the first child of the main camera's node.
class Activate : public platform::Behaviour {
public:
    void onFirstRun() override;
};

class ApplicationManager : public platform::Behaviour {
public:
    void Quit();
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;
};

// Clones the next environment of its list (in turn, process-wide), then removes its own node.
class EnvLoader : public platform::Behaviour {
public:
    static inline int i = 0;
    std::vector<std::string> environments;  // template names; must not be empty
    void onFirstRun() override;
};

// Keeps `esferaControl` at the centre of the screen, on the main camera's near plane.
class GrupoLev0_1 : public platform::Behaviour {
public:
    platform::Node* esferaControl = nullptr;
    void onFirstRun() override { place(); }
    void onFrame() override { place(); }

private:
    void place();
};

struct Helper {
    // "Mouse X" for 0, "Mouse Y" for 1, else 0.
    static float GetMouseAxis(platform::Runtime& rt, int axis);
};

}  // namespace flow
