// The loops of the step that run over every molecule or every pair, in one set per vector
// width of the processor: the flight of all molecules, the scan of their bounds, the
// molecules that outran the neighbour list, and the all-pairs pass of the collision
// search. Every set gives the same bits as the scalar code; the step picks the widest set
// the processor has (or the one a forced search names).
#pragma once

#include "core/pair_time.h"
#include "core/sim_state.h"

/// Vector sets, narrowest first. Sse2 is the two-lane level: SSE2 on x86-64, and in the
/// browser build WebAssembly's 128-bit SIMD.
enum class VectorLevel { Scalar, Sse2, Avx2, Avx512 };

/// The widest set this processor has, or the narrower one the environment variable
/// HS_VECTOR names (scalar, sse2, avx2, avx512), read once: benchmarks and tests measure and
/// check a narrower processor's choices on any machine. An unknown name caps nothing.
VectorLevel BestVectorLevel();

/// The level a cap named `name` (nullptr: none) leaves of `widest`.
VectorLevel VectorLevelCap(const char* name, VectorLevel widest);

/// Short name of a set: "scalar", "sse2", "avx2" or "avx512".
const char* VectorLevelName(VectorLevel level);

/// What one pass over the molecules finds: the box around the centres, the largest
/// velocity components and whether every magnitude is one for which squares and products
/// stay normal 64-bit floats.
struct MoleculeBounds {
  double minX, maxX, minY, maxY;  ///< box around the centres [length]
  double maxAbsVx, maxAbsVy;      ///< largest |Vx| and |Vy| [length/time]
  bool sane;  ///< every |coordinate| and |velocity| at most kSaneHuge, and no velocity
              ///< component nonzero below kSaneTiny (false for NaN)
};
inline constexpr double kSaneHuge = 1e30;
inline constexpr double kSaneTiny = 1e-30;

/// How the all-pairs pass may leave out pairs that cannot beat the earliest time T of the
/// rows before: those whose square root cannot give a time below T (PairTime<true>), and
/// those farther apart than reachBase + reachPerTime * max(T, 0), the distance within which
/// every pair with a time below T lies. Only for states whose magnitudes the fast search
/// trusts; `on` false examines every pair as CollisionStep does.
struct PairPruning {
  bool on = false;
  double reachBase = 0;     ///< [length]
  double reachPerTime = 0;  ///< [length/time]
  /// Squared distance beyond which a pair cannot have a time below t [length^2].
  double Reach2(float t) const {
    const double r = reachBase + reachPerTime * (t > 0 ? t : 0);
    return r * r;
  }
};

/// The earliest time of all pairs and the first row (lower molecule number) that has it;
/// row 0 when no pair has a time below +inf. The partner is not known.
struct EarliestRow {
  float t;
  int i;
};

/// The molecules a flight watches for the neighbour list's next check: those whose squared
/// distance from their anchors (x0, y0) is not at most within2 (NaN included), in ascending
/// order with those distances. Only the first `capacity` are kept; count goes on past it
/// (the kept ones are then not all of them). No anchors: nothing is watched.
struct AnchorWatch {
  const double* x0 = nullptr;  ///< anchors, 0-based [length]
  const double* y0 = nullptr;
  double within2 = 0;          ///< [length^2]
  int* at = nullptr;           ///< molecule numbers
  double* d2 = nullptr;        ///< their squared distances [length^2]
  int capacity = 0;
  int count = 0;
};

/// Molecule k, at squared distance q from its anchor, into the watch's list.
inline void WatchAt(AnchorWatch& watch, int k, double q) {
  if (watch.count < watch.capacity) {
    watch.at[watch.count] = k;
    watch.d2[watch.count] = q;
  }
  ++watch.count;
}

/// One vector set: each loop does the part of the work its width divides and returns where
/// it stopped (a 0-based molecule offset); the caller finishes the rest one by one.
struct VectorKernels {
  VectorLevel level;
  /// Flies molecules 1..k for time t and wraps them, as AdvanceMolecule does.
  int (*advance)(SimStateRecord& s, double t);
  /// Folds molecules 1..k into bounds (which the caller starts empty and sane).
  int (*bounds)(const SimStateRecord& s, MoleculeBounds& bounds);
  /// Appends to loose (ascending) the molecules 1..k whose squared distance from
  /// (x0, y0) is not at most allowed2; returns -1 as soon as more than maxLoose are found.
  int (*loose)(const SimStateRecord& s, const double* x0, const double* y0, double allowed2,
               int* loose, int& count, int maxLoose);
  /// advance, then bounds on the centres it left, and the watch: one pass, the same bits.
  int (*advanceScan)(SimStateRecord& s, double t, MoleculeBounds& bounds, AnchorWatch& watch);
  /// advanceScan without the velocities' half of the bounds, for a caller that keeps the
  /// largest velocity components itself: maxAbsVx and maxAbsVy are left as they come, and
  /// sane tests the centres only (a set may do the whole of advanceScan instead).
  int (*advanceScanCentres)(SimStateRecord& s, double t, MoleculeBounds& bounds,
                            AnchorWatch& watch);
  /// VelocityChange of molecules 1..k into change (0-based).
  int (*velocityChanges)(const SimStateRecord& s, double* change);
  /// Passes over placement's velocity candidates of two draws each from seed on, in whole
  /// blocks, while none in a block has a squared speed in [lo, hi); nullptr in the scalar set.
  void (*skipVelocityCandidates)(uint32_t& seed, double lo, double hi);
  /// The earliest pair time over all pairs and its first row, leaving out what `pruning`
  /// allows.
  EarliestRow (*earliestAllPairs)(const SimStateRecord& s, double dd,
                                  const PairPruning& pruning);
  /// The positions b in [from, to) of the coordinate arrays xs, ys whose squared distance
  /// from (x, y) is below r2, ascending, into at, and those squared distances into d2;
  /// returns how many (this one does the whole range).
  int (*near)(const double* xs, const double* ys, double x, double y, int from, int to,
              double r2, int* at, double* d2);
};

