/*
 * Reacts to water touching a basin or outlet: trigger handlers start the flow and undo it when the
 * touching node leaves. Where a junction is involved, its hayOrigen works as a claim: 0 means
 * free, and an origin's number means that origin holds it. Spheres and cascades are revealed later
 * through invoke, which names the method as text, so that text and the callOperation table must
 * change together. The triggered and activar flags bridge the delay: leaving clears them, and the
 * delayed call tests one before showing anything.
 */
#include "water/basin.h"

#include "platform/assert.h"
#include "water/cascade.h"
#include "water/junction.h"

namespace water {

// ---------------------------------------------------------------- FuenteCubetaB

AguasControlB* FuenteCubetaB::basinJunction() {
    return dynamic_cast<AguasControlB*>(junction());
}

void FuenteCubetaB::onCreated() {
    junction();
}

void FuenteCubetaB::onFirstRun() {
    numOrigen5 = 0;
    contador = 0;
}

bool FuenteCubetaB::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch<FuenteCubetaB>(this, name, arg,
                                             {{"doActivarEsfera", &FuenteCubetaB::doActivarEsfera}});
}

void FuenteCubetaB::onTriggerStart(platform::Volume& other) {
    Node& v = other.node();
    tagcolor = v.tag();
    colorCubeta1 = colourOr(tagcolor, colorCubeta1, maxColour_);
    // Water of another colour returns before triggered is set, so it never claims the junction; at
    // most it brings up planoNoEntra.
    if (colorCubeta1 != colorCubeta) {
        if (onObjetoLayer(v) && origen != 5) {
            if (colorCubeta1 >= 1 && colorCubeta1 <= 4)
                setMaterial(planoNoEntra, materialColor[colorCubeta1]);
            show(planoNoEntra);
        }
        return;
    }
    activar = true;
    if (!onObjetoLayer(v)) return;
    triggered = true;
    recordFeeding(v);
    AguasControl* j = junction();
    if (j && j->hayOrigen == 0) {
        j->llenadoTerminado = false;
        doProcessEnter();
    }
}

void FuenteCubetaB::onTriggerEnd(platform::Volume& other) {
    Node& v = other.node();
    tagcolor = v.tag();
    colorCubeta1 = colourOr(tagcolor, colorCubeta1, maxColour_);
    if (colorCubeta1 != colorCubeta) {
        if (origen != 5) hide(planoNoEntra);
        return;
    }
    activar = false;
    if (!onObjetoLayer(v)) return;
    // With origen 5 only the node held in otherObject can end the flow; another one leaving
    // changes nothing here.
    if (origen == 5 && !otherObject.is(&v)) return;
    triggered = false;
    doExit();
}

void FuenteCubetaB::doProcessEnter() {
    AguasControl* j = junction();
    if (!j) return;
    j->hayOrigen = origen;
    j->hayColor = tagcolor;
    // doReceivefromAguas also comes here without a trigger event, and without this flag
    // doActivarEsfera and onFrame would do nothing.
    triggered = true;
    color = colourNumber(tagcolor);
    if (activarFuente) {
        if (colorCubeta1 >= 1 && colorCubeta1 <= maxColour_) {
            prefabAgua = prefabAguaN[colorCubeta1];
            prefabFuente = prefabFuenteN[colorCubeta1];
            color = colorCubeta1;
        }
        doInstanciarAgua();
    }
    tagName = tagcolor;
    invoke("doActivarEsfera", espera);
}

