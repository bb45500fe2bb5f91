// The interior kernel of sim::LatticeChannel (sim/lattice.h): streaming (pull), density and
// velocity, and collision or bounce-back of a run of nodes of one row, from the previous frame's
// populations (one array per direction) into the next frame's.
//
// The kernel is compiled more than once: in lattice.cpp for the build's baseline (plain floats,
// or two vectors of four SSE2 lanes), and, on x86-64, in lattice_avx2.cpp and lattice_avx512.cpp for eight
// and sixteen lanes, chosen at run time by what the processor supports. Every variant runs the
// same float operations in the same order on every lane, so all give the bits of the plain code.
//
// Only plain types cross between those translation units (RowPointers and the row functions'
// pointers). Everything with code in this header is in an unnamed namespace, so each translation
// unit keeps its own copy, compiled for its own instruction set: a copy built for wide lanes can
// never be merged into, and then run by, a processor without them. Include nothing here that
// brings shared inline code (no standard library headers).
#pragma once

#include "sim/d2q9.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace sim::lattice {

// One row's run of nodes: for each direction k, s[k] is shifted so that s[k][x] is the
// population that streams into node x (already streamed, for ring nodes), and g[k][x] receives
// the node's next population. `solid` holds 1 at obstacle nodes and 0 elsewhere; density, ux and
// uy receive the macroscopic fields.
struct RowPointers {
    const float* s[d2q9::Q];
    float* g[d2q9::Q];
    const float* solid;
    float *density, *ux, *uy;
    bool solids;  // the run may hold obstacles (bounce-back selects)
};

// Nodes begin … end - 1 through the kernel. False when some non-obstacle node's density went
// negative (the caller then redoes the row node by node).
using RowFunction = bool (*)(const RowPointers& p, int begin, int end, float omega);

// The wide variants, or nullptr where this build does not compile them (other processors, the
// browser). Whether the processor can run them is the caller's question.
RowFunction avx2Row();
RowFunction avx512Row();

