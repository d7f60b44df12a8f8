// The loops of vector_kernels.h, written once for any vector width.
//
// A file that includes this one first defines HS_SIMD_TARGET (the function attribute that
// enables its vector set, or nothing where the whole build has it) and a vector set V:
//
//   struct V {
//     static constexpr int kLanes;                 // 64-bit lanes per vector
//     using Real = ...;                            // kLanes 64-bit floats
//     using Mask = ...;                            // one flag per lane
//     static Real Set1(double);                    // every lane the same
//     static Real Load(const double*);             // kLanes consecutive values, unaligned
//     static void Store(double*, Real);            // the same, back
//     static Real Add(Real, Real), Sub(Real, Real), Mul(Real, Real), Div(Real, Real);
//     static Real Sqrt(Real);
//     static Real Negate(Real);                    // the sign bit flipped, as unary minus
//     static Real Abs(Real);                       // the sign bit cleared
//     static Real RoundToFloat(Real);              // each lane rounded to a 32-bit float, back
//     static Mask Less(Real a, Real b);            // a < b; false where either is NaN
//     static Mask LessEqual(Real a, Real b);       // a <= b; false where either is NaN
//     static Mask NotLess(Real a, Real b);         // !(a < b); true where either is NaN
//     static Mask And(Mask, Mask), Or(Mask, Mask);
//     static int Bits(Mask);                       // lane k in bit k
//     static Mask FromBits(int);                   // the reverse of Bits
//     static Real Select(Mask m, Real a, Real b);  // a where m, else b
//   };
//
// A set may also define Lesser(a, b) and Greater(a, b) (a < b ? a : b, and a < b ? b : a,
// lane by lane, NaNs and signed zeros included) where it has one instruction of exactly that
// meaning (WebAssembly's pmin and pmax; its compare and bitselect take four).
//
// and then fills a VectorKernels table with the instantiations below. Every member is an
// IEEE operation of its own (no fused multiply-add), so each lane computes exactly what the
// scalar code computes, with the same operations in the same order. Storage is 0-based
// here: Data()[k - 1] is molecule k.

#include <limits>

#include "core/vector_kernels.h"

