// The lab's measurements: the virial route to Z against the momentum flux of a single
// collision, a short run against the reference, the classic model on the shared step, and
// the statistics and reference values the table uses.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/lab/event_discs.h"
#include "core/lab/eos.h"
#include "core/lab/stats.h"
#include "core/sim_state.h"
#include "tests/support/lab_state.h"

namespace {

// Momentum that one collision carries across the lines x = (k + 1/2) L / lines (given the
// x coordinates and the x impulse; likewise for y), averaged over the lines: the part of
// the pressure the collision makes, counted from its definition as a flux. A line carries
// the impulse on the disc beyond it when it passes between the two centres (the nearest
// images, which touch).
double FluxAcrossLines(double ra, double rb, double side, double impulseOnB, int lines) {
  double delta = rb - ra;
  if (delta > side / 2) delta -= side;
  if (delta < -side / 2) delta += side;
  double carried = 0;
  for (int k = 0; k < lines; ++k) {
    const double line = (k + 0.5) * side / lines;
    // Is the line between ra and ra + delta (on the ring of length side)?
    double from = line - ra;
    from -= side * std::floor(from / side);  // distance from ra to the line going up
    const bool between = delta > 0 ? from < delta : side - from < -delta;
    if (between) carried += delta > 0 ? impulseOnB : -impulseOnB;
  }
  return carried / lines;  // the mean over the lines
}

TEST(LabEos, VirialFactorMatchesTheMomentumFluxOfASingleCollision) {
  // Two discs meeting obliquely, one of them across the joined edge, in a room of 10; a
  // flight of 3 time units containing the one collision. The pressure tensor from the
  // definition: P_aa A t = sum of m v_a^2 t (kinetic) + the momentum the collision carries
  // across lines of direction a, averaged over the lines, times L (collisional); the
  // pressure is the mean of P_xx and P_yy. The lab's Z - 1 is the collisional part over
  // N kT t, with kT = K / (N - 1) (the total momentum is fixed); the ideal part is 1, as in
  // the canonical ensemble of the published values.
  DiscStart s;
  s.Side = 10;
  s.Diameter = 1;
  s.X = {9.5, 1.9};
  s.Y = {5.0, 5.3};
  s.Vx = {1.0, -0.5};
  s.Vy = {0.2, -0.1};
  EventDiscs engine(s);
  DiscCollision hit;
  ASSERT_TRUE(engine.NextCollision(hit, 3.0));
  double xa, ya, xb, yb;
  engine.Position(0, xa, ya);
  engine.Position(1, xb, yb);
  const double impulseX = engine.Vx(1) - s.Vx[1], impulseY = engine.Vy(1) - s.Vy[1];
  constexpr int Lines = 100000;
  const double collisionalXX = FluxAcrossLines(xa, xb, s.Side, impulseX, Lines) * s.Side;
  const double collisionalYY = FluxAcrossLines(ya, yb, s.Side, impulseY, Lines) * s.Side;
  const double t = 3.0;
  const double kinetic = engine.KineticEnergy();
  const double collisionalAreaTime = 0.5 * (collisionalXX + collisionalYY);
  const int n = 2;
  const double nkT = n * kinetic / (n - 1);
  EXPECT_NEAR((CompressibilityFactor(hit.Virial, kinetic * t, n) - 1) * nkT * t, collisionalAreaTime, 1e-4);
  // And the virial is r_ab . dv_a, d |dv| at contact.
  EXPECT_NEAR(hit.Virial, std::hypot(impulseX, impulseY), 1e-12);
}

using labstate::ShortPoint;

TEST(LabEos, ShortExactRunAtPointThreeAgreesWithTheReference) {
  const EosSettings s = ShortPoint(256, 0.3, 30000, 50);
  ASSERT_EQ(EosRefusal(LabModel::Exact, s), nullptr);
  const EosResult r = RunEosPoint(LabModel::Exact, s, {});
  // 30000 collisions give Z to about 0.3 %; five error bars and 2 % bound it.
  EXPECT_LT(r.ZError, 0.02);
  EXPECT_GT(r.ZError, 0.0);
  EXPECT_NEAR(r.Z, VirialSeriesZ(0.3), 5 * r.ZError);
  EXPECT_NEAR(r.Z, VirialSeriesZ(0.3), 0.02 * VirialSeriesZ(0.3));
  EXPECT_EQ(r.Collisions, 30000);
  EXPECT_EQ(r.Equilibration, 6400);
  EXPECT_DOUBLE_EQ(r.CollisionsPerDisc, 2.0 * 30000 / 256);
  EXPECT_LT(std::fabs(r.EnergyDrift), 1e-12);
  EXPECT_LT(r.MomentumDrift, 1e-12);
  EXPECT_GT(r.SmallestRatio, 1 - 1e-9);
  EXPECT_LT(r.SmallestRatio, 1 + 1e-6);  // touching discs were seen
  // Speeds every ten collisions per disc (1280 collisions): 23 samples of 256.
  EXPECT_EQ(r.SpeedSamples, 23 * 256);
  EXPECT_EQ(r.SpeedDegrees, 19);
  EXPECT_GT(r.SpeedP, 0.001);
  EXPECT_TRUE(r.Complete);
}

TEST(LabEos, ClassicModelRunsTheSharedStepFromTheSameStart) {
  const EosSettings s = ShortPoint(64, 0.3, 5000, 20);
  const EosResult classic = RunEosPoint(LabModel::Classic, s, {});
  // Every collision counted is one the classroom step performed on SimState.
  EXPECT_EQ(SimState.NumMolecules, 64);
  EXPECT_EQ(SimState.CollisionCount, classic.Collisions + classic.Equilibration);
  EXPECT_GT(classic.Steps, classic.Collisions);
  const EosResult exact = RunEosPoint(LabModel::Exact, s, {});
  // It flew as long as the exact motion took (Henderson's collision rate, within 5 %).
  EXPECT_NEAR(classic.MeasuredTime, exact.MeasuredTime, 0.05 * exact.MeasuredTime);
  // What the lab is about: the classroom step loses energy where the exact one keeps it.
  EXPECT_LT(classic.EnergyDrift, -0.01);
  EXPECT_LT(std::fabs(exact.EnergyDrift), 1e-12);
  EXPECT_LT(classic.SmallestRatio, 0.9);
  EXPECT_LT(classic.MomentumDrift, 1e-6);  // its impulses are equal and opposite
}

TEST(LabEos, RefusesWhatTheLatticeOrTheClassroomRecordCannotHold) {
  struct Case {
    LabModel model;
    int discs;
    double eta;
    bool refused;
  };
  for (const Case c : {Case{LabModel::Exact, 256, 0.75, false}, Case{LabModel::Exact, 256, 0.76, true},
                       Case{LabModel::Exact, 256, 0.0, true}, Case{LabModel::Exact, 17, 0.7, true},
                       Case{LabModel::Exact, 4000, 0.5, false}, Case{LabModel::Classic, 1000, 0.5, false},
                       Case{LabModel::Classic, 1001, 0.5, true}, Case{LabModel::Exact, 1, 0.1, true},
                       Case{LabModel::Exact, 2, 0.05, true}, Case{LabModel::Exact, 3, 0.05, false},
                       Case{LabModel::Exact, 256, 1e-4, false}, Case{LabModel::Exact, 256, 1e-8, true},
                       Case{LabModel::Exact, 2000000000, 0.5, true}}) {
    EosSettings s;
    s.Discs = c.discs;
    s.Packing = c.eta;
    EXPECT_EQ(EosRefusal(c.model, s) != nullptr, c.refused) << c.discs << " " << c.eta;
  }
  // Counts of collisions whose run would never end are refused too (before they overflow).
  EosSettings s;
  s.Collisions = 2000000000000000;
  EXPECT_NE(EosRefusal(LabModel::Exact, s), nullptr);
  s.Collisions = 1000;
  s.EquilibrationPerDisc = 1e300;
  EXPECT_NE(EosRefusal(LabModel::Exact, s), nullptr);
  s.EquilibrationPerDisc = 500;
  EXPECT_EQ(EosRefusal(LabModel::Exact, s), nullptr);
}

TEST(LabStats, ReferenceValuesAndHenderson) {
  // The virial series gives the values quoted with it; Henderson is within 0.5 % to 0.5.
  const double quoted[] = {1.2361, 1.5704, 2.0632, 2.829, 4.107};
  const double digits[] = {1e-4, 1e-4, 2e-4, 5e-4, 5e-4};  // as many as quoted
  for (int k = 0; k < 5; ++k) {
    const double eta = 0.1 * (k + 1);
    EXPECT_NEAR(VirialSeriesZ(eta), quoted[k], digits[k]) << eta;
    EXPECT_NEAR(HendersonZ(eta) / VirialSeriesZ(eta), 1.0, 0.005) << eta;
  }
  EXPECT_DOUBLE_EQ(HendersonZ(0.5), (1 + 0.25 / 8) / 0.25);
  // The reference of each size: the same N where it is published, else the virial series
  // (infinite N) up to 0.5, else the largest N published, a finite-size difference where
  // the published values of different N differ beyond their errors (0.67 to 0.72; at 0.65
  // and 0.73 only 72 discs are published).
  struct Case {
    double eta;
    int n;
    double z;
    int discs;
    ReferenceKind kind;
    bool finiteSize;
  };
  for (const Case c : {Case{0.3, 256, VirialSeriesZ(0.3), 0, ReferenceKind::InfiniteDiscs, false},
                       Case{0.5, 4096, VirialSeriesZ(0.5), 0, ReferenceKind::InfiniteDiscs, false},
                       Case{0.7, 256, 10.30605, 1048576, ReferenceKind::OtherDiscs, true},
                       Case{0.7, 4096, 10.30605, 1048576, ReferenceKind::OtherDiscs, true},
                       Case{0.71, 16384, 10.15957, 1048576, ReferenceKind::OtherDiscs, true},
                       Case{0.72, 4096, 10.06580, 1048576, ReferenceKind::OtherDiscs, true},
                       Case{0.67, 4096, 9.36239, 870, ReferenceKind::OtherDiscs, true},
                       Case{0.65, 256, 8.33860, 72, ReferenceKind::OtherDiscs, false},
                       Case{0.7, 224, 9.74746, 224, ReferenceKind::SameDiscs, false},
                       Case{0.7, 870, 10.24345, 870, ReferenceKind::SameDiscs, false},
                       Case{0.68, 224, 9.80714, 224, ReferenceKind::SameDiscs, false},
                       Case{0.65, 72, 8.33860, 72, ReferenceKind::SameDiscs, false},
                       Case{0.71, 65536, 10.15392, 65536, ReferenceKind::SameDiscs, false},
                       Case{0.72, 65536, 10.06128, 65536, ReferenceKind::SameDiscs, false},
                       Case{0.708, 16384, 10.17945, 16384, ReferenceKind::SameDiscs, false},
                       Case{0.712, 4096, 10.13025, 1048576, ReferenceKind::OtherDiscs, true},
                       Case{0.73, 256, 10.84628, 72, ReferenceKind::OtherDiscs, false}}) {
    SCOPED_TRACE(testing::Message() << c.eta << " " << c.n);
    ReferenceZ r;
    ASSERT_TRUE(FindReferenceZ(c.eta, c.n, r));
    EXPECT_DOUBLE_EQ(r.Z, c.z);
    EXPECT_EQ(r.Discs, c.discs);
    EXPECT_EQ(r.Kind, c.kind);
    EXPECT_EQ(r.FiniteSize, c.finiteSize);
    EXPECT_EQ(SizeDependent(c.eta), c.eta > 0.665 && c.eta < 0.725);
  }
  ReferenceZ r;
  EXPECT_FALSE(FindReferenceZ(0.6, 256, r));
  EXPECT_FALSE(FindReferenceZ(0.55, 256, r));
  EXPECT_FALSE(FindReferenceZ(0.705, 4096, r));
  // The published values (Z from beta P d^2, 0.65 <= eta <= 0.73) are sound numbers
  // where it is published; all lie below Henderson's curve, which is too high there.
  for (const PublishedZ& p : PublishedSquareBoxZ()) {
    EXPECT_LT(p.Z, HendersonZ(p.Packing)) << p.Discs << " " << p.Packing;
    EXPECT_GT(p.Z, 8.0);
    EXPECT_GT(p.Error, 0.0);
    EXPECT_LT(p.Error, 0.02);
  }
  // Henderson is 14 % too high at 0.70.
  EXPECT_NEAR(HendersonZ(0.7) / 10.30605, 1.14, 0.005);
}

TEST(LabStats, ChiSquareTailAgainstTableValues) {
  struct Case {
    double chi2;
    int dof;
    double p;
  };
  // Upper 5 % and 1 % points of the chi-square distribution; for two degrees of freedom the
  // tail is exp(-chi2 / 2) exactly.
  for (const Case c : {Case{30.1435, 19, 0.05}, Case{36.1909, 19, 0.01}, Case{3.8415, 1, 0.05},
                       Case{18.307, 10, 0.05}, Case{2.0, 2, std::exp(-1.0)},
                       Case{40.0, 2, std::exp(-20.0)}, Case{11.6509, 19, 0.90}}) {
    EXPECT_NEAR(ChiSquareTail(c.chi2, c.dof), c.p, 2e-4 * (c.p > 1e-3 ? 1 : c.p)) << c.chi2;
  }
}

TEST(LabStats, SpeedTestCountsClassesOfEqualProbabilityOfTheNDiscDistribution) {
  // Speeds at the middle of each class's probability give every class the same count
  // (chi-square 0); all speeds in one class give the largest possible statistic. The
  // probability below a speed v is 1 - (1 - u)^(N - 2), u = v^2 N / (2 (N - 1) K).
  const int classes = 20;
  for (const int n : {3, 4, 10, 256, 100000}) {
    SCOPED_TRACE(n);
    SpeedTest even(classes, n), lumped(classes, n);
    const double kinetic = 1.7 * (n - 1);
    for (int rep = 0; rep < 10; ++rep) {
      for (int k = 0; k < classes; ++k) {
        const double p = (k + 0.5) / classes;
        const double u = 1 - std::pow(1 - p, 1.0 / (n - 2));
        even.Add(std::sqrt(u * 2 * (n - 1) * kinetic / n), kinetic);
        lumped.Add(0.01, kinetic);
      }
    }
    EXPECT_EQ(even.Samples(), 200);
    EXPECT_NEAR(even.ChiSquare(), 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(lumped.ChiSquare(), 200.0 * (classes - 1));
    EXPECT_LT(lumped.PValue(), 1e-100);
    EXPECT_EQ(even.DegreesOfFreedom(), classes - 1);
  }
  // Many discs: the classes are those of Maxwell-Boltzmann at kT = K / (N - 1).
  const int n = 1000000;
  SpeedTest maxwell(classes, n);
  for (int k = 0; k < classes; ++k) {
    const double p = (k + 0.5) / classes;
    maxwell.Add(std::sqrt(-2 * std::log(1 - p)), n - 1.0);
  }
  EXPECT_NEAR(maxwell.ChiSquare(), 0.0, 1e-12);
}

// Speeds of few discs drawn as the exact motion leaves them (Gaussian components, the mean
// taken off, scaled to a fixed energy: uniform on the surface of fixed energy and momentum)
// pass the test; at eight discs Maxwell-Boltzmann's classes would fail them plainly.
TEST(LabStats, SpeedTestPassesSpeedsOfFixedEnergyAndMomentum) {
  const int n = 8, classes = 20;
  SpeedTest test(classes, n);
  uint64_t state = 12345;
  const auto uniform = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return ((state >> 11) + 0.5) / 9007199254740992.0;
  };
  const auto gauss = [&] { return std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform()); };
  for (int set = 0; set < 4000; ++set) {
    std::vector<double> vx(n), vy(n);
    double mx = 0, my = 0;
    for (int i = 0; i < n; ++i) {
      vx[i] = gauss();
      vy[i] = gauss();
      mx += vx[i] / n;
      my += vy[i] / n;
    }
    double kinetic = 0;
    for (int i = 0; i < n; ++i) {
      vx[i] -= mx;
      vy[i] -= my;
      kinetic += 0.5 * (vx[i] * vx[i] + vy[i] * vy[i]);
    }
    for (int i = 0; i < n; ++i) test.Add(std::hypot(vx[i], vy[i]), kinetic);
  }
  EXPECT_GT(test.PValue(), 0.001) << test.ChiSquare();
  EXPECT_LT(test.ChiSquare(), 60);
}

