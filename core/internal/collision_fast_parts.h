// The pieces of the fast collision search, shared by its files: the selection
// (collision_fast.cpp) and the grid, the rings and the neighbour list (collision_grid.cpp);
// the all-pairs passes are vector_kernels.h. Not for use outside the search.
//
// How the fast search stays identical to CollisionStep.
//
// What leaves CollisionStep is MinCollTime and, when a collision is due, the pair (I, J)
// and its impulse. I is the lowest molecule number whose earliest time is the minimum of
// all pair times, J the lowest partner of I with that time (the loop meets the partners of
// a molecule in ascending order and its comparisons are strict); MinCollTime is that
// minimum, or StepTimeMax as a 32-bit float if that is lower. So the step needs only the
// earliest pair in the order of EarliestPair (time, lower number, higher number), which is
// a minimum over a set: the pairs may be examined in any order, and pairs may be left out
// when they cannot come first. The earliest times of the other molecules are never needed.
//
// Every pair that is examined gets its time from PairTime (core/pair_time.h), the very
// function CollisionStep uses, or from a vector body with the same operations in the same
// order, so the forms cannot differ by rounding. Pairs are left out only when their time
// cannot be below a bound T: two centres at distance D with a relative speed v cannot touch
// before (D - Diameter) / v, and the rounding of the time formula moves that by far less
// than the relative margin kCutMargin, as long as no intermediate value overflows or
// becomes subnormal; states where that could happen (huge or tiny magnitudes, typically
// from a data file) take the all-pairs search, which is exact for any values. A search that
// has examined every pair closer than Reach(T) and found a time below T has found the
// earliest pair; with T = 0.001, whether a collision is due is then settled too.
#pragma once

#include <cstdint>
#include <limits>

#include "core/collision_fast.h"
#include "core/pair_time.h"
#include "core/sim_state.h"
#include "core/vector_kernels.h"

