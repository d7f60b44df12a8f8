// The all-pairs body at four lanes (AVX2), for processors that have it.
#include "core/collision_fast_parts.h"

#if HS_FAST_X86
#include <immintrin.h>

// Lets the compiler emit AVX2 in the marked functions alone, so the rest of the program need not
// be built for it.
#define HS_PAIRS_TARGET __attribute__((target("avx2")))

namespace fast_search {
namespace {

struct Avx2 {
  static constexpr int kLanes = 4;
  using Real = __m256d;
  using Mask = __m256d;  // all bits of a lane set where true
  HS_PAIRS_TARGET static Real Set1(double v) { return _mm256_set1_pd(v); }
  HS_PAIRS_TARGET static Real Load(const double* p) { return _mm256_loadu_pd(p); }
  HS_PAIRS_TARGET static void Store(double* p, Real v) { _mm256_storeu_pd(p, v); }
  HS_PAIRS_TARGET static Real Add(Real a, Real b) { return _mm256_add_pd(a, b); }
  HS_PAIRS_TARGET static Real Sub(Real a, Real b) { return _mm256_sub_pd(a, b); }
  HS_PAIRS_TARGET static Real Mul(Real a, Real b) { return _mm256_mul_pd(a, b); }
  HS_PAIRS_TARGET static Real Div(Real a, Real b) { return _mm256_div_pd(a, b); }
  HS_PAIRS_TARGET static Real Sqrt(Real a) { return _mm256_sqrt_pd(a); }
  // Flips the sign bit, so +0 becomes -0; subtracting from zero would give +0 and lose that bit.
  HS_PAIRS_TARGET static Real Negate(Real a) { return _mm256_xor_pd(a, _mm256_set1_pd(-0.0)); }
  HS_PAIRS_TARGET static Real RoundToFloat(Real a) {
    // Narrows to float and widens again, since PairTime hands its time back as a float: 0.1
    // becomes about 0.1000000015.
    return _mm256_cvtps_pd(_mm256_cvtpd_ps(a));
  }
  HS_PAIRS_TARGET static Mask Less(Real a, Real b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
  // Also true where either operand is NaN, like !(a < b) and unlike a >= b.
  HS_PAIRS_TARGET static Mask NotLess(Real a, Real b) {
    return _mm256_cmp_pd(a, b, _CMP_NLT_UQ);
  }
  HS_PAIRS_TARGET static Mask And(Mask a, Mask b) { return _mm256_and_pd(a, b); }
  // Lane 0 is the lowest bit: lanes 0 and 2 set give 5.
  HS_PAIRS_TARGET static int Bits(Mask m) { return _mm256_movemask_pd(m); }
  HS_PAIRS_TARGET static Real Select(Mask m, Real a, Real b) {
    // The intrinsic takes its second operand where the mask is set, hence b before a.
    return _mm256_blendv_pd(b, a, m);
  }
};

}  // namespace
}  // namespace fast_search

#include "core/collision_pairs.inl"

namespace fast_search {
HS_PAIRS_TARGET void AllPairsAvx2(SimStateRecord& s, double dd) { AllPairsBody<Avx2>(s, dd); }
}  // namespace fast_search

#endif
