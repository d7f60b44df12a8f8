// The lab's observables of a configuration: the bond order of known lattices and clusters,
// the pairs within a range by cells against every pair, the pair distribution of an ideal gas
// and of lattices, and the triangular start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "core/lab/internal/disc_pair.h"
#include "core/lab/event_discs.h"
#include "core/lab/observables.h"
#include "core/lab/starts.h"
#include "tests/support/lab_discs.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

using harness::Points;

// Uniform points (overlaps allowed): an ideal gas.
DiscStart Scattered(int n, double side, uint64_t seed) {
  std::vector<std::pair<double, double>> at;
  uint64_t state = seed;
  const auto next = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) * 0x1p-53 * side;
  };
  for (int i = 0; i < n; ++i) {
    const double x = next();
    at.emplace_back(x, next());
  }
  return Points(side, at);
}

DiscStart Square(int n, double eta) {
  DiscStart s;
  EXPECT_TRUE(LatticeStart(n, eta, 1.0, 3, s));
  return s;
}

DiscStart Triangular(int n, double eta) {
  DiscStart s;
  EXPECT_TRUE(TriangularStart(n, eta, 1.0, 3, s));
  return s;
}

struct LatticeCase {
  const char* name;
  DiscStart discs;
  int fold;
  double local;   // |psi| of every disc
  double global;  // |Psi|
  double tolerance;
};

TEST(LabObservables, BondOrderOfLatticesIsOneForTheirOwnFoldAndZeroForTheOther) {
  const LatticeCase cases[] = {
      // 16 x 16 sites: every disc has four neighbours at right angles.
      {"square psi4", Square(256, 0.5), 4, 1.0, 1.0, 1e-12},
      {"square psi6", Square(256, 0.5), 6, 0.0, 0.0, 1e-12},
      // 30 rows of 26: equilateral to 1e-3.
      {"triangular psi6", Triangular(780, 0.74), 6, 1.0, 1.0, 5e-3},
      {"triangular psi4", Triangular(780, 0.74), 4, 0.0, 0.0, 5e-3},
      {"triangular psi6 dilute", Triangular(780, 0.2), 6, 1.0, 1.0, 5e-3},
  };
  for (const LatticeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto local = LocalBondOrder(c.discs, c.fold, BondCutoff(c.discs));
    ASSERT_EQ(local.size(), c.discs.X.size());
    for (const auto& psi : local) ASSERT_NEAR(std::abs(psi), c.local, c.tolerance);
    EXPECT_NEAR(std::abs(MeanBondOrder(local)), c.global, c.tolerance);
  }
}

TEST(LabObservables, TheLocalPhaseIsFoldTimesTheOrientation) {
  // One disc at the centre of a hexagon of neighbours 1.2 away, turned by alpha; far from the
  // edges of a room of 20, seen across them for the case near the corner.
  for (const double alpha : {0.0, 0.1, -0.3, 0.5}) {
    for (const double cx : {10.0, 0.3}) {
      SCOPED_TRACE(alpha);
      std::vector<std::pair<double, double>> at = {{cx, cx}};
      for (int k = 0; k < 6; ++k) {
        const double x = std::fmod(cx + 1.2 * std::cos(alpha + k * Pi / 3) + 20.0, 20.0);
        const double y = std::fmod(cx + 1.2 * std::sin(alpha + k * Pi / 3) + 20.0, 20.0);
        at.emplace_back(x, y);
      }
      const auto local = LocalBondOrder(Points(20, at), 6, 1.5);
      EXPECT_NEAR(std::abs(local[0]), 1.0, 1e-12);
      EXPECT_NEAR(std::remainder(std::arg(local[0]) - 6 * alpha, 2 * Pi), 0.0, 1e-12);
    }
  }
}

