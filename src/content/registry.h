// Registration entry points of the content areas; content::registerAll calls each once.
#pragma once

#include "platform/runtime.h"

namespace content {

void registerCoreDemo(platform::Runtime& rt);        // core_demo.cpp: the runtime's own demo screen
void registerDemoScreens(platform::Runtime& rt);     // demo.cpp: screens to look at the renderer and widgets
void registerPieceTemplates(platform::Runtime& rt);  // pieces*.cpp: the board's piece catalogue
void registerWaterTemplates(platform::Runtime& rt);  // water*.cpp: water controllers and water clones
void registerGameScreen(platform::Runtime& rt);      // game_screen.cpp: the "Game" screen
void registerFluidsScreen(platform::Runtime& rt);    // fluids_screen.cpp: the "Fluids" demos and their chooser
void registerMenuScreens(platform::Runtime& rt);     // home_screen.cpp: "Home" and "SelLevel1"

// The game screen's own statics (its frame counter and board) back to none; resetGame calls it.
void resetGameScreen();

}  // namespace content
