// Shared vocabulary of the water behaviours: side numbers, colour tags, the sensor layer and
// names, safe handles to nodes of other pieces, and the clone convention for water clones.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/node.h"
#include "platform/node_handle.h"
#include "platform/runtime.h"

namespace water {

using platform::Node;
using platform::Quat;
using platform::TemplateRef;
using platform::Vec3;

// Side numbers of a piece's openings: 1 = -x, 2 = +z, 3 = +x, 4 = -z, 5 = centre, 6 = sixth.

// Names the water network relies on.
inline constexpr std::string_view kLayerObjeto = "Objeto";   // sensor spheres
inline constexpr std::string_view kTagMap1 = "Map1";         // piece top without a centre inlet
inline constexpr std::string_view kEsferas = "esferas";      // sphere group of a block
inline constexpr std::string_view kEsferaCas = "esferaCas";  // cascade spheres EndCascada shows

// Colour number 1..4 of a colour tag "color1".."color4"; 0 for any other tag.
int colourNumber(std::string_view tag);
// "color1".."color4" for 1..4; empty for any other number.
std::string colourTag(int colour);
// Colour number of `tag` when it is one of the first `maxColour` colours, else `previous`
// (the water members keep their last colour when a tag is not one they know).
int colourOr(std::string_view tag, int previous, int maxColour = 4);

// Index of the layer "Objeto" (looked up by name; -1 while it is not registered).
int objetoLayer();
bool onObjetoLayer(const Node& n);

// Probe offset (world x, z) of the origin search for sides 1..5.
Vec3 originProbeOffset(int side);
// Shown and parking local positions of the outlet spheres of sides 1..4 (older members).
Vec3 shownPosition(int side);
Vec3 parkingPosition(int side);

// Safe handles to nodes of other pieces and the null-safe show / hide / setTag live in the
// platform (platform/node_handle.h).
using platform::NodeRef;
using platform::setTag;
using platform::show;
using platform::hide;
using platform::shown;

// Clone convention of the water clones: clone `t` at `localPos` with the world turn `turn`,
// make it a child of `parent` keeping its world turn and size, then set its local position to
// the same numbers and, when given, its local scale. Returns nullptr without a template.
Node* cloneLocal(platform::Runtime& rt, TemplateRef t, Node& parent, Vec3 localPos, Quat turn,
                 const Vec3* localScale = nullptr);
inline Node* cloneLocal(platform::Runtime& rt, TemplateRef t, Node& parent, Vec3 localPos, float turnY) {
    return cloneLocal(rt, t, parent, localPos, Quat::euler(0, turnY, 0));
}
inline Node* cloneLocal(platform::Runtime& rt, TemplateRef t, Node& parent, Vec3 localPos, float turnY,
                        Vec3 localScale) {
    return cloneLocal(rt, t, parent, localPos, Quat::euler(0, turnY, 0), &localScale);
}

// Member k (1-based) of a numbered family of fields (`ori1` ... `ori6`), given in order;
// nullptr for a number outside the family.
template <class T, class... Fields>
T* numbered(int k, Fields*... fields) {
    T* all[] = {fields...};
    return k >= 1 && k <= int(sizeof...(Fields)) ? all[k - 1] : nullptr;
}
template <class T, class... Fields>
T valueOf(int k, const Fields*... fields) {
    const T* f = numbered<const T>(k, fields...);
    return f ? *f : T{};
}

// Hides and removes a clone (or any node a field holds), if any, and clears the field.
void removeClone(platform::Runtime& rt, Node*& clone);
}  // namespace water