namespace fast_search {

// Relative margin on the distance within which a pair can meet before a given time.
inline constexpr double kCutMargin = 1e-5;
// A collision is performed when the earliest time is below this [time].
inline constexpr double kDueNow = 0.001;
// Cells on each side of the grid at most, and molecules per cell the grid aims at (the
// rings adapt theirs, between kRingDensityLow and kRingDensityHigh).
inline constexpr int kMaxSide = 64;
inline constexpr double kMoleculesPerCell = 1.0;
inline constexpr double kRingDensityLow = 0.5;
inline constexpr double kRingDensityHigh = 16.0;
// Pairs the neighbour list holds at most, and molecules that may move beyond its allowance
// before it is rebuilt.
inline constexpr int kMaxPairs = 32768;
inline constexpr int kMaxLoose = 8;
// Molecules the fused flight keeps of those it watches for the list's next check, and the
// share of this step's allowance it watches beyond (the next step's is a little less where
// a collision raised the largest speed).
inline constexpr int kMaxWatch = 128;
inline constexpr double kWatchShare = 0.9;
// Pairs the loose molecules may add to a list beyond twice its build before it is rebuilt
// (the pairs of molecules that have moved apart since stay listed until then).
inline constexpr int kRepairPairs = 16;
// The rings: at most this many, each at most this many pairs (more take the plain grid).
inline constexpr int kMaxRings = 8;
inline constexpr int kMaxRingPairs = 4096;

// What one pass over the molecules tells about the state.
struct Bounds {
  MoleculeBounds box;  // box and largest velocity components
  bool sane = false;   // magnitudes for which the distance bound holds
  double largest = 0;  // largest |coordinate| [length]
  double diameter = 0; // |Diameter| [length]
  double speed = 0;    // bound of the relative speed of any pair [length/time]
  double cut = 0;      // Reach(StepTimeMax): pairs farther apart cannot matter [length]
};

// Distance within which every pair with a time below T lies.
inline double Reach(const Bounds& b, double T) {
  return (b.diameter + b.speed * T) * (1.0 + kCutMargin);
}

// A grid laid over the actual centres, which may lie far outside the room after a change of
// density: cells at least `reach` wide put every pair closer than that into the same or
// neighbouring cells.
struct GridPlan {
  bool usable = false;    // more than three cells across one way at least
  int nx = 0, ny = 0;     // cells along x and y
  double cell = 0;        // side of a cell [length]
  double loX = 0, hiX = 0, loY = 0, hiY = 0;  // region covered; centres beyond are clamped
  double candidates = 0;  // pairs of neighbouring cells expected for an even spread
};

// The neighbour list: every pair whose anchors (the centres of its molecules when they
// were last looked at) were closer than `reach`. It serves later steps as long as no pair
// outside it can have come within the cut of the step: that holds while reach - cut is more
// than twice the largest distance a molecule has moved from its anchor. The few molecules
// that moved farther (typically because they were wrapped) are looked at again: their pairs
// with every anchor closer than reach are added and they are anchored where they are; more
// of them, or a list grown well beyond its build, rebuild it. Everything the test depends
// on is read afresh each step (count, centres, speeds, Diameter, StepTimeMax), so a new
// placement, a loaded file or a changed room can never leave a stale list in use.
struct NeighbourList {
  int molecules = 0;  // NumMolecules at the build; 0 while there is no list
  double reach = 0;   // pairs whose anchors are closer than this are listed [length]
  int pairs = 0;      // pairs listed (a pair may be listed twice)
  int builtPairs = 0; // pairs listed by the build
  int16_t first[kMaxPairs];   // lower molecule number of each pair
  int16_t second[kMaxPairs];  // higher molecule number of each pair
  double x0[MaxMolecules], y0[MaxMolecules];  // anchors, 0-based [length]
};

// What the flight of a step of a StepRun measured on the state it left, for the next step's
// search: the box and speeds, and the molecules beyond kWatchShare of the list's allowance.
// It serves only the search of the step right after, and only if the counts are still those
// it saw (a caller that changes the molecules between steps must not carry it).
struct CarriedScan {
  uint64_t token = 0;          // the flight's token; 0 when there is nothing to carry
  int molecules = 0;           // NumMolecules and CollisionCount as it left them
  int32_t collisions = 0;
  MoleculeBounds box{};
  bool watched = false;        // the list's anchors were watched
  double within2 = 0;          // squared distance beyond which it watched [length^2]
  int count = 0;               // molecules beyond it (kept: the first kMaxWatch)
  int at[kMaxWatch];
  double d2[kMaxWatch];
};

// The largest velocity components of a StepRun's molecules, block by block: velocities
// change only in a collision, which changes two molecules, so the flight refreshes two blocks
// instead of folding every velocity. The maximum of magnitudes (never NaN here: the blocks
// are used only while every velocity is sane) is the same in any order, so the box is the
// bits the whole fold gives. The search of each step re-admits the blocks only when it carries
// the flight's measures (nothing changed the molecules in between but its collision).
inline constexpr int kSpeedBlock = 32;  // molecules per block
inline constexpr int kSpeedBlocks = (MaxMolecules + kSpeedBlock - 1) / kSpeedBlock;
struct SpeedBlocks {
  bool current = false;  // the search since the last flight carried it and refreshed its pair
  double maxVx[kSpeedBlocks], maxVy[kSpeedBlocks];  // [length/time]
  bool saneBlock[kSpeedBlocks];
};

// Everything the fast search keeps between and within steps. None of it is part of the
// simulation: it only saves work, and every step checks that what it reuses still holds.
struct SearchCache {
  // The grid: molecules sorted by cell, with the coordinates copied in that order so that
  // the distance test runs over contiguous memory.
  int cellStart[kMaxSide * kMaxSide + 1];
  int cellFill[kMaxSide * kMaxSide];
  Array1<int, MaxMolecules> cellOf;
  int16_t sorted[MaxMolecules];  // molecule numbers in cell order; position 0 is the first
  double sortedX[MaxMolecules];
  double sortedY[MaxMolecules];

  // The rings: pairs by ring, as pairs of sorted positions.
  int ringPairs[kMaxRings];
  int16_t ringA[kMaxRings][kMaxRingPairs];
  int16_t ringB[kMaxRings][kMaxRingPairs];

