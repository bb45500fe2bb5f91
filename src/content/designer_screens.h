// The level designer's screens "Levely5", "Levely5_6x6", "Levely5_7x7" and "Levely5_basic": the
// three board floors, the designer camera (quarter turns on the rotate buttons), the designer's
// mover, the controller `UIManagerScriptDesign` with the game's piece templates and the relays,
// and the palette: a tool bar (board size, turns, delete, save level, save solution, next, menu),
// 23 panel tabs, the piece buttons of the open panel (a top view and a caption each), the fixed
// and texture toggles and the nine colour buttons. The palette is laid out for the screen's
// shape, landscape or portrait, and the board is framed in the space the palette leaves free.
//
// Widget names double as the script points "ui:NAME" of the headless runner: tabs are
// "Panel:<panel>", piece buttons "Pieza:<name>", toggles "PiezaFija" and "doTextura2" ...
// "doTextura7", colour buttons "PiezaColor:<0..8>", tools by their operation ("board6x6",
// "RotacionDerecha", "BorrarPieza", "salvarEscena", "salvarSolucion", "botonNextDown", ...).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime.h"

namespace content {

void registerDesignerScreens(platform::Runtime& rt);

// Whether `name` is one of the designer screens.
bool isDesignerScreen(std::string_view name);

// Opens a designer screen for level `level` (the number its files are saved under; the pack
// follows from it). Returns false with a reason when that cannot be done.
bool startDesigner(platform::Runtime& rt, std::string_view screen, int level, std::string* why);

// Script points of the designer screens: "ui:NAME" the centre of the live widget NAME, and
// "cell:C:R" / "drop:C:R" on the designer's board (as on the game screen). nullopt when the
// designer is not showing or the point does not resolve.
std::optional<platform::Vec2> resolveDesignerPoint(platform::Runtime& rt, std::string_view name);

}  // namespace content
