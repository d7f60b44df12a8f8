#include "core/measurements.h"

#include <cmath>

#include "core/sim_state.h"
#include "core/vector_kernels.h"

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

namespace {

// The sum of every molecule's VelocityChange in molecule order, as one loop would add them:
// the square roots with the widest vector set first (a calculation run takes this at every
// step).
double ChangeSum() {
  const SimStateRecord& s = SimState;
  double change[MaxMolecules];
  const int done = KernelsAt(BestVectorLevel()).velocityChanges(s, change);
  for (int i = done + 1; i <= s.NumMolecules; ++i) change[i - 1] = VelocityChange(s, i);
  double sum = 0.0;
  for (int i = 0; i < s.NumMolecules; ++i) sum = sum + change[i];
  return sum;
}

double PressureOf(double sum) {
  const SimStateRecord& s = SimState;
  const double area2 = s.RoomSize * s.RoomSize;
  const double firstTerm = s.RoomDensity * 1.6e-22 * 274.0;
  // No step made yet: there is no rate of velocity change, and dividing would give NaN
  // or infinity.
  if (s.StepNumber == 0) return firstTerm;
  const double mean = sum / s.StepNumber;
  return firstTerm + (1.0 / (3.0 * area2)) * mean;
}

// SamplePressureCurve with the sum of the changes from sum().
template <class Sum>
void SampleCurve(Sum sum) {
  SimStateRecord& s = SimState;
  const double rho = s.RoomDensity;
  // Up to three slots match; the pressure depends on nothing they change, so it is worked
  // out once.
  bool computed = false;
  double pressure = 0;
  for (int slot = 1; slot <= DensitySlots; ++slot) {
    if (s.DensityGrid[slot] > rho - 0.01 && s.DensityGrid[slot] < rho + 0.01) {
      if (!computed) pressure = PressureOf(sum()) * 10000.0;
      computed = true;
      s.PressureCurve[slot] = pressure;
    }
  }
}

}  // namespace

double ComputePressure() { return PressureOf(ChangeSum()); }

void SamplePressureCurve() { SampleCurve(ChangeSum); }

void SamplePressureCurve(PressureMemo& memo) {
  SampleCurve([&memo] {
    // Only a collision changes a velocity within such a run.
    if (!memo.taken || memo.collisions != SimState.CollisionCount) {
      memo.changeSum = ChangeSum();
      memo.collisions = SimState.CollisionCount;
      memo.taken = true;
    }
    return memo.changeSum;
  });
}
