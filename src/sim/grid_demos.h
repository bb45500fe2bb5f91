// The stable-fluids demos and their chooser, as behaviours on flat display nodes:
//  FluidSim       dye and velocity on the padded stable-fluids grid (sim/stable_fluids.h), with
//                 walls from `border` and a steady driving flow from `flow`; stirred by the
//                 pointer (primary adds dye, secondary alone removes it);
//  VelocityField  a velocity-only grid (diffusion and projection, no advection) carrying 4048
//                 white tracers; stirred while the primary button is held;
//  TestBilin      a colour picker: a marker moved by the directional axes takes the bilinear
//                 sample of the picture under it;
//  GUIManager     shows one of the demo nodes at a time (LoadObj) and restarts the screen (Reset).
// Each demo sets itself up when it first runs (its grid is the size of its display picture) and
// then runs once per frame while its node is shown; hiding a node pauses it.
//
// FluidSim, VelocityField and the height-field demos lie on a node one unit wide (world x 0 … 1,
// z 0 … H / W); the pointer's hit point times W gives the grid cell.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/behaviour.h"
#include "platform/render.h"
#include "sim/display.h"
#include "sim/stable_fluids.h"

namespace sim {

// A demo that frames the main camera for itself; the chooser asks it again whenever it shows it.
class FramedDemo {
public:
    virtual ~FramedDemo() = default;
    virtual void frameCamera() = 0;
};

class FluidSim : public platform::Behaviour {
public:
    float dt = 0.8f;
    int iterations = 10;
    float visc = 0.0f;
    float volatilize = 0.0f;
    std::shared_ptr<platform::Picture> border;  // wall mask
    std::shared_ptr<platform::Picture> flow;    // driving-flow potential

    void onFirstRun() override;
    void onFrame() override;

    // The solver (null before the first run, or when the node has no picture to draw into).
    StableFluids* grid() { return grid_.get(); }
    Display& display() { return display_; }
    // Pointer input of one frame on grid cell (i, j), as onFrame applies it.
    void stir(int i, int j, bool primary, bool secondary, float mouseX, float mouseY);
    void draw();

private:
    std::unique_ptr<StableFluids> grid_;
    Display display_;
};

class VelocityField : public platform::Behaviour {
public:
    static constexpr int numParticles = 4048;
    int iterations = 10;
    float visc = 0.01f;
    float particleSpeed = 100.0f;
    std::uint32_t seed = 1;  // tracer placement (fixed, so headless runs repeat)

    struct Tracer {
        float x = 0, y = 0;
    };
    std::vector<Tracer> particles;
    std::vector<float> u, v, u_prev, v_prev;  // W x H, element x + W * y
    int width = 0, height = 0;

    void onFirstRun() override;
    void onFrame() override;

    // Sets up grids and tracers for a W x H grid without a display (tests, benchmark).
    void setUpGrid(int w, int h);
    float& at(std::vector<float>& g, int x, int y) { return g[static_cast<std::size_t>(x + width * y)]; }
    void stir(int i, int j, float mouseX, float mouseY);
    void velStep(float frameTime);
    void diffuse(int b, std::vector<float>& g, const std::vector<float>& g0, float a, float c);
    void setBounds(int b, std::vector<float>& g);
    void project(std::vector<float>& uu, std::vector<float>& vv, std::vector<float>& p, std::vector<float>& div);
    float bilin(const std::vector<float>& field, float x, float y) const;
    void moveParticles();
    void draw();
    Display& display() { return display_; }

private:
    void place(Tracer& t);
    std::mt19937 rng_;
    Display display_;
};

class TestBilin : public platform::Behaviour, public FramedDemo {
public:
    platform::Node* picker = nullptr;  // the marker
    std::vector<platform::Color> colors;
    int width = 0, height = 0;

    void onFirstRun() override;
    void onFrame() override;
    void frameCamera() override;
    // The bilinear sample of `colors` at (x, z), without clamping.
    platform::Color sample(float x, float z) const;

private:
    Display display_;
};

class GUIManager : public platform::Behaviour {
public:
    std::vector<platform::Node*> fluidObjs;

    // Frames the camera for a demo one unit wide and shows only fluidObjs[iObj].
    void LoadObj(int iObj);
    // Reloads the current screen, which restarts every demo.
    void Reset();
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;
};

}  // namespace sim
