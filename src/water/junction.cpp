/*
 * Finds a piece a new feeding sphere by probing sides 1 to 5 in order until one probe hits. The
 * probe leaves its result in shared fields, and the search copies the tag, and for some sides the
 * sphere, into that side's inlet before starting it.
 */
#include "water/junction.h"

#include "platform/collision.h"
#include "water/inlet.h"

namespace water {

void AguasControl::onFirstRun() {
    hayOrigen = 0;
}

bool AguasControl::hasInlet(int side) const {
    return valueOf<bool>(side, &origen1, &origen2, &origen3, &origen4, &origen5, &origen6);
}

void AguasControl::setHasInlet(int side, bool on) {
    if (bool* f = numbered<bool>(side, &origen1, &origen2, &origen3, &origen4, &origen5, &origen6)) *f = on;
}

Node* AguasControl::inletNode(int side) const {
    return valueOf<Node*>(side, &orig1, &orig2, &orig3, &orig4, &orig5, &orig6);
}

// Every counted volume sets `checkCollision`, but only a coloured one replaces `otherObject` and
// `tag1`; among several, the last wins.
void AguasControl::doCheckCollision1(float distan_x, float distan_z) {
    Vec3 centre = node().position() + Vec3{distan_x, 0, distan_z};
    for (platform::Volume* v : runtime().collision().overlapSphere(centre, sphereRadius, mascaraObjeto)) {
        const Node& n = v->node();
        if (!counts(n)) continue;
        checkCollision = true;
        if (colourNumber(n.tag()) != 0) {
            otherObject.reset(&v->node());
            tag1 = n.tag();
        }
    }
}

// A hit ends the search even if that side's inlet is absent or not live: with hits at 2 and 4,
// only 2 is tried.
void AguasControl::doBuscarOrigen() {
    hayOrigen = 0;
    encontrado = false;
    checkCollision = false;
    for (int side = 1; side <= 5 && !encontrado; ++side) {
        if (!hasInlet(side)) continue;
        Vec3 off = originProbeOffset(side);
        doCheckCollision1(off.x, off.z);
        if (!checkCollision) continue;
        encontrado = true;
        Node* n = inletNode(side);
        Inlet* inlet = n ? n->get<Inlet>() : nullptr;
        if (!inlet || !n->isLive()) continue;
        inlet->tagReceived = tag1;
        if (handsFeedingSphere(side)) inlet->otherObject = otherObject;
        inlet->doReceivefromAguas();
    }
}

// The search resets `hayOrigen` to 0 first, so one 9 starts one search.
void AguasControlB::onFrame() {
    if (hayOrigen == 9) doBuscarOrigen();
}

}  // namespace water
