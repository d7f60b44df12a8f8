// The pieces of the fast collision search, shared by its files: the selection
// (collision_fast.cpp), the grid and the neighbour list (collision_grid.cpp) and the
// all-pairs passes (collision_pairs.cpp with one vector body per width). Not for use
// outside the search.
//
// How the fast search stays identical to CollisionStep.
//
// Only three things leave CollisionStep: the CollTime entries, MinCollTime and, when a
// collision is due, the pair (I, J). CollTime[k] is the smallest predicted time of molecule
// k below StepTimeMax (or StepTimeMax); because the comparisons are strict and a molecule
// meets its partners in ascending index order, Partner[k] is the lowest partner index among
// those with that smallest time, and CollTime[k] holds that partner's time. Both are a
// minimum over a set, so the pairs may be examined in any order, as long as ties in value
// go to the lower partner index (this only shows in the bits when +0 and -0 tie).
//
// Every pair that is examined gets its time from PairTime (core/pair_time.h), the very
// function CollisionStep uses, or from a vector body with the same operations in the same
// order, so the forms cannot differ by rounding. Pairs are left out only when their time
// cannot be below StepTimeMax: two centres at distance D with a relative speed v cannot
// touch before (D - Diameter) / v, and the rounding of the time formula moves that by far
// less than the relative margin kCutMargin, as long as no intermediate value overflows or
// becomes subnormal; states where that could happen (huge or tiny magnitudes, typically
// from a data file) take the all-pairs search, which is exact for any values.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/collision_fast.h"
#include "core/pair_time.h"
#include "core/sim_state.h"

#if defined(__x86_64__) || defined(__i386__)
#define HS_FAST_X86 1  // the vector forms exist (chosen only where the processor has them)
#else
#define HS_FAST_X86 0
#endif

namespace fast_search {

// Relative margin on the distance within which a pair can meet in this step.
inline constexpr double kCutMargin = 1e-5;
// Magnitudes the distance bound is trusted for: squares and products of such values stay
// normal 64-bit floats.
inline constexpr double kHuge = 1e30;
inline constexpr double kTiny = 1e-30;
// Cells on each side of the grid at most, and molecules per cell the grid aims at.
inline constexpr int kMaxSide = 64;
inline constexpr double kMoleculesPerCell = 1.0;
// Pairs the neighbour list holds at most, and molecules that may move beyond its allowance
// before it is rebuilt.
inline constexpr int kMaxPairs = 32768;
inline constexpr int kMaxLoose = 8;

// What one pass over the molecules tells about the state.
struct Bounds {
  bool sane = false;  // magnitudes for which the distance bound holds
  double minX = 0, maxX = 0, minY = 0, maxY = 0;  // box around the actual centres [length]
  double largest = 0; // largest |coordinate| [length]
  double cut = 0;     // distance within which a pair can meet in this step [length]
};

// A grid laid over the actual centres, which may lie far outside the room after a change of
// density: cells at least `reach` wide put every pair closer than that into the same or
// neighbouring cells.
struct GridPlan {
  bool usable = false;    // more than three cells across one way at least
  int nx = 0, ny = 0;     // cells along x and y
  double candidates = 0;  // pairs of neighbouring cells
};

// The neighbour list: every pair closer than `reach` when it was built, with the centres of
// that moment. It serves later steps as long as no pair outside it can have come within the
// cut of the step: that holds while reach - cut is more than twice the largest distance a
// molecule has moved since. A few molecules that moved farther (typically because they
// were wrapped) are searched against all others instead; more of them rebuild the list.
// Everything the test depends on is read afresh each step (count, centres, speeds,
// Diameter, StepTimeMax), so a new placement, a loaded file or a changed room can never
// leave a stale list in use.
struct NeighbourList {
  int molecules = 0;  // NumMolecules at the build; 0 while there is no list
  double reach = 0;   // pairs closer than this at the build are listed [length]
  int pairs = 0;      // pairs listed
  int16_t first[kMaxPairs];   // lower molecule number of each pair
  int16_t second[kMaxPairs];  // higher molecule number of each pair
  Array1<double, MaxMolecules> x0, y0;  // centres at the build [length]
};

// Everything the fast search keeps between and within steps. None of it is part of the
// simulation: it only saves work, and every step checks that what it reuses still holds.
struct SearchCache {
  // Partner of each molecule's earliest time in the current step; 0 while it has none.
  // Kept by the list, the grid and the scalar search; the vectorised one finds the one
  // partner it needs afterwards.
  Array1<int16_t, MaxMolecules> partner;