  NeighbourList list;
  int listServed = 0;  // steps the current list has served since its build
  int listPause = 0;   // steps to go before a list is tried again after one that did not pay
  int loose[kMaxLoose];  // molecules looked at again in this step
  // Molecules per cell of the rings' grid: more after a step the rings could not settle,
  // fewer while they settle well inside the cell.
  double ringDensity = 1.0;
  int ringPause = 0;      // steps the automatic choice leaves the rings alone
  int ringFailures = 0;   // steps in a row the rings did not settle
  int ringFailPause = 0;  // the pause after the last failure, 0 after a settled step

  // The positions and squared distances the near test found for one molecule.
  int nearAt[MaxMolecules];
  double nearD2[MaxMolecules];

  CollisionSearch last = CollisionSearch::Grid;  // form used by the last step
  Bounds bounds;        // what the last search's scan found
  CarriedScan scan;     // what the last flight of a StepRun measured
  uint64_t flights = 0; // flights of a StepRun so far (their tokens)
  SpeedBlocks speeds;   // the largest velocity components as the last flight left them
};

// Pair (p, q) in either order, offered to the earliest pair. PairTime's one-branch form
// with an infinite bound skips exactly the pairs its plain form skips, for any values.
inline void EvaluatePair(const SimStateRecord& s, EarliestPair& earliest, int p, int q,
                         double dd) {
  const int i = p < q ? p : q;
  const int j = p < q ? q : p;
  float t;
  if (PairTime<true>(s, i, j, dd, t, std::numeric_limits<double>::infinity()))
    earliest.Offer(t, i, j);
}

// collision_grid.cpp
// A grid with cells at least reach wide, aiming at moleculesPerCell in a cell.
GridPlan PlanGrid(const SimStateRecord& s, const Bounds& bounds, double reach,
                  double moleculesPerCell = kMoleculesPerCell);
// The molecules sorted into a usable plan's cells.
void BinGrid(SearchCache& cache, const SimStateRecord& s, const GridPlan& plan);
// Every pair of neighbouring cells closer than cut, into earliest.
void SearchGrid(SearchCache& cache, const SimStateRecord& s, const GridPlan& plan,
                const VectorKernels& kernels, double cut, double dd, EarliestPair& earliest);
// The rings on a binned grid with cells at least Reach(bounds, kDueNow) wide; false when
// they could not settle the step (too many pairs, or no time found below the reach of the
// grid's cell).
bool SearchRings(SearchCache& cache, const SimStateRecord& s, const GridPlan& plan,
                 const VectorKernels& kernels, const Bounds& bounds, double dd,
                 EarliestPair& earliest);
// A new list of the pairs closer than reach, evaluating those closer than cut on the way.
void BuildList(SearchCache& cache, const SimStateRecord& s, const GridPlan& plan,
               const VectorKernels& kernels, double reach, double cut, double dd,
               EarliestPair& earliest);
// How far a molecule may move from its anchor before the list no longer serves a step of
// these bounds without it being looked at again [length]; not above 0 when the list cannot
// serve such a step at all.
double ListAllowance(const NeighbourList& list, const Bounds& bounds);
// Whether what the flight before watched (carried, if not null) holds every molecule that
// can be beyond allowed2 [length^2]: it watched the list's anchors beyond no more than that,
// and kept every molecule it found.
inline bool WatchServes(const CarriedScan* carried, double allowed2) {
  return carried != nullptr && carried->watched && carried->count <= kMaxWatch &&
         carried->within2 <= allowed2;
}
// The molecules that moved more than the list allows for this step, into cache.loose; -1
// when the list cannot serve this step at all. From what the flight before watched (carried,
// if not null) where that holds every molecule that can be loose, else from a pass of its own.
int LooseMolecules(SearchCache& cache, const SimStateRecord& s, const Bounds& bounds,
                   const VectorKernels& kernels, const CarriedScan* carried);
// The loose molecules looked at again and anchored where they are; false (with the list
// still whole) when the list would grow too long, and it is better rebuilt.
bool RepairList(SearchCache& cache, const SimStateRecord& s, const VectorKernels& kernels,
                int loose);
// The listed pairs closer than cut.
void SearchList(const SearchCache& cache, const SimStateRecord& s, double cut, double dd,
                EarliestPair& earliest);

}  // namespace fast_search