TEST(LabObservables, OddFoldsTellTheTwoEndsOfABondApart) {
  // Disc 1 lies to the right of disc 0: seen from 0 the bond points along +x, from 1 along -x.
  const auto one = LocalBondOrder(Points(10, {{2, 5}, {3, 5}, {7, 7}}), 1, 1.5);
  EXPECT_NEAR(one[0].real(), 1.0, 1e-15);
  EXPECT_NEAR(one[1].real(), -1.0, 1e-15);
  EXPECT_EQ(one[2], std::complex<double>(0.0, 0.0));  // no neighbour
  const auto three = LocalBondOrder(Points(10, {{2, 5}, {2, 6}}), 3, 1.5);
  // Bond angle pi/2 from 0: exp(3i pi/2) = -i; from 1 (angle -pi/2): +i.
  EXPECT_NEAR(three[0].imag(), -1.0, 1e-15);
  EXPECT_NEAR(three[1].imag(), 1.0, 1e-15);
}

// Every pair closer than the range, by looking at all of them.
std::set<std::pair<int, int>> AllPairsWithin(const DiscStart& d, double range) {
  std::set<std::pair<int, int>> pairs;
  for (size_t i = 0; i < d.X.size(); ++i) {
    for (size_t j = i + 1; j < d.X.size(); ++j) {
      const double dx = NearestImage(d.X[i] - d.X[j], d.Side);
      const double dy = NearestImage(d.Y[i] - d.Y[j], d.Side);
      if (dx * dx + dy * dy < range * range) pairs.emplace(i, j);
    }
  }
  return pairs;
}

TEST(LabObservables, PairsWithinARangeAreEveryPairOnceWhateverTheCells) {
  const DiscStart gas = Scattered(600, 30.0, 7);
  // 30 cells across, 12, 3 (the fewest for the grid) and 2 (every pair).
  for (const double range : {1.0, 2.5, 9.9, 11.0, 15.0}) {
    SCOPED_TRACE(range);
    std::set<std::pair<int, int>> seen;
    int calls = 0;
    ForEachPairWithin(gas, range, [&](int i, int j, double dx, double dy) {
      ++calls;
      EXPECT_LT(i, j);
      EXPECT_DOUBLE_EQ(dx, NearestImage(gas.X[i] - gas.X[j], gas.Side));
      EXPECT_DOUBLE_EQ(dy, NearestImage(gas.Y[i] - gas.Y[j], gas.Side));
      seen.emplace(i, j);
    });
    EXPECT_EQ(calls, static_cast<int>(seen.size())) << "a pair told twice";
    EXPECT_EQ(seen, AllPairsWithin(gas, range));
  }
}

TEST(LabObservables, PairDistributionOfAnIdealGasIsOne) {
  const DiscStart gas = Scattered(4000, 60.0, 11);
  const PairDistribution g = PairCorrelation(gas, 6.0, 12);
  long total = 0;
  for (size_t b = 0; b < g.G.size(); ++b) {
    total += g.Pairs[b];
    EXPECT_DOUBLE_EQ(g.R[b], (b + 0.5) * 0.5);
    // About 550 pairs in the first ring and far more further out: well within 20 %.
    EXPECT_NEAR(g.G[b], 1.0, 0.2) << "class " << b;
  }
  EXPECT_EQ(total, static_cast<long>(AllPairsWithin(gas, 6.0).size()));
}

TEST(LabObservables, PairDistributionOfTheSquareLatticeCountsItsShells) {
  // 16 x 16 sites of spacing a: 2 N pairs at a and 2 N at a sqrt 2, none closer.
  const DiscStart lattice = Square(256, 0.5);
  const double a = lattice.Side / 16;
  // 157 classes: neither shell on the edge of a class.
  const PairDistribution g = PairCorrelation(lattice, 1.6 * a, 157);
  for (size_t b = 0; b < g.G.size(); ++b) {
    const double inner = b * g.BinWidth, outer = inner + g.BinWidth;
    const bool first = inner <= a && a < outer, second = inner <= a * std::sqrt(2.0) && a * std::sqrt(2.0) < outer;
    EXPECT_EQ(g.Pairs[b], first || second ? 512 : 0) << "class " << b;
  }
}

TEST(LabObservables, PairDistributionOfTheRunningGasIsEmptyInsideADiameter) {
  DiscStart start;
  ASSERT_TRUE(LatticeStart(400, 0.5, 1.0, 5, start));
  EventDiscs engine(start);
  DiscCollision c;
  for (int k = 0; k < 20000; ++k) ASSERT_TRUE(engine.NextCollision(c));
  const PairDistribution g = PairCorrelation(engine.State(), 3.0, 60);
  for (int b = 0; b < 19; ++b) EXPECT_EQ(g.Pairs[b], 0) << "class " << b;  // r < 0.95
  // The contact peak: the first class beyond a diameter is the highest, well above 1.
  int highest = 0;
  for (int b = 1; b < 60; ++b) highest = g.G[b] > g.G[highest] ? b : highest;
  EXPECT_EQ(highest, 20);
  EXPECT_GT(g.G[20], 2.0);
}

