// A configuration of the lab's discs as a file: what `hardspheres-lab eos --checkpoint` writes
// at the end of each run and `--start-from FILE` starts from, and what the lab page exports
// for the command-line lab. Plain text, one item a line, LF line ends (CR LF read too), every
// number in the shortest decimal that reads back as the same double (so a configuration
// written and read is the same bit for bit), a line beginning with # a comment:
//
//   hardspheres-lab configuration 1
//   discs N             number of discs, at least 3
//   side L              the periodic square room's side [diameters], 3 diameters or more
//   diameter 1          the discs' diameter: the lab measures lengths in it, so 1
//   time T              simulated time of the state [time] (0 for a fresh one)
//   collisions C        collisions performed to reach it (0 for a fresh one)
//   seed S              seed the run was started with (the motion itself draws nothing)
//   discs-follow        then N lines "x y vx vy": centre in [0, L), velocity
//   end
//
// The velocities need not have zero total momentum or any particular energy: the lab takes
// kT = K / (N - 1) with the momentum they have removed (a run starts by taking the mean
// off). No two discs may overlap (centres closer than a diameter less a billionth, nearest
// image: discs in contact are a rounding from a diameter apart).
#pragma once

#include <cstdint>

#include "core/lab/event_discs.h"

/// A configuration with where it stands in its run.
struct LabConfiguration {
  DiscStart Discs;        ///< room, diameter, centres and velocities
  double Time = 0;        ///< simulated time [time]
  int64_t Collisions = 0; ///< collisions performed to reach it
  uint64_t Seed = 0;      ///< the run's seed
};
