/*
 * Animates the water textures and picks the random look of a level. The scroller settles its mode
 * and start offset in its first run, and its frame step then derives the texture offset from the
 * game clock. The backdrop and the sky each draw an index in their first run through one shared
 * generator, so the order of those runs decides which draw each one gets. The sky applies its
 * choice at once, while the backdrop waits for a short sequence.
 */
#include "water/visuals.h"

#include <cmath>
#include <random>

#include "platform/log.h"

namespace water {

int randomIndex(int n) {
    // The fixed seed makes every program run repeat the same series of draws. A call with n <= 1
    // takes no draw, and for an empty list it returns 0, which is no valid index, so callers
    // compare the result with the list size.
    static std::minstd_rand gen(20261222u);
    if (n <= 1) return 0;
    return static_cast<int>(gen() % static_cast<unsigned>(n));
}

// ---------------------------------------------------------------- scrollTest1

void scrollTest1::onFirstRun() {
    if (tipoOffset == 1) offsetInicialY = 0;
    if (tipoOffset == 2) offsetInicialY = 0.5f;
    if (!rend || rend->node().name() != "Sphere") return;
    Node* casc = nullptr;
    for (Node* n = &node(); n; n = n->parent())
        if (n->name().find("Casc") != std::string::npos) {
            casc = n;
            break;
        }
    if (!casc) return;
    for (platform::MeshRenderer* r : casc->getAllInChildren<platform::MeshRenderer>(true)) {
        const std::string& name = r->node().name();
        // The sphere may lie inside the cascade it searches, so spheres are skipped to keep it
        // from copying its own colour. The first other renderer ends the search and turns sphere
        // mode on even when it has no material.
        if (name == "Sphere" || name.find("esfera") != std::string::npos) continue;
        if (auto m = r->sharedMaterial()) rend->material().color = m->color;
        b = true;
        break;
    }
}

void scrollTest1::onFrame() {
    // Offsets come from total time, not from a sum over frames, so the frame rate does not change
    // the speed. With scrollSpeed_X 0.8 and a start offset of 0, t = 2 gives 1.6, which fmod wraps
    // to 0.6.
    float t = static_cast<float>(runtime().time());
    if (b)
        offsetY = std::fmod(offsetInicialY + t * scrollSpeed_Y * 5, 1.0f);
    else
        offsetX = std::fmod(t * scrollSpeed_X + offsetInicialX, 1.0f);
    if (rend) rend->material().mainTextureOffset = {offsetX, offsetY};
}

// ---------------------------------------------------------------- ObjectColors

void ObjectColors::onFirstRun() {
    RandNo = randomIndex(static_cast<int>(objectMat.size()));
    platform::Sequence s;
    s.waitGame(0.2f).then([this] { apply(); });
    runtime().start(this, std::move(s));
}

void ObjectColors::apply() {
    // Both lists are expected to hold the chosen index; a short list changes nothing.
    if (RandNo >= static_cast<int>(objectMat.size())) return;
    const auto& mat = objectMat[static_cast<std::size_t>(RandNo)];
    for (Node* n : AllSceneObject)
        if (n)
            if (auto* r = n->get<platform::MeshRenderer>()) r->setSharedMaterial(mat);
    // A particle list shorter than the material list leaves the effects as they are for the
    // indices it does not reach.
    if (RandNo < static_cast<int>(allParticle.size())) {
        for (Node* p : allParticle) hide(p);
        show(allParticle[static_cast<std::size_t>(RandNo)]);
    }
    // Calling an unset std::function throws, so a screen that gives no callback stops here with
    // the backdrop already applied.
    if (!primeraPieza) return;
    // An empty board has no first piece; an empty name must not match an unnamed node.
    const std::string first = primeraPieza();
    if (first.empty()) return;
    Node* piece = runtime().find(first);
    if (!piece || piece->children().size() < 3) return;
    Node* third = piece->children()[2];
    if (third->children().empty()) return;
    Node* target = third->children()[0];
    platform::log::write(target->name() + "4444444444");
    if (auto* r = target->get<platform::MeshRenderer>()) r->setSharedMaterial(mat);
}

// ---------------------------------------------------------------- skyboxColorchange

void skyboxColorchange::onFirstRun() {
    RandNo = randomIndex(static_cast<int>(allcolor.size()));
    platform::log::write("Number is:=" + std::to_string(RandNo));
    if (RandNo >= static_cast<int>(allcolor.size())) return;
    if (auto& sky = platform::renderSettings().sky)
        sky->setColor("_Tint", allcolor[static_cast<std::size_t>(RandNo)]);
    if (RandNo < static_cast<int>(particles.size())) {
        for (Node* p : particles) hide(p);
        show(particles[static_cast<std::size_t>(RandNo)]);
    }
}

}  // namespace water
