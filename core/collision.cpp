#include "core/collision.h"

#include <cstdint>

#include "core/pair_time.h"
#include "core/sim_state.h"

namespace {
// Partner of each molecule in its earliest predicted collision of the current step.
// Meaningful only for molecules whose CollTime was lowered in this step.
Array1<int16_t, MaxMolecules> Partner;
}  // namespace

void CollisionStep() {
  SimStateRecord& s = SimState;
  const int n = s.NumMolecules;
  const double dd = s.Diameter * s.Diameter;

  for (int i = 1; i <= n; ++i) s.CollTime[i] = s.StepTimeMax;

  EveryPairInLoopOrder(s, dd, Partner);

  const int first = EarliestMolecule();
  // A time below 0.001 can only come from a pair (StepTimeMax is never below 0.01), so
  // Partner[first] was set in this step whenever the collision is performed.
  if (s.MinCollTime < 0.001 && first != 0) CollidePair(first, Partner[first]);
}

int EarliestMolecule() {
  SimStateRecord& s = SimState;
  s.MinCollTime = static_cast<float>(s.StepTimeMax);
  int first = 0;
  for (int k = 1; k <= s.NumMolecules; ++k) {
    if (s.CollTime[k] < s.MinCollTime) {  // strict: the lowest index wins a tie
      s.MinCollTime = static_cast<float>(s.CollTime[k]);
      first = k;
    }
  }
  return first;
}

void CollidePair(int I, int J) {
  SimStateRecord& s = SimState;
  const double d = s.Diameter;
  s.CollisionCount = s.CollisionCount + 1;
  const double dvx = s.Vx[I] - s.Vx[J];
  const double dvy = s.Vy[I] - s.Vy[J];
  const double dx = s.X[I] - s.X[J];
  const double dy = s.Y[I] - s.Y[J];
  const double b = dx * dvx + dy * dvy;
  // The divisor is Diameter squared, not the current squared distance of the centres.
  const float fx = static_cast<float>((-b / (d * d)) * dx);
  const float fy = static_cast<float>((-b / (d * d)) * dy);
  s.Vx[I] = s.Vx[I] + fx;
  s.Vy[I] = s.Vy[I] + fy;
  s.Vx[J] = s.Vx[J] - fx;
  s.Vy[J] = s.Vy[J] - fy;
  s.MinCollTime = static_cast<float>(s.StepTimeMax);
}