  // The grid: molecules sorted by cell, with the coordinates copied in that order so that
  // the distance test runs over contiguous memory.
  int cellStart[kMaxSide * kMaxSide + 1];
  int cellFill[kMaxSide * kMaxSide];
  Array1<int, MaxMolecules> cellOf;
  int16_t sorted[MaxMolecules];  // molecule numbers in cell order; position 0 is the first
  double sortedX[MaxMolecules];
  double sortedY[MaxMolecules];

  NeighbourList list;
  int listServed = 0;  // steps the current list has served since its build
  int listPause = 0;   // steps to go before a list is tried again after one that did not pay
  int loose[kMaxLoose];  // molecules searched against all others in this step

  CollisionSearch last = CollisionSearch::Grid;  // form used by the last step
};

// Offers time t with partner p to molecule k: the lower time wins, a tie the lower partner.
// A time equal to the untouched StepTimeMax does not count (partner 0), as in CollisionStep.
inline void Offer(SimStateRecord& s, SearchCache& cache, int k, int p, float t) {
  double& ct = s.CollTime[k];
  if (ct > t || (ct == t && p < cache.partner[k])) {
    ct = t;
    cache.partner[k] = static_cast<int16_t>(p);
  }
}

// Pair (p, q) in either order, offered to both molecules.
inline void EvaluatePair(SimStateRecord& s, SearchCache& cache, int p, int q, double dd) {
  const int i = std::min(p, q);
  const int j = std::max(p, q);
  float t;
  if (PairTime(s, i, j, dd, t)) {
    Offer(s, cache, i, j, t);
    Offer(s, cache, j, i, t);
  }
}

// collision_grid.cpp
GridPlan LayGrid(SearchCache& cache, const SimStateRecord& s, const Bounds& bounds,
                 double reach);
void SearchGrid(SearchCache& cache, SimStateRecord& s, const GridPlan& plan, double cut2,
                double dd);
void BuildList(SearchCache& cache, SimStateRecord& s, const GridPlan& plan, double reach,
               double cut2, double dd);
// The molecules that moved more than the list allows for this step, into cache.loose; -1
// when the list cannot serve this step at all.
int LooseMolecules(SearchCache& cache, const SimStateRecord& s, const Bounds& bounds);
void SearchList(SearchCache& cache, SimStateRecord& s, int loose, double cut2, double dd);

// collision_pairs.cpp
// The lowest partner of molecule k whose predicted time equals value, or 0; its time in t.
int FirstPartnerAt(const SimStateRecord& s, int k, double value, double dd, float& t);
// Every pair in the reference's own order, so the strict comparisons alone settle ties.
void AllPairsScalar(SearchCache& cache, SimStateRecord& s, double dd);
// An all-pairs pass with a vector form (AllPairsAvx2 or AllPairsAvx512, both present on
// this processor); partners are left 0.
void VectorisedAllPairs(SimStateRecord& s, CollisionSearch search, double dd);
bool HasAvx2();
bool HasAvx512();

#if HS_FAST_X86
// collision_pairs_avx2.cpp, collision_pairs_avx512.cpp: the vector body of
// collision_pairs.inl at each width. Called only where the processor has that set.
void AllPairsAvx2(SimStateRecord& s, double dd);
void AllPairsAvx512(SimStateRecord& s, double dd);
#endif

// Scalar remainder of a row of the vector bodies: pairs (i, j) for j = from..N. Lowers
// CollTime[j] where the time is smaller and returns the row's smallest time (or +inf).
double RowTail(SimStateRecord& s, int i, int from, double dd);

}  // namespace fast_search
