// Junctions: the behaviour on a piece's node `aguas` that holds the piece's water record (which
// inlet feeds the piece and with which colour, whether filling has finished) and runs the origin
// search for another inlet that still has water once the feeding inlet lost its own.
#pragma once

#include <cstdint>
#include <string>

#include "platform/behaviour.h"
#include "water/common.h"

namespace water {

class Inlet;

// Junction of channel pieces. The search hands the feeding sphere to the centre inlet only.
class AguasControl : public platform::Behaviour {
public:
    // Water record: 0 dry, 1..6 the feeding inlet's side, 9 while the origin is being searched.
    int hayOrigen = 0;
    std::string hayColor;
    bool llenadoTerminado = false;

    // Which inlets the piece has (written by the wiring) and the inlet nodes (template).
    bool origen1 = false, origen2 = false, origen3 = false, origen4 = false, origen5 = false, origen6 = false;
    Node *orig1 = nullptr, *orig2 = nullptr, *orig3 = nullptr, *orig4 = nullptr, *orig5 = nullptr,
         *orig6 = nullptr;
    float sphereRadius = 0.4f;
    std::uint32_t mascaraObjeto = 0;  // sensor-sphere layers

    // Search working state.
    bool encontrado = false;
    bool checkCollision = false;
    std::string tag1;
    NodeRef otherObject;

    void onFirstRun() override;

    // The origin search: probes sides 1..5 in order and re-feeds the first inlet whose probe
    // finds a volume; leaves the piece dry when none does.
    void doBuscarOrigen();
    // Probes a sphere at the junction's world position plus (distan_x, 0, distan_z).
    void doCheckCollision1(float distan_x, float distan_z);

    bool hasInlet(int side) const;
    void setHasInlet(int side, bool on);
    Node* inletNode(int side) const;

protected:
    // Sides whose inlet also receives the found sphere as its feeding sphere.
    virtual bool handsFeedingSphere(int side) const { return side == 5; }
    // Whether a probed volume counts (the basin junction accepts only its colour).
    virtual bool counts(const Node&) const { return true; }
};

// Junction of coloured goal pieces: also hands the sphere to the inlet of side 1.
class AguasControl3 : public AguasControl {
protected:
    bool handsFeedingSphere(int side) const override { return side == 1 || side == 5; }
};

// Junction of basins: the search accepts only spheres tagged `colorCubeta` and runs in the
// junction's own frame step after a take-down left `hayOrigen` at 9.
class AguasControlB : public AguasControl {
public:
    std::string colorCubeta;

    void onFrame() override;

protected:
    bool counts(const Node& n) const override { return n.tag() == colorCubeta; }
};

}  // namespace water
