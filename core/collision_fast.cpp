// The selection of the fast collision search: which form serves the state at hand, and the
// settling of the earliest pair. See internal/collision_fast_parts.h for why every form is exact.
#include "core/collision_fast.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "core/collision.h"
#include "core/internal/collision_fast_parts.h"

namespace fast_search {
namespace {

using Limits = std::numeric_limits<double>;

// Rooms this small take the all-pairs search: nothing to gain from a grid.
constexpr int kSmallRoom = 24;
// The neighbour list reaches this many cuts; the room must be this many reaches across
// for the list to pay.
constexpr double kReachPerCut = 4.0;
constexpr double kListCellsAcross = 8.0;
// A list that has to be rebuilt before it served this many steps does not pay; the
// automatic choice then leaves lists alone for a while.
constexpr int kListMinServed = 3;
constexpr int kListPauseSteps = 50;
// A list is built when it costs less than all pairs over this many steps: it serves
// about as many before it must be built again.
constexpr double kListSteps = 6.0;
// Costs for the automatic choice, in nanoseconds on the development machine (measured with
// bench/step_ratio and perf): one pair of the all-pairs pass at each vector level (before
// its pruning, so that the grids are rather preferred where their costs are near), and for
// a search on a grid one molecule binned, one cell, one candidate pair of neighbouring
// cells and the rest of the work of a step. The AVX2 pair is set from runs with the width
// capped (HS_VECTOR=avx2 bench/step_ratio on an AMD EPYC, Zen 4): at 0.78 the automatic
// choice took all pairs at 100 molecules and step time 2.01, a quarter slower than the grid
// forms; at 1.6 it takes the grid there and still all pairs at step time 20.
constexpr double kPairCost[] = {3.4, 1.45, 1.6, 0.48};  // scalar, SSE2, AVX2, AVX-512
constexpr double kMoleculeCost = 10.0;
constexpr double kCellCost = 5.0;
constexpr double kCandidateCost = 6.0;
constexpr double kGridBaseCost = 1000.0;
// After the rings failed to settle this many steps in a row, the automatic choice leaves
// them alone for a step, then for twice as many steps at each further failure, up to the
// longest pause: a single failure costs only one wasted pass, a room where they keep
// failing (molecules far apart, rare collisions) goes to all pairs.
constexpr int kRingFailuresBeforePause = 3;
constexpr int kRingPauseLongest = 64;
// Molecules per cell of the rings' second attempt against the first (cells three times as
// wide).
constexpr double kRingRetryDensity = 9.0;

// The search's working data between and within steps.
SearchCache Cache;

// An empty box, for the scans to fold the molecules into.
MoleculeBounds EmptyBox() {
  return {Limits::infinity(), -Limits::infinity(), Limits::infinity(), -Limits::infinity(),
          0, 0, true};
}

// Block `block` (0-based) of the speed blocks from the velocities as they are now.
void RefreshSpeedBlock(const SimStateRecord& s, int block) {
  SpeedBlocks& speeds = Cache.speeds;
  MoleculeBounds b = EmptyBox();
  const int last = std::min<int>((block + 1) * kSpeedBlock, s.NumMolecules);
  // FoldBounds's velocity tests, on velocities only.
  for (int k = block * kSpeedBlock + 1; k <= last; ++k) {
    const double ax = std::fabs(s.Vx[k]), ay = std::fabs(s.Vy[k]);
    b.sane = b.sane && ax <= kSaneHuge && ay <= kSaneHuge && !(0 < ax && ax < kSaneTiny) &&
             !(0 < ay && ay < kSaneTiny);
    if (b.maxAbsVx < ax) b.maxAbsVx = ax;
    if (b.maxAbsVy < ay) b.maxAbsVy = ay;
  }
  speeds.maxVx[block] = b.maxAbsVx;
  speeds.maxVy[block] = b.maxAbsVy;
  speeds.saneBlock[block] = b.sane;
}

// The scan of the box and the largest velocity components.
MoleculeBounds ScanBox(const SimStateRecord& s, const VectorKernels& kernels) {
  MoleculeBounds box = EmptyBox();
  const int done = kernels.bounds(s, box);
  for (int k = done + 1; k <= s.NumMolecules; ++k) FoldBounds(s, k, box);
  return box;
}

// A pair can only have a time below T if its centres are closer than Diameter plus the
// largest relative speed times T (Reach); the scan found that speed and the box.
Bounds BoundsOf(const SimStateRecord& s, const MoleculeBounds& box) {
  Bounds bounds;
  bounds.box = box;
  const int n = s.NumMolecules;
  const double d = std::fabs(s.Diameter);
  const double stepTime = std::max(s.StepTimeMax, 0.0);
  if (!box.sane || n < 1 || !(d >= kSaneTiny && d <= kSaneHuge) || !(stepTime <= kSaneHuge))
    return bounds;
  bounds.largest = std::max(std::max(-box.minX, box.maxX), std::max(-box.minY, box.maxY));
  bounds.diameter = d;
  bounds.speed = 2.0 * std::sqrt(box.maxAbsVx * box.maxAbsVx + box.maxAbsVy * box.maxAbsVy);
  bounds.cut = Reach(bounds, stepTime);
  bounds.sane = true;
  return bounds;
}

bool SameBox(const MoleculeBounds& a, const MoleculeBounds& b) {
  const double av[] = {a.minX, a.maxX, a.minY, a.maxY, a.maxAbsVx, a.maxAbsVy};
  const double bv[] = {b.minX, b.maxX, b.minY, b.maxY, b.maxAbsVx, b.maxAbsVy};
  return std::memcmp(av, bv, sizeof av) == 0 && a.sane == b.sane;
}

double AllPairsCost(int n, const VectorKernels& kernels) {
  return 0.5 * n * (n - 1.0) * kPairCost[static_cast<int>(kernels.level)] + n * kMoleculeCost;
}

double GridCost(int n, const GridPlan& plan) {
  return n * kMoleculeCost + plan.nx * plan.ny * kCellCost + plan.candidates * kCandidateCost +
         kGridBaseCost;
}

// A plan the form may use: usable, and for the automatic choice cheaper than all pairs.
bool Pays(const GridPlan& plan, CollisionSearch search, int n, const VectorKernels& kernels) {
  return plan.usable &&
         (search != CollisionSearch::Auto || GridCost(n, plan) < AllPairsCost(n, kernels));
}

// Every pair, with the widest vector set of `kernels`. The partner is found only when the
// collision is due, from the row the pass kept: the lowest partner with that time.
CollisionSearch AllPairs(const SimStateRecord& s, const VectorKernels& kernels,
                         const Bounds& bounds, double dd, EarliestPair& earliest) {
  PairPruning pruning;
  if (bounds.sane) {
    pruning.on = true;
    pruning.reachBase = Reach(bounds, 0);
    pruning.reachPerTime = Reach(bounds, 1) - pruning.reachBase;
  }
  const EarliestRow row = kernels.earliestAllPairs(s, dd, pruning);
  earliest = EarliestPair{};
  if (row.i != 0) {
    earliest.t = row.t;
    earliest.i = row.i;
    if (row.t < kDueNow) {
      for (int j = row.i + 1; j <= s.NumMolecules && earliest.j == 0; ++j) {
        float t;
        if (PairTime(s, row.i, j, dd, t) && t == row.t) earliest.j = j;
      }
    }
  }
  switch (kernels.level) {
    case VectorLevel::Avx512: return CollisionSearch::AllPairsAvx512;
    case VectorLevel::Avx2: return CollisionSearch::AllPairsAvx2;
    case VectorLevel::Sse2: return CollisionSearch::AllPairsSse2;
    case VectorLevel::Scalar: break;
  }
  return CollisionSearch::AllPairsScalar;
}

// The neighbour list, if it serves this step (or can be built and pays, or is forced);
// false when the step needs another form.
bool TryList(const SimStateRecord& s, CollisionSearch search, const Bounds& bounds,
             const VectorKernels& kernels, double dd, EarliestPair& earliest,
             const CarriedScan* carried) {
  const int n = s.NumMolecules;
  const double reach = bounds.cut * kReachPerCut;
  const MoleculeBounds& box = bounds.box;
  const double width = std::max(box.maxX - box.minX, box.maxY - box.minY);
  if (!(reach * kListCellsAcross <= width)) return false;
  if (Cache.listPause > 0 && search == CollisionSearch::Auto) {
    --Cache.listPause;
    return false;
  }
  const int loose = LooseMolecules(Cache, s, bounds, kernels, carried);
  if (loose >= 0 && RepairList(Cache, s, kernels, loose)) {
    SearchList(Cache, s, bounds.cut, dd, earliest);
    ++Cache.listServed;
    return true;
  }
  if (Cache.list.molecules != 0 && Cache.listServed < kListMinServed &&
      search == CollisionSearch::Auto) {
    // The molecules outrun the list (long flights, wraps far outside the room).
    Cache.list.molecules = 0;
    Cache.listPause = kListPauseSteps;
    return false;
  }
  const GridPlan plan = PlanGrid(s, bounds, reach);
  if (!plan.usable || (search == CollisionSearch::Auto &&
                       GridCost(n, plan) >= kListSteps * AllPairsCost(n, kernels)))
    return false;
  BinGrid(Cache, s, plan);
  BuildList(Cache, s, plan, kernels, reach, bounds.cut, dd, earliest);
  Cache.listServed = 0;
  return true;
}

// The rings, if a grid can be laid for them (and pays, for the automatic choice) and they
// settle the step; false otherwise, with earliest holding what they found. The grid's
// molecules per cell follow how far out the rings had to go.
bool TryRings(const SimStateRecord& s, CollisionSearch search, const Bounds& bounds,
              const VectorKernels& kernels, double dd, EarliestPair& earliest) {
  const int n = s.NumMolecules;
  if (search == CollisionSearch::Auto && Cache.ringPause > 0) {
    --Cache.ringPause;
    return false;
  }
  double& density = Cache.ringDensity;
  // A step the rings cannot settle on their grid tries once more on one with cells about
  // three times as wide (pairs met again are harmless) before all pairs are taken.
  bool settled = false;
  double firstCell = 0;
  for (int attempt = 0; attempt < 2 && !settled; ++attempt) {
    const GridPlan plan = PlanGrid(s, bounds, Reach(bounds, kDueNow),
                                   attempt == 0 ? density : density * kRingRetryDensity);
    if (!Pays(plan, search, n, kernels)) {
      if (attempt == 0) return false;
      break;
    }
    if (attempt == 0) firstCell = plan.cell;
    BinGrid(Cache, s, plan);
    settled = SearchRings(Cache, s, plan, kernels, bounds, dd, earliest);
  }
  // Reach of the earliest time found against the first cell: well inside, a finer grid
  // serves; beyond it, a coarser one.
  const double used =
      earliest.t < Limits::infinity() ? Reach(bounds, std::max(earliest.t, 0.0f)) : 0;
  if (used >= firstCell) density = std::min(kRingDensityHigh, density * 2.0);
  if (!settled) {
    if (++Cache.ringFailures >= kRingFailuresBeforePause) {
      Cache.ringFailPause = std::min(kRingPauseLongest, std::max(1, Cache.ringFailPause * 2));
      Cache.ringPause = Cache.ringFailPause;
    }
  } else {
    Cache.ringFailures = 0;
    Cache.ringFailPause = 0;
    if (used < firstCell * 0.25) density = std::max(kRingDensityLow, density * 0.8);
  }
  return settled;
}

// The grid over the step's cut, if it can be laid (and pays, for the automatic choice).
bool TryGrid(const SimStateRecord& s, CollisionSearch search, const Bounds& bounds,
             const VectorKernels& kernels, double dd, EarliestPair& earliest) {
  const int n = s.NumMolecules;
  const GridPlan plan = PlanGrid(s, bounds, bounds.cut);
  if (!Pays(plan, search, n, kernels)) return false;
  BinGrid(Cache, s, plan);
  SearchGrid(Cache, s, plan, kernels, bounds.cut, dd, earliest);
  return true;
}

// The form of this step, its search into earliest; the scan from what the flight before
// measured where carried is not null.
CollisionSearch Search(const SimStateRecord& s, CollisionSearch search, double dd,
                       EarliestPair& earliest, const CarriedScan* carried) {
  const VectorKernels& kernels = KernelsAt(VectorLevelOf(search));
  const bool allPairs = search == CollisionSearch::AllPairsScalar ||
                        search == CollisionSearch::AllPairsSse2 ||
                        search == CollisionSearch::AllPairsAvx2 ||
                        search == CollisionSearch::AllPairsAvx512;
  const Bounds bounds = BoundsOf(s, carried != nullptr ? carried->box : ScanBox(s, kernels));
  Cache.bounds = bounds;
  if (allPairs || !bounds.sane ||
      (search == CollisionSearch::Auto && s.NumMolecules <= kSmallRoom))
    return AllPairs(s, kernels, bounds, dd, earliest);

  const bool auto_ = search == CollisionSearch::Auto;
  if ((auto_ || search == CollisionSearch::NeighbourList) &&
      TryList(s, search, bounds, kernels, dd, earliest, carried))
    return CollisionSearch::NeighbourList;
  if ((auto_ || search == CollisionSearch::Rings) &&
      TryRings(s, search, bounds, kernels, dd, earliest))
    return CollisionSearch::Rings;
  if (TryGrid(s, search, bounds, kernels, dd, earliest)) return CollisionSearch::Grid;
  return AllPairs(s, kernels, bounds, dd, earliest);
}

}  // namespace
}  // namespace fast_search

