/*
 * Passes water through a piece: a sphere test finds a body beside an enabled side, that side's
 * water is shown, and a delayed call by name opens the outlets of the other enabled sides.
 * RelayBase holds the scheme, and the derived classes decide when an evaluation runs. probeSides()
 * must come before settle(), because settle() reads the collision flags the pass leaves behind.
 * Once a side has hit, check_ narrows later passes to that side until the scheme is reset.
 */
#include "board/relays.h"

#include "platform/collision.h"
#include "water/common.h"

namespace board {

using platform::Node;
using platform::Vec3;

// ---- shared scheme ----

void RelayBase::onFirstRun() {
    setAllToProbe();
}

bool RelayBase::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch(this, name, arg,
                              {{"doActivarEsfera1", &RelayBase::doActivarEsfera1},
                               {"doActivarEsfera2", &RelayBase::doActivarEsfera2},
                               {"doActivarEsfera3", &RelayBase::doActivarEsfera3},
                               {"doActivarEsfera4", &RelayBase::doActivarEsfera4}});
}

bool RelayBase::enabled(int side) const {
    const bool sides[4] = {lado1, lado2, lado3, lado4};
    // The range test comes first, so a side outside 1 to 4 reads as disabled and never indexes the
    // array.
    return side >= 1 && side <= 4 && sides[index(side)];
}

Node* RelayBase::aguaOf(int side) const {
    Node* n[4] = {agua1, agua2, agua3, agua4};
    return n[index(side)];
}

Node* RelayBase::esferaOf(int side) const {
    Node* n[4] = {esfera1, esfera2, esfera3, esfera4};
    return n[index(side)];
}

bool& RelayBase::collisionOf(int side) {
    bool* c[4] = {&checkCollision1, &checkCollision2, &checkCollision3, &checkCollision4};
    return *c[index(side)];
}

Vec3 RelayBase::probeCentre(int side) const {
    Vec3 p = node().position();
    switch (side) {
        case 1: p.x -= distancia; break;
        case 2: p.z += distancia; break;
        case 3: p.x += distancia; break;
        case 4: p.z -= distancia; break;
        default: break;
    }
    return p;
}

bool RelayBase::probe(int side) {
    Vec3 c = probeCentre(side);
    // The hook gets the centre before the test, so it sees misses as well as hits; ControlGrifo
    // keeps it for its marker.
    afterProbe(c);
    return const_cast<RelayBase*>(this)->runtime().collision().checkSphere(c, sphereRadius, mascara);
}

bool RelayBase::probeGround() {
    Vec3 c = node().position() - Vec3{0, kGroundDepth, 0};
    checkSuelo = runtime().collision().checkSphere(c, sphereRadius, mascaraSuelo);
    return checkSuelo;
}

void RelayBase::showOutletsExcept(int side) {
    for (int s = 1; s <= 4; ++s)
        if (s != side && enabled(s))
            if (Node* e = esferaOf(s)) e->setActive(true);
}

void RelayBase::setAllWater(bool on) {
    for (int s = 1; s <= 4; ++s)
        if (Node* a = aguaOf(s)) a->setActive(on);
}

void RelayBase::setAllOutlets(bool on) {
    for (int s = 1; s <= 4; ++s)
        if (Node* e = esferaOf(s)) e->setActive(on);
}

// Walks the sides in order, and the first hit ends the probing. With bodies on sides 1 and 3, side
// 1 hits and clears the other three check_ entries, so side 3 is skipped in the same loop.
bool RelayBase::probeSides() {
    static constexpr const char* kOps[4] = {"doActivarEsfera1", "doActivarEsfera2", "doActivarEsfera3",
                                            "doActivarEsfera4"};
    bool found = false;
    for (int s = 1; s <= 4; ++s) {
        if (!check_[index(s)] || !enabled(s)) continue;
        bool hit = probe(s);
        collisionOf(s) = hit;
        if (hit) {
            if (Node* a = aguaOf(s)) a->setActive(true);
            // The hit side stays in check_, so each later pass that still finds the body schedules
            // this call again; the operation has to bear repeating.
            invoke(kOps[index(s)], espera);
            for (int o = 1; o <= 4; ++o)
                if (o != s) check_[index(o)] = false;
            found = true;
        } else if (s == 1 || s == 3) {
            // A miss on side 1 or 3 hides the outlets at once; a miss on 2 or 4 leaves that to
            // settle().
            setAllOutlets(false);
        }
    }
    return found;
}

