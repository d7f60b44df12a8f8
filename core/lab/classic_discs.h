// The classroom program's own step, driven like the lab's exact engine: discs from a DiscStart
// moved by BeginStep, AdvanceMolecule for every molecule and FinishStep (core/step.h), exactly
// as the calculation run and the animation use them. It works on the one SimState record of
// the program it is linked into, so there is one at a time; the lab and the lab page are
// programs of their own, whose SimState serves nothing else.
#pragma once

#include <cstdint>
#include <vector>

#include "core/lab/event_discs.h"
#include "core/lab/stats.h"

/// The classic model of a lab run: the classroom step on SimState.
class ClassicDiscs {
 public:
  /// Sets SimState up with the discs of `start` (at most MaxMolecules; entry k of the start is
  /// molecule k + 1) and the program's own step time at start, 0.01.
  explicit ClassicDiscs(const DiscStart& start);

  /// Makes steps until one performs a collision (true: its virial r_IJ . dv_I and the
  /// distance of the pair at the impulse are given back) or the time reaches `limit`
  /// (false) [time].
  bool Next(double limit, double& virial, double& separation);

  int Count() const { return n_; }                 ///< number of discs
  double Side() const;                             ///< room side L [length]
  double KineticIntegral() const { return integral_; }  ///< integral of K dt so far [energy x time]
  double Time() const { return time_; }             ///< time flown [time]
  double Kinetic() const;                           ///< kinetic energy now [energy]
  void Momentum(double& px, double& py) const;      ///< total momentum [momentum]
  /// Smallest centre distance of any pair as the classroom step sees its room: the stored
  /// coordinates only, never across the joined edges [length].
  double Smallest() const;
  /// Adds the speed of every disc, tested at the kinetic energy of this moment.
  void AddSpeeds(SpeedTest& test) const;
  int64_t Steps() const { return steps_; }          ///< steps made
  int64_t Collisions() const { return collisions_; }  ///< collisions the steps performed
  double X(int k) const;   ///< centre of disc k (0-based) [length]
  double Y(int k) const;   ///< [length]
  double Vx(int k) const;  ///< [length/time]
  double Vy(int k) const;  ///< [length/time]

 private:
  // Finds the two molecules whose velocities the step just changed.
  void Examine(double& virial, double& separation);

  int n_;
  std::vector<double> seenVx_, seenVy_;  // velocities after the last step, 0-based
  double kinetic_ = 0, time_ = 0, integral_ = 0;
  int64_t steps_ = 0, collisions_ = 0;
};
