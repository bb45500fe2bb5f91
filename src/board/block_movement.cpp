#include "board/block_movement.h"

#include <cmath>
#include <vector>

#include "board/piece_setup.h"
#include "levels/loader.h"
#include "board/play_links.h"
#include "platform/camera.h"
#include "platform/collision.h"
#include "platform/runtime.h"
#include "state/level_state.h"

namespace board {

using platform::layers::byName;

namespace {

constexpr const char* kLayerBloque = "bloque";
constexpr const char* kLayerSuelo1 = "Suelo1";
constexpr const char* kTagMap = "Map";

// An unknown layer contributes no bit, and the range check avoids an undefined shift by a negative
// or too large amount.
std::uint32_t bit(int layer) {
    return layer >= 0 && layer < 32 ? (1u << layer) : 0u;
}

}  // namespace

// Only the lower limits depend on the board size; the upper ones used while carrying are
// constants.
void BlockMovment::configureBoard(int cells) {
    float low = lowestCell(cells);
    minX = minZ = minX2 = minZ2 = low;
}

void BlockMovment::useDefaultMasks() {
    std::uint32_t bloque = bit(byName(kLayerBloque));
    std::uint32_t suelo1 = bit(byName(kLayerSuelo1));
    std::uint32_t deflt = bit(platform::layers::kDefault);
    mascara = deflt | bloque | suelo1;
    mascaraBloque = deflt | bloque | suelo1;
    mascaraSuelo = deflt | bloque;
    mascaraSuelo1 = suelo1;
}

void BlockMovment::onCreated() {
    useDefaultMasks();
}

// Gives the screen point at which a world position is seen, or nothing when there is no camera,
// the point is not in front of it, or it falls outside the screen.
std::optional<platform::Vec2> BlockMovment::pressPointFor(Vec3 world) const {
    const platform::Camera* cam = runtime().mainCamera();
    if (!cam) return std::nullopt;
    platform::Vec2 size = runtime().input().screenSize();
    Vec3 s = cam->worldToScreenPoint(world, size);
    if (s.z <= 0 || s.x < 0 || s.y < 0 || s.x > size.x || s.y > size.y) return std::nullopt;
    return platform::Vec2{s.x, s.y};
}

// Undoes the (varx, vary) shift that doProcessMove adds to the pointer, so a finger placed at the
// result aims the carry ray at `world`. The shifted finger must itself be on the screen.
std::optional<platform::Vec2> BlockMovment::aimPointFor(Vec3 world) const {
    auto p = pressPointFor(world);
    if (!p) return std::nullopt;
    platform::Vec2 finger{p->x - varx, p->y - vary};
    platform::Vec2 size = runtime().input().screenSize();
    if (finger.x < 0 || finger.y < 0 || finger.x > size.x || finger.y > size.y) return std::nullopt;
    return finger;
}

// A block is 7.92 high with its root at its centre; a floor cell's top is at 0.
Vec3 BlockMovment::blockTop(const Node& root) {
    return root.position() + Vec3{0, 3.96f, 0};
}
Vec3 BlockMovment::cellTop(float x, float z, int stack) {
    return {x, 7.92f * static_cast<float>(stack), z};
}

// Takes the pointer by reference so that a new node is stored in the caller's member. A marker
// that is already set is returned unchanged, whatever `hidden` says.
Node* BlockMovment::ensureMarker(Node*& marker, const char* name, bool hidden) {
    if (!marker) {
        marker = &runtime().createNode(name, &node());
        if (hidden) marker->setActive(false);
    }
    return marker;
}

void BlockMovment::onFirstRun() {
    // Markers the screen did not configure are plain nodes of our own.
    ensureMarker(planoGuia, "planoGuia", true);
    ensureMarker(planoGuia1, "planoGuia1", false);
    ensureMarker(esferaGuia, "esferaGuia", false);
    ensureMarker(esferita, "esferita", false);
    checkPieza = false;
    checkSuelo1 = false;
    inicioFijacion = true;
    fijarPieza = false;
    MoviendoBloque = false;
    state::PlayMonitor::piezasMovibles = true;
}

// movedBlock_ tells that this object has a move under way, so MoviendoBloque is cleared only in
// that case.
BlockMovment::~BlockMovment() {
    if (movedBlock_) MoviendoBloque = false;
}

void BlockMovment::onRemoved() {
    // A screen switch in the middle of a move must not leave board rotation blocked.
    if (movedBlock_) MoviendoBloque = false;
    movedBlock_ = false;
}

void BlockMovment::onFrame() {
    // Settling stops here as well as input, so a block in mid-drop stays where it is until play
    // resumes.
    if (PlayLinks::paused() || PlayLinks::dialogUp()) return;
    HandleMouseSwipe();
}

void BlockMovment::HandleMouseSwipe() {
    if (!state::PlayMonitor::piezasMovibles) return;
    auto& in = runtime().input();
    // A carry whose finger lifted while dragging was suspended (pause, dialog, stored solution on
    // show) is released now; otherwise the block would stay in the air on layer 2.
    bool missedRelease = isMouseDragging && !in.button(0) && !in.buttonUp(0);
    if (fijarPieza) {
        doFijarPieza();
    } else {
        // No block is picked while a tenth level's solution step is still to come: the step
        // snapshots the board and rebuilds it, and a block in the air would come back in mid-air.
        const auto* loader = levels::SaveLoadManager::instance;
        const bool stepPending = loader && loader->solutionStepPending();
        if (in.buttonDown(0) && !in.pointerConsumed() && !stepPending) doProcess1();
        if (in.buttonUp(0) || missedRelease) doEnd();
        if (fijarPieza) doFijarPieza();
    }
    if (isMouseDragging) doProcessMove();
}

// The ray hits a body, but its parent is what moves: layers are changed on the body and positions
// on the root.
Node* BlockMovment::pickedRoot() const {
    Node* body = getTarget.get();
    return body ? body->parent() : nullptr;
}

void BlockMovment::doProcess1() {
    arriba = 0;
    Node* body = ReturnClickedObject();
    getTarget.reset(body);
    if (!body || !body->parent()) {
        getTarget.reset();
        return;
    }
    Node* root = body->parent();
    pickedFrom_ = root->position();
    planoGuia->setPosition(root->position() - Vec3{0, kGuideOffset, 0});
    planoGuia->setActive(true);
    MoviendoBloque = true;
    movedBlock_ = true;
    faseA = true;
    isMouseDragging = true;
    doBloquearCascadasTarget();
}

Node* BlockMovment::ReturnClickedObject() {
    auto& rt = runtime();
    auto ray = rt.collision().mainCameraRay(rt.input().pointer());
    if (!ray) return nullptr;
    auto hit = rt.collision().raycast(*ray, platform::kUnlimited, platform::layers::kDefaultRayMask);
    if (!hit || !hit->node) return nullptr;
    int bloque = byName(kLayerBloque);
    if (bloque < 0 || hit->node->layer() != bloque) return nullptr;
    vector = hit->node->position() + Vec3{0, distancia, 0};
    esferita->setPosition(vector);
    checkCollision = rt.collision().checkSphere(vector, sphereRadius, mascara);
    if (checkCollision) return nullptr;
    // Only a block's body (a child of its root) is picked; a parentless body stays as it is.
    if (!hit->node->parent()) return nullptr;
    hit->node->setLayer(platform::layers::kIgnoreRaycast);
    return hit->node;
}

void BlockMovment::doProcessMove() {
    Node* root = pickedRoot();
    if (!root) {
        endMove();
        return;
    }
    auto& rt = runtime();
    float dt = rt.deltaTime();
    platform::Vec2 p = rt.input().pointer() + platform::Vec2{varx, vary};
    auto ray = rt.collision().mainCameraRay(p);
    std::optional<platform::RayHit> hit;
    if (ray) hit = rt.collision().raycast(*ray, platform::kUnlimited, platform::layers::kDefaultRayMask);

    if (!hit || !hit->node) {
        // Before the first carried frame there is no grab offset to follow yet.
        if (faseA) return;
        // The ray hit nothing, so the block is held at the last hit point plus its grab offset.
        root->setPosition({hitx + orix, hity + oriy, hitz + oriz});
        return;
    }
    if (!hit->node->compareTag(kTagMap)) return;

    esferaGuia->setPosition(hit->point);
    target1 = hit->node;
    hitPosition = hit->point;
    hity = hit->point.y;
    hitx = hit->point.x;
    if (hitx < minX) hitx = minX;
    hitz = hit->point.z;
    if (hitz < minZ) hitz = minZ;
    if (hitz > kHitBound) hitz = kHitBound;

    Vec3 t = target1->position();
    // The landing place comes from the position of the node that was hit, not from the hit point,
    // which snaps the guide to cells while the block itself follows the pointer.
    variax = t.x;
    if (variax < minX2) variax = minX2;
    if (variax > kTargetBound) variax = kTargetBound;
    variay = t.y;
    variaz = t.z;
    if (variaz < minZ2) variaz = minZ2;
    if (variaz > kTargetBound) variaz = kTargetBound;

    // The order matters: the first call may raise variay to the top of a stack, and both the
    // Suelo1 probe and the height limit below must use the raised value.
    doCheckTarget1();
    doCheckTarget3();

    capa = target1->layer();
    Vec3 target{variax, variay, variaz};
    bool accepted = capa != byName(kLayerSuelo1) && !checkSuelo1 && variay < kTargetHeightLimit;
    Node* placed;
    // A refused target moves only planoGuia1. planoGuia keeps the last accepted place, which is
    // where a release will drop the block.
    if (accepted) {
        planoGuia->setPosition(target);
        planoG = true;
        placed = planoGuia;
    } else {
        planoGuia1->setPosition(target);
        planoG = false;
        placed = planoGuia1;
    }

    float f = platform::smoothFraction(smoothSpeed1, dt);
    // The first carried frame fixes the offset between hit point and block. With a marker at x =
    // 20 and a hit at 17, orix is 3, so a later hit at 25 puts the block at 28. Without it the
    // block would jump to the pointer.
    if (faseA) {
        hitPosition2 = planoGuia->position() + Vec3{0, kLift, 0};
        root->setPosition(platform::lerp(root->position(), hitPosition2, f));
        Vec3 m = placed->position();
        orix = m.x - hitx;
        oriy = m.y - hity + kLift;
        oriz = m.z - hitz;
        faseA = false;
        return;
    }
    doCheckCollisionPieza();
    // `arriba` is the extra height gained in this carry. It only grows until the next pick resets
    // it, so a block raised over an obstacle stays high until it is released.
    hitPosition1 = {hitx + orix, hity + oriy + arriba, hitz + oriz};
    root->setPosition(platform::lerp(root->position(), hitPosition1, f));
}

// The move is over: the block has settled, or it went away under us (board rebuilt). The picked
// body is forgotten, so that a later release does not settle it again.
void BlockMovment::endMove() {
    isMouseDragging = false;
    faseA = false;
    MoviendoBloque = false;
    movedBlock_ = false;
    planoGuia->setActive(false);
    getTarget.reset();
}

// Finds the height at which the block would land: while a sphere subeRayo above the candidate
// touches something, variay goes up by arribay. doProcessMove reads the result from variay.
void BlockMovment::doCheckTarget1() {
    auto& cw = runtime().collision();
    // At most seven raises: six with a new test each, a seventh after a sixth raise that still touches.
    for (int raises = 0; raises < 7; ++raises) {
        vector1 = {variax, variay + subeRayo, variaz};
        checkCollisionTarget1 = cw.checkSphere(vector1, sphereRadius, mascaraSuelo);
        if (!checkCollisionTarget1) return;
        variay += arribay;
    }
}

void BlockMovment::doCheckTarget3() {
    checkSuelo1 = false;
    vector1 = {variax, variay + subeRayo, variaz};
    if (runtime().collision().checkSphere(vector1, sphereRadius, mascaraSuelo1)) checkSuelo1 = true;
}

bool BlockMovment::doCheckColl(Vec3 center) {
    esferita->setPosition(center);
    return runtime().collision().checkSphere(center, sphereRadius, mascaraBloque);
}

// Probes four corners around the place the block is heading for, not where it is now. One touch is
// enough, and the block rises by a single kCarryStep per frame, so a tall stack is climbed over
// several frames.
void BlockMovment::doCheckCollisionPieza() {
    checkPieza = false;
    static constexpr float kOffsets[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (const auto& o : kOffsets) {
        vector = {hitx + orix + o[0] * kProbeSpread, hity + oriy + arriba, hitz + oriz + o[1] * kProbeSpread};
        if (doCheckColl(vector)) {
            checkPieza = true;
            break;
        }
    }
    if (checkPieza) arriba += kCarryStep;
}

// Ends the drag but does not move the block: it restores the layer, records the landing point and
// leaves the descent to doFijarPieza.
void BlockMovment::doEnd() {
    isMouseDragging = false;
    faseA = false;
    Node* body = getTarget.get();
    if (!body) {
        if (movedBlock_) endMove();  // the carried block went away before its release
        return;
    }
    if (PlayLinks::tutorialChange) PlayLinks::tutorialChange();
    int bloque = byName(kLayerBloque);
    body->setLayer(bloque >= 0 ? bloque : platform::layers::kDefault);
    puntoFinal = planoGuia->position() + Vec3{0, kGuideOffset, 0};
    fijarPieza = true;
}

void BlockMovment::doFijarPieza() {
    Node* root = pickedRoot();
    auto finish = [&] {
        fijarPieza = false;
        inicioFijacion = true;
        endMove();
    };
    if (!root) {
        finish();
        return;
    }
    if (inicioFijacion) {
        puntoComienzoFijacion = root->position();
        diferenciaInicial = root->position().y - puntoFinal.y;
        inicioFijacion = false;
    }
    float f = platform::smoothFraction(smoothSpeed, runtime().deltaTime());
    root->setPosition(platform::lerp(root->position(), puntoFinal, f));
    diferencia = root->position().y - puntoFinal.y;
    porcentajeDiferencia = diferenciaInicial * factorDiferencia;
    porcentajeDiferencia1 = diferenciaInicial * factorDiferencia1;
    // Signed heights: a block that ends up below its landing point (never after a normal carry,
    // which lifts it above the target) is placed there at once.
    if (diferencia <= porcentajeDiferencia) {
        doDesbloquearCascadasTarget();
        PlayLinks::sound(kSoundSettle);
    }
    if (diferencia <= porcentajeDiferencia1) {
        root->setPosition(puntoFinal);
        finish();
        if (PlayLinks::blockDropped) PlayLinks::blockDropped(*root, pickedFrom_, puntoFinal);
    }
}

// Looks for a sphere group under each child of the picked root and skips children without one. It
// does nothing once the picked block is gone.
void BlockMovment::setSpheresShown(bool on) {
    Node* root = pickedRoot();
    if (!root) return;
    // A copy: showing a group may run behaviours that add nodes.
    std::vector<Node*> children = root->children();
    for (Node* ch : children) {
        if (!ch) continue;
        Node* group = ch->child(water::kEsferas);
        if (!group) continue;
        esferaCentro = group;
        group->setActive(on);
    }
}

void BlockMovment::doBloquearCascadasTarget() {
    setSpheresShown(false);
}
void BlockMovment::doDesbloquearCascadasTarget() {
    setSpheresShown(true);
}

}  // namespace board
