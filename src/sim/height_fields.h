// Height-field water, three demos on nodes one unit wide (grid W x H = the display picture,
// element x + W * y, border cells never updated by the flow steps, loops rows y = 1 … H - 2
// outer and columns x = 1 … W - 2 inner, in place):
//  LiquidRipples   a damped spring surface; the primary button kicks it and rings spread;
//  WaterOnTerrain  water poured on a relief runs downhill and drains over the lowest ground;
//  FluidFlow       a river: downhill spreading on a riverbed, a spring near the right edge,
//                  slope velocities, 2048 drifting particles that stir and spread the water, and a
//                  mound pushed into the bed with the secondary button.
// Each sets itself up when it first runs and steps once per frame while shown. The pointer acts
// on cell (x * W, z * W) of its hit point when that lies inside the grid.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/behaviour.h"
#include "platform/render.h"
#include "sim/display.h"

namespace sim {

// The downhill spreading pass, `iterations` times over the interior: each cell with water gives
// its left, right, lower and upper neighbour (shares 0.25, 0.5, 0.75, 1 of the surface drop times
// `flow`, at most what it still holds), and loses all of it where its ground lies below
// 0.05 * heightScale.
void spreadDownhill(const std::vector<float>& ground, std::vector<float>& liquid, int W, int H, float flow,
                    float heightScale, int iterations);

class LiquidRipples : public platform::Behaviour {
public:
    struct WaterParticle {
        float height = 0, speed = 0;
    };
    static constexpr float viscosity = 0.07f;
    float level = 0.5f;
    std::vector<WaterParticle> particles;
    int width = 0, height = 0;

    void onFirstRun() override;
    void onFrame() override;
    void setUpGrid(int w, int h);
    WaterParticle& at(int x, int y) { return particles[static_cast<std::size_t>(x + width * y)]; }
    void kick(int i, int j);
    void fluid();
    void draw();

private:
    Display display_;
};

class WaterOnTerrain : public platform::Behaviour {
public:
    float flow = 1.5f;
    float heightScale = 10.0f;
    int iterations = 5;
    std::shared_ptr<platform::Picture> relief;
    std::vector<float> ground, liquid;
    int width = 0, height = 0;

    void onFirstRun() override;
    void onFrame() override;
    // Ground from the relief's greys (0 without a relief), no water.
    void setUpGrid(int w, int h);
    void pour(int i, int j);
    void fluid() { spreadDownhill(ground, liquid, width, height, flow, heightScale, iterations); }
    void draw();

private:
    Display display_;
};

class FluidFlow : public platform::Behaviour {
public:
    static constexpr int numParticles = 2048;
    float diffStrength = 1.0f;
    float heightScale = 10.0f;
    int iterations = 5;
    float source = 0.5f;
    float influenceDiff = 1.0f;
    float influenceLiquid = 1.0f;
    float influenceRelief = 1.0f;
    float influenceSpread = 0.05f;
    float turbulence = 0.0f;
    int userRadius = 5;
    float userStrength = 5.0f;
    bool showNormalmap = false;
    std::shared_ptr<platform::Picture> relief;
    std::uint32_t seed = 1;  // respawn offsets (fixed, so headless runs repeat)

    struct FlowParticle {
        float posX = 2, posY = 2, velX = 0, velY = 0;
    };
    std::vector<float> riverbed, users, ground, liquid, velX, velY, partGradX, partGradY;
    std::vector<FlowParticle> particles;
    int partInd = 0;
    int width = 0, height = 0;

    void onFirstRun() override;
    void onFrame() override;
    void setUpGrid(int w, int h);
    std::size_t at(int x, int y) const { return static_cast<std::size_t>(x + width * y); }

    // The frame's steps, in order.
    void Source();
    void pointer(int i, int j, bool primary, bool secondary);
    void fluid() { spreadDownhill(ground, liquid, width, height, diffStrength, heightScale, iterations); }
    void velocityField();
    void moveParticles();
    void draw();
    // One whole frame without pointer input (benchmark).
    void stepAll() {
        Source();
        fluid();
        velocityField();
        moveParticles();
    }

    void ParticleReset(int i);
    void UserMap(int x, int y);

private:
    std::mt19937 rng_;
    Display display_;
};

}  // namespace sim