void CollisionStepWith(CollisionSearch search, uint64_t scan) {
  using fast_search::Cache;
  const SimStateRecord& s = SimState;
  // What a flight measured serves only the search right after it.
  const fast_search::CarriedScan& carried = Cache.scan;
  const bool carry = scan != 0 && carried.token == scan && carried.molecules == s.NumMolecules &&
                     carried.collisions == s.CollisionCount;
  Cache.scan.token = 0;
  if (search == CollisionSearch::Reference) {
    CollisionStep();
    Cache.last = CollisionSearch::Reference;
    return;
  }
  EarliestPair earliest;
  Cache.last = fast_search::Search(s, search, s.Diameter * s.Diameter, earliest,
                                   carry ? &carried : nullptr);
  FinishCollisionSearch(earliest);
  fast_search::SpeedBlocks& speeds = Cache.speeds;
  speeds.current = carry;
  if (speeds.current && s.CollisionCount != carried.collisions) {
    fast_search::RefreshSpeedBlock(s, (earliest.i - 1) / fast_search::kSpeedBlock);
    fast_search::RefreshSpeedBlock(s, (earliest.j - 1) / fast_search::kSpeedBlock);
  }
}

uint64_t AdvanceAndScan(CollisionSearch search, double t) {
  using namespace fast_search;
  SimStateRecord& s = SimState;
  CarriedScan& scan = Cache.scan;
  scan.box = EmptyBox();
  AnchorWatch watch;
  // The list's check of the next step, on the anchors it will compare with: beyond a share
  // of this step's allowance (the next one's differs only by what the collision changed).
  const NeighbourList& list = Cache.list;
  const double allowed =
      list.molecules == s.NumMolecules && Cache.bounds.sane ? ListAllowance(list, Cache.bounds)
                                                            : 0;
  if (allowed > 0) {
    watch.x0 = list.x0;
    watch.y0 = list.y0;
    watch.within2 = (allowed * kWatchShare) * (allowed * kWatchShare);
    watch.at = scan.at;
    watch.d2 = scan.d2;
    watch.capacity = kMaxWatch;
  }
  // The velocities' half of the box from the blocks where they hold and are sane (the
  // flight does not change velocities, so they may be folded before it).
  SpeedBlocks& speeds = Cache.speeds;
  if (!speeds.current) {
    for (int b = 0; b * kSpeedBlock < s.NumMolecules; ++b) RefreshSpeedBlock(s, b);
  }
  bool sane = true;
  for (int b = 0; sane && b * kSpeedBlock < s.NumMolecules; ++b) sane = speeds.saneBlock[b];
  if (sane) {
    for (int b = 0; b * kSpeedBlock < s.NumMolecules; ++b) {
      if (scan.box.maxAbsVx < speeds.maxVx[b]) scan.box.maxAbsVx = speeds.maxVx[b];
      if (scan.box.maxAbsVy < speeds.maxVy[b]) scan.box.maxAbsVy = speeds.maxVy[b];
    }
  }
  const VectorKernels& kernels = KernelsAt(VectorLevelOf(search));
  const int done = sane ? kernels.advanceScanCentres(s, t, scan.box, watch)
                        : kernels.advanceScan(s, t, scan.box, watch);
  AdvanceScanFrom(s, done + 1, t, scan.box, watch);
  scan.watched = watch.x0 != nullptr;
  scan.within2 = watch.within2;
  scan.count = watch.count;
  scan.molecules = s.NumMolecules;
  scan.collisions = s.CollisionCount;
  scan.token = ++Cache.flights;
  speeds.current = false;
  return scan.token;
}

