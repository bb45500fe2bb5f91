// Pictures and captions of the designer's piece buttons: a small top view of each piece drawn
// from its template name (dress colour, channel runs to the open sides, fountain jets and pour
// sides, basin rims, pillars, walls), and a short caption saying what it is.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/render.h"
#include "platform/ui.h"

namespace content {

// The water colours 1 ... 4 as the board draws them (0: none, a neutral grey).
platform::Color waterColour(int colour);

// A top view of the piece template `name`, `px` pixels a side (cached). `colour` tints goal
// pieces that take their colour from the designer's colour buttons (0: uncoloured).
std::shared_ptr<platform::Sprite> pieceIcon(std::string_view name, int colour = 0, int px = 96);

// A short caption for a piece button ("Straight", "Fountain 1c", "Basin jet", ...).
std::string pieceCaption(std::string_view name);

}  // namespace content
