// The loader's view of a piece's family behaviour: the behaviour a piece template carries for its
// family (fixed and texture flags, and for coloured goal pieces the colour). The board's piece
// set-up behaviours implement it, so the loader and the board writers read and write them without
// this module depending on the board.
#pragma once

#include <optional>

#include "levels/save.h"

namespace platform {
class Node;
}

namespace levels {

// Implemented next to a platform::Behaviour (found on a node with `Node::get`).
class FamilyPiece {
public:
    virtual ~FamilyPiece() = default;
    // The family this behaviour stands for.
    virtual Family family() const = 0;
    // Its flags; flags the family does not declare read as false.
    virtual PieceFlags familyFlags() const = 0;
    // Writes the flags the family declares; the others are ignored.
    virtual void setFamilyFlags(const PieceFlags& flags) = 0;
    // The colour 1..4 of a coloured piece name; pieces that keep no colour ignore it.
    virtual void setColour(int /*colour*/) {}
};

// The behaviour of `family` on `piece`; nullptr when the node carries none.
FamilyPiece* familyPiece(const platform::Node& piece, Family family);

// The flags of the family behaviour `family` on `piece`; nullopt when the node has no such
// behaviour.
std::optional<PieceFlags> familyFlags(const platform::Node& piece, Family family);
// Writes the flags the family behaviour declares; false when the node has no such behaviour.
bool setFamilyFlags(platform::Node& piece, Family family, const PieceFlags& flags);
// Hands the colour to every family behaviour on `piece`.
void setPieceColour(platform::Node& piece, int colour);

}  // namespace levels