void RelayBase::settle() {
    // One set flag keeps the shown water and the narrowed check_. When the only hit side loses its
    // neighbour, its flag clears and all four sides are opened to probing again.
    if (checkCollision1 || checkCollision2 || checkCollision3 || checkCollision4) return;
    setAllWater(false);
    setAllOutlets(false);
    setAllToProbe();
}

// ---- ControlRecta ----

bool ControlRecta::callOperation(std::string_view name, const platform::OpArg& arg) {
    if (platform::dispatch(this, name, arg,
                           {{"doActivarEsfera1", &ControlRecta::doActivarEsfera1},
                            {"doControlAltura3", &ControlRecta::doControlAltura3},
                            {"doControlFuente3", &ControlRecta::doControlFuente3}}))
        return true;
    // Names missing from the table above, such as doActivarEsfera2, fall through to the base
    // table.
    return RelayBase::callOperation(name, arg);
}

void ControlRecta::removeFallingWater() {
    Node** clones[4] = {&fuente1, &fuente2, &fuente3, &fuente4};
    bool* present[4] = {&fuente1_hay, &fuente2_hay, &fuente3_hay, &fuente4_hay};
    for (int i = 0; i < 4; ++i) {
        if (!*present[i]) continue;
        if (*clones[i]) runtime().remove(**clones[i]);
        *clones[i] = nullptr;
        *present[i] = false;
    }
}

void ControlRecta::onFrame() {
    if (!probeGround()) {
        setAllWater(false);
        removeFallingWater();
        setAllOutlets(false);
        instanciar3 = true;
        setAllToProbe();
        return;
    }
    probeSides();
    settle();
}

void ControlRecta::doActivarEsfera1() {
    if (lado2 && esfera2) esfera2->setActive(true);
    if (lado3) {
        lado_ = 3;
        if (esfera3) esfera3->setActive(true);
    }
    if (lado4 && esfera4) esfera4->setActive(true);
    doControlAltura3();
    // This operation repeats while a body stays on side 1, so an unchanged drop class returns here
    // instead of rebuilding the clone.
    if (altura3 == altura3_old) return;
    if (fuente3_hay) {
        if (fuente3) runtime().remove(*fuente3);
        fuente3 = nullptr;
        fuente3_hay = false;
    }
    if (altura3 != 0) {
        instanciar3 = true;
        doControlFuente3();
    }
    altura3_old = altura3;
}

bool ControlRecta::CheckCollision(float distan_y) {
    Vec3 c = node().position() + Vec3{distancia2, -distan_y, 0};
    return runtime().collision().checkSphere(c, sphereRadius, mascaraSuelo);
}

// The first depth that touches ground wins, and its index is the class: misses at 0 and 7.92, then
// a hit at 16, give 2. No hit at all leaves 0, the same as ground at depth 0.
void ControlRecta::doControlAltura3() {
    altura3 = 0;
    for (std::size_t i = 0; i < kDropDepths.size(); ++i)
        if (CheckCollision(kDropDepths[i])) {
            altura3 = static_cast<float>(i);
            return;
        }
}

void ControlRecta::doControlFuente3() {
    if (!instanciar3 || lado_ != 3 || !fuentePrefab) return;
    // Class 1 gives k = 0, y scale 0.07 and y offset -0.57; class 3 gives k = 2, 0.37 and -2.57.
    // doActivarEsfera1() keeps class 0 out, since k = -1 would make the scale negative.
    const float k = altura3 - 1;
    const Vec3 scale{0.3f, k * 0.15f + 0.07f, 0.2f};
    fuente3 = water::cloneLocal(runtime(), fuentePrefab, node(), {3.13f, -0.57f - k, 0}, 270.0f, scale);
    fuente3_hay = fuente3 != nullptr;
    instanciar3 = false;
}

// ---- ControlBloque ----

void ControlBloque::onTriggerStart(platform::Volume& other) {
    if (!water::onObjetoLayer(other.node())) return;
    evaluate();
}

// No frame method repeats this, so a neighbour that leaves is noticed only at the next evaluation.
void ControlBloque::evaluate() {
    if (!probeGround()) {
        setAllWater(false);
        setAllOutlets(false);
        setAllToProbe();
        return;
    }
    probeSides();
    settle();
}

// ---- ControlGrifo ----

void ControlGrifo::onFrame() {
    if (esferita) esferita->setPosition(probeCentre(1));
    // Side 1 is the fallback when no side gets probed; otherwise afterProbe() overwrites it and
    // the marker ends on the last side tested.
    lastProbe_ = probeCentre(1);
    probeSides();
    settle();
    if (esferita) esferita->setPosition(lastProbe_);
}

}  // namespace board
