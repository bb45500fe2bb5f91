// Script points of the designer screens: widgets by name, and the designer's board cells.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "board/design_movers.h"
#include "board/piece_setup.h"
#include "content/board_points.h"
#include "content/designer_screens.h"
#include "designer/designer.h"
#include "levels/save.h"
#include "platform/collision.h"
#include "platform/ui.h"

namespace content {

namespace {

constexpr float kCell = 20.0f;
constexpr float kTopAboveRoot = 3.96f;

// Accepts the text only if the number uses all of it, so "3x" and an empty string fail. "-1"
// passes here and is refused by designerCell's range check.
bool parseInt(std::string_view s, int& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

std::optional<platform::Vec2> widgetCentre(platform::Runtime& rt, std::string_view name) {
    for (const auto& n : rt.nodes()) {
        if (!n->isLive() || n->name() != name) continue;
        if (auto* r = n->get<platform::RectTransform>()) return r->screenRect(rt.input().screenSize()).center();
    }
    return std::nullopt;
}

// The piece root a node belongs to (the nearest node tagged "Pieza" at or above it).
platform::Node* pieceOf(platform::Node* n) {
    for (; n; n = n->parent())
        if (n->compareTag(levels::kPieceTag)) return n;
    return nullptr;
}

// Counts a piece when its root lies less than half a cell from the centre on both axes. An empty
// cell gives 0, and one piece with its root at y = 0 gives 3.96. The carried piece is left out, or
// it would raise the stack it hovers over.
float designerStackTop(platform::Runtime& rt, platform::Vec3 cell, const platform::Node* except) {
    float top = 0;
    for (platform::Node* p : rt.findAllWithTag(levels::kPieceTag)) {
        if (p == except || p->removalPending()) continue;
        platform::Vec3 q = p->position();
        if (std::fabs(q.x - cell.x) < kCell / 2 && std::fabs(q.z - cell.z) < kCell / 2)
            top = std::max(top, q.y + kTopAboveRoot);
    }
    return top;
}

std::optional<platform::Vec2> designerCell(platform::Runtime& rt, bool drop, int column, int row) {
    auto* ctrl = designer::UIManagerScriptDesign::me;
    const int n = ctrl ? ctrl->board : 5;
    if (column < 0 || row < 0 || column >= n || row >= n) return std::nullopt;
    const float low = board::lowestCell(n);
    const platform::Vec3 cell{low + kCell * static_cast<float>(column), 0, low + kCell * static_cast<float>(row)};
    auto* mover = rt.findFirst<board::MoveBloqueDesign2>();
    const platform::Node* carried = mover ? mover->pickedRoot() : nullptr;
    // While a block is carried, the aimed point is the finger plus varx and vary. The ray is
    // therefore tested at the aimed point, and the finger position handed back has the offset
    // taken off.
    const platform::Vec2 offset = drop && mover ? platform::Vec2{mover->varx, mover->vary} : platform::Vec2{};
    const float top = designerStackTop(rt, cell, carried);
    const platform::Vec2 size = rt.input().screenSize();
    // Tries the centre first, then points 5 units off it, all inside the half cell of 10, because
    // a neighbouring stack may hide the centre from the camera.
    const platform::Vec2 tries[] = {{0, 0}, {0, -5}, {0, 5}, {-5, 0}, {5, 0}, {-5, -5}, {5, 5}, {-5, 5}, {5, -5}};
    for (platform::Vec2 t : tries) {
        auto sp = screenPointOf(rt, {cell.x + t.x, top, cell.z + t.y});
        if (!sp) continue;
        platform::Vec2 finger = *sp - offset;
        if (finger.x < 0 || finger.y < 0 || finger.x > size.x || finger.y > size.y) continue;
        auto ray = rt.collision().mainCameraRay(*sp);
        if (!ray) continue;
        auto hit = rt.collision().raycast(*ray, platform::kUnlimited, platform::layers::kDefaultRayMask);
        if (!hit || !hit->node) continue;
        platform::Vec3 p = hit->node->position();
        const bool over = std::fabs(p.x - cell.x) < kCell / 2 && std::fabs(p.z - cell.z) < kCell / 2;
        // A press must meet a block's body; a drop a board surface.
        const bool kind = drop ? hit->node->compareTag("Map") : hit->node->layer() == board::layerOf("bloque");
        // The first thing the ray meets must belong to this cell, be of the right kind and not be
        // part of the carried piece.
        if (over && kind && (!carried || pieceOf(hit->node) != carried)) return finger;
    }
    // No point passed the tests, so the projected centre is returned unverified; it may lie off
    // screen, and it is empty when the projection fails.
    auto sp = screenPointOf(rt, {cell.x, top, cell.z});
    if (sp) *sp = *sp - offset;
    return sp;
}

}  // namespace

// "cell:2:3" leaves "2:3" after the prefix and gives column 2, row 3. A malformed name or an
// unknown prefix yields nullopt.
std::optional<platform::Vec2> resolveDesignerPoint(platform::Runtime& rt, std::string_view name) {
    if (name.substr(0, 3) == "ui:") return widgetCentre(rt, name.substr(3));
    const bool drop = name.substr(0, 5) == "drop:";
    if (!drop && name.substr(0, 5) != "cell:") return std::nullopt;
    std::string_view rest = name.substr(5);
    auto colon = rest.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    int c, r;
    if (!parseInt(rest.substr(0, colon), c) || !parseInt(rest.substr(colon + 1), r)) return std::nullopt;
    return designerCell(rt, drop, c, r);
}

}  // namespace content
