#include "core/measurements.h"

#include <cmath>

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
  for (int i = 1; i <= s.NumMolecules; ++i) {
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
