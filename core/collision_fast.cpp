#include "core/collision_fast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/sim_state.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define HS_FAST_X86 1
#else
#define HS_FAST_X86 0
#endif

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
// Every pair that is examined gets its time from the very same operations, in the same
// order, as in CollisionStep, so the two forms cannot differ by rounding. Pairs are left
// out only when their time cannot be below StepTimeMax: two centres at distance D with a
// relative speed v cannot touch before (D - Diameter) / v, and the rounding of the time
// formula moves that by far less than the relative margin kCutMargin, as long as no
// intermediate value overflows or becomes subnormal; states where that could happen
// (huge or tiny magnitudes, typically from a data file) take the all-pairs search, which
// is exact for any values.

namespace {

using Limits = std::numeric_limits<double>;

// Relative margin on the distance within which a pair can meet in this step.
constexpr double kCutMargin = 1e-5;
// Magnitudes the distance bound is trusted for: squares and products of such values stay
// normal 64-bit floats.
constexpr double kHuge = 1e30;
constexpr double kTiny = 1e-30;
// Cells on each side of the grid at most, and molecules per cell the grid aims at.
constexpr int kMaxSide = 64;
constexpr double kMoleculesPerCell = 1.0;
// Rooms this small take the scalar all-pairs search: nothing to gain from a grid.
constexpr int kSmallRoom = 24;
// The neighbour list reaches this many cuts; the room must be this many reaches across
// for the list to pay.
constexpr double kReachPerCut = 4.0;
constexpr double kListCellsAcross = 8.0;
// Pairs the neighbour list holds at most, and molecules that may move beyond its allowance
// before it is rebuilt.
constexpr int kMaxPairs = 32768;
constexpr int kMaxLoose = 8;
// A list that has to be rebuilt before it served this many steps does not pay; the
// automatic choice then leaves lists alone for a while.
constexpr int kListMinServed = 3;
constexpr int kListPauseSteps = 50;

// Partner of each molecule's earliest time in the current step; 0 while it has none.
// Kept by the list, the grid and the scalar search; the vectorised one finds the one
// partner it needs afterwards.
Array1<int16_t, MaxMolecules> Partner;

// The grid: molecules sorted by cell, with the coordinates copied in that order so that the
// distance test runs over contiguous memory.
int CellStart[kMaxSide * kMaxSide + 1];
int CellFill[kMaxSide * kMaxSide];
Array1<int, MaxMolecules> CellOf;
int16_t Sorted[MaxMolecules];  // molecule numbers in cell order; position 0 is the first
double SortedX[MaxMolecules];
double SortedY[MaxMolecules];

FastSearch Last = FastSearch::Grid;

// The predicted time of pair (i, j), i < j, exactly as CollisionStep computes it. Returns
// false where CollisionStep skips the pair.
inline bool PairTime(const SimStateRecord& s, int i, int j, double dd, float& t) {
  const double dvx = s.Vx[i] - s.Vx[j];
  const double dvy = s.Vy[i] - s.Vy[j];
  const double dx = s.X[i] - s.X[j];
  const double dy = s.Y[i] - s.Y[j];
  const double b = dx * dvx + dy * dvy;
  if (!(b < 0)) return false;
  const double vsq = dvx * dvx + dvy * dvy;
  const double rsq = dx * dx + dy * dy;
  const double disc = b * b - (rsq - dd) * vsq;
  if (disc < 0) return false;
  t = static_cast<float>((-b - std::sqrt(disc)) / vsq);
  return true;
}

// Offers time t with partner p to molecule k: the lower time wins, a tie the lower partner.
// A time equal to the untouched StepTimeMax does not count (Partner 0), as in CollisionStep.
inline void Offer(SimStateRecord& s, int k, int p, float t) {
  double& ct = s.CollTime[k];
  if (ct > t || (ct == t && p < Partner[k])) {
    ct = t;
    Partner[k] = static_cast<int16_t>(p);
  }
}

inline void EvaluatePair(SimStateRecord& s, int p, int q, double dd) {
  const int i = std::min(p, q);
  const int j = std::max(p, q);
  float t;
  if (PairTime(s, i, j, dd, t)) {
    Offer(s, i, j, t);
    Offer(s, j, i, t);
  }
}

// The lowest partner of molecule k whose predicted time equals value, or 0; its time in t.
int FirstPartnerAt(const SimStateRecord& s, int k, double value, double dd, float& t) {
  const int n = s.NumMolecules;
  for (int p = 1; p <= n; ++p) {
    if (p == k) continue;
    float tp;
    if (PairTime(s, std::min(k, p), std::max(k, p), dd, tp) && tp == value) {
      t = tp;
      return p;
    }
  }
  return 0;
}

// Every pair in the reference's own order, so the strict comparisons alone settle ties.
void AllPairsScalar(SimStateRecord& s, double dd) {
  const int n = s.NumMolecules;
  for (int i = 1; i <= n - 1; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      float t;
      if (!PairTime(s, i, j, dd, t)) continue;
      if (s.CollTime[i] > t) {
        s.CollTime[i] = t;
        Partner[i] = static_cast<int16_t>(j);
      }
      if (s.CollTime[j] > t) {
        s.CollTime[j] = t;
        Partner[j] = static_cast<int16_t>(i);
      }
    }
  }
}

