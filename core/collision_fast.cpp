// The selection of the fast collision search: which form serves the state at hand, and the
// shared end of the step. See collision_fast_parts.h for why every form is exact.
#include "core/collision_fast.h"

#include <cmath>
#include <limits>

#include "core/collision.h"
#include "core/collision_fast_parts.h"

namespace fast_search {
namespace {

using Limits = std::numeric_limits<double>;

// Rooms this small take the scalar all-pairs search: nothing to gain from a grid.
constexpr int kSmallRoom = 24;
// The neighbour list reaches this many cuts; the room must be this many reaches across
// for the list to pay.
constexpr double kReachPerCut = 4.0;
constexpr double kListCellsAcross = 8.0;
// A list that has to be rebuilt before it served this many steps does not pay; the
// automatic choice then leaves lists alone for a while.
constexpr int kListMinServed = 3;
constexpr int kListPauseSteps = 50;

// The search's working data between and within steps.
SearchCache Cache;

// The best vectorised search here, or the scalar one.
CollisionSearch BestAllPairs() {
  static const CollisionSearch best = HasAvx512() ? CollisionSearch::AllPairsAvx512
                                      : HasAvx2() ? CollisionSearch::AllPairsAvx2
                                                  : CollisionSearch::AllPairsScalar;
  return best;
}

// Cost of one candidate pair of the grid against one pair of the best all-pairs search
// (measured with bench/step_ratio).
double GridPairCost() {
  switch (BestAllPairs()) {
    case CollisionSearch::AllPairsAvx512: return 6.0;
    case CollisionSearch::AllPairsAvx2: return 3.0;
    default: return 1.0;
  }
}

// A pair can only have a time below StepTimeMax if its centres are closer than Diameter
// plus the largest relative speed times StepTimeMax; cut adds kCutMargin to that.
Bounds ScanBounds(const SimStateRecord& s) {
  Bounds bounds;
  const int n = s.NumMolecules;
  double minX = Limits::infinity(), maxX = -Limits::infinity();
  double minY = Limits::infinity(), maxY = -Limits::infinity();
  double vmx = 0, vmy = 0;
  bool sane = true;
  for (int k = 1; k <= n; ++k) {
    const double x = s.X[k], y = s.Y[k];
    const double ax = std::fabs(s.Vx[k]), ay = std::fabs(s.Vy[k]);
    // Written so that NaN fails every test.
    sane = sane && std::fabs(x) <= kHuge && std::fabs(y) <= kHuge && ax <= kHuge && ay <= kHuge &&
           (ax == 0 || ax >= kTiny) && (ay == 0 || ay >= kTiny);
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
    vmx = std::max(vmx, ax);
    vmy = std::max(vmy, ay);
  }
  const double d = std::fabs(s.Diameter);
  const double stepTime = std::max(s.StepTimeMax, 0.0);
  if (!sane || n < 1 || !(d >= kTiny && d <= kHuge) || !(stepTime <= kHuge)) return bounds;
  bounds.minX = minX;
  bounds.maxX = maxX;
  bounds.minY = minY;
  bounds.maxY = maxY;
  bounds.largest = std::max(std::max(-minX, maxX), std::max(-minY, maxY));
  const double relativeSpeed = 2.0 * std::sqrt(vmx * vmx + vmy * vmy);
  bounds.cut = (d + relativeSpeed * stepTime) * (1.0 + kCutMargin);
  bounds.sane = true;
  return bounds;
}

// The grid or the neighbour list, if one of them serves this step (or is forced); the form
// used, or Auto when neither did and an all-pairs pass must follow.
CollisionSearch SearchNear(SimStateRecord& s, CollisionSearch search, double dd) {
  const int n = s.NumMolecules;
  const Bounds bounds = ScanBounds(s);
  const double cut2 = bounds.cut * bounds.cut;
  const double reach = bounds.cut * kReachPerCut;
  const double width = std::max(bounds.maxX - bounds.minX, bounds.maxY - bounds.minY);
  const bool listFits = bounds.sane && reach * kListCellsAcross <= width;
  const double allPairs = 0.5 * n * (n - 1.0);
  if (Cache.listPause > 0 && search == CollisionSearch::Auto) {
    --Cache.listPause;
  } else if (listFits && search != CollisionSearch::Grid) {
    const int loose = LooseMolecules(Cache, s, bounds);
    if (loose >= 0) {
      SearchList(Cache, s, loose, cut2, dd);
      ++Cache.listServed;
      return CollisionSearch::NeighbourList;
    }
    if (Cache.list.molecules != 0 && Cache.listServed < kListMinServed &&
        search == CollisionSearch::Auto) {
      // The molecules outrun the list (long flights, wraps far outside the room).
      Cache.list.molecules = 0;
      Cache.listPause = kListPauseSteps;
    } else {
      const GridPlan plan = LayGrid(Cache, s, bounds, reach);
      if (plan.usable && (search == CollisionSearch::NeighbourList ||
                          plan.candidates * GridPairCost() < allPairs)) {
        BuildList(Cache, s, plan, reach, cut2, dd);
        Cache.listServed = 0;
        return CollisionSearch::NeighbourList;
      }
    }
  }
  const GridPlan plan = bounds.sane ? LayGrid(Cache, s, bounds, bounds.cut) : GridPlan{};
  if (plan.usable &&
      (search == CollisionSearch::Grid || plan.candidates * GridPairCost() < allPairs)) {
    SearchGrid(Cache, s, plan, cut2, dd);
    return CollisionSearch::Grid;
  }
  return CollisionSearch::Auto;
}

// The end of CollisionStep, shared with it: the earliest molecule, and the collision if it
// is due. J is the kept partner when the search kept partners, otherwise found now.
void PerformDueCollision(SimStateRecord& s, double dd) {
  const int I = EarliestMolecule();
  if (s.MinCollTime < 0.001 && I != 0) {
    float unused;
    const int kept = Cache.partner[I];
    const int J = kept != 0 ? kept : FirstPartnerAt(s, I, s.CollTime[I], dd, unused);
    CollidePair(I, J);
  }
}

void FastStep(CollisionSearch search) {
  SimStateRecord& s = SimState;
  const int n = s.NumMolecules;
  const double dd = s.Diameter * s.Diameter;
  for (int k = 1; k <= n; ++k) {
    s.CollTime[k] = s.StepTimeMax;
    Cache.partner[k] = 0;
  }

  if (search == CollisionSearch::AllPairsAvx2 && !HasAvx2())
    search = CollisionSearch::AllPairsScalar;
  if (search == CollisionSearch::AllPairsAvx512 && !HasAvx512())
    search = CollisionSearch::AllPairsScalar;
  if (search == CollisionSearch::Auto && n <= kSmallRoom) search = CollisionSearch::AllPairsScalar;

  if (search == CollisionSearch::Auto || search == CollisionSearch::Grid ||
      search == CollisionSearch::NeighbourList) {
    search = SearchNear(s, search, dd);
    if (search == CollisionSearch::Auto) search = BestAllPairs();
  }
  if (search == CollisionSearch::AllPairsScalar) AllPairsScalar(Cache, s, dd);
  if (search == CollisionSearch::AllPairsAvx2 || search == CollisionSearch::AllPairsAvx512)
    VectorisedAllPairs(s, search, dd);
  Cache.last = search;

  PerformDueCollision(s, dd);
}

}  // namespace
}  // namespace fast_search

void CollisionStepWith(CollisionSearch search) {
  if (search == CollisionSearch::Reference) {
    CollisionStep();
    fast_search::Cache.last = CollisionSearch::Reference;
    return;
  }
  fast_search::FastStep(search);
}

void CollisionStepFast() { CollisionStepWith(CollisionSearch::Auto); }

CollisionSearch LastCollisionSearch() { return fast_search::Cache.last; }

const char* CollisionSearchName(CollisionSearch search) {
  switch (search) {
    case CollisionSearch::Reference: return "reference";
    case CollisionSearch::Auto: return "automatic";
    case CollisionSearch::NeighbourList: return "neighbour list";
    case CollisionSearch::Grid: return "grid";
    case CollisionSearch::AllPairsScalar: return "all pairs, scalar";
    case CollisionSearch::AllPairsAvx2: return "all pairs, AVX2";
    case CollisionSearch::AllPairsAvx512: return "all pairs, AVX-512";
  }
  return "?";
}

const char* FastVectorLevel() {
  switch (fast_search::BestAllPairs()) {
    case CollisionSearch::AllPairsAvx512: return "avx512";
    case CollisionSearch::AllPairsAvx2: return "avx2";
    default: return "scalar";
  }
}