void FuenteCubetaB::doInstanciarAgua() {
    struct Place {
        Vec3 pos;
        float turn;
        Vec3 scale;
    };
    // Indexed directly by origen; entry 0 is a filler that the range test below never lets
    // through. For example, origen 3 places the water at x = 14.32 with a turn of 90.
    static constexpr Place places[6] = {{{0, 0, 0}, 0, {1, 1, 1}},
                                        {{-14.32f, -3.9f, 0}, -90, {2.9f, 4, 2.7f}},
                                        {{0, -3.9f, 14.32f}, 0, {2.9f, 4, 2.7f}},
                                        {{14.32f, -3.9f, 0}, 90, {2.9f, 4, 2.7f}},
                                        {{0, -3.9f, -14.32f}, 180, {2.9f, 4, 2.7f}},
                                        {{0, -1.5f, 11.6f}, 180, {2.9f, 2, 2}}};
    if (origen >= 1 && origen <= 5) {
        const Place& p = places[origen];
        remove(Agua1);
        Agua1 = clone(prefabAgua, p.pos, Quat::euler(0, p.turn, 0), &p.scale);
    }
    // tipoFuente 3 has no jet, 2 puts it at height 15.5 and the others at 23.12. alwaysJet_
    // overrides this: there is always a jet, at 23.12.
    if (alwaysJet_ || tipoFuente != 3) {
        float h = (!alwaysJet_ && tipoFuente == 2) ? 15.5f : 23.12f;
        remove(Agua2);
        Agua2 = clone(prefabFuente, {0.11f, h, -0.16f}, Quat{});
    }
    if (AguasControl* j = junction()) j->hayOrigen = origen;
}

void FuenteCubetaB::doActivarEsfera() {
    if (triggered) showOutletsAndCascades();
}

void FuenteCubetaB::doExit() {
    AguasControl* j = junction();
    if (!j) return;
    j->llenadoTerminado = false;
    // Only the origin holding the junction may shut its outlets; another one just removes its own
    // jet. The holder leaves 9 behind, not 0, so onTriggerStart starts no new flow until hayOrigen
    // is 0 again.
    if (j->hayOrigen == origen) {
        if (activarFuente) {
            remove(Agua1);
            remove(Agua2);
        }
        hideOutletsAndCascades();
        if (auto* b = basinJunction(); b && colorCubeta >= 1 && colorCubeta <= maxColour_)
            b->colorCubeta = colourTag(colorCubeta);
        j->hayOrigen = 9;
    } else if (activarFuente) {
        remove(Agua2);
    }
}

void FuenteCubetaB::onFrame() {
    if (!triggered || loseFeeding(false)) return;
    // A basin has no meeting sphere: the probe only forgets the second sphere.
    if (centreProbeDue() && !doCheckCollision5()) numOrigen5 = 1;
}

void FuenteCubetaB::doReceivefromAguas() {
    tagcolor = tagReceived;
    colorCubeta1 = colourOr(tagcolor, colorCubeta1, maxColour_);
    if (colorCubeta1 != colorCubeta) {
        otherObject.reset();
        return;
    }
    if (origen == 5) numOrigen5 = doCheckCollision5() ? 2 : 1;
    // Unlike onTriggerStart, this path does not wait for hayOrigen to be 0: matching water handed
    // over here takes the junction from its present holder.
    doProcessEnter();
}

// ---------------------------------------------------------------- FuenteCubetaA, FuenteCubeta

void FuenteCubetaA::chooseColour(const std::string& tag) {
    color = colourOr(tag, color, 3);
    // A number outside 1 … 3 keeps the prefabs chosen before.
    if (color >= 1 && color <= 3) {
        prefabAgua = prefabAguaN[color];
        prefabFuente = prefabFuenteN[color];
    }
}

void FuenteCubetaA::onTriggerStart(platform::Volume& other) {
    // A basin with colorCubeta 2 passes only colour 2 on to FuenteTest, and one above 3 passes
    // nothing. onTriggerEnd must keep the same test, so that the base class sees an end for the
    // starts it was given.
    if (colourNumber(other.node().tag()) != colorCubeta || colorCubeta > 3) return;
    FuenteTest::onTriggerStart(other);
}

void FuenteCubetaA::onTriggerEnd(platform::Volume& other) {
    if (colourNumber(other.node().tag()) != colorCubeta || colorCubeta > 3) return;
    FuenteTest::onTriggerEnd(other);
}

void FuenteCubeta::chooseColour(const std::string& tag) {
    // Every tag other than "color1" counts as colour 2, so the assertion below cannot fail.
    color = tag == "color1" ? 1 : 2;
    ACEQUIA_ASSERT(color >= 1 && color <= 2, "this basin knows two colours");
    prefabAgua = prefabAguaN[color];
    prefabFuente = prefabFuenteN[color];
}

// ---------------------------------------------------------------- FuenteCubeta2

void FuenteCubeta2::onFirstRun() {
    junction();
    activarDiferido = false;
}