// Scalar remainder of a row of the vectorised searches: pairs (i, j) for j = from..n, in
// the same 0-based storage. Returns the row's smallest time (or +inf).
inline double RowTail(SimStateRecord& s, int i, int from, double dd) {
  double rowMin = Limits::infinity();
  for (int j = from; j <= s.NumMolecules; ++j) {
    float t;
    if (!PairTime(s, i, j, dd, t)) continue;
    if (s.CollTime[j] > t) s.CollTime[j] = t;
    if (rowMin > t) rowMin = t;
  }
  return rowMin;
}

#if HS_FAST_X86
// Vectorised all-pairs searches. Row i runs over j = i+1..N several at a time: each lane
// computes its pair's time with the same IEEE operations as PairTime (no fused multiply-add:
// the functions enable neither FMA nor contraction), masks the pairs PairTime skips, lowers
// CollTime[j] where the time is smaller (rows are taken in ascending i, as CollisionStep
// does) and keeps the row's minimum for CollTime[i]. The square root and the division are
// taken only when some lane has a pair that meets. Storage is 0-based here: Data()[k - 1]
// is molecule k.

__attribute__((target("avx2"))) void AllPairsAvx2(SimStateRecord& s, double dd) {
  const int n = s.NumMolecules;
  const double* x = s.X.Data();
  const double* y = s.Y.Data();
  const double* vx = s.Vx.Data();
  const double* vy = s.Vy.Data();
  double* ct = s.CollTime.Data();
  const __m256d zero = _mm256_setzero_pd();
  const __m256d sign = _mm256_set1_pd(-0.0);
  const __m256d inf = _mm256_set1_pd(Limits::infinity());
  const __m256d ddv = _mm256_set1_pd(dd);
  for (int a = 0; a < n - 1; ++a) {
    const __m256d xi = _mm256_set1_pd(x[a]);
    const __m256d yi = _mm256_set1_pd(y[a]);
    const __m256d vxi = _mm256_set1_pd(vx[a]);
    const __m256d vyi = _mm256_set1_pd(vy[a]);
    __m256d rowMin = inf;
    int b = a + 1;
    for (; b + 4 <= n; b += 4) {
      const __m256d dvx = _mm256_sub_pd(vxi, _mm256_loadu_pd(vx + b));
      const __m256d dvy = _mm256_sub_pd(vyi, _mm256_loadu_pd(vy + b));
      const __m256d dx = _mm256_sub_pd(xi, _mm256_loadu_pd(x + b));
      const __m256d dy = _mm256_sub_pd(yi, _mm256_loadu_pd(y + b));
      const __m256d bb = _mm256_add_pd(_mm256_mul_pd(dx, dvx), _mm256_mul_pd(dy, dvy));
      const __m256d vsq = _mm256_add_pd(_mm256_mul_pd(dvx, dvx), _mm256_mul_pd(dvy, dvy));
      const __m256d rsq = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
      const __m256d disc =
          _mm256_sub_pd(_mm256_mul_pd(bb, bb), _mm256_mul_pd(_mm256_sub_pd(rsq, ddv), vsq));
      // b < 0 (false for NaN) and not disc < 0 (true for NaN), as PairTime tests them.
      const __m256d meets = _mm256_and_pd(_mm256_cmp_pd(bb, zero, _CMP_LT_OQ),
                                          _mm256_cmp_pd(disc, zero, _CMP_NLT_UQ));
      if (_mm256_movemask_pd(meets) == 0) continue;
      const __m256d q = _mm256_div_pd(_mm256_sub_pd(_mm256_xor_pd(bb, sign), _mm256_sqrt_pd(disc)), vsq);
      const __m256d t = _mm256_blendv_pd(inf, _mm256_cvtps_pd(_mm256_cvtpd_ps(q)), meets);
      const __m256d ctj = _mm256_loadu_pd(ct + b);
      _mm256_storeu_pd(ct + b, _mm256_blendv_pd(ctj, t, _mm256_cmp_pd(t, ctj, _CMP_LT_OQ)));
      rowMin = _mm256_blendv_pd(rowMin, t, _mm256_cmp_pd(t, rowMin, _CMP_LT_OQ));
    }
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, rowMin);
    double m = RowTail(s, a + 1, b + 1, dd);
    for (double l : lanes)
      if (l < m) m = l;
    if (m < ct[a]) ct[a] = m;
  }
}

