/*
 * Computes each molecule's speed once, then passes over the whole list of speeds once per class to
 * count its members.
 */
#include "core/speed_classes.h"

#include <algorithm>
#include <cmath>

#include "core/sim_state.h"

double SpeedClassLower(int j, int classes) { return 2.0 * j / classes; }

double SpeedClassUpper(int j, int classes) { return 2.0 * (j + 1) / classes; }

std::vector<int> SpeedClassCounts(int classes) {
  const SimStateRecord& s = SimState;
  const int n = std::clamp<int>(s.NumMolecules, 0, MaxMolecules);
  std::vector<double> speed(n);
  for (int i = 1; i <= n; ++i) {
    speed[i - 1] = std::sqrt(s.Vx[i] * s.Vx[i] + s.Vy[i] * s.Vy[i]);
  }
  std::vector<int> counts(classes > 0 ? classes : 0, 0);
  for (int j = 0; j < classes; ++j) {
    const double lower = SpeedClassLower(j, classes);
    const double upper = SpeedClassUpper(j, classes);
    for (double v : speed) {
      // Neighbouring classes compute their shared edge alike, so a speed on it counts once: with 4
      // classes, 0.5 falls in class 0, not 1.
      if (lower < v && v <= upper) ++counts[j];
    }
  }
  return counts;
}
