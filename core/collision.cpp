#include "core/collision.h"

#include <cassert>
#include <cstdint>

#include "core/pair_time.h"
#include "core/sim_state.h"

namespace {
// The reference's working data of one step: the earliest predicted time of each molecule
// in this step [time], and the partner of that time. A partner is meaningful only for
// molecules whose time was lowered in this step.
Array1<double, MaxMolecules> CollTime;
Array1<int16_t, MaxMolecules> Partner;

// MinCollTime := the earliest CollTime (never above StepTimeMax as a 32-bit float);
// returns the lowest molecule index that has it, or 0.
int EarliestMolecule() {
  SimStateRecord& s = SimState;
  s.MinCollTime = static_cast<float>(s.StepTimeMax);
  int first = 0;
  for (int k = 1; k <= s.NumMolecules; ++k) {
    if (CollTime[k] < s.MinCollTime) {  // strict: the lowest index wins a tie
      s.MinCollTime = static_cast<float>(CollTime[k]);
      first = k;
    }
  }
  return first;
}
}  // namespace

void CollisionStep() {
  SimStateRecord& s = SimState;
  const int n = s.NumMolecules;
  const double dd = s.Diameter * s.Diameter;

  for (int i = 1; i <= n; ++i) CollTime[i] = s.StepTimeMax;

  for (int i = 1; i <= n - 1; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      float t;
      if (!PairTime(s, i, j, dd, t)) continue;
      // Strict comparisons: among equal times the pair met first keeps the entry.
      if (CollTime[i] > t) {
        CollTime[i] = t;
        Partner[i] = static_cast<int16_t>(j);
      }
      if (CollTime[j] > t) {
        CollTime[j] = t;
        Partner[j] = static_cast<int16_t>(i);
      }
    }
  }

  const int first = EarliestMolecule();
  // A time below 0.001 can only come from a pair (StepTimeMax is never below 0.01), so
  // Partner[first] was set in this step whenever the collision is performed.
  if (s.MinCollTime < 0.001 && first != 0) CollidePair(first, Partner[first]);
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

void FinishCollisionSearch(const EarliestPair& earliest) {
  SimStateRecord& s = SimState;
  const float longest = static_cast<float>(s.StepTimeMax);
  if (earliest.i != 0 && earliest.t < 0.001) {
    assert(earliest.j > earliest.i);  // a search that found a due pair knows its partner
    CollidePair(earliest.i, earliest.j);
  } else {
    s.MinCollTime = earliest.t < longest ? earliest.t : longest;
  }
}
