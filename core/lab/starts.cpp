#include "core/lab/starts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/lab/live_gas.h"
#include "core/lab/stats.h"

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

// Beyond this a fluid squeezed so fast jams (random close packing of discs is near 0.84).
constexpr double MostCompressed = 0.8;

bool CompressedStart(int n, double eta, uint64_t seed, DiscStart& start) {
  const double side = SideForPacking(n, 1.0, eta);
  if (n < 2 || !(eta > 0.0) || eta > MostCompressed || !(side >= EventDiscs::SmallestSide(1.0)) ||
      !(side <= EventDiscs::LargestSide(1.0))) {
    return false;
  }
  LiveSettings settings;
  settings.Discs = n;
  settings.Packing = std::min(eta, 0.3);
  settings.Seed = seed;
  if (LiveRefusal(settings)) return false;
  LiveGas gas(settings);
  const auto collisionTime = [&gas] {
    return 1.0 / EnskogCollisionRate(gas.Packing(), gas.KineticEnergy() / gas.Count(), 1.0);
  };
  gas.Run(50 * collisionTime(), std::numeric_limits<int64_t>::max());
  // Each round shrinks the room by about the smallest gap. Where a thousand rounds gain less
  // than a millionth of the packing fraction the discs are jammed: the compression stalls.
  const double reached = eta * (1 - 1e-12);  // the room's fraction, to rounding
  double before = gas.Packing();
  for (int round = 1; gas.Packing() < reached; ++round) {
    gas.Run(0.5 * collisionTime(), std::numeric_limits<int64_t>::max());
    gas.CompressToward(eta, 0.01);
    if (round % 1000 == 0) {
      if (gas.Packing() - before < 1e-6 * eta) return false;
      before = gas.Packing();
    }
  }
  if (gas.Packing() < reached) return false;
  DiscStart s = gas.Now();
  // The energy of the lattice start (the compression keeps it; rounding aside).
  const double scale = std::sqrt(n / gas.KineticEnergy());
  for (int i = 0; i < n; ++i) {
    s.Vx[i] *= scale;
    s.Vy[i] *= scale;
  }
  start = std::move(s);
  return true;
}
