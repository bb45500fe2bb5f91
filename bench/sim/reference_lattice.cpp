/*
 * Simulates a flow driven from the left edge through a channel with solid nodes. Each frame
 * streams f into ftemp, completes the edge populations there, derives density and velocity from
 * ftemp and relaxes the result back into f. The passes depend on that order, since each reads what
 * an earlier one left. Solid nodes skip the relaxation: boundary writes their reversed populations
 * straight to f, ready for the next streaming.
 */
#include <cstdio>

#include "reference.h"

namespace reference {

namespace {
const int Q = 9;
// Index k means the same direction in every pass: 0 rests, 1 to 4 are +x, +y, -x, -y, and 5 to 8
// are the diagonals from (1, 1) round to (1, -1). boundary writes these numbers out, so the tables
// cannot be reordered on their own.
const int ex[Q] = {0, 1, 0, -1, 0, 1, -1, -1, 1};
const int ey[Q] = {0, 0, 1, 0, -1, 1, 1, -1, -1};
const float rt[Q] = {4.0f / 9, 1.0f / 9, 1.0f / 9, 1.0f / 9, 1.0f / 9, 1.0f / 36, 1.0f / 36, 1.0f / 36, 1.0f / 36};
const float cs2 = 1.0f / 3.0f;

// Second-order equilibrium for direction k. The weights rt add up to 1, so at zero velocity the
// nine values add up to rho.
float feq(int k, float rho, float ux, float uy) {
    float eu = ex[k] * ux + ey[k] * uy;
    float usq = ux * ux + uy * uy;
    return rho * rt[k] * (1.0f + eu / cs2 + eu * eu / (2.0f * cs2 * cs2) - usq / (2.0f * cs2));
}
}  // namespace

Lattice::Lattice(int lx_, int ly_, const std::vector<std::uint8_t>& o) : lx(lx_), ly(ly_), obst(o) {
    // The inlet speed shrinks with the height so that ux0 * (ly - 1) stays 5: a channel 64 high
    // gets 5 / 63, about 0.079.
    ux0 = 5.0f / (ly - 1);
    int n = lx * ly;
    f.resize(9 * n);
    ftemp.resize(9 * n);
    density.resize(n);
    ux.resize(n);
    uy.resize(n);
    for (int y = 0; y < ly; y++)
        for (int x = 0; x < lx; x++) {
            int i = x + lx * y;
            density[i] = 1;
            ux[i] = ux0;
            uy[i] = 0;
            for (int k = 0; k < Q; k++) f[9 * i + k] = ftemp[9 * i + k] = feq(k, 1.0f, ux0, 0.0f);
        }
}

void Lattice::propagation() {
    for (int y = 0; y < ly; y++)
        for (int x = 0; x < lx; x++) {
            int n = x + lx * y;
            ftemp[9 * n] = f[9 * n];
            for (int k = 1; k < Q; k++) {
                int nx = x + ex[k], ny = y + ey[k];
                // Populations that would leave the grid are dropped, and the slots that would be
                // fed from outside keep old values until boundary fills them.
                if (nx >= 0 && nx < lx && ny >= 0 && ny < ly) ftemp[9 * (nx + lx * ny) + k] = f[9 * n + k];
            }
        }
}

void Lattice::boundary() {
    auto F = [&](int x, int y, int k) -> float& { return ftemp[9 * (x + lx * y) + k]; };
    for (int y = 1; y <= ly - 2; y++) {
        // Density times inlet speed, worked out from the six populations that are known at the
        // left edge. The three unknown ones are then chosen so that the x momentum equals ru and
        // the y momentum is zero.
        float ru = ux0 * (F(0, y, 0) + F(0, y, 2) + F(0, y, 4) + 2.0f * (F(0, y, 3) + F(0, y, 6) + F(0, y, 7))) / (1.0f - ux0);
        F(0, y, 1) = F(0, y, 3) + (2.0f / 3.0f) * ru;
        F(0, y, 5) = F(0, y, 7) + (F(0, y, 4) - F(0, y, 2)) / 2.0f + ru / 6.0f;
        F(0, y, 8) = F(0, y, 6) + (F(0, y, 2) - F(0, y, 4)) / 2.0f + ru / 6.0f;
    }
    // The outlet repeats the column before it, so the flow leaves without a gradient.
    for (int y = 0; y < ly; y++)
        for (int k = 0; k < Q; k++) F(lx - 1, y, k) = F(lx - 2, y, k);
    for (int x = 1; x <= lx - 2; x++) {
        // Bounce-back at the walls: each incoming direction takes the value of its opposite, 7
        // from 5 for example.
        F(x, ly - 1, 4) = F(x, ly - 1, 2);
        F(x, ly - 1, 7) = F(x, ly - 1, 5);
        F(x, ly - 1, 8) = F(x, ly - 1, 6);
    }
    for (int x = 1; x <= lx - 2; x++) {
        F(x, 0, 2) = F(x, 0, 4);
        F(x, 0, 5) = F(x, 0, 7);
        F(x, 0, 6) = F(x, 0, 8);
    }
    auto rhoOf = [&](int x, int y) {
        float s = 0;
        for (int k = 0; k < Q; k++) s += F(x, y, k);
        return s;
    };
    // A corner lacks five populations. Three are reflected, and the last two share what is missing
    // to reach the density of the neighbour along the edge, which is why the edge loops must come
    // first.
    float rho = rhoOf(0, 1);
    F(0, 0, 1) = F(0, 0, 3);
    F(0, 0, 2) = F(0, 0, 4);
    F(0, 0, 5) = F(0, 0, 7);
    F(0, 0, 6) = F(0, 0, 8) = (rho - F(0, 0, 0) - 2.0f * (F(0, 0, 3) + F(0, 0, 4) + F(0, 0, 7))) / 2.0f;
    int T = ly - 1, R = lx - 1;
    rho = rhoOf(0, T - 1);
    F(0, T, 4) = F(0, T, 2);
    F(0, T, 1) = F(0, T, 3);
    F(0, T, 8) = F(0, T, 6);
    F(0, T, 5) = F(0, T, 7) = (rho - F(0, T, 0) - 2.0f * (F(0, T, 2) + F(0, T, 3) + F(0, T, 6))) / 2.0f;
    rho = rhoOf(R, 1);
    F(R, 0, 2) = F(R, 0, 4);
    F(R, 0, 3) = F(R, 0, 1);
    F(R, 0, 6) = F(R, 0, 8);
    F(R, 0, 5) = F(R, 0, 7) = (rho - F(R, 0, 0) - 2.0f * (F(R, 0, 1) + F(R, 0, 4) + F(R, 0, 8))) / 2.0f;
    rho = rhoOf(R, T - 1);
    F(R, T, 4) = F(R, T, 2);
    F(R, T, 3) = F(R, T, 1);
    F(R, T, 7) = F(R, T, 5);
    F(R, T, 6) = F(R, T, 8) = (rho - F(R, T, 0) - 2.0f * (F(R, T, 1) + F(R, T, 2) + F(R, T, 5))) / 2.0f;
    const int opp[Q] = {0, 3, 4, 1, 2, 7, 8, 5, 6};
    for (int y = 1; y <= ly - 2; y++)
        for (int x = 1; x <= lx - 2; x++) {
            int n = x + lx * y;
            if (!obst[n]) continue;
            // Reads ftemp but writes f, because collision skips solid nodes and the next
            // propagation sends these values back where they came from.
            for (int k = 1; k < Q; k++) f[9 * n + k] = ftemp[9 * n + opp[k]];
        }
}

void Lattice::macro() {
    for (int n = 0; n < lx * ly; n++) {
        // Solid nodes get zeros here, which also keeps them out of the divisions by rho.
        if (obst[n]) {
            density[n] = ux[n] = uy[n] = 0;
            continue;
        }
        float rho = 0, sx = 0, sy = 0;
        for (int k = 0; k < Q; k++) {
            rho += ftemp[9 * n + k];
            sx += ftemp[9 * n + k] * ex[k];
            sy += ftemp[9 * n + k] * ey[k];
        }
        density[n] = rho;
        ux[n] = sx / rho;
        uy[n] = sy / rho;
    }
}

void Lattice::collision() {
    for (int y = 0; y < ly; y++)
        for (int x = 0; x < lx; x++) {
            int n = x + lx * y;
            if (obst[n]) continue;
            float before = 0, after = 0;
            for (int k = 0; k < Q; k++) {
                float t = ftemp[9 * n + k];
                // Relaxation towards equilibrium keeps the node's density and momentum, so before
                // and after agree up to rounding.
                f[9 * n + k] = t + omegaf * (feq(k, density[n], ux[n], uy[n]) - t);
                before += t;
                after += f[9 * n + k];
            }
            if (before < 0 || after < 0) {
                std::fprintf(stderr, "error: negative density\n");
                break;
            }
        }
}

void Lattice::frame() {
    propagation();
    boundary();
    macro();
    collision();
}

}  // namespace reference
