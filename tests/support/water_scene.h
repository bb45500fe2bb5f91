// A small board for the water tests: blocks with a body and a water controller cloned the way
// the piece set-up does, placed on the cells of docs/geometry.md, played through real frames
// (part of the shared test scenes, tests/support).
#pragma once

#include <initializer_list>
#include <string>

#include "content/registry.h"
#include "content/water_content.h"
#include "platform/collision.h"
#include "platform/runtime.h"
#include "state/play_monitor.h"
#include "support/board_layout.h"
#include "water/basin.h"
#include "water/cascade.h"
#include "water/inlet.h"
#include "water/junction.h"
#include "water/wiring.h"

namespace watertest {

using platform::Node;
using platform::Vec3;

// Builds boards of block roots, each with a collision body and, through the other builders, a
// cloned water controller whose open sides, colours and kinds are set before the next frame runs.
// Tests place the blocks, step time with run or frames, then read the result through static
// lookups that walk from a root to its controller and on to junction, inlets, outlets and
// cascades. Sides 1 and 3 face -x and +x, 2 and 4 face +z and -z, and 5 is the centre opening on
// top.
constexpr float kStep = 0.02f;  // one physics step per frame

// x and z are world units, not grid indices, so neighbours differ by 20: cell(20, 0, 1) is (20,
// 11.87, 0).
inline Vec3 cell(int x, int z, int level) {
    return scenes::cellAt(float(x), float(z), level);
}

class Board {
public:
    platform::Runtime rt;

    Board() { content::registerWaterTemplates(rt); }

    // A block root at the cell with its body (movable bodies on "bloque").
    Node& block(const std::string& name, int x, int z, int level, bool movable = true) {
        Node& root = rt.createNode(name);
        root.setPosition(cell(x, z, level));
        root.setLocalScale({10, 10, 10});
        Node& body = rt.createNode("objeto", &root);
        // The body sits 0.42 low and its volume 0.42 high, so the volume is centred on the root.
        // Scaled by 10 it is 20 wide and 7.92 high, which is exactly one cell and one stack level.
        body.setLocalPosition({0, -0.42f, 0});
        auto& v = body.add<platform::BoxVolume>();
        v.center = {0, 0.42f, 0};
        v.size = {2, 0.792f, 2};
        body.setLayer(movable ? platform::layers::byName("bloque") : platform::layers::kDefault);
        return root;
    }

    // Under a root scaled by 10, a scale of 0.1 brings the controller back to world size 1, while
    // the fountain's 1.0 leaves it at 10.
    Node* controller(Node& root, const char* tpl, float scale) {
        Node* agua = rt.instantiate(tpl, {}, {}, &root);
        agua->setLocalPosition({0, 0, 0});
        agua->setLocalScale({scale, scale, scale});
        return agua;
    }

    // A channel block open on `open` (side numbers), with centre directions.
    Node& channel(int x, int z, int level, std::initializer_list<int> open,
                  std::initializer_list<int> dir = {1, 0, 5, 0}) {
        Node& root = block("Canal", x, z, level);
        auto* w = controller(root, content::kCanal, 0.1f)->get<water::AguaControl>();
        for (int s : open) setOri(*w, s);
        // Directions fill dirCentro1 to dirCentro4 in list order; a shorter list leaves the
        // remaining ones as the template has them.
        int k = 1;
        for (int d : dir) setDir(*w, k++, d);
        return root;
    }

    Node& goal(int x, int z, int level, int colour, int tipoPieza, std::initializer_list<int> open,
               std::initializer_list<int> dir = {1, 0, 5, 0}) {
        Node& root = block("CuFuente", x, z, level, false);
        auto* w = controller(root, content::kCanalC, 0.1f)->get<water::AguaControlC>();
        for (int s : open) setOri(*w, s);
        int k = 1;
        for (int d : dir) setDir(*w, k++, d);
        w->tipoPieza = tipoPieza;
        w->colorCubeta = colour;
        return root;
    }

    Node& fountain(int x, int z, int level, int colour, std::initializer_list<int> sides) {
        Node& root = block("Hierba", x, z, level, false);
        auto* w = controller(root, content::kFuente, 1.0f)->get<water::AguaControlFuente>();
        w->color = colour;
        for (int s : sides)
            (s == 1 ? w->cascada1 : s == 2 ? w->cascada2 : s == 3 ? w->cascada3 : w->cascada4) = true;
        return root;
    }

