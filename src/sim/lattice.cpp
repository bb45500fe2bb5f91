#include "sim/lattice.h"

#include <algorithm>
#include <cstddef>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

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

// The interior kernel: one node, or a few neighbouring nodes of a row, pulled from the previous
// populations, their macroscopic quantities, and collision or bounce-back into the next
// populations.
struct RowPointers {
    const float* s[9];  // each direction, shifted to the node its population streams from
    float* g[9];
    const float* solid;
    float *density, *ux, *uy;
};

constexpr float kD1 = 2.0f * d2q9::cs2;              // 2 cs2
constexpr float kD2 = 2.0f * d2q9::cs2 * d2q9::cs2;  // 2 cs2^2

// Lanes of the interior kernel: plain floats, or four at a time where SSE2 is there. Both run the
// same operations in the same order, so every lane gives the bits the scalar code gives.
namespace lanes {
struct Scalar {
    using V = float;
    using M = bool;
    [[maybe_unused]] static constexpr int width = 1;
    static V load(const float* p) { return *p; }
    static void store(float* p, V v) { *p = v; }
    static V splat(float f) { return f; }
    static M nonZero(V a) { return a != 0.0f; }
    static M less(V a, V b) { return a < b; }
    static V select(M m, V a, V b) { return m ? a : b; }
    static M either(M a, M b) { return a || b; }
    // The second operand when either is NaN, as the SSE instruction.
    static V min(V a, V b) { return a < b ? a : b; }
    static M and_not(M a, M b) { return a && !b; }
    static bool any(M m) { return m; }
};
#if defined(__SSE2__)
struct Sse {
    struct V {
        __m128 v;
        friend V operator+(V a, V b) { return {_mm_add_ps(a.v, b.v)}; }
        friend V operator-(V a, V b) { return {_mm_sub_ps(a.v, b.v)}; }
        friend V operator*(V a, V b) { return {_mm_mul_ps(a.v, b.v)}; }
        friend V operator/(V a, V b) { return {_mm_div_ps(a.v, b.v)}; }
    };
    struct M {
        __m128 m;
    };
    static constexpr int width = 4;
    static V load(const float* p) { return {_mm_loadu_ps(p)}; }
    static void store(float* p, V v) { _mm_storeu_ps(p, v.v); }
    static V splat(float f) { return {_mm_set1_ps(f)}; }
    static M nonZero(V a) { return {_mm_cmpneq_ps(a.v, _mm_setzero_ps())}; }
    static M less(V a, V b) { return {_mm_cmplt_ps(a.v, b.v)}; }
    static V select(M m, V a, V b) { return {_mm_or_ps(_mm_and_ps(m.m, a.v), _mm_andnot_ps(m.m, b.v))}; }
    static M either(M a, M b) { return {_mm_or_ps(a.m, b.m)}; }
    static V min(V a, V b) { return {_mm_min_ps(a.v, b.v)}; }
    static M and_not(M a, M b) { return {_mm_andnot_ps(b.m, a.m)}; }
    static bool any(M m) { return _mm_movemask_ps(m.m) != 0; }
};
using Wide = Sse;
#else
using Wide = Scalar;
#endif
}  // namespace lanes

