// The grid, the rings and the neighbour list of the fast collision search: which pairs are
// near enough to be examined at all.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/internal/collision_fast_parts.h"

namespace fast_search {

namespace {

// Calls visit(a, from, to) for every sorted position a with the ranges [from, to) of
// sorted positions that are its later neighbours, so that every pair of the same or
// neighbouring cells is met once: the rest of its own cell with the cell to the right (one
// range, as the cells of a row follow each other), and the three cells above. Stops early
// when visit returns false.
template <class Visit>
bool ForEachNeighbourRange(const SearchCache& cache, const GridPlan& plan, Visit&& visit) {
  const int nx = plan.nx, ny = plan.ny;
  const int* const start = cache.cellStart;
  for (int cy = 0; cy < ny; ++cy) {
    for (int cx = 0; cx < nx; ++cx) {
      const int c = cy * nx + cx;
      const int begin = start[c], end = start[c + 1];
      if (begin == end) continue;
      const int rightEnd = cx + 1 < nx ? start[c + 2] : end;
      int upFrom = 0, upTo = 0;
      if (cy + 1 < ny) {
        const int up = c + nx;
        upFrom = start[cx > 0 ? up - 1 : up];
        upTo = start[(cx + 1 < nx ? up + 1 : up) + 1];
      }
      for (int a = begin; a < end; ++a) {
        if (!visit(a, a + 1, rightEnd)) return false;
        if (upFrom < upTo && !visit(a, upFrom, upTo)) return false;
      }
    }
  }
  return true;
}

// The near test of sorted position a against the sorted positions [from, to): ranges of a
// few positions (the usual case, with about one molecule in a cell) are tested here, longer
// ones with the vector set.
inline int NearSorted(SearchCache& cache, const VectorKernels& kernels, int a, int from,
                      int to, double r2) {
  const double x = cache.sortedX[a], y = cache.sortedY[a];
  if (to - from >= 8)
    return kernels.near(cache.sortedX, cache.sortedY, x, y, from, to, r2, cache.nearAt,
                        cache.nearD2);
  int count = 0;
  for (int b = from; b < to; ++b)
    NearOne(cache.sortedX, cache.sortedY, x, y, b, r2, cache.nearAt, cache.nearD2, count);
  return count;
}

}  // namespace

GridPlan PlanGrid(const SimStateRecord& s, const Bounds& bounds, double reach,
                  double moleculesPerCell) {
  GridPlan plan;
  const int n = s.NumMolecules;
  // The grid covers the centres inside the room's wrap bounds (with a diameter to spare);
  // the few that fly more than a period in one step drift outside, and are counted in the
  // border cells. Clamping never moves two centres apart, so a pair closer than a cell
  // still lies in the same or neighbouring cells.
  const MoleculeBounds& box = bounds.box;
  const double L = s.RoomSize, d = bounds.diameter;
  plan.loX = box.minX, plan.hiX = box.maxX, plan.loY = box.minY, plan.hiY = box.maxY;
  if (L > 0 && L <= kSaneHuge) {
    const double lo = 0 - 1.5 * d, hi = L + 1.5 * d;
    if (lo < plan.hiX && plan.loX < hi)
      plan.loX = std::max(plan.loX, lo), plan.hiX = std::min(plan.hiX, hi);
    if (lo < plan.hiY && plan.loY < hi)
      plan.loY = std::max(plan.loY, lo), plan.hiY = std::min(plan.hiY, hi);
  }
  const double wx = plan.hiX - plan.loX, wy = plan.hiY - plan.loY;
  double cell = std::max(reach, std::sqrt(wx * wy * moleculesPerCell / n));
  cell = std::max(cell, std::max(wx, wy) / (kMaxSide - 1));
  if (!(cell > 0) || !std::isfinite(cell)) return plan;
  plan.cell = cell;
  plan.nx = std::min(kMaxSide, static_cast<int>(wx / cell) + 1);
  plan.ny = std::min(kMaxSide, static_cast<int>(wy / cell) + 1);
  // With three cells or fewer across both ways nearly every pair is a neighbour anyway.
  if (plan.nx <= 3 && plan.ny <= 3) return plan;
  // Each molecule meets half its own cell, the one to the right and the three above.
  plan.candidates = 4.5 * n * static_cast<double>(n) / (plan.nx * plan.ny);
  plan.usable = true;
  return plan;
}

void BinGrid(SearchCache& cache, const SimStateRecord& s, const GridPlan& plan) {
  // A counting sort by cell. Rounding in the cell number cannot put two centres closer than
  // the cell two cells apart: the cell is wider by far more than that rounding.
  const int n = s.NumMolecules;
  int* const start = cache.cellStart;
  const int cells = plan.nx * plan.ny;
  const double inv = 1.0 / plan.cell;
  std::fill(start, start + cells + 1, 0);
  for (int k = 1; k <= n; ++k) {
    const double x = std::min(std::max(s.X[k], plan.loX), plan.hiX);
    const double y = std::min(std::max(s.Y[k], plan.loY), plan.hiY);
    const int cx = std::min(plan.nx - 1, static_cast<int>((x - plan.loX) * inv));
    const int cy = std::min(plan.ny - 1, static_cast<int>((y - plan.loY) * inv));
    const int c = cy * plan.nx + cx;
    cache.cellOf[k] = c;
    ++start[c + 1];
  }
  for (int c = 0; c < cells; ++c) {
    start[c + 1] += start[c];
    cache.cellFill[c] = start[c];
  }
  for (int k = 1; k <= n; ++k) {
    const int at = cache.cellFill[cache.cellOf[k]]++;
    cache.sorted[at] = static_cast<int16_t>(k);
    cache.sortedX[at] = s.X[k];
    cache.sortedY[at] = s.Y[k];
  }
}

void SearchGrid(SearchCache& cache, const SimStateRecord& s, const GridPlan& plan,
                const VectorKernels& kernels, double cut, double dd, EarliestPair& earliest) {
  const double cut2 = cut * cut;
  ForEachNeighbourRange(cache, plan, [&](int a, int from, int to) {
    const int found = NearSorted(cache, kernels, a, from, to, cut2);
    for (int e = 0; e < found; ++e)
      EvaluatePair(s, earliest, cache.sorted[a], cache.sorted[cache.nearAt[e]], dd);
    return true;
  });
}

// The rings: the pairs that can be due now first, then rings out to the times 4, 16, 64 ...
// times later, each settling the step if it holds a time below its bound, out to the grid's
// cell (beyond it the neighbouring cells hold no longer every pair) or the step's cut.
bool SearchRings(SearchCache& cache, const SimStateRecord& s, const GridPlan& plan,
                 const VectorKernels& kernels, const Bounds& bounds, double dd,
                 EarliestPair& earliest) {
  double radius2[kMaxRings];
  std::fill(radius2, radius2 + kMaxRings, std::numeric_limits<double>::infinity());
  double bound[kMaxRings];  // time below which ring k settles the step [time]
  bool settlesAll[kMaxRings];
  int rings = 0;
  for (double T = kDueNow; rings < kMaxRings; T *= 4.0) {
    double radius = Reach(bounds, T);
    bool last = rings == kMaxRings - 1;
    bool all = false;
    if (T >= s.StepTimeMax || radius >= bounds.cut) {
      T = s.StepTimeMax;
      radius = bounds.cut;
      all = true;
    }
    if (radius >= plan.cell) {
      // The time whose reach is the cell, a little less for the rounding of this formula.
      radius = plan.cell;
      T = (plan.cell / (1.0 + kCutMargin) - bounds.diameter) / bounds.speed * (1.0 - 1e-9);
      all = false;
      last = true;
    }
    radius2[rings] = radius * radius;
    bound[rings] = T;
    settlesAll[rings] = all;
    cache.ringPairs[rings] = 0;
    ++rings;
    if (all || last) break;
  }

  // First only the pairs that can be due now: at long step times nearly every step has one
  // (a long flight leaves overlapping pairs), and then the step is settled.
  const double due2 = radius2[0];
  ForEachNeighbourRange(cache, plan, [&](int a, int from, int to) {
    const double x = cache.sortedX[a], y = cache.sortedY[a];
    for (int b = from; b < to; ++b) {
      const double dx = x - cache.sortedX[b];
      const double dy = y - cache.sortedY[b];
      if (dx * dx + dy * dy < due2)
        EvaluatePair(s, earliest, cache.sorted[a], cache.sorted[b], dd);
    }
    return true;
  });
  if (settlesAll[0] || earliest.t < bound[0]) return true;

  const double outer2 = radius2[rings - 1];
  const bool fits = ForEachNeighbourRange(cache, plan, [&](int a, int from, int to) {
    const int found = NearSorted(cache, kernels, a, from, to, outer2);
    for (int e = 0; e < found; ++e) {
      // The ring: how many inner radii the pair lies beyond (counted without branches).
      const double r2 = cache.nearD2[e];
      int k = 0;
      for (int r = 0; r < kMaxRings - 1; ++r) k += r2 >= radius2[r];
      int& count = cache.ringPairs[k];
      if (count == kMaxRingPairs) return false;
      cache.ringA[k][count] = static_cast<int16_t>(a);
      cache.ringB[k][count] = static_cast<int16_t>(cache.nearAt[e]);
      ++count;
    }
    return true;
  });
  if (!fits) return false;

  for (int k = 1; k < rings; ++k) {  // ring 0 was examined above
    for (int e = 0; e < cache.ringPairs[k]; ++e)
      EvaluatePair(s, earliest, cache.sorted[cache.ringA[k][e]],
                   cache.sorted[cache.ringB[k][e]], dd);
    if (settlesAll[k] || earliest.t < bound[k]) return true;
  }
  return false;
}

void BuildList(SearchCache& cache, const SimStateRecord& s, const GridPlan& plan,
               const VectorKernels& kernels, double reach, double cut, double dd,
               EarliestPair& earliest) {
  NeighbourList& list = cache.list;
  const double reach2 = reach * reach, cut2 = cut * cut;
  list.molecules = s.NumMolecules;
  list.reach = reach;
  list.pairs = 0;
  ForEachNeighbourRange(cache, plan, [&](int a, int from, int to) {
    const int found = NearSorted(cache, kernels, a, from, to, reach2);
    for (int e = 0; e < found; ++e) {
      const int p = cache.sorted[a], q = cache.sorted[cache.nearAt[e]];
      if (list.pairs < kMaxPairs) {
        list.first[list.pairs] = static_cast<int16_t>(std::min(p, q));
        list.second[list.pairs] = static_cast<int16_t>(std::max(p, q));
        ++list.pairs;
      } else {
        list.molecules = 0;  // too many pairs to keep; this step is still searched in full
      }
      if (cache.nearD2[e] < cut2) EvaluatePair(s, earliest, p, q, dd);
    }
    return true;
  });
  list.builtPairs = list.pairs;
  std::copy(s.X.Data(), s.X.Data() + s.NumMolecules, list.x0);
  std::copy(s.Y.Data(), s.Y.Data() + s.NumMolecules, list.y0);
}

double ListAllowance(const NeighbourList& list, const Bounds& bounds) {
  // Slack for the rounding of the centres and of the distances compared.
  const double slack = 1e-12 * (1.0 + bounds.largest);
  return (list.reach * (1.0 - 1e-12) - bounds.cut) / 2.0 - slack;
}

int LooseMolecules(SearchCache& cache, const SimStateRecord& s, const Bounds& bounds,
                   const VectorKernels& kernels, const CarriedScan* carried) {
  const NeighbourList& list = cache.list;
  if (list.molecules != s.NumMolecules) return -1;
  const double allowed = ListAllowance(list, bounds);
  if (!(allowed > 0)) return -1;
  const double allowed2 = allowed * allowed;
  int loose = 0;
  // A molecule the flight did not watch is within its watch, and so within this allowance
  // too; those it watched are all kept, in ascending order.
  if (WatchServes(carried, allowed2)) {
    for (int e = 0; e < carried->count; ++e) {
      if (!(carried->d2[e] <= allowed2)) {
        if (loose == kMaxLoose) return -1;
        cache.loose[loose++] = carried->at[e];
      }
    }
    return loose;
  }
  const int done =
      kernels.loose(s, list.x0, list.y0, allowed2, cache.loose, loose, kMaxLoose);
  if (done < 0) return -1;
  for (int k = done + 1; k <= s.NumMolecules; ++k) {
    const double dx = s.X[k] - list.x0[k - 1];
    const double dy = s.Y[k] - list.y0[k - 1];
    if (!(dx * dx + dy * dy <= allowed2)) {
      if (loose == kMaxLoose) return -1;
      cache.loose[loose++] = k;
    }
  }
  return loose;
}

bool RepairList(SearchCache& cache, const SimStateRecord& s, const VectorKernels& kernels,
                int loose) {
  NeighbourList& list = cache.list;
  const double reach2 = list.reach * list.reach;
  const int longest = std::min(kMaxPairs, 2 * list.builtPairs + kRepairPairs);
  for (int l = 0; l < loose; ++l) {
    const int k = cache.loose[l];
    // Against the anchors, as the build compares them: a pair left out then has anchors at
    // least reach apart, whatever the other molecule did since.
    const int found = kernels.near(list.x0, list.y0, s.X[k], s.Y[k], 0, s.NumMolecules,
                                   reach2, cache.nearAt, cache.nearD2);
    if (list.pairs + found > longest) return false;
    for (int e = 0; e < found; ++e) {
      const int j = cache.nearAt[e] + 1;
      if (j == k) continue;
      // A pair listed twice is offered the same time twice: harmless.
      list.first[list.pairs] = static_cast<int16_t>(std::min(j, k));
      list.second[list.pairs] = static_cast<int16_t>(std::max(j, k));
      ++list.pairs;
    }
    list.x0[k - 1] = s.X[k];
    list.y0[k - 1] = s.Y[k];
  }
  return true;
}

void SearchList(const SearchCache& cache, const SimStateRecord& s, double cut, double dd,
                EarliestPair& earliest) {
  const NeighbourList& list = cache.list;
  const double cut2 = cut * cut;
  for (int e = 0; e < list.pairs; ++e) {
    const int i = list.first[e], j = list.second[e];
    const double dx = s.X[i] - s.X[j];
    const double dy = s.Y[i] - s.Y[j];
    if (dx * dx + dy * dy < cut2) EvaluatePair(s, earliest, i, j, dd);
  }
}

}  // namespace fast_search
