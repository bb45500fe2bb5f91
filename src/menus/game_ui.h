// The game screen's menu behaviours: UIManagerScript (turn requests, next level, home, level
// select, the solution box), UIManagerScript1 (to the level select; a board export for desktop
// development runs), UIManagerScript2 (clones a whole level from a list of level templates) and
// SetContent (dresses a model: the "Cement" material, hidden plant parts, and the material of its
// water-jet part copied onto a second mesh, retried every 0.4 s until that part exists).
#pragma once

#include <string_view>
#include <vector>

#include "platform/behaviour.h"
#include "platform/runtime.h"

namespace platform {
class MeshRenderer;
}

namespace menus {

class UIManagerScript : public platform::Behaviour {
public:
    // The solution box (its own behaviour is the completion screens').
    platform::Node* cajaSolution = nullptr;

    // The turn requests live with the board's cameras (board::RotateRequests::game).
    static bool giroDerecha();
    static bool giroIzda();

    void RotacionDerecha();
    void RotacionIzquierda();
    // LevelButton.current_level += 1, then callNext().
    void botonNextDown();
    // Logs the current level, PlayMonitor.nivelActual += 1, switches to "Game".
    void callNext();
    void botonHomeDown();
    // Switches to "SelLevel1".
    void doLoadScene();
    void showSolution();
    void cancelSolution();
    void okSolution();
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;
};

class UIManagerScript1 : public platform::Behaviour {
public:
    // The nodes found by the last salvarEscena().
    std::vector<platform::Node*> respawns;
    void botonMenuDown();
    // Development runs: writes the board (names and world positions of the pieces, no codes) as
    // "gamesave" + level + ".bytes" in the project resource directory, crash-safe. A failure is
    // a log line.
    void salvarEscena();
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;
};

class UIManagerScript2 : public platform::Behaviour {
public:
    std::vector<platform::TemplateRef> levelTemplates;
    // The list position used (counted from 0; -1 before the first run).
    int nivel = -1;
    void onFirstRun() override;
};

class SetContent : public platform::Behaviour {
public:
    platform::MeshRenderer* mr = nullptr;
    void onFirstRun() override;
    void SetMR();
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;
};

}  // namespace menus