/// The set of the given level, or of the widest level below it that this processor has.
const VectorKernels& KernelsAt(VectorLevel level);

/// The vector sets compiled in (each called only where the processor has it).
const VectorKernels& Sse2Kernels();
const VectorKernels& Avx2Kernels();
const VectorKernels& Avx512Kernels();
/// The two-lane set of the browser build.
const VectorKernels& Wasm128Kernels();

/// Scalar pieces shared by every set: one molecule folded into the bounds, one molecule
/// watched, one position of the near test, the scalar rest of a row of pairs.
inline void FoldBounds(const SimStateRecord& s, int k, MoleculeBounds& b) {
  const double x = s.X[k], y = s.Y[k];
  const double ax = std::fabs(s.Vx[k]), ay = std::fabs(s.Vy[k]);
  // Written so that NaN fails every test.
  b.sane = b.sane && std::fabs(x) <= kSaneHuge && std::fabs(y) <= kSaneHuge &&
           ax <= kSaneHuge && ay <= kSaneHuge && !(0 < ax && ax < kSaneTiny) &&
           !(0 < ay && ay < kSaneTiny);
  if (x < b.minX) b.minX = x;
  if (b.maxX < x) b.maxX = x;
  if (y < b.minY) b.minY = y;
  if (b.maxY < y) b.maxY = y;
  if (b.maxAbsVx < ax) b.maxAbsVx = ax;
  if (b.maxAbsVy < ay) b.maxAbsVy = ay;
}

/// Molecule k of the watch, whose centre has just been stored.
inline void WatchOne(const SimStateRecord& s, int k, AnchorWatch& watch) {
  if (watch.x0 == nullptr) return;
  const double dx = s.X[k] - watch.x0[k - 1];
  const double dy = s.Y[k] - watch.y0[k - 1];
  const double q = dx * dx + dy * dy;
  if (!(q <= watch.within2)) WatchAt(watch, k, q);
}

/// How much molecule k's velocity changed since placement: the length of (Vx0 - Vx, Vy0 - Vy)
/// [length/time].
inline double VelocityChange(const SimStateRecord& s, int k) {
  const double ddx = s.Vx0[k] - s.Vx[k];
  const double ddy = s.Vy0[k] - s.Vy[k];
  return std::sqrt(ddx * ddx + ddy * ddy);
}

/// The scalar advanceScan of molecules from..N (the rest of a vector set's pass).
void AdvanceScanFrom(SimStateRecord& s, int from, double t, MoleculeBounds& bounds,
                     AnchorWatch& watch);

/// One position of the near test: appended to at and d2 if closer than r2.
inline void NearOne(const double* xs, const double* ys, double x, double y, int b, double r2,
                    int* at, double* d2, int& count) {
  const double dx = x - xs[b];
  const double dy = y - ys[b];
  const double q = dx * dx + dy * dy;
  // Written without a branch, which a near test would mispredict about every other time:
  // the entry is always stored and counted only if near (the arrays have room for every
  // position tested).
  at[count] = b;
  d2[count] = q;
  count += q < r2;
}

/// Earliest time of the pairs (i, j) for j = from..N; +inf if none. Pairs that cannot be
/// earlier than `before` may be left out as `pruning` allows.
inline float RowTailTime(const SimStateRecord& s, int i, int from, double dd,
                         const PairPruning& pruning, float before) {
  float m = std::numeric_limits<float>::infinity();
  if (pruning.on) {
    const double below = SkipAbove(before);
    const double reach2 = pruning.Reach2(before);
    for (int j = from; j <= s.NumMolecules; ++j) {
      const double dx = s.X[i] - s.X[j];
      const double dy = s.Y[i] - s.Y[j];
      if (!(dx * dx + dy * dy < reach2)) continue;
      float t;
      if (PairTime<true>(s, i, j, dd, t, below) && t < m) m = t;
    }
  } else {
    for (int j = from; j <= s.NumMolecules; ++j) {
      float t;
      if (PairTime(s, i, j, dd, t) && t < m) m = t;
    }
  }
  return m;
}