bool CarriedScanIsFresh(CollisionSearch search, bool& listChecked) {
  using namespace fast_search;
  const SimStateRecord& s = SimState;
  const CarriedScan& carried = Cache.scan;
  listChecked = false;
  if (carried.token == 0) return false;
  const VectorKernels& kernels = KernelsAt(VectorLevelOf(search));
  const MoleculeBounds fresh = ScanBox(s, kernels);
  if (!SameBox(fresh, carried.box)) return false;
  const Bounds bounds = BoundsOf(s, fresh);
  if (!bounds.sane) return true;
  const int viaWatch = LooseMolecules(Cache, s, bounds, kernels, &carried);
  const std::vector<int> watchedLoose(Cache.loose, Cache.loose + std::max(viaWatch, 0));
  const int viaPass = LooseMolecules(Cache, s, bounds, kernels, nullptr);
  const double allowed = ListAllowance(Cache.list, bounds);
  listChecked = Cache.list.molecules == s.NumMolecules && allowed > 0 &&
                WatchServes(&carried, allowed * allowed);
  return viaWatch == viaPass &&
         std::equal(watchedLoose.begin(), watchedLoose.end(), Cache.loose);
}

void CollisionStepFast() { CollisionStepWith(CollisionSearch::Auto); }

CollisionSearch LastCollisionSearch() { return fast_search::Cache.last; }

