/*
 * Lets the user drag a block across the board with the pointer and set it down on a cell. A press
 * casts a ray to pick a body and puts its parent, the block's root, under control. Each dragging
 * frame then casts an offset ray, clamps the hit point and the target found there, lifts the
 * target height over stacked blocks, and moves the markers and the root. A release turns the
 * marker position into the final position, which one mover eases towards over several frames and
 * the other applies at once. The markers must exist before the first press, so the first-run step
 * creates those that were not configured.
 */
#include "board/design_movers.h"

#include <vector>

#include "board/piece_setup.h"
#include "platform/runtime.h"

namespace board {

using platform::Node;
using platform::Vec3;
using platform::layers::byName;

namespace {

constexpr const char* kLayerBloque = "bloque";
constexpr const char* kLayerSuelo1 = "Suelo1";
constexpr const char* kTagMap = "Map";

// A layer outside 0..31, such as the negative result for an unregistered name, gives 0 and so adds
// nothing to a mask, where the shift would be undefined. Layer 9 gives 0x200.
std::uint32_t bit(int layer) {
    return layer >= 0 && layer < 32 ? (1u << layer) : 0u;
}

// The marker pointer is taken by reference, so a new node is stored straight in the caller's
// field. A configured marker is returned untouched, and `hidden` then has no effect on it.
Node* ensureMarker(platform::Runtime& rt, Node& owner, Node*& marker, const char* name, bool hidden) {
    if (!marker) {
        marker = &rt.createNode(name, &owner);
        if (hidden) marker->setActive(false);
    }
    return marker;
}

// Undoes the layer change made by a successful pick. Without it the body would fail the layer test
// in ReturnClickedObject and could not be picked again.
void putBackOnPickLayer(Node& body) {
    int bloque = layerOf(kLayerBloque);
    body.setLayer(bloque >= 0 ? bloque : platform::layers::kDefault);
}

}  // namespace

// ---- shared parts ----

Node* DesignMoverBase::pickedRoot() const {
    Node* body = getTarget.get();
    return body ? body->parent() : nullptr;
}

void DesignMoverBase::useDefaultMasks() {
    // layerOf registers the project's layers when a name is still unknown, so these masks can be
    // built before anything else has defined them.
    std::uint32_t bloque = bit(layerOf(kLayerBloque));
    std::uint32_t suelo1 = bit(layerOf(kLayerSuelo1));
    std::uint32_t deflt = bit(platform::layers::kDefault);
    mascara = deflt | bloque | suelo1;
    mascaraSuelo = deflt | bloque | suelo1;
}

void DesignMoverBase::onCreated() {
    // The call is virtual: for MoveBloqueDesign2 it also fills the refusal mask.
    useDefaultMasks();
}

void DesignMoverBase::onFirstRun() {
    ensureMarker(runtime(), node(), planoGuia, "planoGuia", true);
    ensureMarker(runtime(), node(), planoGuia1, "planoGuia1", false);
    ensureMarker(runtime(), node(), esferaGuia, "esferaGuia", false);
    ensureMarker(runtime(), node(), esferita, "esferita", false);
    contadorDown = contadorUp = contadorDragging = 0;
}

Node* DesignMoverBase::ReturnClickedObject() {
    auto& rt = runtime();
    auto ray = rt.collision().mainCameraRay(rt.input().pointer());
    if (!ray) return nullptr;
    auto hit = rt.collision().raycast(*ray, platform::kUnlimited, platform::layers::kDefaultRayMask);
    // The parent is required because the press methods use body->parent() without a check of their
    // own.
    if (!hit || !hit->node || !hit->node->parent()) return nullptr;
    int bloque = byName(kLayerBloque);
    if (bloque < 0 || hit->node->layer() != bloque) return nullptr;
    Vec3 probe = hit->node->position() + Vec3{0, distancia, 0};
    esferita->setPosition(probe);
    checkCollision = rt.collision().checkSphere(probe, sphereRadius, mascara);
    if (checkCollision) return nullptr;
    // The layer changes only once every test has passed, so a failed pick leaves the body as it
    // was. While it is here it cannot be picked twice, and the default stacking masks do not count
    // the carried body as an obstacle.
    hit->node->setLayer(platform::layers::kIgnoreRaycast);
    return hit->node;
}

std::optional<platform::RayHit> DesignMoverBase::carryHit() const {
    auto& rt = const_cast<DesignMoverBase*>(this)->runtime();
    // With the default offset, a pointer at (300, 200) casts its ray through (280, 220).
    platform::Vec2 p = rt.input().pointer() + platform::Vec2{varx, vary};
    auto ray = rt.collision().mainCameraRay(p);
    if (!ray) return std::nullopt;
    auto hit = rt.collision().raycast(*ray, platform::kUnlimited, platform::layers::kDefaultRayMask);
    // A hit without a node counts as no hit, which lets callers read hit->node directly.
    if (!hit || !hit->node) return std::nullopt;
    return hit;
}

// Starts from the `variay` the caller has set and leaves the raised height there. With the
// defaults and a target at height 0, the probes are at 4.2, 12.12 and 20.04. If only the first
// touches, `variay` ends at 7.92; if all three touch, it ends at 23.76 with no further test.
// `marks`, when given, needs at least `tests` entries.
void DesignMoverBase::raiseOverStack(std::uint32_t mask, int tests, bool* marks[]) {
    auto& cw = runtime().collision();
    for (int raise = 0; raise < tests; ++raise) {
        Vec3 at{variax, variay + subeRayo, variaz};
        esferita->setPosition(at);
        checkCollisionTarget1 = cw.checkSphere(at, sphereRadius, mask);
        if (!checkCollisionTarget1) return;
        variay += arribay;
        if (marks && marks[raise]) *marks[raise] = true;
    }
}

void DesignMoverBase::setSpheresShown(bool on) {
    // With no picked block nothing changes, so callers have to run this while getTarget is still
    // set.
    Node* root = pickedRoot();
    if (!root) return;
    std::vector<Node*> children = root->children();  // showing a group may add nodes
    for (Node* ch : children) {
        if (!ch) continue;
        if (Node* group = ch->child(water::kEsferas)) group->setActive(on);
    }
}

// ---- MoveBloqueDesign2 ----

void MoveBloqueDesign2::resetBounds() {
    setBoardBounds(5);
}

// Each extra cell lowers the bounds by 20 while the upper limits stay put. The target bound equals
// lowestCell for the same size, for example -40 for 6 cells, and the hit bound lies 20 below it.
// The values are static, so a change reaches every mover of this class.
void MoveBloqueDesign2::setBoardBounds(int cells) {
    switch (cells) {
        case 6: minX = minZ = -60, minX2 = minZ2 = -40; break;
        case 7: minX = minZ = -80, minX2 = minZ2 = -60; break;
        default: minX = minZ = -40, minX2 = minZ2 = -20; break;
    }
}

void MoveBloqueDesign2::useDefaultMasks() {
    DesignMoverBase::useDefaultMasks();
    mascaraSuelo1 = bit(layerOf(kLayerSuelo1));
}

void MoveBloqueDesign2::onFirstRun() {
    DesignMoverBase::onFirstRun();
    fijarPieza = false;
    contadorFijar = 0;
}

void MoveBloqueDesign2::onFrame() {
    check1 = check2 = check3 = false;
    auto& in = runtime().input();
    // While a block is landing the buttons are not read, so a new pick has to wait until
    // landingStep ends the landing.
    if (!fijarPieza) {
        if (in.buttonDown(0) && !in.pointerConsumed()) {
            contadorFijar = 0;
            press();
        }
        if (in.buttonUp(0)) release();
        // Tested again because release may just have started a landing, whose first step then runs
        // in this same frame.
        if (!fijarPieza) {
            if (isMouseDragging) doProcessMove();
            return;
        }
    }
    landingStep();
    if (isMouseDragging) doProcessMove();
}

void MoveBloqueDesign2::press() {
    Node* body = ReturnClickedObject();
    getTarget.reset(body);
    if (!body) return;
    ++contadorDown;
    faseA = true;
    isMouseDragging = true;
    // Release adds kGuideOffset back to this marker, so a carry that finds no target returns the
    // root to where it started: a root at 3.95 puts the marker at -0.25 and lands at 3.95.
    planoGuia->setPosition(body->parent()->position() - Vec3{0, kGuideOffset, 0});
    planoGuia->setActive(true);
    doBloquearCascadasTarget();
}

void MoveBloqueDesign2::release() {
    isMouseDragging = false;
    faseA = false;
    ++contadorUp;
    Node* body = getTarget.get();
    if (!body) return;
    putBackOnPickLayer(*body);
    // Refused targets move planoGuia1 and leave planoGuia alone, so the block lands on the last
    // accepted cell.
    puntoFinal = planoGuia->position() + Vec3{0, kGuideOffset, 0};
    fijarPieza = true;
}

void MoveBloqueDesign2::landingStep() {
    Node* root = pickedRoot();
    auto end = [&] {
        fijarPieza = false;
        planoGuia->setActive(false);
        getTarget.reset();  // a later release without a new pick lands nothing
    };
    if (!root) {
        end();
        return;
    }
    // The root eases towards puntoFinal for 30 steps and is placed exactly on step 31, which
    // removes any distance the smoothing left. The steps count frames, not time.
    float f = platform::smoothFraction(smoothSpeed, runtime().deltaTime());
    root->setPosition(platform::lerp(root->position(), puntoFinal, f));
    ++contadorFijar;
    // This has to come before end(), which clears the target whose spheres are shown again.
    if (contadorFijar >= kSpheresBackFrame) doDesbloquearCascadasTarget();
    if (contadorFijar >= kSnapFrame) {
        root->setPosition(puntoFinal);
        end();
    }
}

void MoveBloqueDesign2::doCheckTarget1() {
    bool* marks[3] = {&check1, &check2, &check3};
    raiseOverStack(mascaraSuelo, 3, marks);
}

void MoveBloqueDesign2::doCheckTarget3() {
    checkSuelo1 = false;
    Vec3 at{variax, variay + subeRayo, variaz};
    if (runtime().collision().checkSphere(at, sphereRadius, mascaraSuelo1)) checkSuelo1 = true;
}

void MoveBloqueDesign2::doProcessMove() {
    Node* root = pickedRoot();
    if (!root) {
        isMouseDragging = faseA = false;
        return;
    }
    ++contadorDragging;
    auto hit = carryHit();
    if (!hit || !hit->node->compareTag(kTagMap)) {
        // Before the first carried frame there is no grab offset to follow yet.
        if (!faseA) root->setPosition({hitx + orix, hity + oriy, hitz + oriz});
        return;
    }
    esferaGuia->setPosition(hit->point);
    target1 = hit->node;
    // On the 5-cell board a hit at x = -55 becomes -40. Only z has an upper limit here, while the
    // target below is limited on both axes.
    hitx = std::max(hit->point.x, minX);
    hitz = std::min(std::max(hit->point.z, minZ), kHitBoundZ);
    hity = hit->point.y;

    Vec3 t = target1->position();
    variax = std::min(std::max(t.x, minX2), kTargetBound);
    variay = t.y;
    variaz = std::min(std::max(t.z, minZ2), kTargetBound);
    doCheckTarget1();
    // Uses the height doCheckTarget1 has just raised, so the refusal probe looks above the stack
    // and not inside it.
    doCheckTarget3();

    capa = target1->layer();
    const bool onRefusingLayer = capa == byName(kLayerSuelo1);
    Vec3 target{variax, variay, variaz};
    if (onRefusingLayer || checkSuelo1) planoGuia1->setPosition(target);
    else planoGuia->setPosition(target);

    float f = platform::smoothFraction(smoothSpeed1, runtime().deltaTime());
    if (faseA) {
        root->setPosition(platform::lerp(root->position(), planoGuia->position() + Vec3{0, kLift, 0}, f));
        Vec3 m = (onRefusingLayer ? planoGuia1 : planoGuia)->position();
        // The offset makes hit plus offset equal the marker plus kLift. With the marker at (0, 0,
        // 0) and a hit at (3, 0.5, 7) it is (-3, 34.5, -7), so a later hit at x = 23 aims the root
        // at x = 20.
        orix = m.x - hitx;
        oriy = m.y - hity + kLift;
        oriz = m.z - hitz;
        faseA = false;
        return;
    }
    root->setPosition(platform::lerp(root->position(), {hitx + orix, hity + oriy, hitz + oriz}, f));
}

// ---- MoveBloqueDesign ----

void MoveBloqueDesign::onFrame() {
    auto& in = runtime().input();
    if (in.buttonDown(0) && !in.pointerConsumed()) press();
    if (in.buttonUp(0)) release();
    if (isMouseDragging) doProcessMove();
}

void MoveBloqueDesign::press() {
    Node* body = ReturnClickedObject();
    getTarget.reset(body);
    if (!body) return;
    ++contadorDown;
    faseA = true;
    isMouseDragging = true;
    // Where the block goes back to when this carry never takes a target.
    puntoFinal = body->parent()->position();
    // Cleared so that release cannot take the target of an earlier carry for one of this carry.
    target1 = nullptr;
    auto hit = carryHit();
    if (hit && hit->node->compareTag(kTagMap)) {
        esferaGuia->setPosition(hit->point);
        body->parent()->setPosition(hit->point + Vec3{-10, 16, -10});
    }
}

void MoveBloqueDesign::release() {
    isMouseDragging = false;
    faseA = false;
    ++contadorUp;
    Node* body = getTarget.get();
    if (!body) return;
    Node* root = body->parent();
    if (target1) puntoFinal = planoGuia->position() + Vec3{0, kGuideOffset, 0};
    root->setPosition(puntoFinal);
    putBackOnPickLayer(*body);
    // With the target gone, a later button release without a new pick returns early.
    getTarget.reset();
}

void MoveBloqueDesign::doCheckTarget1() {
    raiseOverStack(mascara, 3, nullptr);
}

void MoveBloqueDesign::doProcessMove() {
    Node* root = pickedRoot();
    if (!root) {
        isMouseDragging = faseA = false;
        return;
    }
    ++contadorDragging;
    auto hit = carryHit();
    if (!hit || !hit->node->compareTag(kTagMap)) {
        if (!faseA) root->setPosition({hitx + orix, hity + oriy, hitz + oriz});
        return;
    }
    esferaGuia->setPosition(hit->point);
    target1 = hit->node;
    // Not a plain clamp: x = -41 becomes -30, while -40 stays as it is. z is clamped to its two
    // limits.
    hitx = hit->point.x < kHitMinX ? kHitMinXTo : hit->point.x;
    hitz = std::min(std::max(hit->point.z, kHitMinZ), kHitMaxZ);
    hity = hit->point.y;
    Vec3 t = target1->position();
    variax = std::min(std::max(t.x, kTargetMin), kTargetMax);
    variay = t.y;
    variaz = std::min(std::max(t.z, kTargetMin), kTargetMax);
    doCheckTarget1();
    capa = target1->layer();
    planoGuia->setPosition({variax, variay, variaz});
    if (faseA) {
        // This equals the hit point plus the offset computed below, so the next frame carries on
        // without a jump.
        root->setPosition(planoGuia->position() + Vec3{0, kLift, 0});
        Vec3 m = planoGuia->position();
        orix = m.x - hitx;
        oriy = m.y - hity + kLift;
        oriz = m.z - hitz;
        faseA = false;
        return;
    }
    root->setPosition({hitx + orix, hity + oriy, hitz + oriz});
}

}  // namespace board
