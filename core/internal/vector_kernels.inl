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
//     static Real FromInt32(const int32_t*);       // kLanes 32-bit integers, converted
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
// meaning (x86's MINPD and MAXPD, WebAssembly's pmin and pmax: a compare and a select take
// two to four).
//
// and then fills a VectorKernels table with the instantiations below. Every member is an
// IEEE operation of its own (no fused multiply-add), so each lane computes exactly what the
// scalar code computes, with the same operations in the same order. Storage is 0-based
// here: Data()[k - 1] is molecule k.

#include <cstdint>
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

// The constants of AdvanceMolecule and WrapPosition for one flight time, in every lane.
template <class V>
struct Flight {
  typename V::Real t, hi, lo, period;
};

template <class V>
HS_SIMD_TARGET Flight<V> FlightOf(const SimStateRecord& s, double t) {
  const double L = s.RoomSize, d = s.Diameter;
  return {V::Set1(t), V::Set1(L + d / 2.0), V::Set1(0 - d / 2.0), V::Set1(L + d)};
}

// AdvanceMolecule and WrapPosition for the kLanes molecules from offset k on, their new
// centres stored and left in px, py. The wrap takes the lower bound's shift where both
// bounds are passed, as the second assignment of WrapPosition wins.
template <class V>
HS_SIMD_TARGET inline void Fly(SimStateRecord& s, int k, const Flight<V>& f,
                               typename V::Real& px, typename V::Real& py) {
  double* x = s.X.Data() + k;
  double* y = s.Y.Data() + k;
  const typename V::Real nx = V::Add(V::Load(x), V::Mul(V::Load(s.Vx.Data() + k), f.t));
  const typename V::Real ny = V::Add(V::Load(y), V::Mul(V::Load(s.Vy.Data() + k), f.t));
  px = V::Select(V::Less(nx, f.lo), V::Add(nx, f.period),
                 V::Select(V::Less(f.hi, nx), V::Sub(nx, f.period), nx));
  py = V::Select(V::Less(ny, f.lo), V::Add(ny, f.period),
                 V::Select(V::Less(f.hi, ny), V::Sub(ny, f.period), ny));
  V::Store(x, px);
  V::Store(y, py);
}

// AdvanceMolecule for kLanes molecules at a time.
template <class V>
HS_SIMD_TARGET int AdvanceBody(SimStateRecord& s, double t) {
  const Flight<V> flight = FlightOf<V>(s, t);
  const int n = s.NumMolecules;
  int k = 0;
  for (; k + V::kLanes <= n; k += V::kLanes) {
    typename V::Real px, py;
    Fly<V>(s, k, flight, px, py);
  }
  return k;
}

// FoldBounds lane by lane: each lane folds the molecules of its place in every block, from
// the first block's values on; Finish folds the lanes into the bounds in lane order.
// FoldBounds's range test (every magnitude at most kSaneHuge, false for NaN) is made once at
// the end on each lane's extremes, which are exact where no value is NaN, with a running sum
// of all values to see a NaN: where every magnitude is at most kSaneHuge the sum of a
// thousand molecules' four stays far below overflow, so a NaN sum means a NaN value (or an
// infinity or huge value, which the extremes refuse as well).
template <class V>
struct BoundsLanes {
  using Real = typename V::Real;
  using Mask = typename V::Mask;
  Real minX, maxX, minY, maxY, maxVx, maxVy, sum;
  Mask tooSmall;

  HS_SIMD_TARGET void Start(Real px, Real py, Real ax, Real ay) {
    const Real zero = V::Set1(0.0);
    minX = maxX = px;
    minY = maxY = py;
    maxVx = ax;
    maxVy = ay;
    sum = zero;
    tooSmall = V::Less(zero, zero);  // every lane false
  }

  HS_SIMD_TARGET void Fold(Real px, Real py, Real ax, Real ay) {
    const Real zero = V::Set1(0.0);
    const Real tiny = V::Set1(kSaneTiny);
    sum = V::Add(sum, V::Add(V::Add(px, py), V::Add(ax, ay)));
    tooSmall = V::Or(tooSmall, V::Or(V::And(V::Less(zero, ax), V::Less(ax, tiny)),
                                     V::And(V::Less(zero, ay), V::Less(ay, tiny))));
    minX = Lesser<V>(px, minX);
    maxX = Greater<V>(maxX, px);
    minY = Lesser<V>(py, minY);
    maxY = Greater<V>(maxY, py);
    maxVx = Greater<V>(maxVx, ax);
    maxVy = Greater<V>(maxVy, ay);
  }

