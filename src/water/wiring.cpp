/*
 * Turns the open-side flags of a piece into the state of its inlets and junction during the
 * controller's first run. Closed sides lose their nodes, the remaining inlets learn which sides to
 * show, and the junction is told last which sides are open. Channel, goal and basin pieces share
 * the side, centre and junction templates, which reach a wiring's fields through `ori`,
 * `origenSlot` and `cascadaSlot`, so another wiring class used with them must offer the same
 * three. The two fountain wirings run loops of their own.
 */
#include "water/wiring.h"

#include "water/basin.h"
#include "water/cascade.h"
#include "water/inlet.h"
#include "water/junction.h"

namespace water {

namespace {
// Closed sides lose their template nodes for good.
void removeNode(platform::Runtime& rt, Node*& n) {
    removeClone(rt, n);
}
}  // namespace

// ---------------------------------------------------------------- AguaControl

bool AguaControl::ori(int side) const {
    return valueOf<bool>(side, &ori1, &ori2, &ori3, &ori4, &ori5, &ori6);
}

int AguaControl::dirCentro(int side) const {
    return valueOf<int>(side, &dirCentro1, &dirCentro2, &dirCentro3, &dirCentro4);
}

// Returns the address of the field, not the node, so that a removal can work on the wiring's own
// member. The shared templates dereference the result unchecked and therefore stay within the
// sides that the class lists.
Node** AguaControl::origenSlot(int side) {
    return numbered<Node*>(side, &origen1, &origen2, &origen3, &origen4, &origen5, &origen6);
}

Node** AguaControl::cascadaSlot(int side) {
    return numbered<Node*>(side, &cascada1, &cascada2, &cascada3, &cascada4);
}

namespace {
template <class InletT>
InletT* inletOn(Node* n) {
    // A missing node and a node without this inlet type both give null, and the callers then skip
    // that side.
    return n ? n->get<InletT>() : nullptr;
}

// Sides 1..4, alike in every wiring: a closed side loses its inlet and cascade nodes; the inlet of
// an open side shows every other open side, never its own, and `more` writes the member's own
// fields into it.
template <class InletT, class Wiring, class More>
void wireSides(Wiring& w, More more) {
    // With only sides 1 and 3 open, inlet 1 gets esf[3], inlet 3 gets esf[1], and sides 2 and 4
    // lose both nodes.
    for (int n = 1; n <= 4; ++n) {
        Node** in = w.origenSlot(n);
        if (!w.ori(n)) {
            removeNode(w.runtime(), *in);
            removeNode(w.runtime(), *w.cascadaSlot(n));
            continue;
        }
        InletT* inlet = inletOn<InletT>(*in);
        if (!inlet) continue;
        // False is written as well as true, so values left by the template for 1..4 do not
        // survive. Entries 5 and 6 are not touched here; `more` may set them.
        for (int k = 1; k <= 4; ++k) inlet->esf[k] = k != n && w.ori(k);
        more(*inlet, n);
    }
}

// The centre inlet shows every open side 1..4; a piece without an open centre loses it.
template <class InletT, class Wiring>
InletT* wireCentre(Wiring& w) {
    Node** in = w.origenSlot(5);
    if (!w.ori(5)) {
        removeNode(w.runtime(), *in);
        return nullptr;
    }
    InletT* inlet = inletOn<InletT>(*in);
    if (inlet)
        for (int k = 1; k <= 4; ++k) inlet->esf[k] = w.ori(k);
    return inlet;
}

// Tells the junction on `aguas` which of the sides 1..last have an inlet.
template <class Wiring>
void tellJunction(const Wiring& w, Node* aguas, int last) {
    // The lookup names the base class because `setHasInlet` is declared there and the goal and
    // basin junctions inherit it. Basins pass 5 as `last`, having no `ori6`, so the junction's
    // flag for side 6 keeps its value.
    if (auto* j = aguas ? aguas->get<AguasControl>() : nullptr)
        for (int n = 1; n <= last; ++n) j->setHasInlet(n, w.ori(n));
}

// The wiring shared by AguaControl and AguaControlC; `goal` adds the goal inlets' fields.
void wireChannel(AguaControl& w, AguaControlC* goal) {
    wireSides<FuenteTest1>(w, [&w](FuenteTest1& in, int n) {
        in.esf[6] = w.ori6;
        in.activarFuente = w.activarFuente;
        // A direction of 0 counts as not set and leaves the inlet's own dirPlanoCentro in place.
        if (w.dirCentro(n) != 0) in.dirPlanoCentro = w.dirCentro(n);
    });
    if (auto* centre = wireCentre<FuenteTest1>(w)) centre->esf[6] = w.ori6;
    // A closed centre marks the landing node with the map tag, unless the piece set-up asked for
    // the exception.
    if (!w.ori5 && !w.excepcionMap1) setTag(w.esferaCentro, kTagMap1);
    if (!w.ori6) {
        removeNode(w.runtime(), w.origen6);
    } else if (auto* drain = inletOn<FuenteTest1>(w.origen6)) {
        // Unlike the inlets of sides 1..4, the inlet of side 6 also shows its own entry.
        for (int k = 1; k <= 4; ++k) drain->esf[k] = w.ori(k);
        drain->esf[6] = true;
    }
    if (goal) {
        // Goal inlets, the centre included, each receive all four directions, not just the one for
        // their own side. Side 6 gets none of these fields.
        for (int n = 1; n <= 5; ++n) {
            auto* inlet = inletOn<FuenteTest3>(*w.origenSlot(n));
            if (!inlet) continue;
            for (int k = 1; k <= 4; ++k) inlet->dirPlano[k] = w.dirCentro(k);
            inlet->tipoPieza = goal->tipoPieza;
            inlet->colorCubeta = goal->colorCubeta;
        }
    }
    tellJunction(w, w.aguas, 6);
}
}  // namespace

void AguaControl::onFirstRun() {
    wireChannel(*this, nullptr);
}

void AguaControlC::onFirstRun() {
    // The same object is passed twice: as the base for the shared wiring and as the goal that
    // supplies the kind and the accepted colour.
    wireChannel(*this, this);
}

// ---------------------------------------------------------------- AguaControlCubB

bool AguaControlCubB::ori(int side) const {
    return valueOf<bool>(side, &ori1, &ori2, &ori3, &ori4, &ori5);
}

Node** AguaControlCubB::origenSlot(int side) {
    return numbered<Node*>(side, &origen1, &origen2, &origen3, &origen4, &origen5);
}

Node** AguaControlCubB::cascadaSlot(int side) {
    return numbered<Node*>(side, &cascada1, &cascada2, &cascada3, &cascada4);
}

void AguaControlCubB::onFirstRun() {
    // The side number is ignored, so the same function can fill the centre inlet, which the loop
    // over sides 1..4 does not reach.
    auto basinFields = [this](FuenteCubetaB& in, int) {
        in.colorCubeta = color;
        in.tipoFuente = tipoFuente;
    };
    wireSides<FuenteCubetaB>(*this, basinFields);
    if (auto* centre = wireCentre<FuenteCubetaB>(*this)) basinFields(*centre, 5);
    tellJunction(*this, aguas, 5);
}

// ---------------------------------------------------------------- AguaControlPFuente

void AguaControlPFuente::onFirstRun() {
    for (int n = 1; n <= 4; ++n)
        if (!valueOf<bool>(n, &ori1, &ori2, &ori3, &ori4))
            removeNode(runtime(), *numbered<Node*>(n, &origen1, &origen2, &origen3, &origen4));
}

// ---------------------------------------------------------------- AguaControlFuente

void AguaControlFuente::onFirstRun() {
    // Slot 0 is padding, so k is the side number in all three arrays.
    bool pours[5] = {false, cascada1, cascada2, cascada3, cascada4};
    Node** cascs[5] = {nullptr, &casc1, &casc2, &casc3, &casc4};
    Node** spheres[5] = {nullptr, &esfera1, &esfera2, &esfera3, &esfera4};
    for (int k = 1; k <= 4; ++k) {
        if (pours[k]) {
            if (*cascs[k])
                if (auto* c = (*cascs[k])->get<CascadaTest2>()) c->color = color;
            // A colour outside 1..4 has no tag here, so the sphere keeps the one it has, although
            // the cascade above still receives the raw number. The tag is set before the sphere is
            // shown, so it appears with its colour already in place.
            if (color >= 1 && color <= 4) setTag(*spheres[k], colourTag(color));
            show(*spheres[k]);
        } else {
            removeNode(runtime(), *cascs[k]);
            removeNode(runtime(), *spheres[k]);
        }
    }
}

// ---------------------------------------------------------------- union

void union_::onFirstRun() {
    test1 = 0;
    test2 = 0;
}

void union_::onFrame() {
    if (trSegmento) node().setPosition(trSegmento->position());
}

}  // namespace water
