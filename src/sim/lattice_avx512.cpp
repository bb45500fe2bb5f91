// The lattice kernel (sim/lattice_kernel.h) on sixteen lanes of AVX-512, the end of a run in one
// masked step. This file is compiled with -mavx512f on x86-64 only; lattice.cpp calls it only
// where the processor has AVX-512F. Nothing here may be shared with other translation units (see
// the header).
#include "sim/lattice_kernel.h"

namespace sim::lattice {

#if defined(__AVX512F__)
namespace {
struct Avx512 {
    struct V {
        __m512 v;
        friend V operator+(V a, V b) { return {_mm512_add_ps(a.v, b.v)}; }
        friend V operator-(V a, V b) { return {_mm512_sub_ps(a.v, b.v)}; }
        friend V operator*(V a, V b) { return {_mm512_mul_ps(a.v, b.v)}; }
        friend V operator/(V a, V b) { return {_mm512_div_ps(a.v, b.v)}; }
    };
    struct M {
        __mmask16 m;
    };
    static constexpr int width = 16;
    static V load(const float* p) { return {_mm512_loadu_ps(p)}; }
    static void store(float* p, V v) { _mm512_storeu_ps(p, v.v); }
    static V splat(float f) { return {_mm512_set1_ps(f)}; }
    static M nonZero(V a) { return {_mm512_cmp_ps_mask(a.v, _mm512_setzero_ps(), _CMP_NEQ_UQ)}; }
    static M less(V a, V b) { return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_LT_OS)}; }
    static V select(M m, V a, V b) { return {_mm512_mask_blend_ps(m.m, b.v, a.v)}; }
    static M either(M a, M b) { return {static_cast<__mmask16>(a.m | b.m)}; }
    // The second operand when either is NaN, as the scalar code's a < b ? a : b. (The masked form
    // with every lane on is the same instruction; GCC 12 warns about the plain one's undefined
    // pass-through operand.)
    static V min(V a, V b) { return {_mm512_mask_min_ps(a.v, static_cast<__mmask16>(0xFFFF), a.v, b.v)}; }
    static M and_not(M a, M b) { return {static_cast<__mmask16>(a.m & ~b.m)}; }
    static bool any(M m) { return m.m != 0; }
};

// The first `lanes` lanes only: loads read nothing past them (the others are 0), stores write
// nothing past them.
struct Avx512Tail : Avx512 {
    __mmask16 k;
    V load(const float* p) const { return {_mm512_maskz_loadu_ps(k, p)}; }
    void store(float* p, V v) const { _mm512_mask_storeu_ps(p, k, v.v); }
};

// Nodes x … end - 1 (at most 16) in one masked step.
template <bool Solids>
bool masked(const RowPointers& p, int x, int end, float omega) {
    const Avx512Tail part{{}, static_cast<__mmask16>((1u << (end - x)) - 1)};
    return (latticeKernel<Avx512Tail, Solids>(part, p, x, omega).m & part.k) != 0;
}

// Whole lanes, the end of the run in a masked step.
template <bool Solids>
bool run(const RowPointers& p, int begin, int end, float omega) {
    int x = begin;
    bool bad = latticeLanes<Avx512, Solids>(p, x, end, omega);
    if (x < end) bad |= masked<Solids>(p, x, end, omega);
    return !bad;
}

bool rowAvx512(const RowPointers& p, int begin, int end, float omega) {
    const bool ok = p.solids ? run<true>(p, begin, end, omega) : run<false>(p, begin, end, omega);
    _mm256_zeroupper();
    return ok;
}
}  // namespace

RowFunction avx512Row() {
    return &rowAvx512;
}
#else
RowFunction avx512Row() {
    return nullptr;
}
#endif

}  // namespace sim::lattice
