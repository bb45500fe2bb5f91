/*
 * Turns colour tags into numbers and back, tells sensor nodes by their layer, looks up fixed
 * offsets for the sides, and makes and removes water clones; it keeps no state and answers
 * unusable input with 0, an empty tag, a zero vector or null.
 */
#include "water/common.h"

#include <array>

namespace water {

int colourNumber(std::string_view tag) {
    if (tag.size() == 6 && tag.substr(0, 5) == "color" && tag[5] >= '1' && tag[5] <= '4') return tag[5] - '0';
    return 0;
}

std::string colourTag(int colour) {
    if (colour < 1 || colour > 4) return {};
    return "color" + std::to_string(colour);
}

// With previous 2 and maxColour 3, "color3" gives 3, while "color4" or an unknown tag gives 2.
int colourOr(std::string_view tag, int previous, int maxColour) {
    int n = colourNumber(tag);
    return (n >= 1 && n <= maxColour) ? n : previous;
}

int objetoLayer() {
    return platform::layers::byName(kLayerObjeto);
}

bool onObjetoLayer(const Node& n) {
    int l = objetoLayer();
    // The lookup gives -1 for a missing layer, which must match no node.
    return l >= 0 && n.layer() == l;
}

Vec3 originProbeOffset(int side) {
    static constexpr std::array<Vec3, 6> offsets{Vec3{0, 0, 0}, {-8, 0, 0}, {0, 0, 8},
                                                 {8, 0, 0},     {0, 0, -8}, {0, 0, 0}};
    return (side >= 1 && side <= 5) ? offsets[side] : Vec3{};
}

Vec3 shownPosition(int side) {
    static constexpr std::array<Vec3, 5> p{Vec3{0, 0, 0}, {-12, 0, 0}, {0, 0, 12}, {12, 0, 0}, {0, 0, -12}};
    return (side >= 1 && side <= 4) ? p[side] : Vec3{};
}

Vec3 parkingPosition(int side) {
    static constexpr std::array<Vec3, 5> p{Vec3{0, 0, 0}, {-12, 0, 3}, {3, 0, 12}, {12, 0, -3}, {-3, 0, -12}};
    return (side >= 1 && side <= 4) ? p[side] : Vec3{};
}

Node* cloneLocal(platform::Runtime& rt, TemplateRef t, Node& parent, Vec3 localPos, Quat turn,
                 const Vec3* localScale) {
    if (!t) return nullptr;
    Node* n = rt.instantiate(t, localPos, turn, &parent);
    if (!n) return nullptr;
    n->setLocalPosition(localPos);
    if (localScale) n->setLocalScale(*localScale);
    return n;
}

void removeClone(platform::Runtime& rt, Node*& clone) {
    if (!clone) return;
    // A node already due for removal is not removed twice, but the caller's pointer is still
    // cleared.
    if (!clone->removalPending()) {
        clone->setActive(false);
        rt.remove(*clone);
    }
    clone = nullptr;
}

}  // namespace water
