// The grid and the neighbour list of the fast collision search: which pairs are near
// enough to be examined at all.
#include <cmath>

#include "core/collision_fast_parts.h"

namespace fast_search {

GridPlan LayGrid(SearchCache& cache, const SimStateRecord& s, const Bounds& bounds,
                 double reach) {
  GridPlan plan;
  const int n = s.NumMolecules;
  const double wx = bounds.maxX - bounds.minX, wy = bounds.maxY - bounds.minY;
  double cell = std::max(reach, std::sqrt(wx * wy * kMoleculesPerCell / n));
  cell = std::max(cell, std::max(wx, wy) / (kMaxSide - 1));
  if (!(cell > 0) || !std::isfinite(cell)) return plan;
  plan.nx = std::min(kMaxSide, static_cast<int>(wx / cell) + 1);
  plan.ny = std::min(kMaxSide, static_cast<int>(wy / cell) + 1);
  // With three cells or fewer across both ways nearly every pair is a neighbour anyway.
  if (plan.nx <= 3 && plan.ny <= 3) return plan;

  // Bin the molecules (counting sort by cell). Rounding in the cell number cannot put two
  // centres closer than `reach` two cells apart: the cell is wider by far more than that.
  int* const start = cache.cellStart;
  const int cells = plan.nx * plan.ny;
  const double inv = 1.0 / cell;
  std::fill(start, start + cells + 1, 0);
  for (int k = 1; k <= n; ++k) {
    const int cx = std::min(plan.nx - 1, static_cast<int>((s.X[k] - bounds.minX) * inv));
    const int cy = std::min(plan.ny - 1, static_cast<int>((s.Y[k] - bounds.minY) * inv));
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

  double candidates = 0;
  for (int a = 0; a < n; ++a) {
    const int c = cache.cellOf[cache.sorted[a]];
    const int cx = c % plan.nx, cy = c / plan.nx;
    double around = start[c + 1] - a - 1;
    if (cx + 1 < plan.nx) around += start[c + 2] - start[c + 1];
    if (cy + 1 < plan.ny) {
      const int up = c + plan.nx;
      around += start[(cx + 1 < plan.nx ? up + 1 : up) + 1] - start[cx > 0 ? up - 1 : up];
    }
    candidates += around;
  }
  plan.candidates = candidates;
  plan.usable = true;
  return plan;
}

namespace {

// Calls visit(a, b) for every pair of sorted positions in the same or neighbouring cells,
// once each: the rest of its own cell, the cell to the right and the three cells above.
template <class Visit>
void ForEachNeighbourPair(const SearchCache& cache, int n, const GridPlan& plan,
                          Visit&& visit) {
  const int nx = plan.nx, ny = plan.ny;
  const int* const start = cache.cellStart;
  for (int a = 0; a < n; ++a) {
    const int c = cache.cellOf[cache.sorted[a]];
    const int cx = c % nx, cy = c / nx;
    const int end = start[c + 1];
    for (int b = a + 1; b < end; ++b) visit(a, b);
    if (cx + 1 < nx)
      for (int b = start[c + 1], e = start[c + 2]; b < e; ++b) visit(a, b);
    if (cy + 1 < ny) {
      const int up = c + nx;
      for (int b = start[cx > 0 ? up - 1 : up], e = start[(cx + 1 < nx ? up + 1 : up) + 1];
           b < e; ++b)
        visit(a, b);
    }
  }
}

// The squared distance of sorted positions a and b.
inline double SortedDistance2(const SearchCache& cache, int a, int b) {
  const double dx = cache.sortedX[a] - cache.sortedX[b];
  const double dy = cache.sortedY[a] - cache.sortedY[b];
  return dx * dx + dy * dy;
}

}  // namespace

void SearchGrid(SearchCache& cache, SimStateRecord& s, const GridPlan& plan, double cut2,
                double dd) {
  ForEachNeighbourPair(cache, s.NumMolecules, plan, [&](int a, int b) {
    if (SortedDistance2(cache, a, b) < cut2)
      EvaluatePair(s, cache, cache.sorted[a], cache.sorted[b], dd);
  });
}

void BuildList(SearchCache& cache, SimStateRecord& s, const GridPlan& plan, double reach,
               double cut2, double dd) {
  NeighbourList& list = cache.list;
  const double reach2 = reach * reach;
  list.molecules = s.NumMolecules;
  list.reach = reach;
  list.pairs = 0;
  ForEachNeighbourPair(cache, s.NumMolecules, plan, [&](int a, int b) {
    const double r2 = SortedDistance2(cache, a, b);
    if (!(r2 < reach2)) return;
    const int p = cache.sorted[a], q = cache.sorted[b];
    if (list.pairs < kMaxPairs) {
      list.first[list.pairs] = static_cast<int16_t>(std::min(p, q));
      list.second[list.pairs] = static_cast<int16_t>(std::max(p, q));
      ++list.pairs;
    } else {
      list.molecules = 0;  // too many pairs to keep; this step is still searched in full
    }
    if (r2 < cut2) EvaluatePair(s, cache, p, q, dd);
  });
  for (int k = 1; k <= s.NumMolecules; ++k) {
    list.x0[k] = s.X[k];
    list.y0[k] = s.Y[k];
  }
}

int LooseMolecules(SearchCache& cache, const SimStateRecord& s, const Bounds& bounds) {
  const NeighbourList& list = cache.list;
  if (list.molecules != s.NumMolecules) return -1;
  // Slack for the rounding of the centres and of the distances compared.
  const double slack = 1e-12 * (1.0 + bounds.largest);
  const double allowed = (list.reach * (1.0 - 1e-12) - bounds.cut) / 2.0 - slack;
  if (!(allowed > 0)) return -1;
  const double allowed2 = allowed * allowed;
  int loose = 0;
  for (int k = 1; k <= s.NumMolecules; ++k) {
    const double dx = s.X[k] - list.x0[k];
    const double dy = s.Y[k] - list.y0[k];
    if (!(dx * dx + dy * dy <= allowed2)) {
      if (loose == kMaxLoose) return -1;
      cache.loose[loose++] = k;
    }
  }
  return loose;
}

void SearchList(SearchCache& cache, SimStateRecord& s, int loose, double cut2, double dd) {
  const NeighbourList& list = cache.list;
  for (int e = 0; e < list.pairs; ++e) {
    const int i = list.first[e], j = list.second[e];
    const double dx = s.X[i] - s.X[j];
    const double dy = s.Y[i] - s.Y[j];
    if (dx * dx + dy * dy < cut2) EvaluatePair(s, cache, i, j, dd);
  }
  for (int l = 0; l < loose; ++l) {
    const int k = cache.loose[l];
    for (int p = 1; p <= s.NumMolecules; ++p) {
      const double dx = s.X[k] - s.X[p];
      const double dy = s.Y[k] - s.Y[p];
      // A pair met twice (listed, or both loose) is offered the same time twice: harmless.
      if (p != k && dx * dx + dy * dy < cut2) EvaluatePair(s, cache, k, p, dd);
    }
  }
}

}  // namespace fast_search
