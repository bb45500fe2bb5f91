/*
 * Advances a density field and a two-component velocity on a grid with a one-cell border by adding
 * sources, diffusing, projecting and tracing backwards. A frame starts with resetSources, takes
 * its stir calls, then runs velStep and densStep, so that density moves with the new velocity. The
 * *_prev arrays hold sources at first and solver results afterwards, so they must be refilled
 * before the next step. Walls act only through the list that findWalls builds and setBnd applies.
 */
#include "sim/stable_fluids.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// Rows worked on together by a sweep. Each of them is a chain of dependent divisions; eight
// chains keep the divider busy without running out of registers.
constexpr int kRows = 8;

// The five-point rule of one cell, sums formed left, right, below, above.
inline float relax(const float* x, const float* x0, int k, int rs, float a, float c) {
    return (x0[k] + a * (((x[k - 1] + x[k + 1]) + x[k - rs]) + x[k + rs])) / c;
}

// One Gauss-Seidel sweep over rows j0 … j0 + R - 1 of one or two fields, as a wavefront: at step
// s, row j0 + m works on column s - m. A cell's left and lower neighbours are then already new
// and its right and upper ones still old, exactly as in a plain row-by-row sweep.
template <int R, int Fields>
void sweepBlock(float* x, const float* x0, float* y, const float* y0, int j0, int W, int rs, float a,
                float c) {
    const int base = j0 * rs;
    const int skew = rs - 1;  // from row m, column s - m to row m + 1, column s - m - 1
    auto work = [&](int k) {
        x[k] = relax(x, x0, k, rs, a, c);
        if constexpr (Fields == 2) y[k] = relax(y, y0, k, rs, a, c);
    };
    int s = 1;
    // Until step R the upper rows have not reached column 1, and past W the lower rows have
    // finished, so both end loops test the column. With R = 8 and W = 100, steps 1 to 7 and 101 to
    // 107 are tested, while 8 to 100 run all eight rows untested.
    for (; s < R && s <= W + R - 1; ++s)
        for (int m = 0; m < R; ++m)
            if (s - m >= 1 && s - m <= W) work(base + s + m * skew);
    for (; s <= W; ++s) {
        const int k = base + s;
        for (int m = 0; m < R; ++m) work(k + m * skew);
    }
    for (; s <= W + R - 1; ++s)
        for (int m = 0; m < R; ++m)
            if (s - m >= 1 && s - m <= W) work(base + s + m * skew);
}

template <int Fields>
void sweep(float* x, const float* x0, float* y, const float* y0, int W, int H, int rs, float a, float c) {
    int j = 1;
    // With H = 20, rows 1-8 and 9-16 go as blocks and 17-20 singly. The grouping does not alter
    // the result, because a block starts only when the rows below it are done.
    for (; j + kRows - 1 <= H; j += kRows) sweepBlock<kRows, Fields>(x, x0, y, y0, j, W, rs, a, c);
    for (; j <= H; ++j) sweepBlock<1, Fields>(x, x0, y, y0, j, W, rs, a, c);
}

}  // namespace

