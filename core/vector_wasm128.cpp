// The vector loops at two lanes in the browser build (WebAssembly's 128-bit SIMD, which
// every current browser has): the same body as SSE2's, with the same IEEE operations.
#include "core/vector_kernels.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>

#define HS_SIMD_TARGET

namespace vector_kernels {
namespace {

struct Wasm128 {
  static constexpr int kLanes = 2;
  using Real = v128_t;
  using Mask = v128_t;  // all bits of a lane set where true
  static Real Set1(double v) { return wasm_f64x2_splat(v); }
  static Real Load(const double* p) { return wasm_v128_load(p); }
  static Real FromInt32(const int32_t* p) {
    return wasm_f64x2_convert_low_i32x4(wasm_v128_load64_zero(p));
  }
  static void Store(double* p, Real v) { wasm_v128_store(p, v); }
  static Real Add(Real a, Real b) { return wasm_f64x2_add(a, b); }
  static Real Sub(Real a, Real b) { return wasm_f64x2_sub(a, b); }
  static Real Mul(Real a, Real b) { return wasm_f64x2_mul(a, b); }
  static Real Div(Real a, Real b) { return wasm_f64x2_div(a, b); }
  static Real Sqrt(Real a) { return wasm_f64x2_sqrt(a); }
  static Real Negate(Real a) { return wasm_f64x2_neg(a); }
  static Real Abs(Real a) { return wasm_f64x2_abs(a); }
  static Real RoundToFloat(Real a) { return wasm_f64x2_promote_low_f32x4(wasm_f32x4_demote_f64x2_zero(a)); }
  static Mask Less(Real a, Real b) { return wasm_f64x2_lt(a, b); }
  static Mask LessEqual(Real a, Real b) { return wasm_f64x2_le(a, b); }
  static Mask NotLess(Real a, Real b) { return wasm_v128_not(wasm_f64x2_lt(a, b)); }
  static Mask And(Mask a, Mask b) { return wasm_v128_and(a, b); }
  static Mask Or(Mask a, Mask b) { return wasm_v128_or(a, b); }
  static int Bits(Mask m) { return static_cast<int>(wasm_i64x2_bitmask(m)); }
  static Mask FromBits(int bits) { return wasm_i64x2_make(bits & 1 ? -1 : 0, bits & 2 ? -1 : 0); }
  static Real Select(Mask m, Real a, Real b) { return wasm_v128_bitselect(a, b, m); }
  // pmin(x, y) is y < x ? y : x, pmax(x, y) is x < y ? y : x: one instruction each.
  static Real Lesser(Real a, Real b) { return wasm_f64x2_pmin(b, a); }
  static Real Greater(Real a, Real b) { return wasm_f64x2_pmax(a, b); }
};

}  // namespace
}  // namespace vector_kernels

#include "core/internal/vector_kernels.inl"

const VectorKernels& Wasm128Kernels() {
  static constexpr VectorKernels kernels =
      vector_kernels::KernelsOf<vector_kernels::Wasm128>(VectorLevel::Sse2);
  return kernels;
}
#endif
