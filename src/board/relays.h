// Relay pieces: water passes through them by probing their four neighbours with sphere tests
// rather than through sensor-sphere inlets. On a side that is enabled and has a neighbouring body
// the side's water visual shows and, `espera` seconds later, the outlet spheres of the other
// enabled sides show, so water goes on out of them. The outlet spheres carry the water contact
// tags and layers on their templates; these behaviours only show and hide them.
//
//   ControlRecta   straight channel, evaluated every frame, needs ground under it and builds a
//                  falling-water clone on side 3 when the drop beside it is one level or more;
//   ControlBloque  evaluated once each time a trigger volume on "Objeto" starts overlapping the
//                  piece's own trigger volume (needs ground);
//   ControlGrifo   tap, evaluated every frame whatever is below; moves `esferita` onto its probes.
//
// Sides: 1 faces -x, 2 +z, 3 +x, 4 -z. Probes are centred at the node's world position moved by
// `distancia` towards the side, at the node's own height; the ground probe is 5 below it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/node.h"
#include "platform/runtime.h"

namespace board {

class RelayBase : public platform::Behaviour {
public:
    static constexpr float kGroundDepth = 5.0f;

    // --- configured ---
    bool lado1 = false, lado2 = false, lado3 = false, lado4 = false;
    platform::Node *agua1 = nullptr, *agua2 = nullptr, *agua3 = nullptr, *agua4 = nullptr;
    platform::Node *esfera1 = nullptr, *esfera2 = nullptr, *esfera3 = nullptr, *esfera4 = nullptr;
    float distancia = 20.0f;
    float sphereRadius = 1.0f;
    std::uint32_t mascara = 0;
    std::uint32_t mascaraSuelo = 0;
    float espera = 0.5f;

    // --- results ---
    bool checkCollision1 = false, checkCollision2 = false, checkCollision3 = false, checkCollision4 = false;
    bool checkSuelo = false;

    void onFirstRun() override;
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

    // Outlet activation for water coming in from side N: shows the other enabled sides' spheres.
    virtual void doActivarEsfera1() { showOutletsExcept(1); }
    void doActivarEsfera2() { showOutletsExcept(2); }
    void doActivarEsfera3() { showOutletsExcept(3); }
    void doActivarEsfera4() { showOutletsExcept(4); }

    // The centre of the probe of side N (1 ... 4).
    platform::Vec3 probeCentre(int side) const;
    // Whether side N is still to be probed (tests and tools).
    bool toBeProbed(int side) const { return check_[index(side)]; }

protected:
    static std::size_t index(int side) { return static_cast<std::size_t>(side - 1); }
    bool enabled(int side) const;
    platform::Node* aguaOf(int side) const;
    platform::Node* esferaOf(int side) const;
    bool& collisionOf(int side);
    bool probe(int side);
    bool probeGround();
    void showOutletsExcept(int side);
    void setAllWater(bool on);
    void setAllOutlets(bool on);
    void setAllToProbe() { check_.fill(true); }
    // The side-probe pass of one evaluation (step 3 of the straight relay); true when a side found
    // a neighbour.
    bool probeSides();
    // After the pass: with no neighbour on any side, hides everything and probes every side again.
    void settle();
    virtual void afterProbe(platform::Vec3 /*centre*/) {}

    std::array<bool, 4> check_{true, true, true, true};
};

class ControlRecta : public RelayBase {
public:
    static constexpr std::array<float, 5> kDropDepths{0.0f, 7.92f, 16.0f, 24.0f, 30.0f};

    platform::TemplateRef fuentePrefab = nullptr;  // the falling-water clone
    float distancia2 = 12.0f;                      // horizontal offset of the drop probes
    float altura3 = 0, altura3_old = 0;
    platform::Node *fuente1 = nullptr, *fuente2 = nullptr, *fuente3 = nullptr, *fuente4 = nullptr;
    bool fuente1_hay = false, fuente2_hay = false, fuente3_hay = false, fuente4_hay = false;

    void onFrame() override;
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

    void doActivarEsfera1() override;
    // Measures the drop class beside side 3 into `altura3` (0 ... 4).
    void doControlAltura3();
    // Builds the side-3 falling-water clone for the current drop class.
    void doControlFuente3();
    // True when a probe sphere `distan_y` below the point `distancia2` along +x touches ground.
    bool CheckCollision(float distan_y);

    int lado() const { return lado_; }

private:
    void removeFallingWater();
    int lado_ = 0;
    bool instanciar3 = true;
};

class ControlBloque : public RelayBase {
public:
    void onTriggerStart(platform::Volume& other) override;
    // One evaluation (what an arriving water volume starts).
    void evaluate();
};

class ControlGrifo : public RelayBase {
public:
    platform::Node* esferita = nullptr;  // probe marker
    void onFrame() override;

protected:
    void afterProbe(platform::Vec3 centre) override { lastProbe_ = centre; }

private:
    platform::Vec3 lastProbe_;
};

}  // namespace board