TEST(LabObservables, TriangularStartFitsWithoutOverlapAndKeepsTheSquareStartsVelocities) {
  for (const int n : {2, 16, 100, 780, 1000, 20000}) {
    for (const double eta : {0.01, 0.5, 0.74, 0.85}) {
      SCOPED_TRACE(testing::Message() << n << " " << eta);
      DiscStart tri, square;
      // Two discs need a dilute room of three diameters; sixteen cannot be packed so densely
      // (nor a hundred) in a square room without distorting the lattice into contact.
      const bool fits = (n > 2 || eta < 0.3) && (n >= 780 || eta < 0.8);
      ASSERT_EQ(TriangularStart(n, eta, 1.0, 9, tri), fits);
      if (tri.X.empty()) continue;
      ASSERT_EQ(tri.X.size(), static_cast<size_t>(n));
      EXPECT_DOUBLE_EQ(tri.Side, SideForPacking(n, 1.0, eta));
      double closest = 1e300;
      ForEachPairWithin(tri, std::fmin(2.0, 0.5 * tri.Side), [&](int, int, double dx, double dy) {
        closest = std::fmin(closest, std::sqrt(dx * dx + dy * dy));
      });
      EXPECT_GT(closest, 1.0);
      for (int k = 0; k < n; ++k) {
        ASSERT_TRUE(tri.X[k] >= 0 && tri.X[k] < tri.Side && tri.Y[k] >= 0 && tri.Y[k] < tri.Side);
      }
      ASSERT_TRUE(LatticeStart(n, 0.01, 1.0, 9, square));  // the velocities depend on N and the seed only
      EXPECT_EQ(tri.Vx, square.Vx);
      EXPECT_EQ(tri.Vy, square.Vy);
      EventDiscs engine(tri);  // takes it: inside the room, no overlap
      EXPECT_EQ(engine.Count(), n);
    }
  }
  DiscStart refused;
  EXPECT_FALSE(TriangularStart(780, 0.92, 1.0, 1, refused));  // beyond close packing
  EXPECT_FALSE(TriangularStart(4, 0.5, 1.0, 1, refused));     // a room under three diameters
  EXPECT_TRUE(refused.X.empty());
}

}  // namespace