// A test taken back from its counts judges as the one saved; counts of another number of
// classes, or with a negative one, are refused and change nothing.
TEST(LabStats, SpeedTestResumedFromItsCounts) {
  const int classes = 5, n = 10;
  SpeedTest saved(classes, n);
  for (int k = 0; k < 12; ++k) saved.Add(0.3 * k, 1.5 * (n - 1));
  ASSERT_EQ(saved.Samples(), 12);
  SpeedTest resumed(classes, n);
  ASSERT_TRUE(resumed.Resume(saved.Counts()));
  EXPECT_EQ(resumed.Counts(), saved.Counts());
  EXPECT_EQ(resumed.Samples(), 12);
  EXPECT_EQ(resumed.ChiSquare(), saved.ChiSquare());
  const struct {
    const char* name;
    std::vector<int64_t> counts;
  } refused[] = {
      {"too few classes", {3, 3, 3, 3}},
      {"too many classes", {2, 2, 2, 2, 2, 2}},
      {"a negative count", {4, -1, 3, 3, 3}},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(resumed.Resume(c.counts));
    EXPECT_EQ(resumed.Counts(), saved.Counts());
    EXPECT_EQ(resumed.Samples(), 12);
  }
}

TEST(LabStats, MeanOfBlocks) {
  const BlockMean m = MeanOfBlocks({1, 2, 3, 4});
  EXPECT_DOUBLE_EQ(m.Mean, 2.5);
  EXPECT_DOUBLE_EQ(m.Error, std::sqrt(5.0 / 3.0 / 4.0));
  EXPECT_DOUBLE_EQ(MeanOfBlocks({7}).Error, 0.0);
}

}  // namespace
