// The vector loops at eight lanes (AVX-512F), for processors that have it.
#include "core/vector_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define HS_SIMD_TARGET __attribute__((target("avx512f")))

namespace vector_kernels {
namespace {

struct Avx512 {
  static constexpr int kLanes = 8;
  using Real = __m512d;
  using Mask = __mmask8;
  static constexpr Mask kAll = 0xFF;
  HS_SIMD_TARGET static Real Set1(double v) { return _mm512_set1_pd(v); }
  HS_SIMD_TARGET static Real Load(const double* p) { return _mm512_loadu_pd(p); }
  HS_SIMD_TARGET static Real FromInt32(const int32_t* p) {
    return _mm512_maskz_cvtepi32_pd(kAll, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
  }
  HS_SIMD_TARGET static void Store(double* p, Real v) { _mm512_storeu_pd(p, v); }
  HS_SIMD_TARGET static Real Add(Real a, Real b) { return _mm512_add_pd(a, b); }
  HS_SIMD_TARGET static Real Sub(Real a, Real b) { return _mm512_sub_pd(a, b); }
  HS_SIMD_TARGET static Real Mul(Real a, Real b) { return _mm512_mul_pd(a, b); }
  HS_SIMD_TARGET static Real Div(Real a, Real b) { return _mm512_div_pd(a, b); }
  // The zero-masked forms with every lane enabled are the plain operations; the unmasked
  // ones start from an undefined register, which the compiler warns about.
  HS_SIMD_TARGET static Real Sqrt(Real a) { return _mm512_maskz_sqrt_pd(kAll, a); }
  HS_SIMD_TARGET static Real Negate(Real a) {
    return _mm512_castsi512_pd(
        _mm512_xor_si512(_mm512_castpd_si512(a), _mm512_set1_epi64(INT64_MIN)));
  }
  HS_SIMD_TARGET static Real Abs(Real a) {
    return _mm512_castsi512_pd(
        _mm512_and_si512(_mm512_castpd_si512(a), _mm512_set1_epi64(INT64_MAX)));
  }
  HS_SIMD_TARGET static Real RoundToFloat(Real a) {
    return _mm512_maskz_cvtps_pd(kAll, _mm512_maskz_cvtpd_ps(kAll, a));
  }
  HS_SIMD_TARGET static Mask Less(Real a, Real b) {
    return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ);
  }
  HS_SIMD_TARGET static Mask LessEqual(Real a, Real b) {
    return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ);
  }
  HS_SIMD_TARGET static Mask NotLess(Real a, Real b) {
    return _mm512_cmp_pd_mask(a, b, _CMP_NLT_UQ);
  }
  HS_SIMD_TARGET static Mask And(Mask a, Mask b) { return static_cast<Mask>(a & b); }
  HS_SIMD_TARGET static Mask Or(Mask a, Mask b) { return static_cast<Mask>(a | b); }
  HS_SIMD_TARGET static int Bits(Mask m) { return m; }
  HS_SIMD_TARGET static Mask FromBits(int bits) { return static_cast<Mask>(bits); }
  // MINPD gives its second operand unless the first is below it (the second where either is
  // NaN or both are zeros), MAXPD unless the first is above it: a < b ? a : b is min(a, b),
  // a < b ? b : a is max(b, a), in one instruction each.
  HS_SIMD_TARGET static Real Lesser(Real a, Real b) { return _mm512_maskz_min_pd(kAll, a, b); }
  HS_SIMD_TARGET static Real Greater(Real a, Real b) { return _mm512_maskz_max_pd(kAll, b, a); }
  HS_SIMD_TARGET static Real Select(Mask m, Real a, Real b) {
    return _mm512_mask_blend_pd(m, b, a);
  }
};

}  // namespace
}  // namespace vector_kernels

#include "core/internal/vector_kernels.inl"

const VectorKernels& Avx512Kernels() {
  static constexpr VectorKernels kernels =
      vector_kernels::KernelsOf<vector_kernels::Avx512>(VectorLevel::Avx512);
  return kernels;
}
#endif
