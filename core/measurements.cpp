#include "core/measurements.h"

#include <cmath>
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "core/sim_state.h"

namespace {
// Speed of each molecule at the sample being taken.
Array1<double, MaxMolecules> Speed;
}  // namespace

void SampleHistory() {
  SimStateRecord& s = SimState;
  const int n = s.NumMolecules;
  double sx = 0;
  double sy = 0;
  double sk = 0;
  for (int i = 1; i <= n; ++i) Speed[i] = std::sqrt(s.Vx[i] * s.Vx[i] + s.Vy[i] * s.Vy[i]);
  for (int i = 1; i <= n; ++i) {
    sx = sx + s.Vx[i];
    sy = sy + s.Vy[i];
    sk = sk + Speed[i] * Speed[i] / 2.0;
  }
  const int k = static_cast<int>(std::trunc(s.StepNumber / 100.0));
  // The histories hold samples 1..1000; a step outside that range stores nothing rather
  // than writing past the arrays.
  if (k < 1 || k > MaxSamples) return;
  s.GkxHistory[k] = sx;
  s.GkyHistory[k] = sy;
  s.WkHistory[k] = sk;
}

double ComputePressure() {
  const SimStateRecord& s = SimState;
  const double area2 = s.RoomSize * s.RoomSize;
  double sum = 0.0;
  int i = 1;
#if defined(__wasm_simd128__)
  // The calculation run takes this every step. In the browser build the plain loop was
  // measured a third slower than natively; WebAssembly's SIMD takes the square roots two at
  // a time, and the sum still adds every term in order, so it has the same bits.
  const double* vx0 = s.Vx0.Data();
  const double* vy0 = s.Vy0.Data();
  const double* vx = s.Vx.Data();
  const double* vy = s.Vy.Data();
  for (; i + 1 <= s.NumMolecules; i += 2) {
    const v128_t ddx = wasm_f64x2_sub(wasm_v128_load(vx0 + i - 1), wasm_v128_load(vx + i - 1));
    const v128_t ddy = wasm_f64x2_sub(wasm_v128_load(vy0 + i - 1), wasm_v128_load(vy + i - 1));
    const v128_t root =
        wasm_f64x2_sqrt(wasm_f64x2_add(wasm_f64x2_mul(ddx, ddx), wasm_f64x2_mul(ddy, ddy)));
    sum = sum + wasm_f64x2_extract_lane(root, 0);
    sum = sum + wasm_f64x2_extract_lane(root, 1);
  }
#endif
  for (; i <= s.NumMolecules; ++i) {
    const double ddx = s.Vx0[i] - s.Vx[i];
    const double ddy = s.Vy0[i] - s.Vy[i];
    sum = sum + std::sqrt(ddx * ddx + ddy * ddy);
  }
  const double firstTerm = s.RoomDensity * 1.6e-22 * 274.0;
  // No step made yet: there is no rate of velocity change, and dividing would give NaN
  // or infinity.
  if (s.StepNumber == 0) return firstTerm;
  const double mean = sum / s.StepNumber;
  return firstTerm + (1.0 / (3.0 * area2)) * mean;
}

void SamplePressureCurve() {
  SimStateRecord& s = SimState;
  const double rho = s.RoomDensity;
  // Up to three slots match; the pressure depends on nothing they change, so it is worked
  // out once.
  bool computed = false;
  double pressure = 0;
  for (int slot = 1; slot <= DensitySlots; ++slot) {
    if (s.DensityGrid[slot] > rho - 0.01 && s.DensityGrid[slot] < rho + 0.01) {
      if (!computed) pressure = ComputePressure() * 10000.0;
      computed = true;
      s.PressureCurve[slot] = pressure;
    }
  }
}
