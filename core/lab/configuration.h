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
//
// Version 2, a checkpoint of a run of the exact model (a configuration only is written as
// version 1, as before), has the same lines and after the disc lines:
//
//   run-follows
//   count NAME K v1 ... vK    the run's settings and its measurement so far (core/lab/eos.cpp
//   real NAME K v1 ... vK     names them): integer or real lists, in any order
//   ...
//   engine N now origin collisions events next-upkeep      the engine (core/lab/engine_state.h)
//   then N lines, one per slot: id x y vx vy t changes partner partner-changes cx cy place
//        event kept-time kept-partner kept-changes   (an event or kept time "inf": none)
//   checksum H                FNV-1a (64 bits, decimal) of the lines before this one (each
//                             with an LF; comments and blank lines left out)
//   end
//
// Its reals, the disc lines' too, are hexadecimal floating point ("0x1.8p+1", "-0x0p+0",
// "inf"): exact, and much faster to write and read than the shortest decimal (disc lines in
// decimal are read too). Its disc lines are the positions the engine gives at the time (the
// room is the engine's), and must agree with the engine's state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/lab/engine_state.h"
#include "core/lab/event_discs.h"

/// A named list of the numbers of a saved run: its settings and its measurement so far.
struct SavedItem {
  std::string Name;                ///< a word without spaces
  bool Count = false;              ///< integers (Counts) or reals (Reals)
  std::vector<int64_t> Counts;
  std::vector<double> Reals;
};

/// A run of the exact model saved in the middle (or at its end), to go on from exactly.
struct SavedRun {
  std::vector<SavedItem> Items;  ///< in the order written
  EngineState Engine;
};

/// A configuration with where it stands in its run.
struct LabConfiguration {
  DiscStart Discs;        ///< room, diameter, centres and velocities
  double Time = 0;        ///< simulated time [time]
  int64_t Collisions = 0; ///< collisions performed to reach it
  uint64_t Seed = 0;      ///< the run's seed
  std::optional<SavedRun> Run;  ///< the run to go on with (a checkpoint); none: a configuration only
};