StableFluids::StableFluids(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      rowSize_(width_ + 2),
      size_((width_ + 2) * (height_ + 2)) {
    for (auto* f : {&dens, &dens_prev, &u, &v, &u_prev, &v_prev, &bndX, &bndY, &velX, &velY})
        f->assign(static_cast<std::size_t>(size_), 0.0f);
}

// Must run again after bndX or bndY changes, since setBnd reads only this list. The row-by-row
// order matters where one wall cell copies from another.
void StableFluids::findWalls() {
    walls_.clear();
    for (int j = 1; j <= height_; ++j)
        for (int i = 1; i <= width_; ++i) {
            int k = index(i, j);
            Wall w{k, 0, 0};
            // The sign selects the source cell: negative reads the right neighbour, positive the
            // left, and zero leaves this axis alone.
            if (bndX[k] < 0) w.xFrom = 1;
            else if (bndX[k] > 0) w.xFrom = -1;
            if (bndY[k] < 0) w.yFrom = rowSize_;
            else if (bndY[k] > 0) w.yFrom = -rowSize_;
            if (w.xFrom || w.yFrom) walls_.push_back(w);
        }
}

// Discards what the last step left in the *_prev arrays, so it has to come before stir, whose
// additions it would erase.
void StableFluids::resetSources() {
    std::fill(dens_prev.begin(), dens_prev.end(), 0.0f);
    std::copy(velX.begin(), velX.end(), u_prev.begin());
    std::copy(velY.begin(), velY.end(), v_prev.begin());
}

bool StableFluids::stir(int i, int j, bool primary, float mouseX, float mouseY) {
    if (i < 1 || i > width_ - 1 || j < 1 || j > height_ - 1) return false;
    // The target is one cell further along each axis: i = 1 marks column 2, and the limit width_ -
    // 1 keeps i + 1 inside the last interior column.
    int k = index(i + 1, j + 1);
    dens_prev[k] += primary ? 3.0f : -3.0f;
    u_prev[k] += 0.5f * mouseX;
    v_prev[k] += 0.5f * mouseY;
    return true;
}

void StableFluids::addFields(std::vector<float>& x, const std::vector<float>& s, float step) const {
    float* __restrict xp = x.data();
    const float* __restrict sp = s.data();
    for (int k = 0; k < size_; ++k) xp[k] += step * sp[k];
}

// b = 1 negates values copied along x, b = 2 those copied along y, and 0 copies unchanged. With b
// = 1, a neighbour's 0.4 becomes -0.4 in the wall, so the mean across the face is zero.
void StableFluids::setBnd(int b, std::vector<float>& x) const {
    const float sx = b == 1 ? -1.0f : 1.0f, sy = b == 2 ? -1.0f : 1.0f;
    float* xp = x.data();
    // Wall cells in sweep order: a wall reads its neighbours as the rule left them so far.
    for (const Wall& w : walls_) {
        if (w.xFrom) xp[w.k] = sx * xp[w.k + w.xFrom];
        // Where a cell has both sources, this one overwrites the x result.
        if (w.yFrom) xp[w.k] = sy * xp[w.k + w.yFrom];
    }
}

void StableFluids::linSolve(std::vector<float>& x, const std::vector<float>& x0, float a, float c) const {
    // With these coefficients relax reduces to x0[k], so one copy replaces all the sweeps.
    if (a == 0 && c == 1) {
        std::copy(x0.begin(), x0.end(), x.begin());
        setBnd(0, x);
        return;
    }
    for (int it = 0; it < iterations; ++it) {
        sweep<1>(x.data(), x0.data(), nullptr, nullptr, width_, height_, rowSize_, a, c);
        setBnd(0, x);
    }
}

// Equals two separate solves, as neither field reads the other; only the wall signs differ.
void StableFluids::linSolve2(std::vector<float>& x, std::vector<float>& y, const std::vector<float>& x0,
                             const std::vector<float>& y0, float a, float c) const {
    if (a == 0 && c == 1) {
        std::copy(x0.begin(), x0.end(), x.begin());
        std::copy(y0.begin(), y0.end(), y.begin());
        setBnd(1, x);
        setBnd(2, y);
        return;
    }
    for (int it = 0; it < iterations; ++it) {
        sweep<2>(x.data(), x0.data(), y.data(), y0.data(), width_, height_, rowSize_, a, c);
        setBnd(1, x);
        setBnd(2, y);
    }
}

void StableFluids::advect(int b, std::vector<float>& d, const std::vector<float>& d0, const std::vector<float>& uu,
                          const std::vector<float>& vv, float step) const {
    const float dt0 = step * static_cast<float>(width_);
    const float maxX = static_cast<float>(width_) + 0.5f, maxY = static_cast<float>(height_) + 0.5f;
    const int rs = rowSize_;
    float* __restrict dp = d.data();
    const float* __restrict s = d0.data();
    for (int j = 1; j <= height_; ++j)
        for (int i = 1; i <= width_; ++i) {
            const int k = i + rs * j;
            float px = static_cast<float>(i) - dt0 * uu[k];
            float py = static_cast<float>(j) - dt0 * vv[k];
            // Clamping to 0.5 … width_ + 0.5 keeps i0 at most width_, so the i0 + 1 read stays
            // within the border. For i = 10 and dt0 * uu[k] = 2.5, px is 7.5 and columns 7 and 8
            // weigh half each.
            if (px < 0.5f) px = 0.5f;
            if (px > maxX) px = maxX;
            if (py < 0.5f) py = 0.5f;
            if (py > maxY) py = maxY;
            const int i0 = static_cast<int>(px), j0 = static_cast<int>(py);
            const float s1 = px - static_cast<float>(i0), s0 = 1.0f - s1;
            const float t1 = py - static_cast<float>(j0), t0 = 1.0f - t1;
            const int k0 = i0 + rs * j0;
            dp[k] = s0 * (t0 * s[k0] + t1 * s[k0 + rs]) + s1 * (t0 * s[k0 + 1] + t1 * s[k0 + 1 + rs]);
        }
    setBnd(b, d);
}

// Overwrites p and div, so callers pass arrays whose contents are no longer needed.
void StableFluids::project(std::vector<float>& uu, std::vector<float>& vv, std::vector<float>& p,
                           std::vector<float>& div) const {
    const float h = -0.5f / std::sqrt(static_cast<float>(width_ * height_));
    const int rs = rowSize_;
    {
        const float* __restrict up = uu.data();
        const float* __restrict vp = vv.data();
        float* __restrict dp = div.data();
        float* __restrict pp = p.data();
        for (int j = 1; j <= height_; ++j)
            for (int i = 1; i <= width_; ++i) {
                const int k = i + rs * j;
                dp[k] = h * (((up[k + 1] - up[k - 1]) + vp[k + rs]) - vp[k - rs]);
                pp[k] = 0;
            }
    }
    setBnd(0, div);
    setBnd(0, p);
    linSolve(p, div, 1.0f, 4.0f);
    // On a square grid of side 100, h is -0.005 and g is 50; their product stays -0.25 at any side
    // length.
    const float g = 0.5f * static_cast<float>(width_);
    {
        float* __restrict up = uu.data();
        float* __restrict vp = vv.data();
        const float* __restrict pp = p.data();
        for (int j = 1; j <= height_; ++j)
            for (int i = 1; i <= width_; ++i) {
                const int k = i + rs * j;
                up[k] -= g * (pp[k + 1] - pp[k - 1]);
                vp[k] -= g * (pp[k + rs] - pp[k - rs]);
            }
    }
    setBnd(1, uu);
    setBnd(2, vv);
}

void StableFluids::velStep() {
    addFields(u, u_prev, dt);
    addFields(v, v_prev, dt);
    linSolve2(u_prev, v_prev, u, v, visc, 1.0f + 4.0f * visc);
    // u and v can be scratch here because diffusion has already consumed them; the advections
    // below then rewrite both from the *_prev pair.
    project(u_prev, v_prev, u, v);
    advect(1, u, u_prev, u_prev, v_prev, dt);
    advect(2, v, v_prev, u_prev, v_prev, dt);
    project(u, v, u_prev, v_prev);
}

// dens_prev is the source first, then the solver's starting guess and output, so the addition must
// come first.
void StableFluids::densStep() {
    addFields(dens, dens_prev, dt);
    linSolve(dens_prev, dens, volatilize, 1.0f + 4.0f * volatilize);
    advect(0, dens, dens_prev, u, v, dt);
}

}  // namespace sim
