#include "core/lab/starts.h"

#include <algorithm>
#include <cmath>
#include <utility>

bool TriangularStart(int n, double eta, double diameter, uint64_t seed, DiscStart& start) {
  if (n < 2 || !(eta > 0.0) || !(diameter > 0.0)) return false;
  const double side = SideForPacking(n, diameter, eta);
  if (!(side >= EventDiscs::SmallestSide(diameter)) || !(side <= EventDiscs::LargestSide(diameter))) {
    return false;
  }
  // Rows b = L / rows apart, columns a = L / columns: equilateral where b = a sqrt(3) / 2.
  // Among even row counts, the one nearest to that with the fewest holes.
  int rows = 2, columns = n;
  double best = 1e300;
  for (int r = 2; r <= 2 * n; r += 2) {
    const int c = (n + r - 1) / r;
    const double a = side / c, b = side / r;
    const double misfit = std::fabs(b / a - std::sqrt(3.0) / 2.0) + static_cast<double>(c * r - n) / n;
    if (misfit < best) {
      best = misfit;
      rows = r;
      columns = c;
    }
    if (c == 1) break;
  }
  const double a = side / columns, b = side / rows;
  // Nearest neighbours: along a row, and between rows half a spacing apart.
  if (!(std::min(a, std::sqrt(0.25 * a * a + b * b)) > diameter)) return false;

  // The velocities of the square start of the same seed, in a room where it fits.
  const double sparse = std::min(0.5 * LatticePackingLimit(n), n * 3.14159265358979323846 / 64.0);
  DiscStart s;
  if (!LatticeStart(n, sparse, diameter, seed, s)) return false;
  s.Side = side;
  for (int k = 0; k < n; ++k) {
    const int row = k / columns, column = k % columns;
    s.X[k] = (column + 0.25 + 0.5 * (row % 2)) * a;
    s.Y[k] = (row + 0.5) * b;
  }
  start = std::move(s);
  return true;
}
