// The all-pairs pass of the fast collision search, written once for any vector width.
//
// A file that includes this one first defines HS_PAIRS_TARGET (the function attribute that
// enables its vector set, or nothing where the whole build has it) and a vector set V:
//
//   struct V {
//     static constexpr int kLanes;             // 64-bit lanes per vector
//     using Real = ...;                        // kLanes 64-bit floats
//     using Mask = ...;                        // one flag per lane
//     static Real Set1(double);                // every lane the same
//     static Real Load(const double*);         // kLanes consecutive values, unaligned
//     static void Store(double*, Real);        // the same, back
//     static Real Add(Real, Real), Sub(Real, Real), Mul(Real, Real), Div(Real, Real);
//     static Real Sqrt(Real);
//     static Real Negate(Real);                // the sign bit flipped, as unary minus
//     static Real RoundToFloat(Real);          // each lane rounded to a 32-bit float and back
//     static Mask Less(Real a, Real b);        // a < b; false where either is NaN
//     static Mask NotLess(Real a, Real b);     // !(a < b); true where either is NaN
//     static Mask And(Mask, Mask);
//     static int Bits(Mask);                   // lane k in bit k
//     static Real Select(Mask m, Real a, Real b);  // a where m, else b
//   };
//
// and then calls AllPairsBody<V>(s, dd). Every member is an IEEE operation of its own (no
// fused multiply-add), so each lane computes its pair's time with exactly the operations of
// PairTime, in the same order.
//
// Row i runs over j = i+1..N kLanes at a time: the lanes mask the pairs PairTime skips,
// lower CollTime[j] where the time is smaller (rows are taken in ascending i, as
// CollisionStep does) and keep the row's minimum for CollTime[i]. The square root and the
// division are taken only when some lane has a pair that meets. Storage is 0-based here:
// Data()[k - 1] is molecule k.

#include <limits>

#include "core/collision_fast_parts.h"

namespace fast_search {
namespace {

template <class V>
HS_PAIRS_TARGET void AllPairsBody(SimStateRecord& s, double dd) {
  using Real = typename V::Real;
  using Mask = typename V::Mask;
  constexpr int kLanes = V::kLanes;
  const int n = s.NumMolecules;
  const double* x = s.X.Data();
  const double* y = s.Y.Data();
  const double* vx = s.Vx.Data();
  const double* vy = s.Vy.Data();
  double* ct = s.CollTime.Data();
  const Real zero = V::Set1(0.0);
  const Real inf = V::Set1(std::numeric_limits<double>::infinity());
  const Real ddv = V::Set1(dd);
  for (int a = 0; a < n - 1; ++a) {
    const Real xi = V::Set1(x[a]);
    const Real yi = V::Set1(y[a]);
    const Real vxi = V::Set1(vx[a]);
    const Real vyi = V::Set1(vy[a]);
    Real rowMin = inf;
    int b = a + 1;
    for (; b + kLanes <= n; b += kLanes) {
      const Real dvx = V::Sub(vxi, V::Load(vx + b));
      const Real dvy = V::Sub(vyi, V::Load(vy + b));
      const Real dx = V::Sub(xi, V::Load(x + b));
      const Real dy = V::Sub(yi, V::Load(y + b));
      const Real bb = V::Add(V::Mul(dx, dvx), V::Mul(dy, dvy));
      const Real vsq = V::Add(V::Mul(dvx, dvx), V::Mul(dvy, dvy));
      const Real rsq = V::Add(V::Mul(dx, dx), V::Mul(dy, dy));
      const Real disc = V::Sub(V::Mul(bb, bb), V::Mul(V::Sub(rsq, ddv), vsq));
      // b < 0 (false for NaN) and not disc < 0 (true for NaN), as PairTime tests them.
      const Mask meets = V::And(V::Less(bb, zero), V::NotLess(disc, zero));
      if (V::Bits(meets) == 0) continue;
      const Real q = V::Div(V::Sub(V::Negate(bb), V::Sqrt(disc)), vsq);
      const Real t = V::Select(meets, V::RoundToFloat(q), inf);
      const Real ctj = V::Load(ct + b);
      V::Store(ct + b, V::Select(V::Less(t, ctj), t, ctj));
      rowMin = V::Select(V::Less(t, rowMin), t, rowMin);
    }
    double lanes[kLanes];
    V::Store(lanes, rowMin);
    double m = RowTail(s, a + 1, b + 1, dd);
    for (double l : lanes)
      if (l < m) m = l;
    if (m < ct[a]) ct[a] = m;
  }
}

}  // namespace
}  // namespace fast_search