bool FuenteCubeta2::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch<FuenteCubeta2>(this, name, arg,
                                             {{"doActivarEsfera", &FuenteCubeta2::doActivarEsfera},
                                              {"doDesactivar", &FuenteCubeta2::doDesactivar}});
}

void FuenteCubeta2::onTriggerStart(platform::Volume& other) {
    activar = true;
    Node& v = other.node();
    if (!onObjetoLayer(v)) return;
    triggered = true;
    otherObject.reset(&v);
    color = colourOr(v.tag(), color, 3);
    tagName = v.tag();
    AguasControl* j = junction();
    if (!j) return;
    // The junction is taken, so the claim is put off; onFrame calls take() once hayOrigen is back
    // to 0.
    if (j->hayOrigen != 0) {
        activarDiferido = true;
        return;
    }
    take();
}

void FuenteCubeta2::take() {
    if (AguasControl* j = junction()) j->hayOrigen = origen;
    activarDiferido = false;
    invoke("doActivarEsfera", espera);
}

void FuenteCubeta2::doActivarEsfera() {
    if (!triggered || !esf[5]) return;
    // The tag is set before the sphere is shown, because trigger handlers like those here read the
    // colour from it at the moment of contact.
    setTag(esferaFuente1, tagName);
    show(esferaFuente1);
    if (Fuente1)
        if (auto* jet = Fuente1->get<CascadaTest1>()) {
            jet->activa = 1;
            jet->color = color;
        }
}

void FuenteCubeta2::doDesactivar() {
    if (esf[5]) {
        hide(esferaFuente1);
        if (Fuente1)
            if (auto* jet = Fuente1->get<CascadaTest1>()) jet->activa = 0;
    }
    AguasControl* j = junction();
    // While the claim is still put off, hayOrigen belongs to another origin and must not be
    // cleared.
    if (j && !activarDiferido) j->hayOrigen = 0;
}

void FuenteCubeta2::onTriggerEnd(platform::Volume& other) {
    activar = false;
    if (!onObjetoLayer(other.node())) return;
    triggered = false;
    doDesactivar();
}

void FuenteCubeta2::onFrame() {
    if (triggered) {
        Node* f = otherObject.get();
        // Catches a feeding node that is switched off while touching, without relying on a trigger
        // end for it.
        if (f && !f->activeSelf()) {
            triggered = false;
            doDesactivar();
        }
    }
    AguasControl* j = junction();
    if (activarDiferido && j && j->hayOrigen == 0) take();
}

// ---------------------------------------------------------------- FuenteSalida

bool FuenteSalida::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch<FuenteSalida>(this, name, arg,
                                            {{"doActivarEsfera", &FuenteSalida::doActivarEsfera},
                                             {"doDesactivarEsfera", &FuenteSalida::doDesactivarEsfera}});
}

void FuenteSalida::onTriggerStart(platform::Volume& other) {
    activar = true;
    if (!onObjetoLayer(other.node())) return;
    if (activarFuente) show(Fuente);
    invoke("doActivarEsfera", espera);
}

void FuenteSalida::doActivarEsfera() {
    for (int k = 1; k <= 4; ++k) {
        if (!esf[k] || !esfera[k]) continue;
        esfera[k]->setLocalPosition(shownPosition(k));
        // If the water left during the espera delay, the spheres are moved but not shown.
        if (activar) {
            show(esfera[k]);
            show(Cascada[k]);
        }
    }
}

void FuenteSalida::onTriggerEnd(platform::Volume& other) {
    activar = false;
    if (!onObjetoLayer(other.node())) return;
    hide(Fuente);
    for (int k = 1; k <= 4; ++k) {
        if (!esf[k]) continue;
        if (esfera[k]) esfera[k]->setLocalPosition(parkingPosition(k));
        hide(Cascada[k]);
    }
    // The cascades vanish at once, while the spheres go to their parking positions now and are
    // hidden only a second later.
    invoke("doDesactivarEsfera", 1.0f);
}

void FuenteSalida::doDesactivarEsfera() {
    for (int k = 1; k <= 4; ++k)
        if (esf[k]) hide(esfera[k]);
}

}  // namespace water
