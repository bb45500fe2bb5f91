#include "water/wiring.h"

#include "water/basin.h"
#include "water/cascade.h"
#include "water/inlet.h"
#include "water/junction.h"

namespace water {

namespace {
void removeNode(platform::Runtime& rt, Node*& n) {
    if (!n) return;
    n->setActive(false);
    rt.remove(*n);
    n = nullptr;
}
}  // namespace

// ---------------------------------------------------------------- AguaControl

bool AguaControl::ori(int side) const {
    switch (side) {
        case 1:
            return ori1;
        case 2:
            return ori2;
        case 3:
            return ori3;
        case 4:
            return ori4;
        case 5:
            return ori5;
        case 6:
            return ori6;
        default:
            return false;
    }
}

int AguaControl::dirCentro(int side) const {
    switch (side) {
        case 1:
            return dirCentro1;
        case 2:
            return dirCentro2;
        case 3:
            return dirCentro3;
        case 4:
            return dirCentro4;
        default:
            return 0;
    }
}

Node* AguaControl::origen(int side) const {
    switch (side) {
        case 1:
            return origen1;
        case 2:
            return origen2;
        case 3:
            return origen3;
        case 4:
            return origen4;
        case 5:
            return origen5;
        case 6:
            return origen6;
        default:
            return nullptr;
    }
}

Node* AguaControl::cascada(int side) const {
    switch (side) {
        case 1:
            return cascada1;
        case 2:
            return cascada2;
        case 3:
            return cascada3;
        case 4:
            return cascada4;
        default:
            return nullptr;
    }
}

namespace {
Node** slot(AguaControl& w, int side, bool cascadeNode) {
    if (cascadeNode) {
        Node** c[5] = {nullptr, &w.cascada1, &w.cascada2, &w.cascada3, &w.cascada4};
        return side >= 1 && side <= 4 ? c[side] : nullptr;
    }
    Node** o[7] = {nullptr, &w.origen1, &w.origen2, &w.origen3, &w.origen4, &w.origen5, &w.origen6};
    return side >= 1 && side <= 6 ? o[side] : nullptr;
}

// The wiring shared by AguaControl and AguaControlC; `goal` adds the goal inlets' fields.
void wireChannel(AguaControl& w, AguaControlC* goal) {
    platform::Runtime& rt = w.runtime();
    for (int n = 1; n <= 4; ++n) {
        Node* in = w.origen(n);
        if (!w.ori(n)) {
            removeNode(rt, *slot(w, n, false));
            removeNode(rt, *slot(w, n, true));
            continue;
        }
        auto* inlet = in ? in->get<FuenteTest1>() : nullptr;
        if (!inlet) continue;
        for (int k = 1; k <= 4; ++k) inlet->esf[k] = k != n && w.ori(k);
        inlet->esf[6] = w.ori6;
        inlet->activarFuente = w.activarFuente;
        if (w.dirCentro(n) != 0) inlet->dirPlanoCentro = w.dirCentro(n);
    }
    if (w.ori5) {
        if (auto* inlet = w.origen5 ? w.origen5->get<FuenteTest1>() : nullptr) {
            for (int k = 1; k <= 4; ++k) inlet->esf[k] = w.ori(k);
            inlet->esf[6] = w.ori6;
        }
    } else {
        removeNode(rt, w.origen5);
        if (!w.excepcionMap1) setTag(w.esferaCentro, kTagMap1);
    }
    if (w.ori6) {
        if (auto* inlet = w.origen6 ? w.origen6->get<FuenteTest1>() : nullptr) {
            for (int k = 1; k <= 4; ++k) inlet->esf[k] = w.ori(k);
            inlet->esf[6] = true;
        }
    } else {
        removeNode(rt, w.origen6);
    }
    if (goal) {
        for (int n = 1; n <= 5; ++n) {
            Node* in = w.origen(n);
            auto* inlet = in ? in->get<FuenteTest3>() : nullptr;
            if (!inlet) continue;
            for (int k = 1; k <= 4; ++k) inlet->dirPlano[k] = w.dirCentro(k);
            inlet->tipoPieza = goal->tipoPieza;
            inlet->colorCubeta = goal->colorCubeta;
        }
    }
    if (w.aguas)
        if (auto* j = w.aguas->get<AguasControl>())
            for (int n = 1; n <= 6; ++n) j->setHasInlet(n, w.ori(n));
}
}  // namespace

void AguaControl::onFirstRun() {
    wireChannel(*this, nullptr);
}

void AguaControlC::onFirstRun() {
    wireChannel(*this, this);
}

// ---------------------------------------------------------------- AguaControlCubB

bool AguaControlCubB::ori(int side) const {
    switch (side) {
        case 1:
            return ori1;
        case 2:
            return ori2;
        case 3:
            return ori3;
        case 4:
            return ori4;
        case 5:
            return ori5;
        default:
            return false;
    }
}

Node* AguaControlCubB::origen(int side) const {
    switch (side) {
        case 1:
            return origen1;
        case 2:
            return origen2;
        case 3:
            return origen3;
        case 4:
            return origen4;
        case 5:
            return origen5;
        default:
            return nullptr;
    }
}

Node* AguaControlCubB::cascada(int side) const {
    switch (side) {
        case 1:
            return cascada1;
        case 2:
            return cascada2;
        case 3:
            return cascada3;
        case 4:
            return cascada4;
        default:
            return nullptr;
    }
}

void AguaControlCubB::onFirstRun() {
    platform::Runtime& rt = runtime();
    Node** inlets[6] = {nullptr, &origen1, &origen2, &origen3, &origen4, &origen5};
    Node** cascades[5] = {nullptr, &cascada1, &cascada2, &cascada3, &cascada4};
    for (int n = 1; n <= 4; ++n) {
        if (!ori(n)) {
            removeNode(rt, *inlets[n]);
            removeNode(rt, *cascades[n]);
            continue;
        }
        auto* inlet = *inlets[n] ? (*inlets[n])->get<FuenteCubetaB>() : nullptr;
        if (!inlet) continue;
        for (int k = 1; k <= 4; ++k) inlet->esf[k] = k != n && ori(k);
        inlet->colorCubeta = color;
        inlet->tipoFuente = tipoFuente;
    }
    if (ori5) {
        if (auto* inlet = origen5 ? origen5->get<FuenteCubetaB>() : nullptr) {
            for (int k = 1; k <= 4; ++k) inlet->esf[k] = ori(k);
            inlet->colorCubeta = color;
            inlet->tipoFuente = tipoFuente;
        }
    } else {
        removeNode(rt, origen5);
    }
    if (aguas)
        if (auto* j = aguas->get<AguasControl>())
            for (int n = 1; n <= 5; ++n) j->setHasInlet(n, ori(n));
}

// ---------------------------------------------------------------- AguaControlPFuente

void AguaControlPFuente::onFirstRun() {
    bool open[5] = {false, ori1, ori2, ori3, ori4};
    Node** inlets[5] = {nullptr, &origen1, &origen2, &origen3, &origen4};
    for (int n = 1; n <= 4; ++n)
        if (!open[n]) removeNode(runtime(), *inlets[n]);
}

// ---------------------------------------------------------------- AguaControlFuente

void AguaControlFuente::onFirstRun() {
    bool pours[5] = {false, cascada1, cascada2, cascada3, cascada4};
    Node** cascs[5] = {nullptr, &casc1, &casc2, &casc3, &casc4};
    Node** spheres[5] = {nullptr, &esfera1, &esfera2, &esfera3, &esfera4};
    for (int k = 1; k <= 4; ++k) {
        if (pours[k]) {
            if (*cascs[k])
                if (auto* c = (*cascs[k])->get<CascadaTest2>()) c->color = color;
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
