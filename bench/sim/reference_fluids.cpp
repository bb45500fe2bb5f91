/*
 * Advances a velocity and a density field by one time step on a grid with a one-cell ring around
 * it. Each frame loads the steady push from velX and velY, adds the pointer's, then diffuses,
 * projects and advects the velocity before the density is carried along it. The velocity's _prev
 * arrays change roles on the way, from source to diffused field to scratch for pressure and
 * divergence, so frame must refill them every time, and vel_step must run before dens_step.
 */
#include <cmath>
#include <cstring>

#include "reference.h"

namespace reference {

Fluids::Fluids(int w, int h) : W(w), H(h), rs(w + 2), size((w + 2) * (h + 2)) {
    for (auto* f : {&dens, &dens_prev, &u, &v, &u_prev, &v_prev, &bndX, &bndY, &velX, &velY}) f->assign(size, 0.0f);
}

void Fluids::add_source(float* x, const float* s) const {
    for (int i = 0; i < size; i++) x[i] += dt * s[i];
}

// The sign of bndX or bndY picks the neighbour a wall cell copies: negative takes the next cell,
// positive the previous one. Component b is negated across its own axis, so a u of 0.4 beside the
// wall gives -0.4 in it. The pass works in place, so the scan order counts, and where both arrays
// are set the Y rule overwrites the X one.
void Fluids::set_bnd(int b, float* x) const {
    for (int j = 1; j <= H; j++)
        for (int i = 1; i <= W; i++) {
            int k = IX(i, j);
            float sx = b == 1 ? -1.0f : 1.0f, sy = b == 2 ? -1.0f : 1.0f;
            if (bndX[k] < 0) x[k] = sx * x[k + 1];
            if (bndX[k] > 0) x[k] = sx * x[k - 1];
            if (bndY[k] < 0) x[k] = sy * x[k + rs];
            if (bndY[k] > 0) x[k] = sy * x[k - rs];
        }
}

void Fluids::lin_solve(float* x, const float* x0, float a, float c) const {
    // Without diffusion the equation reduces to x = x0, so a copy and one wall pass replace the
    // sweeps.
    if (a == 0 && c == 1) {
        std::memcpy(x, x0, sizeof(float) * size);
        set_bnd(0, x);
        return;
    }
    for (int it = 0; it < iterations; it++) {
        // Gauss-Seidel: the neighbours at i - 1 and j - 1 already hold this sweep's values, so
        // another loop order gives other bits.
        for (int j = 1; j <= H; j++)
            for (int i = 1; i <= W; i++)
                x[IX(i, j)] = (x0[IX(i, j)] + a * (x[IX(i - 1, j)] + x[IX(i + 1, j)] + x[IX(i, j - 1)] + x[IX(i, j + 1)])) / c;
        set_bnd(0, x);
    }
}

void Fluids::lin_solve2(float* x, float* y, const float* x0, const float* y0, float a, float c) const {
    if (a == 0 && c == 1) {
        std::memcpy(x, x0, sizeof(float) * size);
        std::memcpy(y, y0, sizeof(float) * size);
        set_bnd(1, x);
        set_bnd(2, y);
        return;
    }
    for (int it = 0; it < iterations; it++) {
        for (int j = 1; j <= H; j++)
            for (int i = 1; i <= W; i++) {
                x[IX(i, j)] = (x0[IX(i, j)] + a * (x[IX(i - 1, j)] + x[IX(i + 1, j)] + x[IX(i, j - 1)] + x[IX(i, j + 1)])) / c;
                y[IX(i, j)] = (y0[IX(i, j)] + a * (y[IX(i - 1, j)] + y[IX(i + 1, j)] + y[IX(i, j - 1)] + y[IX(i, j + 1)])) / c;
            }
        set_bnd(1, x);
        set_bnd(2, y);
    }
}

void Fluids::advect(int b, float* d, const float* d0, const float* uu, const float* vv) const {
    float dt0 = dt * W;
    for (int j = 1; j <= H; j++)
        for (int i = 1; i <= W; i++) {
            float x = i - dt0 * uu[IX(i, j)];
            float y = j - dt0 * vv[IX(i, j)];
            // The clamps keep i0 within 0 ... W and i1 within W + 1, so the reads stay inside the
            // ring. With W = 128 and dt = 0.8, a velocity of 0.01 reaches back 1.024 cells: from i
            // = 10 to 8.976, which weights cells 8 and 9 by 0.024 and 0.976.
            if (x < 0.5f) x = 0.5f;
            if (x > W + 0.5f) x = W + 0.5f;
            int i0 = (int)x, i1 = i0 + 1;
            if (y < 0.5f) y = 0.5f;
            if (y > H + 0.5f) y = H + 0.5f;
            int j0 = (int)y, j1 = j0 + 1;
            float s1 = x - i0, s0 = 1 - s1, t1 = y - j0, t0 = 1 - t1;
            d[IX(i, j)] = s0 * (t0 * d0[IX(i0, j0)] + t1 * d0[IX(i0, j1)]) + s1 * (t0 * d0[IX(i1, j0)] + t1 * d0[IX(i1, j1)]);
        }
    set_bnd(b, d);
}

void Fluids::project(float* uu, float* vv, float* p, float* div) const {
    for (int j = 1; j <= H; j++)
        for (int i = 1; i <= W; i++) {
            div[IX(i, j)] = -0.5f / std::sqrt((float)(W * H)) *
                            (uu[IX(i + 1, j)] - uu[IX(i - 1, j)] + vv[IX(i, j + 1)] - vv[IX(i, j - 1)]);
            p[IX(i, j)] = 0;
        }
    set_bnd(0, div);
    set_bnd(0, p);
    // With a = 1 and c = 4 the sweeps solve for the pressure whose gradient, subtracted below,
    // removes most of the divergence.
    lin_solve(p, div, 1, 4);
    for (int j = 1; j <= H; j++)
        for (int i = 1; i <= W; i++) {
            uu[IX(i, j)] -= 0.5f * W * (p[IX(i + 1, j)] - p[IX(i - 1, j)]);
            vv[IX(i, j)] -= 0.5f * W * (p[IX(i, j + 1)] - p[IX(i, j - 1)]);
        }
    set_bnd(1, uu);
    set_bnd(2, vv);
}

void Fluids::vel_step() {
    add_source(u.data(), u_prev.data());
    add_source(v.data(), v_prev.data());
    lin_solve2(u_prev.data(), v_prev.data(), u.data(), v.data(), visc, 1 + 4 * visc);
    // The diffused velocity now lives in u_prev and v_prev, so u and v are free to hold pressure
    // and divergence until advect overwrites them.
    project(u_prev.data(), v_prev.data(), u.data(), v.data());
    advect(1, u.data(), u_prev.data(), u_prev.data(), v_prev.data());
    advect(2, v.data(), v_prev.data(), u_prev.data(), v_prev.data());
    project(u.data(), v.data(), u_prev.data(), v_prev.data());
}

void Fluids::dens_step() {
    add_source(dens.data(), dens_prev.data());
    lin_solve(dens_prev.data(), dens.data(), diff, 1 + 4 * diff);
    advect(0, dens.data(), dens_prev.data(), u.data(), v.data());
}

void Fluids::frame(int i, int j, float mx, float my) {
    for (int k = 0; k < size; k++) {
        dens_prev[k] = 0;
        u_prev[k] = velX[k];
        v_prev[k] = velY[k];
    }
    // The source goes one cell up in both indices, so these bounds keep it within 2 ... W and 2
    // ... H. A stirred cell gains 3 * 0.8 = 2.4 of density once dt is applied.
    if (i >= 1 && i <= W - 1 && j >= 1 && j <= H - 1) {
        dens_prev[IX(i + 1, j + 1)] += 3;
        u_prev[IX(i + 1, j + 1)] += 0.5f * mx;
        v_prev[IX(i + 1, j + 1)] += 0.5f * my;
    }
    vel_step();
    dens_step();
}

}  // namespace reference
