#include "core/placement.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/sim_state.h"
#include "core/vector_kernels.h"

namespace {

// Whether (x, y) is within Diameter of molecule j: the plain Euclidean distance between
// stored coordinates (placement ignores the joined edges). The square root is taken only
// where the squared distance is within a relative 1e-7 of Diameter squared, far more than
// the rounding of either: elsewhere the comparison of the squares gives the same answer.
struct Nearness {
  double d, surelyFar, surelyNear;
  bool squares;
  explicit Nearness(double diameter)
      : d(diameter),
        surelyFar(diameter * diameter * (1 + 1e-7)),
        surelyNear(diameter * diameter * (1 - 1e-7)),
        squares(diameter >= 1e-100 && diameter <= 1e100) {}
  bool Near(double x, double y, int j) const {
    const SimStateRecord& s = SimState;
    const double dx = x - s.X[j];
    const double dy = y - s.Y[j];
    const double q = dx * dx + dy * dy;
    if (squares && q > surelyFar) return false;
    if (squares && q < surelyNear) return true;
    return std::sqrt(q) <= d;
  }
};

// The molecules placed so far, filed in square cells at least a little wider than Diameter
// (at most 256 across), so that a candidate is compared only with those of the 3 x 3 cells
// around it: a molecule within Diameter of it lies in one of them. Whether any molecule is
// near does not depend on the order they are looked at, so the answer is the one every
// molecule 1..i-1 gives. A diameter the cells cannot serve (not a normal positive size, or as
// wide as the room) makes one cell, which holds them all.
class PlacedMolecules {
 public:
  PlacedMolecules() : near_(SimState.Diameter) {
    const SimStateRecord& s = SimState;
    const double across = s.RoomSize / (s.Diameter * (1 + 1e-6));
    cells_ = near_.squares && across >= 1 && across < 1e9 ? static_cast<int>(across) : 1;
    if (cells_ > 256) cells_ = 256;
    width_ = cells_ > 1 ? s.RoomSize / cells_ : 1.0;
    first_.assign(static_cast<size_t>(cells_) * cells_, 0);
    next_.assign(static_cast<size_t>(s.NumMolecules) + 1, 0);
  }

  /// True when (x, y) is farther than Diameter from every molecule filed.
  bool Free(double x, double y) const {
    const int cx = Cell(x), cy = Cell(y);
    for (int oy = cy > 0 ? cy - 1 : 0; oy <= cy + 1 && oy < cells_; ++oy) {
      for (int ox = cx > 0 ? cx - 1 : 0; ox <= cx + 1 && ox < cells_; ++ox) {
        for (int j = first_[static_cast<size_t>(oy) * cells_ + ox]; j != 0; j = next_[j]) {
          if (near_.Near(x, y, j)) return false;
        }
      }
    }
    return true;
  }

  /// Files molecule i at its place.
  void Add(int i) {
    const int c = Cell(SimState.Y[i]) * cells_ + Cell(SimState.X[i]);
    next_[i] = first_[c];
    first_[c] = i;
  }

