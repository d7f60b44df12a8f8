// The scalar set of the step's loops, and the choice of the widest set the processor has.
#include "core/vector_kernels.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "core/flight.h"

namespace {

// Like the other molecule loops of this set, it handles all of them and returns N, which leaves
// the caller no remainder.
int AdvanceScalar(SimStateRecord& s, double t) {
  for (int k = 1; k <= s.NumMolecules; ++k) AdvanceMolecule(k, t);
  return s.NumMolecules;
}

int BoundsScalar(const SimStateRecord& s, MoleculeBounds& bounds) {
  for (int k = 1; k <= s.NumMolecules; ++k) FoldBounds(s, k, bounds);
  return s.NumMolecules;
}

int LooseScalar(const SimStateRecord& s, const double* x0, const double* y0, double allowed2,
                int* loose, int& count, int maxLoose) {
  for (int k = 1; k <= s.NumMolecules; ++k) {
    const double dx = s.X[k] - x0[k - 1];
    const double dy = s.Y[k] - y0[k - 1];
    // Negated so that a NaN distance counts as loose.
    if (!(dx * dx + dy * dy <= allowed2)) {
      // Tested before the store, so loose never needs more than maxLoose entries: with maxLoose 2
      // and count starting at 0, the third loose molecule returns -1 and count stays 2.
      if (count == maxLoose) return -1;
      loose[count++] = k;
    }
  }
  return s.NumMolecules;
}

int AdvanceScanScalar(SimStateRecord& s, double t, MoleculeBounds& bounds, AnchorWatch& watch) {
  AdvanceScanFrom(s, 1, t, bounds, watch);
  return s.NumMolecules;
}

int VelocityChangesScalar(const SimStateRecord& s, double* change) {
  for (int k = 1; k <= s.NumMolecules; ++k) change[k - 1] = VelocityChange(s, k);
  return s.NumMolecules;
}

// Each row is given the best time so far, so with pruning on, later rows can leave out more pairs.
// The strict comparison keeps the lowest row on a tie: times 0.5, 0.3, 0.3 in rows 1 to 3 give row
// 2. With fewer than two molecules the result stays +inf and row 0.
EarliestRow EarliestAllPairsScalar(const SimStateRecord& s, double dd,
                                   const PairPruning& pruning) {
  EarliestRow earliest{std::numeric_limits<float>::infinity(), 0};
  for (int i = 1; i <= s.NumMolecules - 1; ++i) {
    const float m = RowTailTime(s, i, i + 1, dd, pruning, earliest.t);
    if (m < earliest.t) earliest = {m, i};
  }
  return earliest;
}

// NearOne writes a position before counting it, so at and d2 need room for to - from entries even
// when few are near.
int NearScalar(const double* xs, const double* ys, double x, double y, int from, int to,
               double r2, int* at, double* d2) {
  int count = 0;
  for (int b = from; b < to; ++b) NearOne(xs, ys, x, y, b, r2, at, d2, count);
  return count;
}

// Entries follow the field order of VectorKernels. The full scan also serves as
// advanceScanCentres, and skipVelocityCandidates is null, so a caller must check it before
// calling.
constexpr VectorKernels kScalar = {VectorLevel::Scalar,   AdvanceScalar,
                                   BoundsScalar,          LooseScalar,
                                   AdvanceScanScalar,     AdvanceScanScalar,
                                   VelocityChangesScalar,
                                   nullptr,               EarliestAllPairsScalar,
                                   NearScalar};

#if defined(__x86_64__) || defined(__i386__)
bool Has(VectorLevel level) {
  switch (level) {
    case VectorLevel::Avx512: return __builtin_cpu_supports("avx512f");
    case VectorLevel::Avx2: return __builtin_cpu_supports("avx2");
    default: return true;  // SSE2 is part of x86-64
  }
}
#endif

}  // namespace

// The flight comes first in each turn because the bounds and the watch read the centre it has just
// stored.
void AdvanceScanFrom(SimStateRecord& s, int from, double t, MoleculeBounds& bounds,
                     AnchorWatch& watch) {
  for (int k = from; k <= s.NumMolecules; ++k) {
    AdvanceMolecule(k, t);
    FoldBounds(s, k, bounds);
    WatchOne(s, k, watch);
  }
}

namespace {

VectorLevel WidestOfProcessor() {
#if defined(__x86_64__) || defined(__i386__)
  return Has(VectorLevel::Avx512) ? VectorLevel::Avx512
         : Has(VectorLevel::Avx2) ? VectorLevel::Avx2
                                  : VectorLevel::Sse2;
#elif defined(__EMSCRIPTEN__)
  return VectorLevel::Sse2;
#else
  return VectorLevel::Scalar;
#endif
}

}  // namespace

// A cap can only lower the level, by enum order: "avx2" on an AVX-512 processor gives Avx2, while
// "avx512" on an AVX2 one leaves Avx2.
VectorLevel VectorLevelCap(const char* name, VectorLevel widest) {
  if (name == nullptr) return widest;
  for (const VectorLevel level :
       {VectorLevel::Scalar, VectorLevel::Sse2, VectorLevel::Avx2, VectorLevel::Avx512}) {
    // The two-lane level answers to "sse2" in every build, also where it is WebAssembly's.
    const bool named = std::strcmp(name, VectorLevelName(level)) == 0 ||
                       (level == VectorLevel::Sse2 && std::strcmp(name, "sse2") == 0);
    if (named) return level < widest ? level : widest;
  }
  return widest;
}

VectorLevel BestVectorLevel() {
  static const VectorLevel best = VectorLevelCap(std::getenv("HS_VECTOR"), WidestOfProcessor());
  return best;
}

const char* VectorLevelName(VectorLevel level) {
  switch (level) {
    case VectorLevel::Avx512: return "avx512";
    case VectorLevel::Avx2: return "avx2";
#if defined(__EMSCRIPTEN__)
    case VectorLevel::Sse2: return "simd128";
#else
    case VectorLevel::Sse2: return "sse2";
#endif
    case VectorLevel::Scalar: return "scalar";
  }
  return "?";
}

const VectorKernels& KernelsAt(VectorLevel level) {
  // Keeps a request from reaching instructions the processor lacks; an HS_VECTOR cap lowers
  // explicit requests too.
  if (level > BestVectorLevel()) level = BestVectorLevel();
#if defined(__x86_64__) || defined(__i386__)
  switch (level) {
    case VectorLevel::Avx512: return Avx512Kernels();
    case VectorLevel::Avx2: return Avx2Kernels();
    case VectorLevel::Sse2: return Sse2Kernels();
    case VectorLevel::Scalar: break;
  }
#elif defined(__EMSCRIPTEN__)
  if (level != VectorLevel::Scalar) return Wasm128Kernels();
#endif
  // Reached for Scalar, and for any level on platforms without a vector branch above.
  return kScalar;
}
