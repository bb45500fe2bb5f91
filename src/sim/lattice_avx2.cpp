// The lattice kernel (sim/lattice_kernel.h) on eight lanes of AVX2. This file is compiled with
// -mavx2 on x86-64 only; lattice.cpp calls it only where the processor has AVX2. Nothing here may
// be shared with other translation units (see the header).
#include "sim/lattice_kernel.h"

namespace sim::lattice {

#if defined(__AVX2__)
namespace {
struct Avx2 {
    struct V {
        __m256 v;
        friend V operator+(V a, V b) { return {_mm256_add_ps(a.v, b.v)}; }
        friend V operator-(V a, V b) { return {_mm256_sub_ps(a.v, b.v)}; }
        friend V operator*(V a, V b) { return {_mm256_mul_ps(a.v, b.v)}; }
        friend V operator/(V a, V b) { return {_mm256_div_ps(a.v, b.v)}; }
    };
    struct M {
        __m256 m;
    };
    static constexpr int width = 8;
    static V load(const float* p) { return {_mm256_loadu_ps(p)}; }
    static void store(float* p, V v) { _mm256_storeu_ps(p, v.v); }
    static V splat(float f) { return {_mm256_set1_ps(f)}; }
    static M nonZero(V a) { return {_mm256_cmp_ps(a.v, _mm256_setzero_ps(), _CMP_NEQ_UQ)}; }
    static M less(V a, V b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_LT_OS)}; }
    static V select(M m, V a, V b) { return {_mm256_blendv_ps(b.v, a.v, m.m)}; }
    static M either(M a, M b) { return {_mm256_or_ps(a.m, b.m)}; }
    // The second operand when either is NaN, as the scalar code's a < b ? a : b.
    static V min(V a, V b) { return {_mm256_min_ps(a.v, b.v)}; }
    static M and_not(M a, M b) { return {_mm256_andnot_ps(b.m, a.m)}; }
    static bool any(M m) { return _mm256_movemask_ps(m.m) != 0; }
};

bool rowAvx2(const RowPointers& p, int begin, int end, float omega) {
    const bool ok = latticeRow<Avx2>(p, begin, end, omega);
    _mm256_zeroupper();
    return ok;
}
}  // namespace

RowFunction avx2Row() {
    return &rowAvx2;
}
#else
RowFunction avx2Row() {
    return nullptr;
}
#endif

}  // namespace sim::lattice
