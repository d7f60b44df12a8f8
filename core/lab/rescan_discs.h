// The straightforward exact method, kept as the yardstick of the event-driven engine: after
// every collision it predicts every pair afresh and moves every disc to the earliest
// contact. Same pair arithmetic (core/lab/internal/disc_pair.h) as EventDiscs, so for the first
// collisions of a start both report the same pairs at the same times (up to rounding).
#pragma once

#include <cstdint>
#include <vector>

#include "core/lab/event_discs.h"

/// Exact hard discs by rescanning all N (N - 1) / 2 pairs after each collision.
class RescanDiscs {
 public:
  /// Takes the discs of `start` at time 0 (same conditions as EventDiscs).
  explicit RescanDiscs(const DiscStart& start);

  /// Moves every disc to the earliest contact of any pair (nearest images) and collides that
  /// pair; among equal times the first pair in the order (0,1), (0,2), ... (1,2) ... wins.
  /// A contact farther than the nearest images can be trusted is not taken: the discs fly
  /// that far and all pairs are looked at again. Returns false only if no disc moves; two
  /// discs that never meet keep it flying for ever.
  bool NextCollision(DiscCollision& collision);

  int Count() const { return static_cast<int>(vx_.size()); }  ///< number of discs
  double Time() const { return now_; }                        ///< [time]
  double KineticEnergy() const;                               ///< sum of v^2/2 [energy]
  void Position(int i, double& x, double& y) const { x = x_[i], y = y_[i]; }  ///< [length]
  double Vx(int i) const { return vx_[i]; }  ///< [length/time]
  double Vy(int i) const { return vy_[i]; }  ///< [length/time]

 private:
  void Fly(double t);  // every disc, then back into [0, L)
  double side_, diameterSq_, now_ = 0;
  std::vector<double> x_, y_, vx_, vy_;
};
