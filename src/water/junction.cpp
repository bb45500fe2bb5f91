#include "water/junction.h"

#include "platform/collision.h"
#include "water/inlet.h"

namespace water {

void AguasControl::onFirstRun() {
    hayOrigen = 0;
}

bool AguasControl::hasInlet(int side) const {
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
            return false;
    }
}

void AguasControl::setHasInlet(int side, bool on) {
    switch (side) {
        case 1:
            origen1 = on;
            break;
        case 2:
            origen2 = on;
            break;
        case 3:
            origen3 = on;
            break;
        case 4:
            origen4 = on;
            break;
        case 5:
            origen5 = on;
            break;
        case 6:
            origen6 = on;
            break;
        default:
            break;
    }
}

Node* AguasControl::inletNode(int side) const {
    switch (side) {
        case 1:
            return orig1;
        case 2:
            return orig2;
        case 3:
            return orig3;
        case 4:
            return orig4;
        case 5:
            return orig5;
        case 6:
            return orig6;
        default:
            return nullptr;
    }
}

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

void AguasControlB::onFrame() {
    if (hayOrigen == 9) doBuscarOrigen();
}

}  // namespace water
