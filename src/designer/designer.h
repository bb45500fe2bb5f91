// The level designer's controller `UIManagerScriptDesign`: a palette of piece buttons in 23
// panels, the fixed and texture toggles, nine colour buttons, the board size (5, 6 or 7 cells a
// side, with the designer mover's bounds), adding a piece on the insertion cell of the current
// pack, removing what stands there, one texture for the whole board, view turns, navigation and
// saving the board as level N or its solution (saving.h).
//
// Every operation is bound to a control of a designer screen (callOperation names them). The
// widgets and nodes it paints and shows are configured by the screen; any of them may be missing.
//
// Decisions (docs/decisions/designer.md):
//  - Adding a piece clones every template whose name occurs in the asked name, except a template
//    whose name lies inside the name of another template that also matched (asking for
//    "CuFuenteG" places one "CuFuenteG", not a "CuFuente" under it as well). `cloneEveryMatch`
//    restores cloning every match.
//  - A screen may start on a larger board (`tableroInicial`), so "Levely5_7x7" opens on 7 x 7.
//  - Saving refuses an empty board and a board whose block is still moving (the old file stays).
//  - The designer flag SelectLevel.var_design is raised to 1 while a designer screen runs when no
//    level-select button set it, so pieces keep their template layers and every piece can move.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace designer {

using platform::Node;
using platform::TemplateRef;

// The 23 palette panels, by operation name (the panel node is "Panel" + name).
inline constexpr std::array<std::string_view, 23> kPanelNames = {
    "Laterales",  "LateralesFuente", "Normales",   "FuentesH",   "FuentesP",   "FuentesT",
    "Hierbas",    "Piedras",         "Tierras",    "PFuentes",   "PEleva",     "PEleva1",
    "CubetasA",   "CubetasB",        "CubetasB1",  "CubetasB2",  "CubetasB3",  "CubetasC",
    "CubetasD",   "CubetasE",        "CubetasF",   "CubetasG",   "CubetasH"};

// Colour buttons: the colour word (`nombrePieza1`) and the basin colour number of each.
struct ColourChoice {
    std::string_view button;  // the configured button's field name
    std::string_view word;
    int number;
};
inline constexpr std::array<ColourChoice, 9> kColours = {{{"botonPNoColor", "", 0},
                                                         {"botonPAzul", "Azul", 1},
                                                         {"botonPVerde", "Verde", 2},
                                                         {"botonPZ", "Z", 3},
                                                         {"botonPRojo", "Ro", 4},
                                                         {"botonPAmarillo", "Ama", 0},
                                                         {"botonPNaranja", "Nar", 0},
                                                         {"botonPRosa", "RR", 0},
                                                         {"botonPMarino", "Ma", 0}}};
// The basin colour number of a colour word: 1 "Azul", 2 "Verde", 3 "Z", 4 "Ro", else 0.
int colourNumberOf(std::string_view word);

// The toggle colours: on is blue, off is white.
inline constexpr platform::Color kToggleOn{0, 0, 1, 1};
inline constexpr platform::Color kToggleOff{1, 1, 1, 1};
// The colours of the saving report line.
inline constexpr platform::Color kReportSaved{1, 0.93f, 0.7f, 1};
inline constexpr platform::Color kReportFailed{1, 0.45f, 0.38f, 1};

// The cell new pieces are cloned on for a pack: (-40, 3.95, -40) for packs 7 and 11,
// (-60, 3.95, -60) for pack 8, (-20, 3.95, -20) for the others.
platform::Vec3 insertionCell(int pack);
// The designer screen the next-level step opens for a pack.
std::string_view screenForPack(int pack);
// The piece name IncluirPiezaColor adds for `name` with colour word `word`.
std::string colouredName(std::string_view name, std::string_view word);

// The templates of `templates` (in order) whose names occur in `name`. Unless `everyMatch`, a
// template whose name lies inside the name of another match is left out.
std::vector<TemplateRef> matchingTemplates(const std::vector<TemplateRef>& templates, std::string_view name,
                                           bool everyMatch);

class UIManagerScriptDesign : public platform::Behaviour {
public:
    // The live controller (set when created, cleared when it goes away).
    static inline UIManagerScriptDesign* me = nullptr;

    // --- state ---
    int board = 5;
    bool piezaFija = false;
    bool textura2 = false, textura3 = false, textura4 = false, textura5 = false, textura6 = false,
         textura7 = false;
    int colorPieza = 0;
    std::string nombrePieza1 = "Azul";
    int numCol = 0;
    std::string nombreCol;
    std::string nombrePieza;

    // --- configured ---
    std::vector<TemplateRef> templates;
    Node *suelo5x5 = nullptr, *suelo6x6 = nullptr, *suelo7x7 = nullptr;
    platform::Graphic* botonPFija = nullptr;
    std::array<platform::Graphic*, 6> botonPTextura{};  // botonPTextura2 ... botonPTextura7
    std::array<platform::Graphic*, 9> botonesColor{};   // in the order of kColours
    std::array<Node*, 23> paneles{};                    // in the order of kPanelNames
    int tableroInicial = 5;                             // board size the screen starts on
    bool cloneEveryMatch = false;
    platform::Text* mensaje = nullptr;                  // where saving reports (optional)

    // The view-turn requests (shared with the designer camera, which clears them).
    static bool& giroDerecha();
    static bool& giroIzda();

    void onCreated() override;
    void onFirstRun() override;
    void onRemoved() override;
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

    // Panels.
    void doDesactivaPaneles();
    void showPanel(std::string_view name);
    // Toggles.
    void PiezaFija();
    void doTextura(int n);  // n = 2 ... 7
    // Colours.
    void PiezaColor(int color);
    // Adding and removing pieces.
    void IncluirPieza(std::string pieza);
    void IncluirPiezaColor(std::string nombre);
    void IncluirPiezaColor2(std::string nombre);
    void BorrarPieza();
    void BorrarPieza6x6() { removeAt(-40); }
    void BorrarPieza7x7() { removeAt(-60); }
    // Board size.
    void board5x5() { setBoard(5); }
    void board6x6() { setBoard(6); }
    void board7x7() { setBoard(7); }
    // One texture on the whole board (n = 2 ... 7).
    void tAll(int n);
    // View and navigation.
    void RotacionDerecha() { giroDerecha() = true; }
    void RotacionIzquierda() { giroIzda() = true; }
    void botonMenuDown();
    void botonHomeDown() { botonMenuDown(); }
    void botonNextDown();
    // Saving (saving.cpp): the board as level N, and as the solution of level N.
    void salvarEscena();
    void salvarSolucion();

    // The pieces the last IncluirPieza placed.
    const std::vector<Node*>& lastAdded() const { return lastAdded_; }
    bool textura(int n) const;

private:
    // Why the board cannot be saved now (empty, or a block still moving); nullopt when it can.
    std::optional<std::string> cannotSave(const std::string& what) const;
    void setBoard(int cells);
    void removeAt(float c);
    void paint(platform::Graphic* g, bool on);
    void report(const std::string& line, bool failed);
    std::vector<Node*> lastAdded_;
};

}  // namespace designer
