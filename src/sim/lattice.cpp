#include "sim/lattice.h"

#include <algorithm>
#include <cstddef>

#include "platform/log.h"
#include "sim/lattice_kernel.h"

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

// The row function of each kernel, and whether this processor runs it. Ask the processor first:
// the wide kernels' entry points are themselves compiled for their instruction sets.
lattice::RowFunction rowFunction(LatticeKernel k) {
    switch (k) {
        case LatticeKernel::Scalar:
            return &lattice::latticeRow<lattice::lanes::Scalar>;
        case LatticeKernel::Sse2:
#if defined(__SSE2__)
            return &lattice::latticeRow<lattice::lanes::Pair<lattice::lanes::Sse>>;
#else
            return nullptr;
#endif
        case LatticeKernel::Avx2:
            return lattice::avx2Row();
        case LatticeKernel::Avx512:
            return lattice::avx512Row();
    }
    return nullptr;
}

bool processorRuns(LatticeKernel k) {
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__) && defined(__GNUC__)
    __builtin_cpu_init();  // in case a channel is made before the library's own start-up has run
    if (k == LatticeKernel::Avx2) return __builtin_cpu_supports("avx2");
    if (k == LatticeKernel::Avx512) return __builtin_cpu_supports("avx512f");
#endif
    return k == LatticeKernel::Scalar || k == LatticeKernel::Sse2;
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
    useKernel(latticeKernels().back());
}

std::vector<LatticeKernel> latticeKernels() {
    std::vector<LatticeKernel> out;
    for (LatticeKernel k :
         {LatticeKernel::Scalar, LatticeKernel::Sse2, LatticeKernel::Avx2, LatticeKernel::Avx512})
        if (processorRuns(k) && rowFunction(k)) out.push_back(k);
    return out;
}

const char* latticeKernelName(LatticeKernel k) {
    switch (k) {
        case LatticeKernel::Scalar:
            return "scalar";
        case LatticeKernel::Sse2:
            return "SSE2";
        case LatticeKernel::Avx2:
            return "AVX2";
        case LatticeKernel::Avx512:
            return "AVX-512";
    }
    return "?";
}

bool LatticeChannel::useKernel(LatticeKernel k) {
    if (!processorRuns(k) || !rowFunction(k)) return false;
    kernel_ = k;
    row_ = rowFunction(k);
    return true;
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
    lattice::RowPointers p;
    for (int k = 0; k < Q; ++k) {
        p.s[k] = streamed ? ftemp_.data() + k * N + base : cur() + k * N + base - ex[k] - ey[k] * L;
        p.g[k] = next() + k * N + base;
    }
    p.solid = solid_.data() + base;
    p.density = density.data() + base;
    p.ux = ux.data() + base;
    p.uy = uy.data() + base;
    p.solids = !streamed && rowSolid_[static_cast<std::size_t>(y)];
    // Ring nodes come here only without obstacles; interior rows may hold some.
    return row_(p, begin, end, omegaf);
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
