// The all-pairs passes of the fast collision search: the scalar one, and the settling of
// what the vector bodies (collision_pairs.inl) leave open.
#include <limits>

#include "core/collision_fast_parts.h"

namespace fast_search {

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

void AllPairsScalar(SearchCache& cache, SimStateRecord& s, double dd) {
  EveryPairInLoopOrder(s, dd, cache.partner);
}

double RowTail(SimStateRecord& s, int i, int from, double dd) {
  double rowMin = std::numeric_limits<double>::infinity();
  for (int j = from; j <= s.NumMolecules; ++j) {
    float t;
    if (!PairTime(s, i, j, dd, t)) continue;
    if (s.CollTime[j] > t) s.CollTime[j] = t;
    if (rowMin > t) rowMin = t;
  }
  return rowMin;
}

#if HS_FAST_X86
bool HasAvx2() { return __builtin_cpu_supports("avx2"); }
bool HasAvx512() { return __builtin_cpu_supports("avx512f"); }
#else
bool HasAvx2() { return false; }
bool HasAvx512() { return false; }
#endif

// A molecule whose time is zero takes the bits of its lowest partner's time (+0 and -0 tie
// in value, and the vector bodies keep whichever came first in their lanes); the partners
// are unknown, so they stay 0 and the one that is needed is found afterwards.
void VectorisedAllPairs(SimStateRecord& s, CollisionSearch search, double dd) {
#if HS_FAST_X86
  if (search == CollisionSearch::AllPairsAvx512)
    AllPairsAvx512(s, dd);
  else
    AllPairsAvx2(s, dd);
#else
  (void)search;
#endif
  for (int k = 1; k <= s.NumMolecules; ++k) {
    if (s.CollTime[k] != 0) continue;
    float t;
    if (FirstPartnerAt(s, k, 0.0, dd, t) != 0) s.CollTime[k] = t;
  }
}

}  // namespace fast_search
