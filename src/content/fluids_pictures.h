// The pictures the "Fluids" screen configures on its demos, drawn at start-up: display pictures
// of each grid size, the stable-fluids walls and driving flow, the channel's obstacles, the
// terrain relief, the riverbed, and the colour picker's picture.
#pragma once

#include <memory>

#include "platform/render.h"

namespace content::fluids {

// Grid sizes (documented in docs/decisions/sim.md).
constexpr int kFluidSize = 96;        // FluidSim, square
constexpr int kTracerSize = 128;      // VelocityField, square
constexpr int kChannelX = 256, kChannelY = 64;  // LatticeBoltzmann
constexpr int kRippleSize = 128;      // LiquidRipples, square
constexpr int kTerrainSize = 128;     // WaterOnTerrain, square
constexpr int kRiverX = 160, kRiverY = 80;      // FluidFlow
constexpr int kPickerX = 16, kPickerY = 6;      // TestBilin

// A blank display picture of w x h (bilinear, clamped).
std::shared_ptr<platform::Picture> display(int w, int h);
// White field with a black frame, a disc and two baffles: the walls of FluidSim.
std::shared_ptr<platform::Picture> fluidBorder(int size);
// A potential falling from left to right through a band across the middle: FluidSim's drive.
std::shared_ptr<platform::Picture> fluidFlow(int size);
// Black with white solids: a cylinder off the channel's axis and a small plate downstream.
std::shared_ptr<platform::Picture> channelObstacles(int lx, int ly);
// Rolling hills sloping towards a low basin in one corner, where the water drains.
std::shared_ptr<platform::Picture> terrainRelief(int size);
// High banks around a meandering bed that falls from the spring (right) to the drain (left).
std::shared_ptr<platform::Picture> riverbed(int w, int h);
// A small picture of bright colour blocks, sampled by the colour picker.
std::shared_ptr<platform::Picture> pickerColours(int w, int h);

}  // namespace content::fluids