__attribute__((target("avx512f"))) void AllPairsAvx512(SimStateRecord& s, double dd) {
  const int n = s.NumMolecules;
  const double* x = s.X.Data();
  const double* y = s.Y.Data();
  const double* vx = s.Vx.Data();
  const double* vy = s.Vy.Data();
  double* ct = s.CollTime.Data();
  const __m512d zero = _mm512_setzero_pd();
  const __m512d inf = _mm512_set1_pd(Limits::infinity());
  const __m256 infF = _mm256_set1_ps(std::numeric_limits<float>::infinity());
  const __m512d sign = _mm512_set1_pd(-0.0);
  const __m512d ddv = _mm512_set1_pd(dd);
  for (int a = 0; a < n - 1; ++a) {
    const __m512d xi = _mm512_set1_pd(x[a]);
    const __m512d yi = _mm512_set1_pd(y[a]);
    const __m512d vxi = _mm512_set1_pd(vx[a]);
    const __m512d vyi = _mm512_set1_pd(vy[a]);
    __m512d rowMin = inf;
    int b = a + 1;
    for (; b + 8 <= n; b += 8) {
      const __m512d dvx = _mm512_sub_pd(vxi, _mm512_loadu_pd(vx + b));
      const __m512d dvy = _mm512_sub_pd(vyi, _mm512_loadu_pd(vy + b));
      const __m512d dx = _mm512_sub_pd(xi, _mm512_loadu_pd(x + b));
      const __m512d dy = _mm512_sub_pd(yi, _mm512_loadu_pd(y + b));
      const __m512d bb = _mm512_add_pd(_mm512_mul_pd(dx, dvx), _mm512_mul_pd(dy, dvy));
      const __m512d vsq = _mm512_add_pd(_mm512_mul_pd(dvx, dvx), _mm512_mul_pd(dvy, dvy));
      const __m512d rsq = _mm512_add_pd(_mm512_mul_pd(dx, dx), _mm512_mul_pd(dy, dy));
      const __m512d disc =
          _mm512_sub_pd(_mm512_mul_pd(bb, bb), _mm512_mul_pd(_mm512_sub_pd(rsq, ddv), vsq));
      const __mmask8 meets = static_cast<__mmask8>(_mm512_cmp_pd_mask(bb, zero, _CMP_LT_OQ) &
                                                   _mm512_cmp_pd_mask(disc, zero, _CMP_NLT_UQ));
      if (meets == 0) continue;
      // Lanes that do not meet keep +inf throughout.
      const __m512d negB = _mm512_castsi512_pd(
          _mm512_xor_si512(_mm512_castpd_si512(bb), _mm512_castpd_si512(sign)));
      const __m512d root = _mm512_mask_sqrt_pd(zero, meets, disc);
      const __m512d q = _mm512_mask_div_pd(inf, meets, _mm512_sub_pd(negB, root), vsq);
      const __m256 rounded = _mm512_mask_cvtpd_ps(infF, meets, q);
      const __m512d t = _mm512_mask_cvtps_pd(inf, meets, rounded);
      const __m512d ctj = _mm512_loadu_pd(ct + b);
      _mm512_storeu_pd(ct + b, _mm512_mask_blend_pd(_mm512_cmp_pd_mask(t, ctj, _CMP_LT_OQ), ctj, t));
      rowMin = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(t, rowMin, _CMP_LT_OQ), rowMin, t);
    }
    alignas(64) double lanes[8];
    _mm512_store_pd(lanes, rowMin);
    double m = RowTail(s, a + 1, b + 1, dd);
    for (double l : lanes)
      if (l < m) m = l;
    if (m < ct[a]) ct[a] = m;
  }
}

