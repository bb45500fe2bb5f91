// The board's piece catalogue (docs/pieces.md): template names, their order in the game screen's
// template list, and the materials the templates configure.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render.h"
#include "platform/runtime.h"

namespace content {

// Every piece template name, in the order the game screen's loader tests them (a name that
// occurs inside another comes after it).
const std::vector<std::string>& pieceTemplateOrder();

// The plant templates the grass-covered pieces clone.
inline constexpr const char* kPlantaEnredadera = "PlantaEnredadera";  // plantasPrefab1
// The lateral bricks' climbing plant: cloned at scale 10, so drawn a tenth of the size.
inline constexpr const char* kPlantaEnredaderaLateral = "PlantaEnredaderaLateral";
inline constexpr const char* kPlantaFlor = "PlantaFlor";      // plantasPrefab3
inline constexpr const char* kPlantaMata = "PlantaMata";      // plantasPrefab4
inline constexpr const char* kPlantaCesped = "PlantaCesped";  // plantasPrefab5

// The template list of the game screen's loader, resolved in this runtime (missing names skipped).
std::vector<platform::TemplateRef> pieceTemplates(const platform::Runtime& rt);

// The shared material of the colour marks of water colour 1 … 4 ("Disco1" … "Disco4": fountain
// discs, basin rims, coloured basins and lit goal targets); nullptr for another number.
std::shared_ptr<platform::Material> colourMarkMaterial(int colour);
// The shared material of the pool floor of a basin of colour 1 … 4 ("Poza1" … "Poza4").
std::shared_ptr<platform::Material> colourPoolMaterial(int colour);

}  // namespace content