const char* CollisionSearchName(CollisionSearch search) {
  switch (search) {
    case CollisionSearch::Reference: return "reference";
    case CollisionSearch::Auto: return "automatic";
    case CollisionSearch::NeighbourList: return "neighbour list";
    case CollisionSearch::Grid: return "grid";
    case CollisionSearch::Rings: return "rings";
    case CollisionSearch::AllPairsScalar: return "all pairs, scalar";
    case CollisionSearch::AllPairsSse2: return "all pairs, SSE2";
    case CollisionSearch::AllPairsAvx2: return "all pairs, AVX2";
    case CollisionSearch::AllPairsAvx512: return "all pairs, AVX-512";
  }
  return "?";
}

VectorLevel VectorLevelOf(CollisionSearch search) {
  switch (search) {
    case CollisionSearch::Reference:
    case CollisionSearch::AllPairsScalar: return VectorLevel::Scalar;
    case CollisionSearch::AllPairsSse2: return std::min(VectorLevel::Sse2, BestVectorLevel());
    case CollisionSearch::AllPairsAvx2: return std::min(VectorLevel::Avx2, BestVectorLevel());
    default: return BestVectorLevel();
  }
}

CollisionSearch RunSearch() {
  static const CollisionSearch search = [] {
    const char* name = std::getenv("HS_SEARCH");
    return name != nullptr && std::strcmp(name, "reference") == 0 ? CollisionSearch::Reference
                                                                   : CollisionSearch::Auto;
  }();
  return search;
}

const char* FastVectorLevel() { return VectorLevelName(BestVectorLevel()); }
