// The water content shared by the controller templates and the water clones: template names,
// configured delays and masks, the colour materials, and the registration of the clones.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/render.h"
#include "platform/runtime.h"

namespace content {

// Water controller templates the piece set-ups clone.
inline constexpr const char* kCanal = "AguaControlCanal";      // channel pieces (AguaControl)
inline constexpr const char* kCanalC = "AguaControlCanalC";    // coloured goal pieces (AguaControlC)
inline constexpr const char* kCubetaB = "AguaControlCubetaB";  // counted basins (AguaControlCubB)
inline constexpr const char* kCubetaC = "AguaControlCubetaC";  // uncounted basins (AguaControlCubC)
inline constexpr const char* kFuente = "AguaControlFuente";    // fountains (AguaControlFuente)
inline constexpr const char* kPiedra = "AguaControlPiedra";    // stone fountain (AguaControlPFuente)

// Configured delays of the inlets: outlets shown `kEspera` after filling starts, channel surfaces
// (and a goal's falling water) `kEspera1` after it.
inline constexpr float kEspera = 0.5f;
inline constexpr float kEspera1 = 0.3f;
// The colour the stone fountain pours.
inline constexpr int kStoneColour = 1;

// Registers the layers the water uses ("Objeto" and the surfaces cascades land on) when they
// are not registered yet, with the indices the board uses.
void defineWaterLayers();
// The sensor-sphere layer and the surfaces a cascade can land on (default, "bloque", "Suelo1").
std::uint32_t objetoMask();
std::uint32_t sueloMask();

// Shared materials: flowing water, the refusal plane and the splash, per colour 1..4.
std::shared_ptr<platform::Material> waterMaterial(int colour);
std::shared_ptr<platform::Material> refusalMaterial(int colour);
std::shared_ptr<platform::Material> splashMaterial();

// Channel cascade template of a colour: size 1 for drops 1-3, 2 for drops 4-5.
std::string cascadeTemplate(int colour, int size);

// The water clones' templates (inflow, meeting, falling water, walls, jets, large fountains,
// basin water, cascades, closing clones).
void registerWaterClones(platform::Runtime& rt);

}  // namespace content