namespace vector_kernels {
namespace {

// a < b ? a : b, lane by lane.
template <class V>
HS_SIMD_TARGET typename V::Real Lesser(typename V::Real a, typename V::Real b) {
  if constexpr (requires { V::Lesser(a, b); }) {
    return V::Lesser(a, b);
  } else {
    return V::Select(V::Less(a, b), a, b);
  }
}

// a < b ? b : a, lane by lane.
template <class V>
HS_SIMD_TARGET typename V::Real Greater(typename V::Real a, typename V::Real b) {
  if constexpr (requires { V::Greater(a, b); }) {
    return V::Greater(a, b);
  } else {
    return V::Select(V::Less(a, b), b, a);
  }
}

// AdvanceMolecule and WrapPosition for kLanes molecules at a time. The wrap takes the lower
// bound's shift where both bounds are passed, as the second assignment of WrapPosition wins.
template <class V>
HS_SIMD_TARGET int AdvanceBody(SimStateRecord& s, double t) {
  using Real = typename V::Real;
  const int n = s.NumMolecules;
  double* x = s.X.Data();
  double* y = s.Y.Data();
  const double* vx = s.Vx.Data();
  const double* vy = s.Vy.Data();
  const double L = s.RoomSize, d = s.Diameter;
  const Real tv = V::Set1(t);
  const Real hi = V::Set1(L + d / 2.0);
  const Real lo = V::Set1(0 - d / 2.0);
  const Real period = V::Set1(L + d);
  int k = 0;
  for (; k + V::kLanes <= n; k += V::kLanes) {
    const Real nx = V::Add(V::Load(x + k), V::Mul(V::Load(vx + k), tv));
    const Real ny = V::Add(V::Load(y + k), V::Mul(V::Load(vy + k), tv));
    V::Store(x + k, V::Select(V::Less(nx, lo), V::Add(nx, period),
                              V::Select(V::Less(hi, nx), V::Sub(nx, period), nx)));
    V::Store(y + k, V::Select(V::Less(ny, lo), V::Add(ny, period),
                              V::Select(V::Less(hi, ny), V::Sub(ny, period), ny)));
  }
  return k;
}

// FoldBounds for kLanes molecules at a time.
template <class V>
HS_SIMD_TARGET int BoundsBody(const SimStateRecord& s, MoleculeBounds& b) {
  using Real = typename V::Real;
  using Mask = typename V::Mask;
  constexpr int kLanes = V::kLanes;
  const int n = s.NumMolecules;
  if (n < kLanes) return 0;
  const double* x = s.X.Data();
  const double* y = s.Y.Data();
  const double* vx = s.Vx.Data();
  const double* vy = s.Vy.Data();
  const Real zero = V::Set1(0.0);
  const Real huge = V::Set1(kSaneHuge);
  const Real tiny = V::Set1(kSaneTiny);
  Real minX = V::Load(x), maxX = minX, minY = V::Load(y), maxY = minY;
  Real maxVx = V::Abs(V::Load(vx)), maxVy = V::Abs(V::Load(vy));
  Mask inRange = V::LessEqual(zero, zero);  // every lane true
  Mask tooSmall = V::Less(zero, zero);      // every lane false
  int k = 0;
  for (; k + kLanes <= n; k += kLanes) {
    const Real px = V::Load(x + k), py = V::Load(y + k);
    const Real ax = V::Abs(V::Load(vx + k)), ay = V::Abs(V::Load(vy + k));
    inRange = V::And(inRange, V::And(V::And(V::LessEqual(V::Abs(px), huge),
                                            V::LessEqual(V::Abs(py), huge)),
                                     V::And(V::LessEqual(ax, huge), V::LessEqual(ay, huge))));
    tooSmall = V::Or(tooSmall, V::Or(V::And(V::Less(zero, ax), V::Less(ax, tiny)),
                                     V::And(V::Less(zero, ay), V::Less(ay, tiny))));
    minX = Lesser<V>(px, minX);
    maxX = Greater<V>(maxX, px);
    minY = Lesser<V>(py, minY);
    maxY = Greater<V>(maxY, py);
    maxVx = Greater<V>(maxVx, ax);
    maxVy = Greater<V>(maxVy, ay);
  }
  b.sane = b.sane && V::Bits(inRange) == (1 << kLanes) - 1 && V::Bits(tooSmall) == 0;
  double l[6][kLanes];
  V::Store(l[0], minX), V::Store(l[1], maxX), V::Store(l[2], minY), V::Store(l[3], maxY);
  V::Store(l[4], maxVx), V::Store(l[5], maxVy);
  for (int lane = 0; lane < kLanes; ++lane) {
    if (l[0][lane] < b.minX) b.minX = l[0][lane];
    if (b.maxX < l[1][lane]) b.maxX = l[1][lane];
    if (l[2][lane] < b.minY) b.minY = l[2][lane];
    if (b.maxY < l[3][lane]) b.maxY = l[3][lane];
    if (b.maxAbsVx < l[4][lane]) b.maxAbsVx = l[4][lane];
    if (b.maxAbsVy < l[5][lane]) b.maxAbsVy = l[5][lane];
  }
  return k;
}

// The molecules whose squared distance from where the list was built is not within
// allowed2 (NaN included), in ascending order.
template <class V>
HS_SIMD_TARGET int LooseBody(const SimStateRecord& s, const double* x0, const double* y0,
                             double allowed2, int* loose, int& count, int maxLoose) {
  using Real = typename V::Real;
  const int n = s.NumMolecules;
  const double* x = s.X.Data();
  const double* y = s.Y.Data();
  const Real a2 = V::Set1(allowed2);
  int k = 0;
  for (; k + V::kLanes <= n; k += V::kLanes) {
    const Real dx = V::Sub(V::Load(x + k), V::Load(x0 + k));
    const Real dy = V::Sub(V::Load(y + k), V::Load(y0 + k));
    const int within = V::Bits(V::LessEqual(V::Add(V::Mul(dx, dx), V::Mul(dy, dy)), a2));
    int out = ~within & ((1 << V::kLanes) - 1);
    while (out != 0) {
      if (count == maxLoose) return -1;
      loose[count++] = k + __builtin_ctz(out) + 1;
      out &= out - 1;
    }
  }
  return k;
}

// The earliest time over all pairs: row i runs over j = i+1..N, kLanes at a time, each
// lane computing PairTime's operations and masking the pairs PairTime skips; the square
// root and the division are taken only when some lane has a pair that meets. Rows are taken
// in ascending order and a row replaces the earliest only with a strictly earlier time, so
// the row kept is the first with that time. While pruning, a later row needs only pairs
// that can beat that time: a block whose pairs are all farther apart than its reach stops
// after the distance (the scalar rest of a row also skips the square root of pairs too late
// for it, PairTime<true>).
template <class V>
HS_SIMD_TARGET EarliestRow EarliestAllPairsBody(const SimStateRecord& s, double dd,
                                                const PairPruning& pruning) {
  using Real = typename V::Real;
  using Mask = typename V::Mask;
  constexpr int kLanes = V::kLanes;
  const int n = s.NumMolecules;
  const double* x = s.X.Data();
  const double* y = s.Y.Data();
  const double* vx = s.Vx.Data();
  const double* vy = s.Vy.Data();
  const Real zero = V::Set1(0.0);
  const Real inf = V::Set1(std::numeric_limits<double>::infinity());
  const Real ddv = V::Set1(dd);
  EarliestRow earliest{std::numeric_limits<float>::infinity(), 0};
  Real reach2 = inf;  // pruning.Reach2(earliest.t) while pruning, +inf otherwise
  // The pairs of row a from b on, kLanes at a time; lanes outside `valid` do not count.
  auto block = [&](int a, int b, Mask valid, Real& rowMin) HS_SIMD_TARGET {
    // The distance first: while pruning, most blocks have no pair near enough to matter.
    const Real dx = V::Sub(V::Set1(x[a]), V::Load(x + b));
    const Real dy = V::Sub(V::Set1(y[a]), V::Load(y + b));
    const Real rsq = V::Add(V::Mul(dx, dx), V::Mul(dy, dy));
    if (pruning.on && V::Bits(V::And(valid, V::Less(rsq, reach2))) == 0) return;
    const Real dvx = V::Sub(V::Set1(vx[a]), V::Load(vx + b));
    const Real dvy = V::Sub(V::Set1(vy[a]), V::Load(vy + b));
    const Real bb = V::Add(V::Mul(dx, dvx), V::Mul(dy, dvy));
    const Real vsq = V::Add(V::Mul(dvx, dvx), V::Mul(dvy, dvy));
    const Real gap = V::Sub(rsq, ddv);
    const Real disc = V::Sub(V::Mul(bb, bb), V::Mul(gap, vsq));
    // b < 0 (false for NaN) and not disc < 0 (true for NaN), as PairTime tests them.
    const Mask meets = V::And(valid, V::And(V::Less(bb, zero), V::NotLess(disc, zero)));
    if (V::Bits(meets) == 0) return;
    const Real q = V::Div(V::Sub(V::Negate(bb), V::Sqrt(disc)), vsq);
    const Real t = V::Select(meets, V::RoundToFloat(q), inf);
    rowMin = Lesser<V>(t, rowMin);
  };
  const Mask all = V::FromBits((1 << kLanes) - 1);
  for (int a = 0; a < n - 1; ++a) {
    Real rowMin = inf;
    int b = a + 1;
    for (; b + kLanes <= n; b += kLanes) block(a, b, all, rowMin);
    float m = std::numeric_limits<float>::infinity();
    if (b < n && n - kLanes > a) {
      // The rest of the row as the last kLanes of the arrays, without the lanes done.
      const int last = n - kLanes;
      block(a, last, V::FromBits(((1 << kLanes) - 1) & ~((1 << (b - last)) - 1)), rowMin);
    } else {
      m = RowTailTime(s, a + 1, b + 1, dd, pruning, earliest.t);
    }
    double lanes[kLanes];
    V::Store(lanes, rowMin);
    for (const double l : lanes)
      if (l < m) m = static_cast<float>(l);  // l is a 32-bit float's value
    if (m < earliest.t) {
      earliest = {m, a + 1};
      if (pruning.on) reach2 = V::Set1(pruning.Reach2(m));
    }
  }
  return earliest;
}

// NearOne for kLanes positions at a time.
template <class V>
HS_SIMD_TARGET int NearBody(const double* xs, const double* ys, double x, double y, int from,
                            int to, double r2, int* at, double* d2) {
  using Real = typename V::Real;
  const Real xv = V::Set1(x), yv = V::Set1(y), r2v = V::Set1(r2);
  int count = 0;
  int b = from;
  for (; b + V::kLanes <= to; b += V::kLanes) {
    const Real dx = V::Sub(xv, V::Load(xs + b));
    const Real dy = V::Sub(yv, V::Load(ys + b));
    const Real q = V::Add(V::Mul(dx, dx), V::Mul(dy, dy));
    int bits = V::Bits(V::Less(q, r2v));
    if (bits == 0) continue;
    double lanes[V::kLanes];
    V::Store(lanes, q);
    while (bits != 0) {
      const int lane = __builtin_ctz(bits);
      at[count] = b + lane;
      d2[count] = lanes[lane];
      ++count;
      bits &= bits - 1;
    }
  }
  for (; b < to; ++b) NearOne(xs, ys, x, y, b, r2, at, d2, count);
  return count;
}

template <class V>
constexpr VectorKernels KernelsOf(VectorLevel level) {
  return {level,        AdvanceBody<V>,          BoundsBody<V>,
          LooseBody<V>, EarliestAllPairsBody<V>, NearBody<V>};
}

}  // namespace
}  // namespace vector_kernels
