// Named points of input scripts on the game screen, for board cell column C, row R (counted from
// the board's lowest cell in x and z):
//   "cell:C:R"  the top of whatever stands on the cell (the floor when it is empty), where a
//               press picks the top block;
//   "drop:C:R"  where to hold the finger while carrying a block so that the carry aims at that
//               cell (the carry ray is offset from the finger).
#include <algorithm>
#include <charconv>

#include "board/block_movement.h"
#include "board/piece_setup.h"
#include "content/board_points.h"
#include "content/content.h"
#include "content/menu_screens.h"
#include "content/designer_screens.h"
#include "levels/loader.h"
#include "platform/camera.h"
#include "platform/collision.h"

namespace content {

namespace {
constexpr float kCell = 20.0f;
constexpr float kTopAboveRoot = 3.96f;  // a block's top face above its root

bool parseInt(std::string_view s, int& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}
}  // namespace

int boardSize() {
    auto* loader = levels::SaveLoadManager::instance;
    return loader ? board::boardSizeFor(loader->save) : 5;
}

std::optional<platform::Vec3> cellCentre(int column, int row) {
    int n = boardSize();
    if (column < 0 || row < 0 || column >= n || row >= n) return std::nullopt;
    float low = board::lowestCell(n);
    return platform::Vec3{low + kCell * static_cast<float>(column), 0, low + kCell * static_cast<float>(row)};
}

float stackTop(platform::Vec3 cell, const platform::Node* except) {
    float top = 0;
    if (auto* loader = levels::SaveLoadManager::instance)
        for (platform::Node* p : loader->pieces()) {
            if (p == except) continue;
            platform::Vec3 q = p->position();
            if (std::fabs(q.x - cell.x) < kCell / 2 && std::fabs(q.z - cell.z) < kCell / 2)
                top = std::max(top, q.y + kTopAboveRoot);
        }
    return top;
}

std::optional<platform::Vec2> screenPointOf(platform::Runtime& rt, platform::Vec3 world) {
    platform::Camera* cam = rt.mainCamera();
    if (!cam) return std::nullopt;
    platform::Vec3 s = cam->worldToScreenPoint(world, rt.input().screenSize());
    if (s.z <= 0) return std::nullopt;  // behind the camera
    return platform::Vec2{s.x, s.y};
}

platform::Vec2 carryOffset(platform::Runtime& rt) {
    if (auto* bm = rt.findFirst<board::BlockMovment>()) return {bm->varx, bm->vary};
    return {};
}

platform::Node* pieceRootOf(platform::Node* n) {
    auto* loader = levels::SaveLoadManager::instance;
    if (!loader || !n) return nullptr;
    auto pieces = loader->pieces();
    for (platform::Node* p = n; p; p = p->parent())
        if (std::find(pieces.begin(), pieces.end(), p) != pieces.end()) return p;
    return nullptr;
}

bool overCell(const platform::Node& n, platform::Vec3 cell) {
    platform::Vec3 p = n.position();
    return std::fabs(p.x - cell.x) < kCell / 2 && std::fabs(p.z - cell.z) < kCell / 2;
}

std::optional<platform::Vec2> fingerFor(platform::Runtime& rt, platform::Vec3 cell, const platform::Node* except,
                                        platform::Vec2 offset, std::uint32_t mask,
                                        const std::function<bool(platform::Node*)>& accept) {
    float top = stackTop(cell, except);
    platform::Vec2 size = rt.input().screenSize();
    const platform::Vec2 tries[] = {{0, 0}, {0, -5}, {0, 5}, {-5, 0}, {5, 0}, {-5, -5}, {5, 5}, {-5, 5}, {5, -5}};
    for (platform::Vec2 t : tries) {
        auto sp = screenPointOf(rt, {cell.x + t.x, top, cell.z + t.y});
        if (!sp) continue;
        platform::Vec2 finger = *sp - offset;
        if (finger.x < 0 || finger.y < 0 || finger.x > size.x || finger.y > size.y) continue;
        auto ray = rt.collision().mainCameraRay(*sp);
        if (!ray) continue;
        auto hit = rt.collision().raycast(*ray, platform::kUnlimited, mask);
        if (hit && accept(hit->node)) return finger;
    }
    return std::nullopt;
}

std::optional<platform::Vec2> resolveScriptPoint(platform::Runtime& rt, std::string_view name) {
    // The designer screens have their own board and widgets.
    if (isDesignerScreen(rt.currentScreen())) return resolveDesignerPoint(rt, name);
    if (name.substr(0, 3) == "ui:") return widgetPoint(rt, name.substr(3));
    if (name.substr(0, 7) == "button:") return widgetPoint(rt, name.substr(7));
    bool drop = name.substr(0, 5) == "drop:";
    if (!drop && name.substr(0, 5) != "cell:") return std::nullopt;
    std::string_view rest = name.substr(5);
    auto colon = rest.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    int c, r;
    if (!parseInt(rest.substr(0, colon), c) || !parseInt(rest.substr(colon + 1), r)) return std::nullopt;
    auto centre = cellCentre(c, r);
    if (!centre) return std::nullopt;
    // While a block is carried it is not part of any stack, and the aim must not land on it.
    const platform::Node* carried = nullptr;
    if (auto* bm = rt.findFirst<board::BlockMovment>()) carried = bm->pickedRoot();
    platform::Vec2 offset = drop ? carryOffset(rt) : platform::Vec2{};
    auto aimed = fingerFor(rt, *centre, carried, offset, platform::layers::kDefaultRayMask, [&](platform::Node* hit) {
        return overCell(*hit, *centre) && (!carried || pieceRootOf(hit) != carried);
    });
    if (aimed) return aimed;
    // Nothing on the way checks out (the cell is hidden from this view): aim at its centre.
    platform::Vec3 p = *centre;
    p.y = stackTop(p, carried);
    auto sp = screenPointOf(rt, p);
    if (sp) *sp = *sp - offset;
    return sp;
}

}  // namespace content
