// The lab's exact engine: collisions worked out by hand, images across the joined edges,
// what the motion keeps, dense starts, agreement with the rescan-everything method, and
// the same run for the same seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/lab/event_discs.h"
#include "core/lab/rescan_discs.h"
#include "tests/support/exact_run.h"

namespace {

DiscStart TwoDiscs(double side, double xa, double ya, double vxa, double vya, double xb,
                   double yb, double vxb, double vyb) {
  DiscStart s;
  s.Side = side;
  s.Diameter = 1.0;
  s.X = {xa, xb};
  s.Y = {ya, yb};
  s.Vx = {vxa, vxb};
  s.Vy = {vya, vyb};
  return s;
}

// One collision of two discs (d = 1, room 10), worked out on paper.
struct HandCase {
  const char* name;
  DiscStart start;
  double time;                    // contact
  double vxa, vya, vxb, vyb;      // velocities after
  double virial;                  // d |dv_a|
};

TEST(EventDiscs, SingleCollisionsMatchTheHandWorkedResults) {
  const HandCase cases[] = {
      // Head on: gap 1, closing speed 2; the velocities are exchanged, |dv| = 2.
      {"head-on", TwoDiscs(10, 3, 5, 1, 0, 5, 5, -1, 0), 0.5, -1, 0, 1, 0, 2},
      // Grazing: B at rest 0.8 above A's path; contact when A's centre is 0.6 short of B's
      // (0.6^2 + 0.8^2 = 1), at x = 4.4, t = 1.4. The normal is (0.6, 0.8) and A's velocity
      // has 0.6 along it, which passes to B: A (1 - 0.36, -0.48), B (0.36, 0.48).
      {"grazing", TwoDiscs(10, 3, 5, 1, 0, 5, 5.8, 0, 0), 1.4, 0.64, -0.48, 0.36, 0.48, 0.6},
      // Across the joined edge at x = 0: the images are 1.2 apart, gap 0.2, closing 2.
      {"edge x", TwoDiscs(10, 0.6, 5, -1, 0, 9.4, 5, 1, 0), 0.1, 1, 0, -1, 0, 2},
      // Across the joined edge at y = 0.
      {"edge y", TwoDiscs(10, 5, 9.4, 0, 1, 5, 0.6, 0, -1), 0.1, 0, -1, 0, 1, 2},
      // Across the corner: images 1.5 * sqrt(2) apart along the diagonal, closing speed 2.
      {"corner", TwoDiscs(10, 0.75, 0.75, -std::sqrt(0.5), -std::sqrt(0.5), 9.25, 9.25,
                          std::sqrt(0.5), std::sqrt(0.5)),
       (1.5 * std::sqrt(2.0) - 1) / 2, std::sqrt(0.5), std::sqrt(0.5), -std::sqrt(0.5),
       -std::sqrt(0.5), 2},
  };
  for (const HandCase& c : cases) {
    SCOPED_TRACE(c.name);
    EventDiscs engine(c.start);
    DiscCollision hit;
    ASSERT_TRUE(engine.NextCollision(hit));
    EXPECT_NEAR(hit.Time, c.time, 1e-12);
    EXPECT_NEAR(engine.Vx(0), c.vxa, 1e-12);
    EXPECT_NEAR(engine.Vy(0), c.vya, 1e-12);
    EXPECT_NEAR(engine.Vx(1), c.vxb, 1e-12);
    EXPECT_NEAR(engine.Vy(1), c.vyb, 1e-12);
    EXPECT_NEAR(hit.Virial, c.virial, 1e-12);
    EXPECT_NEAR(hit.Separation, 1.0, 1e-12);
    EXPECT_EQ(engine.Collisions(), 1);
  }
}

TEST(EventDiscs, DiscsThatMissOrRecedeNeverCollide) {
  // Opposite ways on paths 1.2 apart (passing each other once a lap); on paths exactly a
  // diameter apart (touching once a lap without an impulse); the same velocity; at rest.
  const DiscStart starts[] = {TwoDiscs(10, 2, 5, 1, 0, 8, 6.2, -1, 0),
                              TwoDiscs(10, 2, 5, 1, 0, 8, 6, -1, 0),
                              TwoDiscs(10, 2, 2, 1, 0.3, 5, 5, 1, 0.3),
                              TwoDiscs(10, 2, 2, 0, 0, 5, 5, 0, 0)};
  for (const DiscStart& start : starts) {
    EventDiscs engine(start);
    DiscCollision hit;
    // Moving discs circle the room for ever, crossing cells: none of it is a collision.
    EXPECT_FALSE(engine.NextCollision(hit, 1000.0));
    EXPECT_EQ(engine.Collisions(), 0);
    EXPECT_LE(engine.Time(), 1000.0);
    // Without a limit the search gives up once every disc could have crossed the room
    // QuietCrossings times (here 10 cells), and a further call goes on from there.
    const int64_t before = engine.EventsProcessed();
    EXPECT_FALSE(engine.NextCollision(hit));
    const int64_t quiet = engine.EventsProcessed() - before;
    EXPECT_LE(quiet, EventDiscs::QuietCrossings * 2 * 10 * 2 + 1024);
    EXPECT_FALSE(engine.NextCollision(hit));
    EXPECT_EQ(engine.EventsProcessed() - before, start.Vx[0] != 0.0 ? 2 * quiet : 0);
    EXPECT_EQ(engine.Collisions(), 0);
  }
}

TEST(EventDiscs, ASearchWithoutLimitWaitsForACollisionManyCellsAway) {
  // Head on across most of a wide room (40 cells): many cell exits before the one collision,
  // fewer than the bound.
  EventDiscs engine(TwoDiscs(40, 1, 20, 1, 0, 39.5, 20, 0, 0));
  DiscCollision hit;
  ASSERT_TRUE(engine.NextCollision(hit));
  EXPECT_NEAR(hit.Time, 37.5, 1e-12);
  EXPECT_GT(engine.EventsProcessed(), 30);
}

TEST(EventDiscs, RefusesARoomNarrowerThanThreeCells) {
  DiscStart s = TwoDiscs(2.9, 0.5, 0.5, 1, 0, 2, 2, 0, 0);
  EXPECT_THROW(EventDiscs{s}, std::invalid_argument);
  s.Side = 3.1;
  EXPECT_EQ(EventDiscs(s).CellsPerSide(), 3);
  s.Side = 3.9;
  EXPECT_EQ(EventDiscs(s).CellsPerSide(), 3);
  s.Side = 4.1;
  EXPECT_EQ(EventDiscs(s).CellsPerSide(), 4);
}

TEST(EventDiscs, InARoomOfThreeCellsTheRowLeftBehindIsLookedAtThroughItsNewImage) {
  // Room 3.3: three cells of 1.1. A flies off B (at rest, 1.6 away) and changes cell; the
  // row or column of B, which it has just left behind, is then ahead of it through the image
  // a room width over. A meets that image after 0.7 (0.3 to the joined edge and 0.4 beyond
  // it, or 0.2 to the next cell and 0.5 on) and stops; B takes its velocity. Taken for the
  // cells it was before, the row was skipped and A ran through B.
  struct Case {
    const char* name;
    DiscStart start;
  };
  const Case cases[] = {
      {"down through y = 0", TwoDiscs(3.3, 1.65, 0.3, 0, -1, 1.65, 1.9, 0, 0)},
      {"left through x = 0", TwoDiscs(3.3, 0.3, 1.65, -1, 0, 1.9, 1.65, 0, 0)},
      {"up inside the room", TwoDiscs(3.3, 1.65, 2.0, 0, 1, 1.65, 0.4, 0, 0)},
      {"right inside the room", TwoDiscs(3.3, 2.0, 1.65, 1, 0, 0.4, 1.65, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventDiscs engine(c.start);
    ASSERT_EQ(engine.CellsPerSide(), 3);
    DiscCollision hit;
    ASSERT_TRUE(engine.NextCollision(hit, 1.0));
    EXPECT_NEAR(hit.Time, 0.7, 1e-12);
    EXPECT_NEAR(hit.Separation, 1.0, 1e-12);
    EXPECT_NEAR(hit.Virial, 1.0, 1e-12);
    EXPECT_NEAR(engine.Vx(0), 0.0, 1e-12);
    EXPECT_NEAR(engine.Vy(0), 0.0, 1e-12);
    EXPECT_NEAR(engine.Vx(1), c.start.Vx[0], 1e-12);
    EXPECT_NEAR(engine.Vy(1), c.start.Vy[0], 1e-12);
  }
}

TEST(EventDiscs, TheFourthDiscOfAFullCellIsANeighbour) {
  // Four discs at rest in the corners of one cell of 1.1 (room 5.5, five cells across), 1.06
  // apart: the cell is full, and the last of its discs fills its fourth place. A (disc 5)
  // hits M (disc 4) head on after 0.3; M then runs at that last disc (disc 3), 0.02 away.
  // Only M's prediction after its first collision can find the second (disc 3 is at rest
  // and not predicted again): a neighbour list that left the full cell's fourth disc out
  // let M run through it. Inside the room, and with the full cell seen through the joined
  // edges (its images one room width over), where each disc of the list has its shift.
  struct Case {
    const char* name;
    double cellX, cellY;  // lower corner of the full cell
    double mx, my;        // M, 1.02 to the right of disc 3 (through the edge where it wraps)
  };
  const Case cases[] = {
      {"inside the room", 1.1, 1.1, 3.2, 2.18},
      {"through x = 0", 4.4, 1.1, 1.0, 2.18},
      {"through x = 0, by the corner", 4.4, 4.4, 1.0, 5.48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiscStart s;
    s.Side = 5.5;
    for (const double y : {0.02, 1.08}) {
      for (const double x : {0.02, 1.08}) {
        s.X.push_back(c.cellX + x);
        s.Y.push_back(c.cellY + y);
      }
    }
    s.X.push_back(c.mx);
    s.Y.push_back(c.my);
    s.X.push_back(c.mx + 1.3);
    s.Y.push_back(c.my);
    s.Vx = {0, 0, 0, 0, 0, -1};
    s.Vy = {0, 0, 0, 0, 0, 0};
    EventDiscs engine(s);
    ASSERT_EQ(engine.CellsPerSide(), 5);
    DiscCollision hit;
    ASSERT_TRUE(engine.NextCollision(hit, 1.0));
    EXPECT_EQ(std::min(hit.I, hit.J) * 10 + std::max(hit.I, hit.J), 45);
    EXPECT_NEAR(hit.Time, 0.3, 1e-12);
    if (!engine.NextCollision(hit, 1.0)) {
      ADD_FAILURE() << "M ran through disc 3";
      continue;
    }
    EXPECT_EQ(std::min(hit.I, hit.J) * 10 + std::max(hit.I, hit.J), 34);
    EXPECT_NEAR(hit.Time, 0.32, 1e-12);
    EXPECT_NEAR(hit.Separation, 1.0, 1e-12);
    EXPECT_NEAR(engine.Vx(3), -1.0, 1e-12);
    EXPECT_NEAR(engine.Vx(4), 0.0, 1e-12);
  }
}

TEST(EventDiscs, EverySmallRoomTheLatticeStartsKeepsTheDiscsApart) {
  // The smallest rooms, where the cells around a disc reach round the joined edges to the
  // far side: every start the lattice accepts up to 40 discs, with every pair checked
  // every quarter of a time unit. (In rooms of three cells across, nearly all of these ran
  // discs through each other, and some ended with five discs in one cell, while the row
  // or column left behind was not looked at again at a cell exit.)
  int rooms = 0, roomsOfThree = 0;
  for (int n = 2; n <= 40; ++n) {
    for (int e = 1; e <= 37; ++e) {
      const double eta = 0.02 * e;
      for (uint64_t seed : {1u, 2u}) {
        DiscStart s;
        if (!LatticeStart(n, eta, 1.0, seed, s)) continue;
        EventDiscs engine(s);
        if (engine.CellsPerSide() > 5) continue;
        ++rooms;
        roomsOfThree += engine.CellsPerSide() == 3;
        SCOPED_TRACE(testing::Message() << "n " << n << " eta " << eta << " seed " << seed);
        DiscCollision hit;
        for (int k = 1; k <= 200; ++k) {
          ASSERT_NO_THROW(engine.NextCollision(hit, 0.25 * k));
          ASSERT_GT(engine.SmallestSeparation(), 1 - 1e-9) << "time " << 0.25 * k;
        }
      }
    }
  }
  EXPECT_GT(rooms, 500);
  EXPECT_GT(roomsOfThree, 150);
}

TEST(EventDiscs, LatticeStartHasThePackingZeroMomentumAndUnitTemperature) {
  for (int n : {16, 100, 256, 1000}) {
    for (double eta : {0.05, 0.5, 0.75}) {
      DiscStart s;
      ASSERT_TRUE(LatticeStart(n, eta, 1.0, 3, s)) << n << " " << eta;
      EXPECT_NEAR(PackingFraction(n, 1.0, s.Side), eta, 1e-14);
      double px = 0, py = 0, kinetic = 0;
      for (int i = 0; i < n; ++i) {
        px += s.Vx[i];
        py += s.Vy[i];
        kinetic += 0.5 * (s.Vx[i] * s.Vx[i] + s.Vy[i] * s.Vy[i]);
        EXPECT_TRUE(s.X[i] >= 0 && s.X[i] < s.Side && s.Y[i] >= 0 && s.Y[i] < s.Side);
      }
      EXPECT_NEAR(px, 0, 1e-12);
      EXPECT_NEAR(py, 0, 1e-12);
      EXPECT_NEAR(kinetic / n, 1.0, 1e-13);
      EventDiscs engine(s);
      EXPECT_GT(engine.SmallestSeparation(), 1.0);
    }
  }
  DiscStart s;
  EXPECT_FALSE(LatticeStart(256, 0.76, 1.0, 1, s));  // above the lab's limit
  EXPECT_GT(LatticePackingLimit(1000), 0.75);  // 32 x 32 sites hold 1000 discs at 0.75
  EXPECT_FALSE(LatticeStart(17, 0.7, 1.0, 1, s));  // 5 x 5 sites: limit 17 pi / 100 < 0.7
  EXPECT_FALSE(LatticeStart(4, 0.5, 1.0, 1, s));     // room under three diameters
  EXPECT_FALSE(LatticeStart(1, 0.1, 1.0, 1, s));
  // A room wider than the engine's grid can be (a sparse gas, or very many discs): refused
  // before anything is made, also where the lattice rows pass 46341 sites.
  EXPECT_FALSE(LatticeStart(256, 1e-8, 1.0, 1, s));
  EXPECT_FALSE(LatticeStart(2147483647, 0.5, 1.0, 1, s));
  EXPECT_GT(LatticePackingLimit(2147483647), 0.785);
  EXPECT_TRUE(s.X.empty());
  DiscStart wide;
  wide.Side = EventDiscs::LargestSide(1.0) * 1.01;
  wide.X = {1.0, 5.0};
  wide.Y = {1.0, 5.0};
  wide.Vx = {1.0, -1.0};
  wide.Vy = {0.0, 0.0};
  EXPECT_THROW(EventDiscs{wide}, std::invalid_argument);
  wide.Side = EventDiscs::LargestSide(1.0);
  EXPECT_EQ(EventDiscs(wide).CellsPerSide(), EventDiscs::MostCellsPerSide - 1);  // a hair wider than d
}

TEST(EventDiscs, KeepsEnergyAndMomentumOverAHundredThousandCollisions) {
  for (double eta : {0.2, 0.5, 0.7}) {
    SCOPED_TRACE(eta);
    const harness::ExactDrift drift = harness::RunExactFromLattice(256, eta, 11, 100000);
    ASSERT_TRUE(drift.Ran);
    EXPECT_LT(drift.Energy, 1e-12);
    EXPECT_LT(drift.Momentum, 1e-12);
    EXPECT_GT(drift.Smallest, 1 - 1e-9);
  }
}

TEST(EventDiscs, NoOverlapFromDenseStarts) {
  // The densest starts the lab makes, checked over every pair every 1000 collisions: a
  // missed collision leaves two discs inside each other.
  for (double eta : {0.7, 0.75}) {
    for (int n : {64, 400}) {
      SCOPED_TRACE(testing::Message() << "eta " << eta << " n " << n);
      DiscStart s;
      ASSERT_TRUE(LatticeStart(n, eta, 1.0, 5, s));
      EventDiscs engine(s);
      DiscCollision hit;
      for (int c = 1; c <= 30000; ++c) {
        ASSERT_TRUE(engine.NextCollision(hit));
        ASSERT_GT(hit.Separation, 1 - 1e-9) << "collision " << c;
        if (c % 1000 == 0) {
          ASSERT_GT(engine.SmallestSeparation(), 1 - 1e-9) << "collision " << c;
        }
      }
    }
  }
}

TEST(EventDiscs, SameCollisionsAsRescanningEveryPair) {
  // The straightforward method sees every pair after every collision; the cells and the
  // calendar must not lose one. Rounding makes the two runs part after a while (hard discs
  // are chaotic: a difference of 1e-16 grows tenfold every few collisions per disc), so the
  // pairs are compared for as long as the velocities of both runs agree to 1e-9, which must
  // be at least two collisions per disc (at low density the errors grow fastest).
  struct Case {
    int n;
    double eta;
  };
  for (const Case c : {Case{9, 0.3}, Case{16, 0.5}, Case{64, 0.1}, Case{64, 0.4},
                       Case{100, 0.7}, Case{144, 0.6}}) {
    for (uint64_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(testing::Message() << "n " << c.n << " eta " << c.eta << " seed " << seed);
      DiscStart s;
      ASSERT_TRUE(LatticeStart(c.n, c.eta, 1.0, seed, s));
      EventDiscs fast(s);
      RescanDiscs slow(s);
      int compared = 0;
      for (;; ++compared) {
        double apart = 0;
        for (int i = 0; i < c.n; ++i) {
          apart = std::fmax(apart, std::fabs(fast.Vx(i) - slow.Vx(i)));
          apart = std::fmax(apart, std::fabs(fast.Vy(i) - slow.Vy(i)));
        }
        if (apart > 1e-9) break;
        DiscCollision a, b;
        ASSERT_TRUE(fast.NextCollision(a));
        ASSERT_TRUE(slow.NextCollision(b));
        ASSERT_EQ(std::min(a.I, a.J), std::min(b.I, b.J)) << "collision " << compared;
        ASSERT_EQ(std::max(a.I, a.J), std::max(b.I, b.J)) << "collision " << compared;
        ASSERT_NEAR(a.Time, b.Time, 1e-9 * (1 + b.Time)) << "collision " << compared;
      }
      EXPECT_GE(compared, c.n);
    }
  }
}

// How a fingerprint sees a collision's two discs.
enum class PairAs {
  Named,    // I, then J, as reported
  Ordered,  // the lower number first: the same pair, whichever the engine names first
};

struct Fingerprint {
  uint64_t Run = 0;     // FNV-1a over every collision and the final velocities
  double Smallest = 0;  // smallest separation seen in a collision
};

// FNV-1a over the bits of every collision (pair and time) and the final velocities; `full`
// also takes the virial, the separation, the energy and the smallest distance at the end.
Fingerprint RunFingerprint(int n, double eta, uint64_t seed, int64_t collisions, PairAs pair = PairAs::Named,
                           bool cellOrder = true, bool full = false) {
  DiscStart s;
  LatticeStart(n, eta, 1.0, seed, s);
  EventDiscs engine(s);
  engine.KeepCellOrder(cellOrder);
  uint64_t h = 1469598103934665603ULL;
  auto mix = [&](const void* p, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(p);
    for (size_t k = 0; k < size; ++k) h = (h ^ bytes[k]) * 1099511628211ULL;
  };
  DiscCollision hit;
  double smallest = 2;
  for (int64_t c = 0; c < collisions; ++c) {
    engine.NextCollision(hit);
    int first = hit.I, second = hit.J;
    if (pair == PairAs::Ordered && first > second) std::swap(first, second);
    mix(&first, sizeof first);
    mix(&second, sizeof second);
    mix(&hit.Time, sizeof hit.Time);
    if (full) {
      mix(&hit.Virial, sizeof hit.Virial);
      mix(&hit.Separation, sizeof hit.Separation);
    }
    smallest = std::fmin(smallest, hit.Separation);
  }
  for (int i = 0; i < n; ++i) {
    const double v[2] = {engine.Vx(i), engine.Vy(i)};
    mix(v, sizeof v);
  }
  if (full) {
    const double end[4] = {engine.KineticEnergy(), engine.SmallestSeparation(), engine.Time(), 0.0};
    mix(end, sizeof end);
    double x, y;
    for (int i = 0; i < n; ++i) {
      engine.Position(i, x, y);
      mix(&x, sizeof x);
      mix(&y, sizeof y);
    }
  }
  return {h, smallest};
}

TEST(EventDiscs, ASeedGivesTheSameRunBitForBit) {
  EXPECT_EQ(RunFingerprint(100, 0.5, 42, 20000).Run, RunFingerprint(100, 0.5, 42, 20000).Run);
  EXPECT_NE(RunFingerprint(100, 0.5, 42, 20000).Run, RunFingerprint(100, 0.5, 43, 20000).Run);
  // The same value in every build (release, debug, sanitizers) and on every machine: the
  // events are decided by correctly rounded operations only, without contraction into FMA.
  // Recorded from a release build; a change of the engine that changes a run changes it.
  EXPECT_EQ(RunFingerprint(100, 0.5, 42, 20000).Run, 6988433718959088640ULL);
  // The same run as the engine had with a binary heap for its calendar (recorded from it):
  // the heap gave two events of the same time in an order of its own making, where the
  // calendar takes the lower disc number first, which only changes which disc of a pair
  // whose two predictions are the same to the last bit is named first.
  EXPECT_EQ(RunFingerprint(100, 0.5, 42, 20000, PairAs::Ordered).Run, 954575235072187968ULL);
}

TEST(EventDiscs, StoringTheDiscsInCellOrderChangesNoRun) {
  // Long enough for many renumberings (one every 4 N + 1024 events) at every density.
  struct Case {
    int n;
    double eta;
    uint64_t seed;
    int64_t collisions;
  };
  for (const Case c : {Case{100, 0.5, 42, 20000}, Case{256, 0.1, 3, 20000}, Case{400, 0.72, 5, 40000},
                       Case{9, 0.3, 1, 5000}, Case{2000, 0.6, 2, 40000},
                       // A large room, which also fetches ahead and keeps a longer window.
                       Case{EventDiscs::LargeRoom, 0.5, 4, 150000}}) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(RunFingerprint(c.n, c.eta, c.seed, c.collisions, PairAs::Named, true, true).Run,
              RunFingerprint(c.n, c.eta, c.seed, c.collisions, PairAs::Named, false, true).Run);
  }
}

TEST(EventDiscs, TheClockMovedBackKeepsTheResolutionOfTheStart) {
  // Nine discs at 0.1 run to some 16 times RebaseAfter: with the clock counting on, times
  // near 1.3e5 round to 3e-11 and contacts come that far off d; moved back every 8192 they
  // stay as close as early in the run.
  DiscStart s;
  ASSERT_TRUE(LatticeStart(9, 0.1, 1.0, 1, s));
  EventDiscs engine(s);
  DiscCollision hit;
  double smallest = 2, largest = 0, last = 0;
  bool ordered = true;
  while (engine.Time() < 16 * EventDiscs::RebaseAfter) {
    ASSERT_TRUE(engine.NextCollision(hit));
    ordered = ordered && hit.Time >= last;
    last = hit.Time;
    if (hit.Time > EventDiscs::RebaseAfter) {
      smallest = std::fmin(smallest, hit.Separation);
      largest = std::fmax(largest, hit.Separation);
    }
  }
  EXPECT_TRUE(ordered);
  EXPECT_NEAR(engine.Time(), 16 * EventDiscs::RebaseAfter, 10.0);
  EXPECT_GT(smallest, 1 - 1e-11);
  EXPECT_LT(largest, 1 + 1e-11);
}

}  // namespace