 private:
  int Cell(double p) const {
    if (cells_ == 1) return 0;
    const double c = p / width_;
    return c < 0 ? 0 : (c >= cells_ - 1 ? cells_ - 1 : static_cast<int>(c));
  }
  Nearness near_;
  int cells_ = 1;
  double width_ = 1;        // [length]
  std::vector<int> first_;  // per cell: its last molecule filed, or 0
  std::vector<int> next_;   // per molecule: the one filed before it in its cell, or 0
};

// Whether squared speed q belongs to a speed strictly between 0.999 and 1.0: the square
// root is monotonic and exact at 1, so only a q from 0.998 (whose root is 0.998999...) up
// to below 1 needs it. InSpeedBand is that first test.
constexpr double kBandLow = 0.998, kBandHigh = 1.0;
bool InSpeedBand(double q) { return q >= kBandLow && q < kBandHigh; }
bool IsStartingSpeed(double q) {
  const double speed = std::sqrt(q);
  return 0.999 < speed && speed < 1.0;
}

constexpr int kBlockDraws = 8;
constexpr RandomJumps<kBlockDraws> kJumps;

// Velocity candidates of kPerCandidate draws each, velocity(draws, vx, vy) making one,
// until one has a starting speed; it is stored as molecule i's velocity. These are the very
// draws RandomReal would make one by one, worked out eight at a time from the seed at the
// start of each block (so that they do not wait on each other), and the seed is left after
// the last draw of the candidate taken. About one candidate in 640 is taken; skip, where
// given, first passes over whole blocks of candidates none of which is in the speed band
// (the vector set's, for candidates of two draws made as Accidental makes them).
template <int kPerCandidate, class Velocity>
void DrawStartingVelocity(int i, Velocity velocity,
                          void (*skip)(uint32_t&, double, double) = nullptr) {
  constexpr int kCandidates = kBlockDraws / kPerCandidate;
  static_assert(kBlockDraws % kPerCandidate == 0);
  SimStateRecord& s = SimState;
  for (;;) {
    if (skip != nullptr) skip(RandomSeed, kBandLow, kBandHigh);
    const uint32_t start = RandomSeed;
    uint32_t seeds[kBlockDraws];
    double draws[kBlockDraws];
    for (int k = 0; k < kBlockDraws; ++k) {
      seeds[k] = kJumps.a[k + 1] * start + kJumps.c[k + 1];
      draws[k] = RandomRealOf(seeds[k]);
    }
    double vx[kCandidates], vy[kCandidates], q[kCandidates];
    int band = 0;  // candidates whose squared speed needs the square root
    for (int m = 0; m < kCandidates; ++m) {
      velocity(draws + m * kPerCandidate, vx[m], vy[m]);
      q[m] = vx[m] * vx[m] + vy[m] * vy[m];
      band |= InSpeedBand(q[m]) << m;
    }
    for (; band != 0; band &= band - 1) {
      const int m = __builtin_ctz(band);
      if (IsStartingSpeed(q[m])) {
        s.Vx[i] = vx[m];
        s.Vy[i] = vy[m];
        RandomSeed = seeds[(m + 1) * kPerCandidate - 1];
        return;
      }
    }
    RandomSeed = seeds[kBlockDraws - 1];
  }
}

// Why the position loops are bounded: random sequential filling jams long before the room
// or the line is full, so settings the Constants dialog accepts (399 molecules at density
// 1 as an "Edge line", for example) cannot always be placed. Without a bound the program
// would redraw forever; with it, placement gives up on the first molecule that has had
// MaxPositionAttempts candidates rejected. Below the bound the draws are exactly those of
// an unbounded search, so every experiment that can be placed is placed the same way.

// Accidental: x, y for every position candidate, then vx, vy for every velocity candidate.
PlacementResult PlaceAccidental() {
  SimStateRecord& s = SimState;
  PlacedMolecules placed;
  const auto skip = KernelsAt(BestVectorLevel()).skipVelocityCandidates;
  for (int i = 1; i <= s.NumMolecules; ++i) {
    long attempts = 0;
    do {
      if (attempts == MaxPositionAttempts) return PlacementResult::NoRoom;
      ++attempts;
      s.X[i] = RandomReal() * s.RoomSize;
      s.Y[i] = RandomReal() * s.RoomSize;
    } while (!placed.Free(s.X[i], s.Y[i]));
    placed.Add(i);
    // The speed test accepts about one candidate in 640 and the generator has full
    // period, so this loop ends quickly and needs no bound.
    DrawStartingVelocity<2>(
        i,
        [](const double* r, double& vx, double& vy) {
          vx = r[0] * 2.0 - 1.0;
          vy = r[1] * 2.0 - 1.0;
        },
        skip);
  }
  return PlacementResult::Placed;
}

// One molecule of an edge line at x = lineX, moving along x with the given sign: y for
// every position candidate, then vx for every velocity candidate.
bool PlaceOnLine(PlacedMolecules& placed, int i, double lineX, double direction) {
  SimStateRecord& s = SimState;
  long attempts = 0;
  do {
    if (attempts == MaxPositionAttempts) return false;
    ++attempts;
    s.X[i] = lineX;
    s.Y[i] = RandomReal() * s.RoomSize;
  } while (!placed.Free(s.X[i], s.Y[i]));
  placed.Add(i);
  DrawStartingVelocity<1>(i, [direction](const double* r, double& vx, double& vy) {
    vx = direction * std::fabs(r[0] * 2.0 - 1.0);
    vy = 0;
  });
  return true;
}

// Edge line: molecules 1..N/2 on the left edge moving +x, the rest (one more for odd N)
// on the right edge moving -x.
PlacementResult PlaceEdgeLine() {
  SimStateRecord& s = SimState;
  const int h = s.NumMolecules / 2;
  PlacedMolecules placed;
  for (int i = 1; i <= h; ++i) {
    if (!PlaceOnLine(placed, i, 0, 1.0)) return PlacementResult::NoRoom;
  }
  for (int i = h + 1; i <= s.NumMolecules; ++i) {
    if (!PlaceOnLine(placed, i, s.RoomSize, -1.0)) return PlacementResult::NoRoom;
  }
  return PlacementResult::Placed;
}

}  // namespace

void ResetExperiment() {
  SimStateRecord& s = SimState;
  s.StepNumber = 0;
  s.CollisionCount = 0;
  for (int k = 1; k <= MaxSamples; ++k) {
    s.GkxHistory[k] = 0;
    s.GkyHistory[k] = 0;
    s.WkHistory[k] = 0;
  }
  for (int slot = 1; slot <= DensitySlots; ++slot) {
    s.PressureCurve[slot] = 0.0;
    s.DensityGrid[slot] = slot / 100.0;
  }
}

PlacementResult PlaceInRoom(PlacementMode mode) {
  const PlacementResult result =
      mode == PlacementMode::Accidental ? PlaceAccidental() : PlaceEdgeLine();
  if (result != PlacementResult::Placed) return result;
  // The pressure measurement compares the velocities against these.
  SimStateRecord& s = SimState;
  for (int i = 1; i <= s.NumMolecules; ++i) {
    s.Vx0[i] = s.Vx[i];
    s.Vy0[i] = s.Vy[i];
  }
  return result;
}
