// Straightforward transcriptions of the fluid solvers, the ones a reader would write first from
// the description of their passes, used by the benchmark as the baseline and as the check of the
// solvers' results. Not part of the game.
#pragma once

#include <cstdint>
#include <vector>

namespace reference {

// The classic stable-fluids structure: one function per pass, IX indexing, the wall rule as a
// full pass over the interior after every sweep.
struct Fluids {
    Fluids(int w, int h);
    int W, H, rs, size;
    float dt = 0.8f, visc = 0, diff = 0;
    int iterations = 10;
    std::vector<float> dens, dens_prev, u, v, u_prev, v_prev, bndX, bndY, velX, velY;
    int IX(int i, int j) const { return i + rs * j; }
    void frame(int stirI, int stirJ, float mx, float my);  // sources, stir (primary), vel, dens

    void add_source(float* x, const float* s) const;
    void set_bnd(int b, float* x) const;
    void lin_solve(float* x, const float* x0, float a, float c) const;
    void lin_solve2(float* x, float* y, const float* x0, const float* y0, float a, float c) const;
    void advect(int b, float* d, const float* d0, const float* uu, const float* vv) const;
    void project(float* uu, float* vv, float* p, float* div) const;
    void vel_step();
    void dens_step();
};

// The lattice-Boltzmann channel as separate passes over nine populations per node (element
// 9 n + k): propagation, boundary, macroscopic quantities, collision.
struct Lattice {
    Lattice(int lx, int ly, const std::vector<std::uint8_t>& obst);
    int lx, ly;
    float omegaf = 1.5384616f, ux0;
    std::vector<float> f, ftemp, density, ux, uy;
    std::vector<std::uint8_t> obst;
    void frame();
    void propagation();
    void boundary();
    void macro();
    void collision();
};

}  // namespace reference