    // `counted` picks the template, and only the counted one brings a marker when it fills. The
    // colour must match the water's for the basin to fill.
    Node& basin(int x, int z, int level, int colour, std::initializer_list<int> open = {1, 2, 3, 4},
                int tipoFuente = 1, bool counted = true) {
        Node& root = block("CubaFuente", x, z, level, false);
        auto* w = controller(root, counted ? content::kCubetaB : content::kCubetaC, 0.1f)
                      ->get<water::AguaControlCubB>();
        for (int s : open)
            (s == 1 ? w->ori1 : s == 2 ? w->ori2 : s == 3 ? w->ori3 : s == 4 ? w->ori4 : w->ori5) = true;
        w->color = colour;
        w->tipoFuente = tipoFuente;
        return root;
    }

    // The movable stone fountain, open on `open`.
    Node& stone(int x, int z, int level, std::initializer_list<int> open) {
        Node& root = block("PiedraFuente5", x, z, level);
        auto* w = controller(root, content::kPiedra, 0.1f)->get<water::AguaControlPFuente>();
        for (int s : open) (s == 1 ? w->ori1 : s == 2 ? w->ori2 : s == 3 ? w->ori3 : w->ori4) = true;
        return root;
    }

    void run(float seconds) {
        // Adding a half rounds to the nearest frame, so a quotient just under a whole number loses
        // no frame: 0.56 s gives 28 frames.
        int frames = int(seconds / kStep + 0.5f);
        for (int i = 0; i < frames; ++i) rt.frame(kStep);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(kStep);
    }

    // Finds the controller by the start of its name, as the body is a child of the same root. A
    // root made by block alone yields null, which the lookups below don't check for.
    static Node* agua(Node& root) {
        for (Node* c : root.children())
            if (c->name().find("AguaControl") == 0) return c;
        return nullptr;
    }
    static water::AguasControl& junction(Node& root) {
        return *agua(root)->child("aguas")->get<water::AguasControl>();
    }
    // Any origin but 0 counts as wet, including 9, the value a junction holds while it searches
    // for a new source.
    static bool wet(Node& root) {
        int h = junction(root).hayOrigen;
        return h != 0;
    }
    // Null once the wiring has removed a closed side, so check it before use on such a side.
    static Node* inletNode(Node& root, int side) {
        return agua(root)->child("entrada" + std::to_string(side));
    }
    template <class T = water::Inlet>
    static T* inlet(Node& root, int side) {
        Node* n = inletNode(root, side);
        return n ? n->get<T>() : nullptr;
    }
    static Node* outlet(Node& root, int side) {
        return agua(root)->child("esferas")->child("esfera" + std::to_string(side));
    }
    // Fits channel pieces; a fountain's cascades are children named "casc" plus the side.
    static Node* cascade(Node& root, int side) { return agua(root)->child("Cascada" + std::to_string(side)); }

    int markers() { return state::countMarkers(rt); }

    // Picks a block up the way dragging does: sphere groups hidden, then lifted.
    void lift(Node& root, float height = 10) {
        // Hiding comes before the move, so the outlets don't feed anything from the raised
        // position. The default height of 10 is more than one stack level.
        setSpheres(root, false);
        root.setPosition(root.position() + Vec3{0, height, 0});
    }
    // Sets a block down at a cell and shows its sphere groups again.
    void place(Node& root, int x, int z, int level) {
        // Moved first, so the spheres come back at the new cell and not at the height the block
        // was lifted to.
        root.setPosition(cell(x, z, level));
        setSpheres(root, true);
    }
    static void setSpheres(Node& root, bool on) {
        for (Node* c : root.children())
            if (Node* g = c->child("esferas")) g->setActive(on);
    }

private:
    static void setOri(water::AguaControl& w, int s) {
        (s == 1   ? w.ori1
         : s == 2 ? w.ori2
         : s == 3 ? w.ori3
         : s == 4 ? w.ori4
         : s == 5 ? w.ori5
                  : w.ori6) = true;
    }
    static void setDir(water::AguaControl& w, int k, int d) {
        (k == 1 ? w.dirCentro1 : k == 2 ? w.dirCentro2 : k == 3 ? w.dirCentro3 : w.dirCentro4) = d;
    }
};

}  // namespace watertest
