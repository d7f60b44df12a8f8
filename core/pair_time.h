// The predicted time of one pair: the arithmetic of the collision search, written once so
// that the reference and every fast form compute the very same bits.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/sim_state.h"

/// Time [time] at which molecules i and j (1-based, i before j) would touch if both kept
/// their velocities, rounded to a 32-bit float as the step stores it, into t; dd is
/// Diameter squared. False for a pair that is not approaching or passes without touching
/// (t is then not written).
inline bool PairTime(const SimStateRecord& s, int i, int j, double dd, float& t) {
  const double dvx = s.Vx[i] - s.Vx[j];
  const double dvy = s.Vy[i] - s.Vy[j];
  const double dx = s.X[i] - s.X[j];
  const double dy = s.Y[i] - s.Y[j];
  const double b = dx * dvx + dy * dvy;
  if (!(b < 0)) return false;  // not approaching
  const double vsq = dvx * dvx + dvy * dvy;
  const double rsq = dx * dx + dy * dy;
  const double disc = b * b - (rsq - dd) * vsq;
  if (disc < 0) return false;  // they pass without touching
  t = static_cast<float>((-b - std::sqrt(disc)) / vsq);
  return true;
}

/// Every pair (i, j), i < j, in the loop order of the collision step: CollTime of both
/// molecules is lowered where the pair's time is smaller, and partner records with whom.
/// Comparisons are strict, so among equal times the pair met first keeps the entry.
inline void EveryPairInLoopOrder(SimStateRecord& s, double dd,
                                 Array1<int16_t, MaxMolecules>& partner) {
  const int n = s.NumMolecules;
  for (int i = 1; i <= n - 1; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      float t;
      if (!PairTime(s, i, j, dd, t)) continue;
      if (s.CollTime[i] > t) {
        s.CollTime[i] = t;
        partner[i] = static_cast<int16_t>(j);
      }
      if (s.CollTime[j] > t) {
        s.CollTime[j] = t;
        partner[j] = static_cast<int16_t>(i);
      }
    }
  }
}