// A configuration taken at a collision: its pairs at contact counted from d outward, less the
// colliding pair. Two pairs touch (one a hair inside d by rounding, which falls into the class
// below when d is a class's edge) and one is 1.5 d apart, in a room of 20.
TEST(LabObservables, PairsAtContactOfACollisionCountedOutsideLessTheCollidingPair) {
  const DiscStart discs = Points(20, {{2, 2}, {3, 2}, {10, 10}, {10, 11 - 1e-15}, {15, 5}, {16.5, 5}});
  struct Case {
    const char* name;
    double range;
    int bins;
    int contact;  // the class counted from d outward
    long touching;  // pairs it holds: the two touching less one
  };
  const Case cases[] = {
      {"d on the edge of a class", 2.0, 100, 50, 1},  // classes of 0.02
      {"d inside a class", 2.1, 70, 33, 1},           // classes of 0.03: d in [0.99, 1.02)
      {"one class", 1.2, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PairDistribution plain = PairCorrelation(discs, c.range, c.bins);
    const PairDistribution g = PairCorrelationAtCollision(discs, c.range, c.bins);
    long below = 0, total = 0;
    for (int b = 0; b < c.bins; ++b) {
      total += g.Pairs[b];
      if (b < c.contact) below += g.Pairs[b];
    }
    EXPECT_EQ(below, 0);
    EXPECT_EQ(g.Pairs[c.contact], c.touching);
    EXPECT_EQ(total, 3 - 1 - (c.range < 1.5 ? 1 : 0));  // every pair within the range but one
    const double inner = c.contact * g.BinWidth, outer = inner + g.BinWidth;
    EXPECT_DOUBLE_EQ(g.G[c.contact], c.touching / (0.5 * 6 * 5 / 400.0 * Pi * (outer * outer - inner * inner)));
    // The other classes as the plain count has them.
    for (int b = c.contact + 1; b < c.bins; ++b) EXPECT_EQ(g.Pairs[b], plain.Pairs[b]) << b;
  }
  // Without a pair at contact (an ideal gas's rare case), nothing is taken away.
  const PairDistribution none = PairCorrelationAtCollision(Points(20, {{2, 2}, {4.01, 2}, {9, 9}}), 3.0, 150);
  EXPECT_EQ(none.Pairs[50], 0);
  EXPECT_EQ(none.Pairs[100], 1);
}

namespace {

// Four configurations of two classes in blocks 0, 2 and 3 (block 1 holds none): block means
// {2, 10}, {4, 20}, {6, 30}.
BlockedCurves FourInThreeBlocks() {
  BlockedCurves curves(2);
  curves.Add(0, {1, 10});
  curves.Add(0, {3, 10});
  curves.Add(2, {4, 20});
  curves.Add(3, {6, 30});
  return curves;
}

}  // namespace

// The blocks' means and the error from them, against the numbers worked out by hand; a block
// without a configuration is left out.
TEST(LabObservables, BlockedCurvesGiveTheMeanAndTheErrorOfTheBlocks) {
  BlockedCurves curves = FourInThreeBlocks();
  EXPECT_EQ(curves.Count(), 4);
  EXPECT_EQ(curves.Mean(), (std::vector<double>{3.5, 17.5}));
  const auto blocks = curves.BlockMeans();
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0], (std::vector<double>{2, 10}));
  EXPECT_EQ(blocks[1], (std::vector<double>{4, 20}));
  EXPECT_EQ(blocks[2], (std::vector<double>{6, 30}));
  // Block means 2, 4, 6: standard deviation 2, error 2 / sqrt 3; 10, 20, 30: 10 / sqrt 3.
  const auto error = curves.Error();
  EXPECT_DOUBLE_EQ(error[0], 2 / std::sqrt(3.0));
  EXPECT_DOUBLE_EQ(error[1], 10 / std::sqrt(3.0));
  BlockedCurves one(3);
  one.Add(5, {1, 2, 3});
  EXPECT_EQ(one.Error(), (std::vector<double>{0, 0, 0}));  // one block: no error
  EXPECT_EQ(BlockedCurves(2).Mean(), (std::vector<double>{0, 0}));
}

// Curves saved and taken back give the same mean, blocks and error; what Save could not have
// given (no counts, a negative count, blocks that do not add up to the total, sums of another
// length) is refused and changes nothing.
TEST(LabObservables, BlockedCurvesResumedFromWhatTheySaved) {
  BlockedCurves curves = FourInThreeBlocks();
  std::vector<double> sums;
  std::vector<int64_t> counts;
  curves.Save(sums, counts);
  BlockedCurves resumed(2);
  ASSERT_TRUE(resumed.Resume(sums, counts));
  EXPECT_EQ(resumed.Count(), 4);
  EXPECT_EQ(resumed.Mean(), curves.Mean());
  EXPECT_EQ(resumed.BlockMeans(), curves.BlockMeans());
  EXPECT_EQ(resumed.Error(), curves.Error());
  const auto with = [](std::vector<int64_t> c, size_t at, int64_t value) {
    c[at] = value;
    return c;
  };
  const struct {
    const char* name;
    std::vector<double> sums;
    std::vector<int64_t> counts;
  } refused[] = {
      {"no counts", sums, {}},
      {"a negative total", sums, with(counts, 0, -4)},
      {"a negative block", sums, with(with(counts, 1, 4), 2, -2)},
      {"blocks not adding up", sums, with(counts, 0, 5)},
      {"one sum short", std::vector<double>(sums.begin(), sums.end() - 1), counts},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(resumed.Resume(c.sums, c.counts));
    EXPECT_EQ(resumed.Count(), 4);
    EXPECT_EQ(resumed.Mean(), curves.Mean());
    EXPECT_EQ(resumed.BlockMeans(), curves.BlockMeans());
  }
}