namespace {

constexpr float kD1 = 2.0f * d2q9::cs2;              // 2 cs2
constexpr float kD2 = 2.0f * d2q9::cs2 * d2q9::cs2;  // 2 cs2^2

// Lanes of the kernel. Each has a vector type V with + - * /, a mask type M, and static helpers;
// load and store are called on an instance, so a variant can carry state (a tail mask).
namespace lanes {
struct Scalar {
    using V = float;
    using M = bool;
    static constexpr int width = 1;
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
using Baseline = Sse;
#else
using Baseline = Scalar;
#endif

// Two vectors of L side by side, each operation done on both in turn, so two groups of nodes'
// chains of dependent operations come interleaved for the processor to overlap. The SSE2 kernel
// runs pairs (about 10 % faster than single vectors on the machine measured); the AVX kernels,
// with fewer instructions per node already, gained nothing from them.
template <class L>
struct Pair {
    using U = typename L::V;
    struct V {
        U a, b;
        friend V operator+(V x, V y) { return {x.a + y.a, x.b + y.b}; }
        friend V operator-(V x, V y) { return {x.a - y.a, x.b - y.b}; }
        friend V operator*(V x, V y) { return {x.a * y.a, x.b * y.b}; }
        friend V operator/(V x, V y) { return {x.a / y.a, x.b / y.b}; }
    };
    struct M {
        typename L::M a, b;
    };
    static constexpr int width = 2 * L::width;
    static V load(const float* p) { return {L::load(p), L::load(p + L::width)}; }
    static void store(float* p, V v) {
        L::store(p, v.a);
        L::store(p + L::width, v.b);
    }
    static V splat(float f) { return {L::splat(f), L::splat(f)}; }
    static M nonZero(V x) { return {L::nonZero(x.a), L::nonZero(x.b)}; }
    static M less(V x, V y) { return {L::less(x.a, y.a), L::less(x.b, y.b)}; }
    static V select(M m, V x, V y) { return {L::select(m.a, x.a, y.a), L::select(m.b, x.b, y.b)}; }
    static M either(M x, M y) { return {L::either(x.a, y.a), L::either(x.b, y.b)}; }
    static V min(V x, V y) { return {L::min(x.a, y.a), L::min(x.b, y.b)}; }
    static M and_not(M x, M y) { return {L::and_not(x.a, y.a), L::and_not(x.b, y.b)}; }
    static bool any(M m) { return L::any(L::either(m.a, m.b)); }
};
}  // namespace lanes

// Streaming (pull), macroscopic quantities, collision or bounce-back of the nodes x … x + width - 1.
// Returns where a non-obstacle node's density, before or after the collision, went negative.
// Without `Solids` the nodes are known to hold no obstacle.
template <class L, bool Solids>
inline typename L::M latticeKernel(const L& l, const RowPointers& p, int x, float omega) {
    using V = typename L::V;
    using namespace d2q9;
    const V t0 = l.load(p.s[0] + x), t1 = l.load(p.s[1] + x), t2 = l.load(p.s[2] + x),
            t3 = l.load(p.s[3] + x), t4 = l.load(p.s[4] + x), t5 = l.load(p.s[5] + x),
            t6 = l.load(p.s[6] + x), t7 = l.load(p.s[7] + x), t8 = l.load(p.s[8] + x);
    const V one = L::splat(1.0f), om = L::splat(omega), c = L::splat(cs2), d1 = L::splat(kD1),
            d2 = L::splat(kD2);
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
    const V least =
        L::min(L::min(L::min(L::min(n0, n1), L::min(n2, n3)), L::min(L::min(n4, n5), L::min(n6, n7))),
               L::min(n8, rho));
    const V zero = L::splat(0.0f);
    if constexpr (!Solids) {
        l.store(p.g[0] + x, n0);
        l.store(p.g[1] + x, n1);
        l.store(p.g[2] + x, n2);
        l.store(p.g[3] + x, n3);
        l.store(p.g[4] + x, n4);
        l.store(p.g[5] + x, n5);
        l.store(p.g[6] + x, n6);
        l.store(p.g[7] + x, n7);
        l.store(p.g[8] + x, n8);
        l.store(p.density + x, rho);
        l.store(p.ux + x, u);
        l.store(p.uy + x, v);
        return L::less(least, zero);
    } else {
        const auto ob = L::nonZero(l.load(p.solid + x));
        l.store(p.g[0] + x, L::select(ob, t0, n0));
        l.store(p.g[1] + x, L::select(ob, t3, n1));
        l.store(p.g[2] + x, L::select(ob, t4, n2));
        l.store(p.g[3] + x, L::select(ob, t1, n3));
        l.store(p.g[4] + x, L::select(ob, t2, n4));
        l.store(p.g[5] + x, L::select(ob, t7, n5));
        l.store(p.g[6] + x, L::select(ob, t8, n6));
        l.store(p.g[7] + x, L::select(ob, t5, n7));
        l.store(p.g[8] + x, L::select(ob, t6, n8));
        l.store(p.density + x, L::select(ob, zero, rho));
        l.store(p.ux + x, L::select(ob, zero, u));
        l.store(p.uy + x, L::select(ob, zero, v));
        return L::and_not(L::less(least, zero), ob);
    }
}

// How far ahead of the node being computed its nine sources are asked for (floats). On lattices
// larger than the cache the hardware prefetcher alone does not keep nine read streams (beside
// twelve written ones) coming; asking for the sources' lines 2 KB ahead raised the wide kernels'
// speed there by a third (figures in docs/decisions/sim.md), and costs nothing in the cache.
constexpr int kPrefetchAhead = 512;

// The address is formed as an integer: it may lie past the end of an array (a prefetch never
// faults).
inline void prefetchSources(const RowPointers& p, int x) {
    for (int k = 0; k < d2q9::Q; ++k)
        __builtin_prefetch(reinterpret_cast<const float*>(reinterpret_cast<__UINTPTR_TYPE__>(p.s[k] + x) +
                                                          kPrefetchAhead * sizeof(float)));
}

// Whole lanes of L from x while they fit before `end`; x is left at the first node not done.
// True when some node's density went negative. Wide lanes ask for their sources ahead once per
// cache line of each.
template <class L, bool Solids>
inline bool latticeLanes(const RowPointers& p, int& x, int end, float omega) {
    const L l{};
    typename L::M negative = L::less(L::splat(0.0f), L::splat(0.0f));
    constexpr int lanesPerLine = L::width < 16 ? 16 / L::width : 1;
    for (int i = 0; x + L::width <= end; x += L::width, ++i) {
        if constexpr (L::width >= 4) {
            if (i % lanesPerLine == 0) prefetchSources(p, x);
        }
        negative = L::either(negative, latticeKernel<L, Solids>(l, p, x, omega));
    }
    return L::any(negative);
}

// Nodes begin … end - 1: whole lanes of L, then of the baseline lanes, then one at a time.
template <class L, bool Solids>
inline bool latticeRun(const RowPointers& p, int begin, int end, float omega) {
    int x = begin;
    bool bad = latticeLanes<L, Solids>(p, x, end, omega);
    if constexpr (L::width > lanes::Baseline::width)
        bad |= latticeLanes<lanes::Baseline, Solids>(p, x, end, omega);
    if constexpr (L::width > 1) bad |= latticeLanes<lanes::Scalar, Solids>(p, x, end, omega);
    return !bad;
}

template <class L>
inline bool latticeRow(const RowPointers& p, int begin, int end, float omega) {
    return p.solids ? latticeRun<L, true>(p, begin, end, omega) : latticeRun<L, false>(p, begin, end, omega);
}

}  // namespace
}  // namespace sim::lattice
