/*
 * Looks up family behaviours among a node's components: flag reads and writes share one search by
 * family and report a miss as empty or false, while a colour goes to every family behaviour.
 */
#include "levels/family_piece.h"

#include "platform/node.h"

namespace levels {

FamilyPiece* familyPiece(const platform::Node& piece, Family family) {
    // The first component that answers for the family wins; later ones are not looked at.
    for (const auto& c : piece.components())
        if (auto* b = dynamic_cast<FamilyPiece*>(c.get()); b && b->family() == family) return b;
    return nullptr;
}

std::optional<PieceFlags> familyFlags(const platform::Node& piece, Family family) {
    if (const FamilyPiece* b = familyPiece(piece, family)) return b->familyFlags();
    return std::nullopt;
}

bool setFamilyFlags(platform::Node& piece, Family family, const PieceFlags& flags) {
    FamilyPiece* b = familyPiece(piece, family);
    if (!b) return false;
    b->setFamilyFlags(flags);
    return true;
}

void setPieceColour(platform::Node& piece, int colour) {
    for (const auto& c : piece.components())
        if (auto* b = dynamic_cast<FamilyPiece*>(c.get())) b->setColour(colour);
}

}  // namespace levels
