#include "sim/lattice.h"

#include <algorithm>

#include "platform/log.h"

namespace sim {

namespace d2q9 {
float feq(int k, float rho, float ux, float uy) {
    const float eu = static_cast<float>(ex[k]) * ux + static_cast<float>(ey[k]) * uy;
    const float usq = ux * ux + uy * uy;
    return rho * rt[k] * (1.0f + eu / cs2 + eu * eu / (2.0f * cs2 * cs2) - usq / (2.0f * cs2));
}
}  // namespace d2q9

namespace {
using namespace d2q9;
constexpr int kOpposite[Q] = {0, 3, 4, 1, 2, 7, 8, 5, 6};
constexpr float kD1 = 2.0f * cs2;        // 2 cs2
constexpr float kD2 = 2.0f * cs2 * cs2;  // 2 cs2^2

inline float sum9(const float t[9]) {
    float s = 0;
    for (int k = 0; k < Q; ++k) s += t[k];
    return s;
}
}  // namespace

LatticeChannel::LatticeChannel(int lx, int ly, const std::function<bool(int, int)>& solid)
    : lx_(std::max(lx, 3)), ly_(std::max(ly, 3)), n_(static_cast<std::size_t>(lx_) * ly_) {
    ux0_ = 5.0f / static_cast<float>(ly_ - 1);
    density.assign(n_, 1.0f);
    ux.assign(n_, ux0_);
    uy.assign(n_, 0.0f);
    obst.assign(n_, 0);
    solid_.assign(n_, 0.0f);
    cur_.resize(n_ * Q);
    for (int y = 0; y < ly_; ++y)
        for (int x = 0; x < lx_; ++x)
            if (solid && solid(x, y)) {
                obst[node(x, y)] = 1;
                solid_[node(x, y)] = 1.0f;
            }
    for (int k = 0; k < Q; ++k) std::fill_n(cur_.begin() + static_cast<std::ptrdiff_t>(plane(k)), n_, feq(k, 1.0f, ux0_, 0.0f));
    next_ = cur_;
    ftemp_ = cur_;
}

// Streamed populations of one node into ftemp_ (those with no source inside keep their value).
void LatticeChannel::pullEdge(int x, int y) {
    const std::size_t n = node(x, y);
    ftemp_[n] = cur_[n];
    for (int k = 1; k < Q; ++k) {
        int sx = x - ex[k], sy = y - ey[k];
        if (sx >= 0 && sx < lx_ && sy >= 0 && sy < ly_) ftemp_[plane(k) + n] = cur_[plane(k) + node(sx, sy)];
    }
}

void LatticeChannel::streamEdges() {
    for (int x = 0; x < lx_; ++x) {
        pullEdge(x, 0);
        pullEdge(x, ly_ - 1);
    }
    for (int y = 1; y < ly_ - 1; ++y) {
        pullEdge(0, y);
        pullEdge(lx_ - 1, y);
        pullEdge(lx_ - 2, y);  // the outlet copies this column
    }
}

void LatticeChannel::edgeRules() {
    auto T = [this](int x, int y, int k) -> float& { return ftemp_[plane(k) + node(x, y)]; };
    auto rhoAt = [&](int x, int y) {
        float t[9];
        for (int k = 0; k < Q; ++k) t[k] = T(x, y, k);
        return sum9(t);
    };
    const int X = lx_ - 1, Y = ly_ - 1;
    // Inlet.
    for (int y = 1; y <= Y - 1; ++y) {
        auto f = [&](int k) -> float& { return T(0, y, k); };
        float ru = ux0_ * (f(0) + f(2) + f(4) + 2.0f * (f(3) + f(6) + f(7))) / (1.0f - ux0_);
        f(1) = f(3) + (2.0f / 3.0f) * ru;
        f(5) = f(7) + (f(4) - f(2)) / 2.0f + ru / 6.0f;
        f(8) = f(6) + (f(2) - f(4)) / 2.0f + ru / 6.0f;
    }
    // Outlet.
    for (int y = 0; y <= Y; ++y)
        for (int k = 0; k < Q; ++k) T(X, y, k) = T(X - 1, y, k);
    // Top and bottom walls.
    for (int x = 1; x <= X - 1; ++x) {
        T(x, Y, 4) = T(x, Y, 2);
        T(x, Y, 7) = T(x, Y, 5);
        T(x, Y, 8) = T(x, Y, 6);
        T(x, 0, 2) = T(x, 0, 4);
        T(x, 0, 5) = T(x, 0, 7);
        T(x, 0, 6) = T(x, 0, 8);
    }
    // Corners.
    {
        float rho = rhoAt(0, 1);
        auto f = [&](int k) -> float& { return T(0, 0, k); };
        f(1) = f(3);
        f(2) = f(4);
        f(5) = f(7);
        f(6) = f(8) = (rho - f(0) - 2.0f * (f(3) + f(4) + f(7))) / 2.0f;
    }
    {
        float rho = rhoAt(0, Y - 1);
        auto f = [&](int k) -> float& { return T(0, Y, k); };
        f(4) = f(2);
        f(1) = f(3);
        f(8) = f(6);
        f(5) = f(7) = (rho - f(0) - 2.0f * (f(2) + f(3) + f(6))) / 2.0f;
    }
    {
        float rho = rhoAt(X, 1);
        auto f = [&](int k) -> float& { return T(X, 0, k); };
        f(2) = f(4);
        f(3) = f(1);
        f(6) = f(8);
        f(5) = f(7) = (rho - f(0) - 2.0f * (f(1) + f(4) + f(8))) / 2.0f;
    }
    {
        float rho = rhoAt(X, Y - 1);
        auto f = [&](int k) -> float& { return T(X, Y, k); };
        f(4) = f(2);
        f(3) = f(1);
        f(7) = f(5);
        f(6) = f(8) = (rho - f(0) - 2.0f * (f(1) + f(2) + f(5))) / 2.0f;
    }
}

void LatticeChannel::gather(int x, int y, float t[9]) const {
    const std::size_t n = node(x, y);
    const bool edge = x == 0 || y == 0 || x == lx_ - 1 || y == ly_ - 1;
    for (int k = 0; k < Q; ++k)
        t[k] = edge ? ftemp_[plane(k) + n] : cur_[plane(k) + node(x - ex[k], y - ey[k])];
}

// The passes one node at a time, in order along the row: the reference for rows where a density
// went negative, and the path of the ring's nodes.
void LatticeChannel::exactRow(int y, bool& logged) {
    bool skipping = false;
    for (int x = 0; x < lx_; ++x) {
        const std::size_t n = node(x, y);
        float t[9];
        gather(x, y, t);
        if (obst[n]) {
            density[n] = ux[n] = uy[n] = 0;
            const bool inner = x >= 1 && x <= lx_ - 2 && y >= 1 && y <= ly_ - 2;
            for (int k = 0; k < Q; ++k)
                next_[plane(k) + n] = inner && k > 0 ? t[kOpposite[k]] : cur_[plane(k) + n];
            continue;
        }
        float rho = sum9(t), sx = 0, sy = 0;
        for (int k = 0; k < Q; ++k) {
            sx += t[k] * static_cast<float>(ex[k]);
            sy += t[k] * static_cast<float>(ey[k]);
        }
        const float u = sx / rho, v = sy / rho;
        density[n] = rho;
        ux[n] = u;
        uy[n] = v;
        if (skipping) {
            for (int k = 0; k < Q; ++k) next_[plane(k) + n] = cur_[plane(k) + n];
            continue;
        }
        float g[9];
        for (int k = 0; k < Q; ++k) {
            g[k] = t[k] + omegaf * (feq(k, rho, u, v) - t[k]);
            next_[plane(k) + n] = g[k];
        }
        if (rho < 0 || sum9(g) < 0) {
            platform::log::write("error: negative density");
            logged = true;
            skipping = true;
        }
    }
}

// Interior nodes 1 … lx - 2 of row y straight from the previous populations. False when some
// node's density went negative (the caller then redoes the row node by node).
bool LatticeChannel::interiorRow(int y) {
    const std::size_t N = n_;
    const std::ptrdiff_t L = lx_;
    const float* __restrict c = cur_.data();
    float* __restrict g = next_.data();
    const float* __restrict sol = solid_.data();
    float* __restrict dn = density.data();
    float* __restrict vx = ux.data();
    float* __restrict vy = uy.data();
    const float om = omegaf;
    const float w0 = rt[0], w1 = rt[1], w5 = rt[5];
    const std::ptrdiff_t base = static_cast<std::ptrdiff_t>(node(0, y));
    int bad = 0;
    for (std::ptrdiff_t x = 1; x <= L - 2; ++x) {
        const std::ptrdiff_t n = base + x;
        const float t0 = c[n], t1 = c[N + n - 1], t2 = c[2 * N + n - L], t3 = c[3 * N + n + 1],
                    t4 = c[4 * N + n + L], t5 = c[5 * N + n - 1 - L], t6 = c[6 * N + n + 1 - L],
                    t7 = c[7 * N + n + 1 + L], t8 = c[8 * N + n - 1 + L];
        const float rho = (((((((t0 + t1) + t2) + t3) + t4) + t5) + t6) + t7) + t8;
        const float u = (((((t1 - t3) + t5) - t6) - t7) + t8) / rho;
        const float v = (((((t2 - t4) + t5) + t6) - t7) - t8) / rho;
        const float q = (u * u + v * v) / kD1;
        const float a1 = u / cs2, b1 = (u * u) / kD2;
        const float a2 = v / cs2, b2 = (v * v) / kD2;
        const float e5 = u + v, a5 = e5 / cs2, b5 = (e5 * e5) / kD2;
        const float e6 = v - u, a6 = e6 / cs2, b6 = (e6 * e6) / kD2;
        const float r0 = rho * w0, r1 = rho * w1, r5 = rho * w5;
        const float n0 = t0 + om * (r0 * (1.0f - q) - t0);
        const float n1 = t1 + om * (r1 * (((1.0f + a1) + b1) - q) - t1);
        const float n3 = t3 + om * (r1 * (((1.0f - a1) + b1) - q) - t3);
        const float n2 = t2 + om * (r1 * (((1.0f + a2) + b2) - q) - t2);
        const float n4 = t4 + om * (r1 * (((1.0f - a2) + b2) - q) - t4);
        const float n5 = t5 + om * (r5 * (((1.0f + a5) + b5) - q) - t5);
        const float n7 = t7 + om * (r5 * (((1.0f - a5) + b5) - q) - t7);
        const float n6 = t6 + om * (r5 * (((1.0f + a6) + b6) - q) - t6);
        const float n8 = t8 + om * (r5 * (((1.0f - a6) + b6) - q) - t8);
        const float sum = (((((((n0 + n1) + n2) + n3) + n4) + n5) + n6) + n7) + n8;
        const bool ob = sol[n] != 0.0f;
        bad |= static_cast<int>((!ob) & ((rho < 0) | (sum < 0)));
        g[n] = ob ? t0 : n0;
        g[N + n] = ob ? t3 : n1;
        g[2 * N + n] = ob ? t4 : n2;
        g[3 * N + n] = ob ? t1 : n3;
        g[4 * N + n] = ob ? t2 : n4;
        g[5 * N + n] = ob ? t7 : n5;
        g[6 * N + n] = ob ? t8 : n6;
        g[7 * N + n] = ob ? t5 : n7;
        g[8 * N + n] = ob ? t6 : n8;
        dn[n] = ob ? 0.0f : rho;
        vx[n] = ob ? 0.0f : u;
        vy[n] = ob ? 0.0f : v;
    }
    return bad == 0;
}

int LatticeChannel::step() {
    streamEdges();
    edgeRules();
    int cut = 0;
    for (int y = 0; y < ly_; ++y) {
        bool logged = false;
        if (y == 0 || y == ly_ - 1 || !interiorRow(y)) {
            exactRow(y, logged);
        } else {
            // The row's two ring nodes; the interior went through the fast path.
            for (int x : {0, lx_ - 1}) {
                const std::size_t n = node(x, y);
                float t[9];
                gather(x, y, t);
                if (obst[n]) {
                    density[n] = ux[n] = uy[n] = 0;
                    for (int k = 0; k < Q; ++k) next_[plane(k) + n] = cur_[plane(k) + n];
                    continue;
                }
                float rho = sum9(t), sx = 0, sy = 0;
                for (int k = 0; k < Q; ++k) {
                    sx += t[k] * static_cast<float>(ex[k]);
                    sy += t[k] * static_cast<float>(ey[k]);
                }
                const float u = sx / rho, v = sy / rho;
                density[n] = rho;
                ux[n] = u;
                uy[n] = v;
                float g[9];
                for (int k = 0; k < Q; ++k) g[k] = next_[plane(k) + n] = t[k] + omegaf * (feq(k, rho, u, v) - t[k]);
                if (rho < 0 || sum9(g) < 0) {
                    // The right end of the row: cutting it short changes nothing; the left end
                    // cuts the whole row, so the row is redone node by node.
                    exactRow(y, logged);
                    break;
                }
            }
        }
        cut += logged;
    }
    std::swap(cur_, next_);
    return cut;
}

}  // namespace sim
