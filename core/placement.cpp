#include "core/placement.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "core/sim_state.h"

namespace {

// True when (x, y) is farther than Diameter from every molecule 1..i-1. The distances are
// plain Euclidean ones between stored coordinates: placement ignores the joined edges.
// The square root is taken only where the squared distance is within a relative 1e-7 of
// Diameter squared, far more than the rounding of either: elsewhere the comparison of the
// squares gives the same answer.
bool IsFreePosition(int i, double x, double y) {
  const SimStateRecord& s = SimState;
  const double d = s.Diameter;
  const bool squares = d >= 1e-100 && d <= 1e100;
  const double dd = d * d;
  const double surelyFar = dd * (1 + 1e-7), surelyNear = dd * (1 - 1e-7);
  for (int j = 1; j <= i - 1; ++j) {
    const double dx = x - s.X[j];
    const double dy = y - s.Y[j];
    const double q = dx * dx + dy * dy;
    if (squares && q > surelyFar) continue;
    if (squares && q < surelyNear) return false;
    const double distance = std::sqrt(q);
    if (distance <= d) return false;
  }
  return true;
}

// Whether squared speed q belongs to a speed strictly between 0.999 and 1.0: the square
// root is monotonic and exact at 1, so only a q from 0.998 (whose root is 0.998999...) up
// to below 1 needs it. InSpeedBand is that first test.
bool InSpeedBand(double q) { return q >= 0.998 && q < 1.0; }
bool IsStartingSpeed(double q) {
  const double speed = std::sqrt(q);
  return 0.999 < speed && speed < 1.0;
}

// The generator k draws ahead of a seed: seed_k = a * seed + c (mod 2^32), for k = 0..8.
struct Jump {
  uint32_t a, c;
};
constexpr int kBlockDraws = 8;
constexpr std::array<Jump, kBlockDraws + 1> MakeJumps() {
  std::array<Jump, kBlockDraws + 1> jumps{};
  jumps[0] = {1u, 0u};
  for (int k = 1; k <= kBlockDraws; ++k)
    jumps[k] = {jumps[k - 1].a * RandomMultiplier,
                jumps[k - 1].c * RandomMultiplier + RandomIncrement};
  return jumps;
}
constexpr std::array<Jump, kBlockDraws + 1> kJumps = MakeJumps();

// Velocity candidates of kPerCandidate draws each, velocity(draws, vx, vy) making one,
// until one has a starting speed; it is stored as molecule i's velocity. These are the very
// draws RandomReal would make one by one, worked out eight at a time from the seed at the
// start of each block (so that they do not wait on each other), and the seed is left after
// the last draw of the candidate taken. About one candidate in 640 is taken.
template <int kPerCandidate, class Velocity>
void DrawStartingVelocity(int i, Velocity velocity) {
  constexpr int kCandidates = kBlockDraws / kPerCandidate;
  static_assert(kBlockDraws % kPerCandidate == 0);
  SimStateRecord& s = SimState;
  for (;;) {
    const uint32_t start = RandomSeed;
    uint32_t seeds[kBlockDraws];
    double draws[kBlockDraws];
    for (int k = 0; k < kBlockDraws; ++k) {
      seeds[k] = kJumps[k + 1].a * start + kJumps[k + 1].c;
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
  for (int i = 1; i <= s.NumMolecules; ++i) {
    long attempts = 0;
    do {
      if (attempts == MaxPositionAttempts) return PlacementResult::NoRoom;
      ++attempts;
      s.X[i] = RandomReal() * s.RoomSize;
      s.Y[i] = RandomReal() * s.RoomSize;
    } while (!IsFreePosition(i, s.X[i], s.Y[i]));
    // The speed test accepts about one candidate in 640 and the generator has full
    // period, so this loop ends quickly and needs no bound.
    DrawStartingVelocity<2>(i, [](const double* r, double& vx, double& vy) {
      vx = r[0] * 2.0 - 1.0;
      vy = r[1] * 2.0 - 1.0;
    });
  }
  return PlacementResult::Placed;
}

// One molecule of an edge line at x = lineX, moving along x with the given sign: y for
// every position candidate, then vx for every velocity candidate.
bool PlaceOnLine(int i, double lineX, double direction) {
  SimStateRecord& s = SimState;
  long attempts = 0;
  do {
    if (attempts == MaxPositionAttempts) return false;
    ++attempts;
    s.X[i] = lineX;
    s.Y[i] = RandomReal() * s.RoomSize;
  } while (!IsFreePosition(i, s.X[i], s.Y[i]));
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
  for (int i = 1; i <= h; ++i) {
    if (!PlaceOnLine(i, 0, 1.0)) return PlacementResult::NoRoom;
  }
  for (int i = h + 1; i <= s.NumMolecules; ++i) {
    if (!PlaceOnLine(i, s.RoomSize, -1.0)) return PlacementResult::NoRoom;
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
