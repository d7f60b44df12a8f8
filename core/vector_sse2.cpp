// The vector loops at two lanes (SSE2, which every x86-64 processor has).
#include "core/vector_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define HS_SIMD_TARGET __attribute__((target("sse2")))

namespace vector_kernels {
namespace {

struct Sse2 {
  static constexpr int kLanes = 2;
  using Real = __m128d;
  using Mask = __m128d;  // all bits of a lane set where true
  HS_SIMD_TARGET static Real Set1(double v) { return _mm_set1_pd(v); }
  HS_SIMD_TARGET static Real Load(const double* p) { return _mm_loadu_pd(p); }
  HS_SIMD_TARGET static Real FromInt32(const int32_t* p) {
    return _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
  }
  HS_SIMD_TARGET static void Store(double* p, Real v) { _mm_storeu_pd(p, v); }
  HS_SIMD_TARGET static Real Add(Real a, Real b) { return _mm_add_pd(a, b); }
  HS_SIMD_TARGET static Real Sub(Real a, Real b) { return _mm_sub_pd(a, b); }
  HS_SIMD_TARGET static Real Mul(Real a, Real b) { return _mm_mul_pd(a, b); }
  HS_SIMD_TARGET static Real Div(Real a, Real b) { return _mm_div_pd(a, b); }
  HS_SIMD_TARGET static Real Sqrt(Real a) { return _mm_sqrt_pd(a); }
  HS_SIMD_TARGET static Real Negate(Real a) { return _mm_xor_pd(a, _mm_set1_pd(-0.0)); }
  HS_SIMD_TARGET static Real Abs(Real a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
  HS_SIMD_TARGET static Real RoundToFloat(Real a) { return _mm_cvtps_pd(_mm_cvtpd_ps(a)); }
  HS_SIMD_TARGET static Mask Less(Real a, Real b) { return _mm_cmplt_pd(a, b); }
  HS_SIMD_TARGET static Mask LessEqual(Real a, Real b) { return _mm_cmple_pd(a, b); }
  HS_SIMD_TARGET static Mask NotLess(Real a, Real b) { return _mm_cmpnlt_pd(a, b); }
  HS_SIMD_TARGET static Mask And(Mask a, Mask b) { return _mm_and_pd(a, b); }
  HS_SIMD_TARGET static Mask Or(Mask a, Mask b) { return _mm_or_pd(a, b); }
  HS_SIMD_TARGET static int Bits(Mask m) { return _mm_movemask_pd(m); }
  HS_SIMD_TARGET static Mask FromBits(int bits) {
    return _mm_castsi128_pd(_mm_set_epi64x(bits & 2 ? -1 : 0, bits & 1 ? -1 : 0));
  }
  // MINPD gives its second operand unless the first is below it (the second where either is
  // NaN or both are zeros), MAXPD unless the first is above it: a < b ? a : b is min(a, b),
  // a < b ? b : a is max(b, a), in one instruction each.
  HS_SIMD_TARGET static Real Lesser(Real a, Real b) { return _mm_min_pd(a, b); }
  HS_SIMD_TARGET static Real Greater(Real a, Real b) { return _mm_max_pd(b, a); }
  HS_SIMD_TARGET static Real Select(Mask m, Real a, Real b) {
    return _mm_or_pd(_mm_and_pd(m, a), _mm_andnot_pd(m, b));
  }
};

}  // namespace
}  // namespace vector_kernels

#include "core/internal/vector_kernels.inl"

const VectorKernels& Sse2Kernels() {
  static constexpr VectorKernels kernels =
      vector_kernels::KernelsOf<vector_kernels::Sse2>(VectorLevel::Sse2);
  return kernels;
}
#endif
