// The board's look: procedural textures (drawn once at start-up, mip-mapped), the dress
// materials of the blocks in their movable, fixed and texture variants, the water materials, and
// the small meshes of plants, fountain spouts, basin rims and goal targets. Everything here is
// drawing only: names of materials are the ones the piece set-up and its tests know, and no mesh
// adds a node to a piece.
//
// Movable blocks wear a light raised rim (they can be lifted); every piece that cannot be moved
// wears a dark iron frame with rivets (it is anchored), whatever texture variant it shows.
#pragma once

#include <memory>
#include <string>

#include "platform/render.h"

namespace platform {
class Node;
}

namespace content::look {

// The dresses: "Hierba" (grass), "Piedra" (stone), "Tierra" (earth), "Ladrillo" (brick) and
// "Bloque" (mossy block). Variants: 0 the template's own look, 1 fixed ("Fijo"), 2 … 6 the
// texture materials "Textura2" … "Textura6".
inline constexpr int kVariants = 7;
// The shared material of a dress and variant, named as the piece set-up knows it ("Hierba",
// "HierbaFijo", "HierbaTextura2", …). Variants 1 and 4 … 6 only ever dress anchored pieces and
// are drawn anchored; 0, 2 and 3 can dress a movable block and are drawn movable.
std::shared_ptr<platform::Material> dress(const std::string& dressName, int variant);
// The same look drawn anchored: the material itself when it already is, else a copy with the
// same name whose texture wears the iron frame. Materials this module did not make come back
// unchanged.
std::shared_ptr<platform::Material> anchored(const std::shared_ptr<platform::Material>& m);
// True for a material drawn anchored.
bool isAnchored(const platform::Material& m);

// Stone for channel troughs and fountain spouts, and the board's floor and backdrop grounds.
std::shared_ptr<platform::Material> troughStone();
std::shared_ptr<platform::Material> floorMaterial(int kind);     // 1 grass, 2 sand, 3 slate
std::shared_ptr<platform::Material> backdropMaterial(int kind);  // 0 … 2: meadow, dunes, moss
// One floor cell of kind 1 … 3 with its outline, for a texture that repeats once per cell.
std::shared_ptr<platform::Picture> cellPicture(int kind);

// Water of colour 1 … 4 (0: white foam) on channels and pools: translucent bands that flow
// with the texture offset. Falling water (jets and cascade sheets) streams down by itself.
platform::Color waterColour(int colour);
std::shared_ptr<platform::Material> flowingWater(int colour, float alpha);
std::shared_ptr<platform::Material> fallingWater(int colour);
std::shared_ptr<platform::Material> foam();
// The colour of a disc, rim or target of colour 1 … 4 (opaque, a little deeper than the water).
platform::Color markColour(int colour);

// Meshes in a piece's set-up frame (a block is 2 x 0.792 x 2; y = 0 is the root).
namespace shapes {
// Plants, each one node and one mesh (submesh 0 leaves, 1 flowers or berries).
std::shared_ptr<platform::Mesh> bush();         // a row of leafy mounds along a side, facing +z
std::shared_ptr<platform::Mesh> flowers();      // stems with blossoms along a side, facing +z
std::shared_ptr<platform::Mesh> climber();      // a vine with leaves climbing a face, facing +z
std::shared_ptr<platform::Mesh> smallClimber(); // the same at a tenth of the size
std::shared_ptr<platform::Mesh> grassTufts();   // tufts over a block's top, laid in the xy plane
// A fountain's spout: a stone bowl (submesh 0) with a coloured nozzle and water (submesh 1).
std::shared_ptr<platform::Mesh> spout();
// A basin's raised rim around the block's top (submesh 0) and its pool floor (submesh 1).
std::shared_ptr<platform::Mesh> basinRim(float top);
// A goal piece's target: a ring with a centre dot.
std::shared_ptr<platform::Mesh> target();
// A jet springing up from y = 0 to `height` (submesh 0) with spray at its top and foam at its
// foot (submesh 1).
std::shared_ptr<platform::Mesh> jet(float radius, float height);
// A falling sheet of water of the given size (submesh 0) with foam at its foot (submesh 1).
std::shared_ptr<platform::Mesh> fallingSheet(platform::Vec3 size);
}  // namespace shapes

}  // namespace content::look
