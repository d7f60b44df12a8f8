/*
 * Measures the mean kinetic energy of the gas and evaluates the speed distribution that this one
 * figure fixes.
 */
#include "core/maxwell.h"

#include <algorithm>
#include <cmath>

#include "core/sim_state.h"

double MeanKineticEnergy() {
  const SimStateRecord& s = SimState;
  // Keeps a bad count from reading outside the arrays, whose molecules start at index 1.
  const int n = std::clamp<int>(s.NumMolecules, 0, MaxMolecules);
  if (n == 0) return 0;
  double energy = 0;
  for (int i = 1; i <= n; ++i) energy += (s.Vx[i] * s.Vx[i] + s.Vy[i] * s.Vy[i]) / 2;
  return energy / n;
}

double MaxwellSpeedDensity(double v, double meanEnergy) {
  // The negated test also turns a NaN energy into 0.
  if (!(meanEnergy > 0) || v < 0) return 0;
  return v / meanEnergy * std::exp(-v * v / (2 * meanEnergy));
}

double MaxwellClassCount(int molecules, double meanEnergy, double lower, double upper) {
  if (!(meanEnergy > 0)) return 0;
  // The cumulative distribution of f is 1 - exp(-v^2 / (2 e)).
  return molecules *
         (std::exp(-lower * lower / (2 * meanEnergy)) - std::exp(-upper * upper / (2 * meanEnergy)));
}
