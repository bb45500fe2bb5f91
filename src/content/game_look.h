// The game screen's surroundings and light: the backdrop ground with the level's random look
// (`ObjectColors` and `skyboxColorchange` with their effects), the distant environment (hills,
// trees, clouds), the sky, the haze, the ambient light and the sun's colour, and the board's
// floor materials.
#pragma once

#include <memory>

#include "platform/render.h"
#include "platform/runtime.h"

namespace content {

// Builds the backdrop, the environment and the random look, and sets the sky, haze and ambient.
void buildGameLook(platform::Runtime& rt);
// Points the shadow map at the board (centre of the floor, cells a side), so props around it do
// not thin the board's shadows.
void focusShadows(platform::Vec3 centre, int boardSize);
// The sun of the game screen: warm, from the upper left of the first view.
void dressSun(platform::Node& sun);
// The floor of a board `boardSize` cells a side in floor kind 1 … 3 (grass, sand, slate), named
// `name`; its texture repeats once per cell and outlines the cells.
std::shared_ptr<platform::Material> boardFloor(int kind, int boardSize, const std::string& name);

}  // namespace content