// Streaming (pull), macroscopic quantities, collision or bounce-back of the nodes x … x + width - 1.
// Returns where a non-obstacle node's density, before or after the collision, went negative.
// Without `Solids` the nodes are known to hold no obstacle.
template <class L, bool Solids>
inline typename L::M latticeKernel(const RowPointers& p, int x, float omega) {
    using V = typename L::V;
    using namespace d2q9;
    const V t0 = L::load(p.s[0] + x), t1 = L::load(p.s[1] + x), t2 = L::load(p.s[2] + x), t3 = L::load(p.s[3] + x),
            t4 = L::load(p.s[4] + x), t5 = L::load(p.s[5] + x), t6 = L::load(p.s[6] + x), t7 = L::load(p.s[7] + x),
            t8 = L::load(p.s[8] + x);
    const V one = L::splat(1.0f), om = L::splat(omega), c = L::splat(cs2), d1 = L::splat(kD1), d2 = L::splat(kD2);
    const V rho = (((((((t0 + t1) + t2) + t3) + t4) + t5) + t6) + t7) + t8;
    const V u = (((((t1 - t3) + t5) - t6) - t7) + t8) / rho;
    const V v = (((((t2 - t4) + t5) + t6) - t7) - t8) / rho;
    const V q = (u * u + v * v) / d1;
    const V a1 = u / c, b1 = (u * u) / d2;
    const V a2 = v / c, b2 = (v * v) / d2;
    const V e5 = u + v, a5 = e5 / c, b5 = (e5 * e5) / d2;
    const V e6 = v - u, a6 = e6 / c, b6 = (e6 * e6) / d2;
    const V r0 = rho * L::splat(rt[0]), r1 = rho * L::splat(rt[1]), r5 = rho * L::splat(rt[5]);
    const V n0 = t0 + om * (r0 * (one - q) - t0);
    const V n1 = t1 + om * (r1 * (((one + a1) + b1) - q) - t1);
    const V n3 = t3 + om * (r1 * (((one - a1) + b1) - q) - t3);
    const V n2 = t2 + om * (r1 * (((one + a2) + b2) - q) - t2);
    const V n4 = t4 + om * (r1 * (((one - a2) + b2) - q) - t4);
    const V n5 = t5 + om * (r5 * (((one + a5) + b5) - q) - t5);
    const V n7 = t7 + om * (r5 * (((one - a5) + b5) - q) - t7);
    const V n6 = t6 + om * (r5 * (((one + a6) + b6) - q) - t6);
    const V n8 = t8 + om * (r5 * (((one - a6) + b6) - q) - t8);
    // The new populations' sum can only be negative where one of them is: their least, with the
    // density, marks the nodes that the row-by-row path then checks exactly.
    const V least = L::min(L::min(L::min(L::min(n0, n1), L::min(n2, n3)), L::min(L::min(n4, n5), L::min(n6, n7))),
                           L::min(n8, rho));
    const V zero = L::splat(0.0f);
    if constexpr (!Solids) {
        L::store(p.g[0] + x, n0);
        L::store(p.g[1] + x, n1);
        L::store(p.g[2] + x, n2);
        L::store(p.g[3] + x, n3);
        L::store(p.g[4] + x, n4);
        L::store(p.g[5] + x, n5);
        L::store(p.g[6] + x, n6);
        L::store(p.g[7] + x, n7);
        L::store(p.g[8] + x, n8);
        L::store(p.density + x, rho);
        L::store(p.ux + x, u);
        L::store(p.uy + x, v);
        return L::less(least, zero);
    } else {
        const auto ob = L::nonZero(L::load(p.solid + x));
        L::store(p.g[0] + x, L::select(ob, t0, n0));
        L::store(p.g[1] + x, L::select(ob, t3, n1));
        L::store(p.g[2] + x, L::select(ob, t4, n2));
        L::store(p.g[3] + x, L::select(ob, t1, n3));
        L::store(p.g[4] + x, L::select(ob, t2, n4));
        L::store(p.g[5] + x, L::select(ob, t7, n5));
        L::store(p.g[6] + x, L::select(ob, t8, n6));
        L::store(p.g[7] + x, L::select(ob, t5, n7));
        L::store(p.g[8] + x, L::select(ob, t6, n8));
        L::store(p.density + x, L::select(ob, zero, rho));
        L::store(p.ux + x, L::select(ob, zero, u));
        L::store(p.uy + x, L::select(ob, zero, v));
        return L::and_not(L::less(least, zero), ob);
    }
}


// Nodes begin … end - 1 of a row: as many whole lanes of L as fit, then one node at a time.
// False when some node's density went negative.
template <class L, bool Solids>
inline bool latticeRow(const RowPointers& p, int begin, int end, float omega) {
    int x = begin;
    typename L::M negative = L::less(L::splat(0.0f), L::splat(0.0f));
    for (; x + L::width <= end; x += L::width) negative = L::either(negative, latticeKernel<L, Solids>(p, x, omega));
    bool bad = L::any(negative);
    for (; x < end; ++x) bad |= latticeKernel<lanes::Scalar, Solids>(p, x, omega);
    return !bad;
}



inline float sum9(const float t[9]) {
    float s = 0;
    for (int k = 0; k < Q; ++k) s += t[k];
    return s;
}
}  // namespace

LatticeChannel::LatticeChannel(int lx, int ly, const std::function<bool(int, int)>& solid)
    : lx_(std::max(lx, 3)), ly_(std::max(ly, 3)), n_(static_cast<std::size_t>(lx_) * ly_) {
    // Planes a whole number of pages apart would put the nine streams of a node on the same
    // cache sets; staggering them by 40 floats keeps them apart.
    stride_ = (n_ + 1023) / 1024 * 1024 + 40;
    ux0_ = 5.0f / static_cast<float>(ly_ - 1);
    density.assign(n_, 1.0f);
    ux.assign(n_, ux0_);
    uy.assign(n_, 0.0f);
    obst.assign(n_, 0);
    solid_.assign(n_, 0.0f);
    // Both buffers in one block, the second shifted half a page off the first, so a store into
    // one never looks like it feeds a load from the other a whole number of pages away.
    const std::size_t buffer = stride_ * Q;
    pop_.assign(2 * buffer + kBufferShift, 0.0f);
    curOff_ = 0;
    nextOff_ = buffer + kBufferShift;
    for (int y = 0; y < ly_; ++y)
        for (int x = 0; x < lx_; ++x)
            if (solid && solid(x, y)) {
                obst[node(x, y)] = 1;
                solid_[node(x, y)] = 1.0f;
            }
    rowSolid_.assign(static_cast<std::size_t>(ly_), 0);
    for (int y = 0; y < ly_; ++y)
        for (int x = 1; x < lx_ - 1; ++x) rowSolid_[static_cast<std::size_t>(y)] |= obst[node(x, y)];
    ringRowSolid_[0] = ringRowSolid_[1] = false;
    for (int x = 0; x < lx_; ++x) {
        ringRowSolid_[0] = ringRowSolid_[0] || obst[node(x, 0)];
        ringRowSolid_[1] = ringRowSolid_[1] || obst[node(x, ly_ - 1)];
    }
    for (int k = 0; k < Q; ++k) {
        const float f0 = feq(k, 1.0f, ux0_, 0.0f);
        std::fill_n(cur() + plane(k), n_, f0);
        std::fill_n(next() + plane(k), n_, f0);
    }
    ftemp_.assign(cur(), cur() + buffer);
}