  // Fold without the velocities (left at the zeros Start gave them).
  HS_SIMD_TARGET void FoldCentres(Real px, Real py) {
    sum = V::Add(sum, V::Add(px, py));
    minX = Lesser<V>(px, minX);
    maxX = Greater<V>(maxX, px);
    minY = Lesser<V>(py, minY);
    maxY = Greater<V>(maxY, py);
  }

  HS_SIMD_TARGET void Finish(MoleculeBounds& b) const {
    constexpr int kLanes = V::kLanes;
    const Real huge = V::Set1(kSaneHuge), low = V::Set1(-kSaneHuge);
    const Mask inRange =
        V::And(V::And(V::And(V::LessEqual(low, minX), V::LessEqual(maxX, huge)),
                      V::And(V::LessEqual(low, minY), V::LessEqual(maxY, huge))),
               V::And(V::And(V::LessEqual(maxVx, huge), V::LessEqual(maxVy, huge)),
                      V::LessEqual(sum, sum)));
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
  }
};

// The velocities' magnitudes of the kLanes molecules from offset k on.
template <class V>
HS_SIMD_TARGET inline void Speeds(const SimStateRecord& s, int k, typename V::Real& ax,
                                  typename V::Real& ay) {
  ax = V::Abs(V::Load(s.Vx.Data() + k));
  ay = V::Abs(V::Load(s.Vy.Data() + k));
}

// FoldBounds for kLanes molecules at a time.
template <class V>
HS_SIMD_TARGET int BoundsBody(const SimStateRecord& s, MoleculeBounds& b) {
  using Real = typename V::Real;
  const int n = s.NumMolecules;
  if (n < V::kLanes) return 0;
  const double* x = s.X.Data();
  const double* y = s.Y.Data();
  BoundsLanes<V> lanes;
  Real ax, ay;
  Speeds<V>(s, 0, ax, ay);
  lanes.Start(V::Load(x), V::Load(y), ax, ay);
  int k = 0;
  for (; k + V::kLanes <= n; k += V::kLanes) {
    Speeds<V>(s, k, ax, ay);
    lanes.Fold(V::Load(x + k), V::Load(y + k), ax, ay);
  }
  lanes.Finish(b);
  return k;
}

// The lanes (bit k for lane k) of the kLanes molecules from offset k on whose squared
// distance from their anchors x0, y0 is not within a2 (NaN included), those distances in q.
template <class V>
HS_SIMD_TARGET inline int Beyond(typename V::Real px, typename V::Real py, const double* x0,
                                 const double* y0, int k, typename V::Real a2,
                                 typename V::Real& q) {
  const typename V::Real dx = V::Sub(px, V::Load(x0 + k));
  const typename V::Real dy = V::Sub(py, V::Load(y0 + k));
  q = V::Add(V::Mul(dx, dx), V::Mul(dy, dy));
  return ~V::Bits(V::LessEqual(q, a2)) & ((1 << V::kLanes) - 1);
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
    Real q;
    int out = Beyond<V>(V::Load(x + k), V::Load(y + k), x0, y0, k, a2, q);
    while (out != 0) {
      if (count == maxLoose) return -1;
      loose[count++] = k + __builtin_ctz(out) + 1;
      out &= out - 1;
    }
  }
  return k;
}