bool HasAvx2() { return __builtin_cpu_supports("avx2"); }
bool HasAvx512() { return __builtin_cpu_supports("avx512f"); }
#else
void AllPairsAvx2(SimStateRecord& s, double dd) { AllPairsScalar(s, dd); }
void AllPairsAvx512(SimStateRecord& s, double dd) { AllPairsScalar(s, dd); }
bool HasAvx2() { return false; }
bool HasAvx512() { return false; }
#endif

// The best vectorised search here, or the scalar one.
FastSearch BestAllPairs() {
  static const FastSearch best = HasAvx512() ? FastSearch::AllPairsAvx512
                                 : HasAvx2() ? FastSearch::AllPairsAvx2
                                             : FastSearch::AllPairsScalar;
  return best;
}

// Cost of one candidate pair of the grid against one pair of the best all-pairs search
// (measured with bench/step_ratio).
double GridPairCost() {
  switch (BestAllPairs()) {
    case FastSearch::AllPairsAvx512: return 6.0;
    case FastSearch::AllPairsAvx2: return 3.0;
    default: return 1.0;
  }
}

// Runs a vectorised search and settles what it leaves open: a molecule whose time is zero
// takes the bits of its lowest partner's time (+0 and -0 tie in value), and the partners
// are unknown, so Partner stays 0 and the one that is needed is found afterwards.
void VectorisedAllPairs(SimStateRecord& s, FastSearch search, double dd) {
  if (search == FastSearch::AllPairsAvx512)
    AllPairsAvx512(s, dd);
  else
    AllPairsAvx2(s, dd);
  for (int k = 1; k <= s.NumMolecules; ++k) {
    if (s.CollTime[k] != 0) continue;
    float t;
    if (FirstPartnerAt(s, k, 0.0, dd, t) != 0) s.CollTime[k] = t;
  }
}

// What one pass over the molecules tells about the state.
struct Bounds {
  bool sane = false;  // magnitudes for which the distance bound holds
  double minX = 0, maxX = 0, minY = 0, maxY = 0;  // box around the actual centres [length]
  double largest = 0; // largest |coordinate| [length]
  double cut = 0;     // distance within which a pair can meet in this step [length]
};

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

// A grid laid over the actual centres, which may lie far outside the room after a change of
// density: cells at least `reach` wide put every pair closer than that into the same or
// neighbouring cells.
struct GridPlan {
  bool usable = false;    // more than three cells across one way at least
  int nx = 0, ny = 0;     // cells along x and y
  double candidates = 0;  // pairs of neighbouring cells
};

GridPlan LayGrid(const SimStateRecord& s, const Bounds& bounds, double reach) {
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
  const int cells = plan.nx * plan.ny;
  const double inv = 1.0 / cell;
  std::fill(CellStart, CellStart + cells + 1, 0);
  for (int k = 1; k <= n; ++k) {
    const int cx = std::min(plan.nx - 1, static_cast<int>((s.X[k] - bounds.minX) * inv));
    const int cy = std::min(plan.ny - 1, static_cast<int>((s.Y[k] - bounds.minY) * inv));
    const int c = cy * plan.nx + cx;
    CellOf[k] = c;
    ++CellStart[c + 1];
  }
  for (int c = 0; c < cells; ++c) {
    CellStart[c + 1] += CellStart[c];
    CellFill[c] = CellStart[c];
  }
  for (int k = 1; k <= n; ++k) {
    const int at = CellFill[CellOf[k]]++;
    Sorted[at] = static_cast<int16_t>(k);
    SortedX[at] = s.X[k];
    SortedY[at] = s.Y[k];
  }

  double candidates = 0;
  for (int a = 0; a < n; ++a) {
    const int c = CellOf[Sorted[a]];
    const int cx = c % plan.nx, cy = c / plan.nx;
    double around = CellStart[c + 1] - a - 1;
    if (cx + 1 < plan.nx) around += CellStart[c + 2] - CellStart[c + 1];
    if (cy + 1 < plan.ny) {
      const int up = c + plan.nx;
      around += CellStart[(cx + 1 < plan.nx ? up + 1 : up) + 1] - CellStart[cx > 0 ? up - 1 : up];
    }
    candidates += around;
  }
  plan.candidates = candidates;
  plan.usable = true;
  return plan;
}

