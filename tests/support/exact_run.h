// Test support: what a run of the lab's exact engine from the square lattice keeps, for the
// tests of its exactness at their different lengths.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/lab/event_discs.h"

namespace harness {

/// How far a run strayed from what the exact motion keeps.
struct ExactDrift {
  bool Ran = false;     ///< every collision came
  double Energy = 0;    ///< |E_end - E_start| / E_start
  double Momentum = 0;  ///< |P_end - P_start| [momentum]
  double Smallest = 0;  ///< smallest centre distance at any collision and at the end / d
};

/// `collisions` collisions of n discs (d = 1) from the lattice at eta with the seed.
inline ExactDrift RunExactFromLattice(int n, double eta, uint64_t seed, long collisions) {
  ExactDrift drift;
  DiscStart start;
  if (!LatticeStart(n, eta, 1.0, seed, start)) return drift;
  EventDiscs engine(start);
  const double e0 = engine.KineticEnergy();
  double px0, py0;
  engine.Momentum(px0, py0);
  double smallest = engine.SmallestSeparation();
  DiscCollision hit;
  for (long c = 0; c < collisions; ++c) {
    if (!engine.NextCollision(hit)) return drift;
    smallest = std::fmin(smallest, hit.Separation);
  }
  double px, py;
  engine.Momentum(px, py);
  drift.Ran = true;
  drift.Energy = std::fabs(engine.KineticEnergy() - e0) / e0;
  drift.Momentum = std::hypot(px - px0, py - py0);
  drift.Smallest = std::fmin(smallest, engine.SmallestSeparation());
  return drift;
}

}  // namespace harness