// AdvanceBody, BoundsBody on the centres it leaves and, with anchors, the watch of
// AnchorWatch, in one pass: the same bits as the three one after another. Without kSpeeds
// the velocities are not folded: the largest components stay as b has them, and the sum
// that sees a NaN takes the centres only (where every velocity is sane, as the caller that
// keeps them makes sure, the sum of all four is NaN exactly where the centres' is).
template <class V, bool kSpeeds>
HS_SIMD_TARGET int AdvanceScanBody(SimStateRecord& s, double t, MoleculeBounds& b,
                                   AnchorWatch& watch) {
  using Real = typename V::Real;
  constexpr int kLanes = V::kLanes;
  const int n = s.NumMolecules;
  if (n < kLanes) return 0;
  const Flight<V> flight = FlightOf<V>(s, t);
  const Real w2 = V::Set1(watch.within2);
  BoundsLanes<V> lanes;
  Real px, py, ax, ay;
  // Every pass of the loop body, with the first block's values starting the lanes.
  auto pass = [&](int k) HS_SIMD_TARGET {
    Fly<V>(s, k, flight, px, py);
    if constexpr (kSpeeds) {
      Speeds<V>(s, k, ax, ay);
      if (k == 0) lanes.Start(px, py, ax, ay);
      lanes.Fold(px, py, ax, ay);
    } else {
      if (k == 0) lanes.Start(px, py, V::Set1(0.0), V::Set1(0.0));
      lanes.FoldCentres(px, py);
    }
    if (watch.x0 == nullptr) return;
    Real q;
    int out = Beyond<V>(px, py, watch.x0, watch.y0, k, w2, q);
    if (out == 0) return;
    double d2[kLanes];
    V::Store(d2, q);
    for (; out != 0; out &= out - 1) WatchAt(watch, k + __builtin_ctz(out) + 1, d2[__builtin_ctz(out)]);
  };
  int k = 0;
  for (; k + kLanes <= n; k += kLanes) pass(k);
  lanes.Finish(b);
  return k;
}

// VelocityChange for kLanes molecules at a time.
template <class V>
HS_SIMD_TARGET int VelocityChangesBody(const SimStateRecord& s, double* change) {
  using Real = typename V::Real;
  const int n = s.NumMolecules;
  int k = 0;
  for (; k + V::kLanes <= n; k += V::kLanes) {
    const Real ddx = V::Sub(V::Load(s.Vx0.Data() + k), V::Load(s.Vx.Data() + k));
    const Real ddy = V::Sub(V::Load(s.Vy0.Data() + k), V::Load(s.Vy.Data() + k));
    V::Store(change + k, V::Sqrt(V::Add(V::Mul(ddx, ddx), V::Mul(ddy, ddy))));
  }
  return k;
}

// Placement's velocity candidates (two draws each, vx = 2 r1 - 1, vy = 2 r2 - 1 with the
// generator's numbers r), kLanes at a time: whole blocks whose squared speeds all lie outside
// [lo, hi) are passed over, the seed advanced past them.
template <class V>
HS_SIMD_TARGET void SkipVelocityCandidatesBody(uint32_t& seed, double lo, double hi) {
  using Real = typename V::Real;
  constexpr int kLanes = V::kLanes;
  static constexpr RandomJumps<2 * kLanes> jumps;
  const Real scale = V::Set1(1.0 / 2147483648.0), two = V::Set1(2.0), one = V::Set1(1.0);
  const Real low = V::Set1(lo), high = V::Set1(hi);
  for (;;) {
    int32_t sx[kLanes], sy[kLanes];
    for (int m = 0; m < kLanes; ++m) {
      sx[m] = static_cast<int32_t>(jumps.a[2 * m + 1] * seed + jumps.c[2 * m + 1]);
      sy[m] = static_cast<int32_t>(jumps.a[2 * m + 2] * seed + jumps.c[2 * m + 2]);
    }
    // RandomRealOf: the magnitude of the seed read as a signed number, over 2^31.
    const Real vx = V::Sub(V::Mul(V::Mul(V::Abs(V::FromInt32(sx)), scale), two), one);
    const Real vy = V::Sub(V::Mul(V::Mul(V::Abs(V::FromInt32(sy)), scale), two), one);
    const Real q = V::Add(V::Mul(vx, vx), V::Mul(vy, vy));
    if (V::Bits(V::And(V::LessEqual(low, q), V::Less(q, high))) != 0) return;
    seed = jumps.a[2 * kLanes] * seed + jumps.c[2 * kLanes];
  }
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
  return {level,
          AdvanceBody<V>,
          BoundsBody<V>,
          LooseBody<V>,
          AdvanceScanBody<V, true>,
          AdvanceScanBody<V, false>,
          VelocityChangesBody<V>,
          SkipVelocityCandidatesBody<V>,
          EarliestAllPairsBody<V>,
          NearBody<V>};
}

}  // namespace
}  // namespace vector_kernels
