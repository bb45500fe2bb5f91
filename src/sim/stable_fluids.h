// The stable-fluids grid solver of the "FluidSim" demo, apart from the runtime so tests and the
// benchmark can drive it: diffusion, advection and pressure projection on a grid padded by one
// ring of cells, with walls and a steady driving flow read from two pictures.
//
// Grid: W x H interior cells; cell (i, j), 0 <= i <= W + 1, 0 <= j <= H + 1, is element
// i + rowSize * j with rowSize = W + 2. Every loop visits rows j = 1 … H in order and, within a
// row, columns i = 1 … W in order; the Gauss-Seidel sweeps update in place, so that order is
// part of the result. The implementation keeps it exactly (each cell sees the same neighbour
// values, and every sum is formed in the same order) and finds its speed by working on several
// rows at once as a skewed wavefront (row j + m trails row j by m columns, so the cells worked
// on together never depend on each other) and by applying the wall rule only at wall cells.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

class StableFluids {
public:
    // A W x H grid (each at least 1), every array 0.
    StableFluids(int width, int height);

    float dt = 0.8f;
    int iterations = 10;
    float visc = 0.0f;        // neighbour weight of the velocity diffusion
    float volatilize = 0.0f;  // the same for the density

    int width() const { return width_; }
    int height() const { return height_; }
    int rowSize() const { return rowSize_; }
    int size() const { return size_; }
    int index(int i, int j) const { return i + rowSize_ * j; }

    // The fields, each of size(): density and velocity with their per-frame sources, the wall
    // indicators and the driving force.
    std::vector<float> dens, dens_prev, u, v, u_prev, v_prev, bndX, bndY, velX, velY;

    // Sets the wall indicators and driving force from the greys of the border and flow pictures,
    // given as functions of integer pixel coordinates (which may lie beyond the picture):
    // bndX = g(c, r) - g(c + 1, r), bndY = g(c, r) - g(c, r + 1) of the border; 0.1 times the same
    // of the flow, for every element k with c = k mod rowSize, r = k div rowSize.
    template <class Border, class Flow>
    void setUp(Border border, Flow flow) {
        for (int k = 0; k < size_; ++k) {
            int c = k % rowSize_, r = k / rowSize_;
            float b = border(c, r), f = flow(c, r);
            bndX[k] = b - border(c + 1, r);
            bndY[k] = b - border(c, r + 1);
            velX[k] = 0.1f * (f - flow(c + 1, r));
            velY[k] = 0.1f * (f - flow(c, r + 1));
        }
        findWalls();
    }
    // Rebuilds the list of wall cells after bndX or bndY were changed by hand.
    void findWalls();

    // Frame step 1: dens_prev := 0, u_prev := velX, v_prev := velY.
    void resetSources();
    // Pointer input on grid cell (i, j) (cells 1 … W - 1, 1 … H - 1 act; others are ignored):
    // the element of cell (i + 1, j + 1) gets dye +3 (primary held) or -3, and the velocity
    // sources 0.5 times the pointer motion. Returns whether it acted.
    bool stir(int i, int j, bool primary, float mouseX, float mouseY);
    void velStep();
    void densStep();
    // One whole frame after the input: vel_step then dens_step.
    void step() {
        velStep();
        densStep();
    }

    // The solver's steps, public for tests (b: 0 density, pressure, divergence; 1 x velocity;
    // 2 y velocity).
    void addFields(std::vector<float>& x, const std::vector<float>& s, float dt) const;
    void setBnd(int b, std::vector<float>& x) const;
    void linSolve(std::vector<float>& x, const std::vector<float>& x0, float a, float c) const;
    void linSolve2(std::vector<float>& x, std::vector<float>& y, const std::vector<float>& x0,
                   const std::vector<float>& y0, float a, float c) const;
    void advect(int b, std::vector<float>& d, const std::vector<float>& d0, const std::vector<float>& u,
                const std::vector<float>& v, float dt) const;
    void project(std::vector<float>& u, std::vector<float>& v, std::vector<float>& p,
                 std::vector<float>& div) const;

    // The number of cells where the wall rule acts.
    std::size_t wallCount() const { return walls_.size(); }

private:
    struct Wall {
        std::int32_t k;
        std::int32_t xFrom;  // offset of the neighbour the x rule copies (0: none)
        std::int32_t yFrom;  // the same for the y rule
    };
    int width_, height_, rowSize_, size_;
    std::vector<Wall> walls_;
};

}  // namespace sim
