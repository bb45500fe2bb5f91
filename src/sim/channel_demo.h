// The lattice-Boltzmann demo (sim/lattice.h) as behaviours:
//  LatticeBoltzmann  runs the channel on a node stretched to the lattice size (world x 0 … lx,
//                    z 0 … ly), paints density or velocity into its picture each frame, and drops
//                    a Particle where the primary button is held;
//  Particle          a dropped node that drifts with the live velocity field until it comes
//                    within two cells of the edge or its lifetime ends.
#pragma once

#include <memory>
#include <vector>

#include "platform/behaviour.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "sim/display.h"
#include "sim/grid_demos.h"
#include "sim/lattice.h"

namespace sim {

class LatticeBoltzmann : public platform::Behaviour, public FramedDemo {
public:
    std::shared_ptr<platform::Picture> obstacles;  // a pixel brighter than 0.5 grey is solid
    platform::TemplateRef part = nullptr;          // what a click drops (a node with a Particle)
    bool showDens = true;
    bool showVel = false;

    void onFirstRun() override;
    void onFrame() override;
    void frameCamera() override;

    LatticeChannel* lattice() { return lattice_.get(); }
    int lx() const { return lattice_ ? lattice_->lx() : 0; }
    int ly() const { return lattice_ ? lattice_->ly() : 0; }
    // Drops a particle at a hit point when its column and row lie inside (column and row > 0).
    platform::Node* drop(platform::Vec3 hit);
    void draw();

private:
    std::unique_ptr<LatticeChannel> lattice_;
    Display display_;
};

class Particle : public platform::Behaviour {
public:
    float inertia = 0.8f;
    float lifeTime = 60.0f;
    float speed = 1.0f;
    float velX = 0, velY = 0;
    const std::vector<float>* vFieldX = nullptr;
    const std::vector<float>* vFieldY = nullptr;
    int width = 0, height = 0;

    void Init(const std::vector<float>& velFieldX, const std::vector<float>& velFieldY, int w, int h);
    void onFrame() override;
    // The bilinear sample of a field of row width `width` at (xPos, yPos), without clamping.
    float bilin(const std::vector<float>& field, float xPos, float yPos) const;
};

}  // namespace sim
