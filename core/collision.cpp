#include "core/collision.h"

#include <cmath>
#include <cstdint>

#include "core/sim_state.h"

namespace {
// Partner of each molecule in its earliest predicted collision of the current step.
// Meaningful only for molecules whose CollTime was lowered in this step.
Array1<int16_t, MaxMolecules> Partner;
}  // namespace

void CollisionStep() {
  SimStateRecord& s = SimState;
  const int n = s.NumMolecules;
  const double d = s.Diameter;

  for (int i = 1; i <= n; ++i) s.CollTime[i] = s.StepTimeMax;

  for (int i = 1; i <= n - 1; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      const double dvx = s.Vx[i] - s.Vx[j];
      const double dvy = s.Vy[i] - s.Vy[j];
      const double dx = s.X[i] - s.X[j];
      const double dy = s.Y[i] - s.Y[j];
      const double b = dx * dvx + dy * dvy;
      if (!(b < 0)) continue;  // not approaching
      const double vsq = dvx * dvx + dvy * dvy;
      const double rsq = dx * dx + dy * dy;
      const double disc = b * b - (rsq - d * d) * vsq;
      if (disc < 0) continue;  // they pass without touching
      const float t = static_cast<float>((-b - std::sqrt(disc)) / vsq);
      // Strict comparisons: among equal times the pair met first keeps the entry.
      if (s.CollTime[i] > t) {
        s.CollTime[i] = t;
        Partner[i] = static_cast<int16_t>(j);
      }
      if (s.CollTime[j] > t) {
        s.CollTime[j] = t;
        Partner[j] = static_cast<int16_t>(i);
      }
    }
  }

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

void AdvanceMolecule(int i, double t) {
  SimStateRecord& s = SimState;
  s.X[i] = s.X[i] + s.Vx[i] * t;
  s.Y[i] = s.Y[i] + s.Vy[i] * t;
  WrapPosition(s.X[i], s.Y[i], i);
}

void WrapPosition(double x, double y, int i) {
  SimStateRecord& s = SimState;
  const double L = s.RoomSize;
  const double d = s.Diameter;
  // All four tests use the arguments, so each coordinate moves at most one period per call.
  if (x > L + d / 2.0) s.X[i] = x - (L + d);
  if (x < 0 - d / 2.0) s.X[i] = x + (L + d);
  if (y > L + d / 2.0) s.Y[i] = y - (L + d);
  if (y < 0 - d / 2.0) s.Y[i] = y + (L + d);
}