// Calls visit(a, b) for every pair of sorted positions in the same or neighbouring cells,
// once each: the rest of its own cell, the cell to the right and the three cells above.
template <class Visit>
void ForEachNeighbourPair(const SimStateRecord& s, const GridPlan& plan, Visit&& visit) {
  const int nx = plan.nx, ny = plan.ny, n = s.NumMolecules;
  for (int a = 0; a < n; ++a) {
    const int c = CellOf[Sorted[a]];
    const int cx = c % nx, cy = c / nx;
    const int end = CellStart[c + 1];
    for (int b = a + 1; b < end; ++b) visit(a, b);
    if (cx + 1 < nx)
      for (int b = CellStart[c + 1], e = CellStart[c + 2]; b < e; ++b) visit(a, b);
    if (cy + 1 < ny) {
      const int up = c + nx;
      for (int b = CellStart[cx > 0 ? up - 1 : up], e = CellStart[(cx + 1 < nx ? up + 1 : up) + 1];
           b < e; ++b)
        visit(a, b);
    }
  }
}

// The squared distance of sorted positions a and b.
inline double SortedDistance2(int a, int b) {
  const double dx = SortedX[a] - SortedX[b];
  const double dy = SortedY[a] - SortedY[b];
  return dx * dx + dy * dy;
}

// One step's search on a fresh grid: every neighbouring pair within the cut.
void SearchGrid(SimStateRecord& s, const GridPlan& plan, double cut2, double dd) {
  ForEachNeighbourPair(s, plan, [&](int a, int b) {
    if (SortedDistance2(a, b) < cut2) EvaluatePair(s, Sorted[a], Sorted[b], dd);
  });
}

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
NeighbourList List;
// Steps the current list has served since its build; steps to go before a list is tried
// again after one that did not pay.
int ListServed = 0;
int ListPause = 0;
int Loose[kMaxLoose];  // molecules searched against all others in this step

// Builds the list on a grid with cells `reach` wide, evaluating this step's pairs on the way.
void BuildList(SimStateRecord& s, const GridPlan& plan, double reach, double cut2, double dd) {
  const double reach2 = reach * reach;
  List.molecules = s.NumMolecules;
  List.reach = reach;
  List.pairs = 0;
  ForEachNeighbourPair(s, plan, [&](int a, int b) {
    const double r2 = SortedDistance2(a, b);
    if (!(r2 < reach2)) return;
    const int p = Sorted[a], q = Sorted[b];
    if (List.pairs < kMaxPairs) {
      List.first[List.pairs] = static_cast<int16_t>(std::min(p, q));
      List.second[List.pairs] = static_cast<int16_t>(std::max(p, q));
      ++List.pairs;
    } else {
      List.molecules = 0;  // too many pairs to keep; this step is still searched in full
    }
    if (r2 < cut2) EvaluatePair(s, p, q, dd);
  });
  for (int k = 1; k <= s.NumMolecules; ++k) {
    List.x0[k] = s.X[k];
    List.y0[k] = s.Y[k];
  }
}

// The molecules that moved more than the list allows for this step, into Loose; -1 when the
// list cannot serve this step at all.
int LooseMolecules(const SimStateRecord& s, const Bounds& bounds) {
  if (List.molecules != s.NumMolecules) return -1;
  // Slack for the rounding of the centres and of the distances compared.
  const double slack = 1e-12 * (1.0 + bounds.largest);
  const double allowed = (List.reach * (1.0 - 1e-12) - bounds.cut) / 2.0 - slack;
  if (!(allowed > 0)) return -1;
  const double allowed2 = allowed * allowed;
  int loose = 0;
  for (int k = 1; k <= s.NumMolecules; ++k) {
    const double dx = s.X[k] - List.x0[k];
    const double dy = s.Y[k] - List.y0[k];
    if (!(dx * dx + dy * dy <= allowed2)) {
      if (loose == kMaxLoose) return -1;
      Loose[loose++] = k;
    }
  }
  return loose;
}

