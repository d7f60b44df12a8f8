// The predicted time of one pair: the arithmetic of the collision search, written once so
// that the reference and every fast form compute the very same bits.
#pragma once

#include <cmath>
#include <limits>

#include "core/sim_state.h"

/// How far from cancellation PairTime<true> wants a time before it skips the pair: the
/// rounding of such a time is a few parts in 1e9 of it, far inside SkipAbove's margin.
inline constexpr double kWellConditioned = 1e-6;

/// Time [time] at which molecules i and j (1-based, i before j) would touch if both kept
/// their velocities, rounded to a 32-bit float as the step stores it, into t; dd is
/// Diameter squared. False for a pair that is not approaching or passes without touching
/// (t is then not written).
///
/// With kBelow, also false (before the square root) for a pair whose time cannot be below
/// `below`: the time (rsq - dd) / (-b + sqrt(disc)) is at least (rsq - dd) / (-2b) (for an
/// overlapping pair too, where both are negative). That is trusted only where the time is
/// well conditioned ((rsq - dd) vsq is not tiny against b^2, so that -b - sqrt(disc) loses
/// no more than a few digits): near contact the rounded time may lie far below the bound,
/// even at 0. Callers pass a `below` with a relative margin over the time they must beat
/// (SkipAbove) and use it only for magnitudes the fast search trusts. This form also works
/// out every quantity before it tests any, so that the tests join into one branch that is
/// rarely taken; the values are the same.
template <bool kBelow = false>
inline bool PairTime(const SimStateRecord& s, int i, int j, double dd, float& t,
                     double below = 0) {
  const double dvx = s.Vx[i] - s.Vx[j];
  const double dvy = s.Vy[i] - s.Vy[j];
  const double dx = s.X[i] - s.X[j];
  const double dy = s.Y[i] - s.Y[j];
  const double b = dx * dvx + dy * dvy;
  if constexpr (!kBelow) {
    if (!(b < 0)) return false;  // not approaching
  }
  const double vsq = dvx * dvx + dvy * dvy;
  const double rsq = dx * dx + dy * dy;
  const double disc = b * b - (rsq - dd) * vsq;
  if constexpr (kBelow) {
    const double gap = rsq - dd;
    const bool late = (gap > -2.0 * b * below) & (gap * vsq > kWellConditioned * (b * b));
    const bool meets = (b < 0) & !(disc < 0) & !late;
    if (!meets) return false;
  } else {
    if (disc < 0) return false;  // they pass without touching
  }
  t = static_cast<float>((-b - std::sqrt(disc)) / vsq);
  return true;
}

/// The bound to pass PairTime<true> so that it skips only pairs whose time cannot be below
/// t: a relative margin of 1e-6, far above the rounding of the time formula for the
/// magnitudes the fast search trusts (see internal/collision_fast_parts.h).
inline double SkipAbove(float t) {
  const double v = t;
  return v + std::fabs(v) * 1e-6;
}

/// The earliest pair of a step as the collision step picks it: the lowest time; among equal
/// times (+0 and -0 are equal) the pair whose lower molecule number is lowest, then the
/// lowest higher number. That is the molecule the step's scan finds first and the partner
/// its loop met first. A NaN time never wins, nor does +inf.
struct EarliestPair {
  float t = std::numeric_limits<float>::infinity();  ///< its time [time]
  int i = 0;  ///< lower molecule number; 0 while no pair has been offered
  int j = 0;  ///< higher molecule number (0 when only the row i is known)

  /// Offers pair (lo, hi), lo < hi, with time time.
  void Offer(float time, int lo, int hi) {
    if (time < t || (time == t && (lo < i || (lo == i && hi < j)))) {
      t = time;
      i = lo;
      j = hi;
    }
  }
};
