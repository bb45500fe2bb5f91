// The D2Q9 lattice of the channel: the nine directions (ex, ey), their weights rt and the squared
// lattice speed of sound, and the equilibrium populations. Plain constants, no library headers,
// so the kernels built for other instruction sets (sim/lattice_kernel.h) can use them.
#pragma once

namespace sim::d2q9 {
constexpr int Q = 9;
constexpr int ex[Q] = {0, 1, 0, -1, 0, 1, -1, -1, 1};
constexpr int ey[Q] = {0, 0, 1, 0, -1, 1, 1, -1, -1};
constexpr float rt[Q] = {4.0f / 9,  1.0f / 9,  1.0f / 9,  1.0f / 9, 1.0f / 9,
                         1.0f / 36, 1.0f / 36, 1.0f / 36, 1.0f / 36};
constexpr float cs2 = 1.0f / 3.0f;
// rho w_k (1 + e.u / cs2 + (e.u)^2 / (2 cs2^2) - u.u / (2 cs2)), formed in that order.
float feq(int k, float rho, float ux, float uy);
}  // namespace sim::d2q9