// One step's search from the list, and the loose molecules against everyone.
void SearchList(SimStateRecord& s, int loose, double cut2, double dd) {
  for (int e = 0; e < List.pairs; ++e) {
    const int i = List.first[e], j = List.second[e];
    const double dx = s.X[i] - s.X[j];
    const double dy = s.Y[i] - s.Y[j];
    if (dx * dx + dy * dy < cut2) EvaluatePair(s, i, j, dd);
  }
  for (int l = 0; l < loose; ++l) {
    const int k = Loose[l];
    for (int p = 1; p <= s.NumMolecules; ++p) {
      const double dx = s.X[k] - s.X[p];
      const double dy = s.Y[k] - s.Y[p];
      // A pair met twice (listed, or both loose) is offered the same time twice: harmless.
      if (p != k && dx * dx + dy * dy < cut2) EvaluatePair(s, k, p, dd);
    }
  }
}

// The end of CollisionStep, shared with it: the earliest molecule, and the collision if it
// is due. J is Partner[I] when the search kept partners, otherwise found now.
void PerformDueCollision(SimStateRecord& s, double dd) {
  const int I = EarliestMolecule();
  if (s.MinCollTime < 0.001 && I != 0) {
    float unused;
    const int J = Partner[I] != 0 ? Partner[I] : FirstPartnerAt(s, I, s.CollTime[I], dd, unused);
    CollidePair(I, J);
  }
}

}  // namespace

void CollisionStepFastWith(FastSearch search) {
  SimStateRecord& s = SimState;
  const int n = s.NumMolecules;
  const double dd = s.Diameter * s.Diameter;
  for (int k = 1; k <= n; ++k) {
    s.CollTime[k] = s.StepTimeMax;
    Partner[k] = 0;
  }

  if (search == FastSearch::AllPairsAvx2 && !HasAvx2()) search = FastSearch::AllPairsScalar;
  if (search == FastSearch::AllPairsAvx512 && !HasAvx512()) search = FastSearch::AllPairsScalar;
  if (search == FastSearch::Auto && n <= kSmallRoom) search = FastSearch::AllPairsScalar;

  if (search == FastSearch::Auto || search == FastSearch::Grid ||
      search == FastSearch::NeighbourList) {
    const Bounds bounds = ScanBounds(s);
    const double cut2 = bounds.cut * bounds.cut;
    const double reach = bounds.cut * kReachPerCut;
    const double width = std::max(bounds.maxX - bounds.minX, bounds.maxY - bounds.minY);
    const bool listFits = bounds.sane && reach * kListCellsAcross <= width;
    const double allPairs = 0.5 * n * (n - 1.0);
    bool listed = false;
    if (ListPause > 0 && search == FastSearch::Auto) {
      --ListPause;
    } else if (listFits && search != FastSearch::Grid) {
      const int loose = LooseMolecules(s, bounds);
      if (loose >= 0) {
        SearchList(s, loose, cut2, dd);
        ++ListServed;
        listed = true;
      } else if (List.molecules != 0 && ListServed < kListMinServed &&
                 search == FastSearch::Auto) {
        // The molecules outrun the list (long flights, wraps far outside the room).
        List.molecules = 0;
        ListPause = kListPauseSteps;
      } else {
        const GridPlan plan = LayGrid(s, bounds, reach);
        if (plan.usable && (search == FastSearch::NeighbourList ||
                            plan.candidates * GridPairCost() < allPairs)) {
          BuildList(s, plan, reach, cut2, dd);
          ListServed = 0;
          listed = true;
        }
      }
    }
    if (listed) {
      search = FastSearch::NeighbourList;
    } else {
      const GridPlan plan = bounds.sane ? LayGrid(s, bounds, bounds.cut) : GridPlan{};
      if (plan.usable && (search == FastSearch::Grid ||
                          plan.candidates * GridPairCost() < allPairs)) {
        SearchGrid(s, plan, cut2, dd);
        search = FastSearch::Grid;
      } else {
        search = BestAllPairs();
      }
    }
  }
  if (search == FastSearch::AllPairsScalar) AllPairsScalar(s, dd);
  if (search == FastSearch::AllPairsAvx2 || search == FastSearch::AllPairsAvx512)
    VectorisedAllPairs(s, search, dd);
  Last = search;

  PerformDueCollision(s, dd);
}

void CollisionStepFast() { CollisionStepFastWith(FastSearch::Auto); }

FastSearch LastFastSearch() { return Last; }

const char* FastVectorLevel() {
  switch (BestAllPairs()) {
    case FastSearch::AllPairsAvx512: return "avx512";
    case FastSearch::AllPairsAvx2: return "avx2";
    default: return "scalar";
  }
}