// Streamed populations of one node into ftemp_ (those with no source inside keep their value).
void LatticeChannel::pullEdge(int x, int y) {
    const std::size_t n = node(x, y);
    ftemp_[n] = cur()[n];
    for (int k = 1; k < Q; ++k) {
        int sx = x - ex[k], sy = y - ey[k];
        if (sx >= 0 && sx < lx_ && sy >= 0 && sy < ly_) ftemp_[plane(k) + n] = cur()[plane(k) + node(sx, sy)];
    }
}

void LatticeChannel::streamEdges() {
    // The bottom and top rows between their corners: a direction whose source row lies inside
    // streams as one shifted copy of the row; the others keep their value.
    for (int y : {0, ly_ - 1}) {
        for (int k = 0; k < Q; ++k) {
            const int sy = y - ey[k];
            if (sy < 0 || sy >= ly_) continue;
            const float* from = cur() + plane(k) + node(1 - ex[k], sy);
            std::copy(from, from + (lx_ - 2), ftemp_.data() + plane(k) + node(1, y));
        }
        pullEdge(0, y);
        pullEdge(lx_ - 1, y);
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
        t[k] = edge ? ftemp_[plane(k) + n] : cur()[plane(k) + node(x - ex[k], y - ey[k])];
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
                next()[plane(k) + n] = inner && k > 0 ? t[kOpposite[k]] : cur()[plane(k) + n];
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
            for (int k = 0; k < Q; ++k) next()[plane(k) + n] = cur()[plane(k) + n];
            continue;
        }
        float g[9];
        for (int k = 0; k < Q; ++k) {
            g[k] = t[k] + omegaf * (feq(k, rho, u, v) - t[k]);
            next()[plane(k) + n] = g[k];
        }
        if (rho < 0 || sum9(g) < 0) {
            platform::log::write("error: negative density");
            logged = true;
            skipping = true;
        }
    }
}

// Nodes begin … end - 1 of row y through the kernel: pulled from the previous populations
// (`streamed` false, interior nodes only) or taken from the ring's streamed and boundary-ruled
// populations (`streamed` true, ring nodes without obstacles). False when some node's density
// went negative (the caller then redoes the row node by node).
bool LatticeChannel::fastNodes(int y, int begin, int end, bool streamed) {
    const std::ptrdiff_t N = static_cast<std::ptrdiff_t>(stride_), L = lx_;
    const std::ptrdiff_t base = static_cast<std::ptrdiff_t>(node(0, y));
    RowPointers p;
    for (int k = 0; k < Q; ++k) {
        p.s[k] = streamed ? ftemp_.data() + k * N + base : cur() + k * N + base - ex[k] - ey[k] * L;
        p.g[k] = next() + k * N + base;
    }
    p.solid = solid_.data() + base;
    p.density = density.data() + base;
    p.ux = ux.data() + base;
    p.uy = uy.data() + base;
    // Ring nodes come here only without obstacles; interior rows may hold some.
    return !streamed && rowSolid_[static_cast<std::size_t>(y)] ? latticeRow<lanes::Wide, true>(p, begin, end, omegaf)
                                                                 : latticeRow<lanes::Wide, false>(p, begin, end, omegaf);
}

int LatticeChannel::step() {
    streamEdges();
    edgeRules();
    int cut = 0;
    const int X = lx_ - 1, Y = ly_ - 1;
    for (int y = 0; y <= Y; ++y) {
        // Obstacles on the ring are neither bounced nor collided: those rows go node by node.
        bool fast;
        if (y == 0 || y == Y) {
            fast = !ringRowSolid_[y == 0 ? 0 : 1] && fastNodes(y, 0, lx_, true);
        } else {
            fast = fastNodes(y, 1, X, false);
            fast = fast && !obst[node(0, y)] && fastNodes(y, 0, 1, true);
            fast = fast && !obst[node(X, y)] && fastNodes(y, X, lx_, true);
        }
        if (!fast) {
            bool logged = false;
            exactRow(y, logged);
            cut += logged;
        }
    }
    std::swap(curOff_, nextOff_);
    return cut;
}

}  // namespace sim
