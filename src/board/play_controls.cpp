/*
 * Builds the game screen's controls as a small node tree and wires them together by pointers. The
 * dragging behaviour gets four helper nodes, two of them carrying flat coloured squares, and the
 * red square's visibility is worked out again each late frame from the drag state. Four box
 * volumes on one layer surround the board, and the swipe behaviour created after them turns the
 * pivot it is given.
 */
#include "board/play_controls.h"

#include "board/piece_setup.h"
#include "platform/collision.h"
#include "platform/render.h"
#include "state/level_state.h"

namespace board {

namespace {

// Height of the marker squares above the surface node they stand on (a floor cell's node is
// 0.25 below its top; a block's base node is its lower neighbour's top).
constexpr float kMarkerLift = 0.3f;
constexpr float kMarkerSize = 18.0f;

Node& markerSquare(platform::Runtime& rt, Node& marker, platform::Color c) {
    auto& look = rt.createNode("look", &marker);
    look.setLocalPosition({0, kMarkerLift, 0});
    auto mat = std::make_shared<platform::Material>(c, "marker");
    mat->transparent = true;
    mat->lit = false;
    look.add<platform::MeshRenderer>(platform::meshes::plane(kMarkerSize, kMarkerSize), mat);
    return look;
}

}  // namespace

// Toggles the child and leaves the node carrying this behaviour alone. The square must therefore
// be that node's first child, as addPlayControls makes it.
void RefusalMarkerLook::onLateFrame() {
    auto& kids = node().children();
    if (kids.empty() || !drag) return;
    bool show = drag->carrying() && !drag->planoG && !drag->faseA;
    if (kids.front()->activeSelf() != show) kids.front()->setActive(show);
}

PlayControls addPlayControls(platform::Runtime& rt, Node* parent, Node* pivot, int boardSize) {
    defineLayers();
    PlayControls pc;

    auto& dragNode = rt.createNode("BlockMovment", parent);
    auto& guia = rt.createNode("planoGuia", &dragNode);
    markerSquare(rt, guia, {0.35f, 0.95f, 0.45f, 0.55f});
    guia.setActive(false);
    auto& guia1 = rt.createNode("planoGuia1", &dragNode);
    markerSquare(rt, guia1, {0.95f, 0.3f, 0.25f, 0.55f}).setActive(false);
    auto& esferaGuia = rt.createNode("esferaGuia", &dragNode);
    auto& esferita = rt.createNode("esferita", &dragNode);

    pc.drag = &dragNode.add<BlockMovment>();
    pc.drag->planoGuia = &guia;
    pc.drag->planoGuia1 = &guia1;
    pc.drag->esferaGuia = &esferaGuia;
    pc.drag->esferita = &esferita;
    pc.drag->configureBoard(boardSize);
    guia1.add<RefusalMarkerLook>().drag = pc.drag;

    // Rotation areas: four flat boxes just under the floor, framing the board's footprint.
    float lo = lowestCell(boardSize) - 10.0f, hi = 70.0f;
    // If lowestCell gave -20, lo would be -30, span 100 and mid 20; the left box would then be
    // centred at x -330 and reach from -630 to -30.
    float span = hi - lo, mid = (lo + hi) / 2;
    struct Area {
        Vec3 centre, size;
    };
    // The first two boxes run kAreaReach past the board at both ends and so fill the corners; the
    // other two span only the board, which keeps the four from overlapping.
    const Area areas[] = {
        {{lo - kAreaReach / 2, -1, mid}, {kAreaReach, 1, span + 2 * kAreaReach}},
        {{hi + kAreaReach / 2, -1, mid}, {kAreaReach, 1, span + 2 * kAreaReach}},
        {{mid, -1, lo - kAreaReach / 2}, {span, 1, kAreaReach}},
        {{mid, -1, hi + kAreaReach / 2}, {span, 1, kAreaReach}},
    };
    // SwipeRotation accepts a touch only when its ray hits a node on this layer; boxes on another
    // layer would not start a swipe.
    int entrada = layerOf("entrada");
    for (const Area& a : areas) {
        auto& n = rt.createNode("area", parent);
        n.setPosition(a.centre);
        n.setLayer(entrada);
        n.add<platform::BoxVolume>().size = a.size;
        pc.areas.push_back(&n);
    }

    auto& swipeNode = rt.createNode("SwipeHandler2", parent);
    pc.rotation = &swipeNode.add<SwipeHandler2>();
    pc.rotation->EsferaCamera = pivot;
    pc.rotation->multiplicador = kSwipeMultiplicador;
    pc.rotation->smoothSpeed = kSwipeSmoothSpeed;
    pc.rotation->flickType = FlickType::MoveOne;

    // Once the board has been turned the hint goes and "helpRotation" remembers it.
    pc.help = &swipeNode.add<HelpRotate>();
    if (auto* monitor = rt.findFirst<state::PlayMonitor>()) pc.help->Rotation = monitor->helpRotate;
    return pc;
}

}  // namespace board
