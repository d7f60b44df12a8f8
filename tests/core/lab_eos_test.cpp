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
  // pressure is the mean of P_xx and P_yy. Z = P A / K must equal the lab's formula.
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
  const double pressureAreaTime = kinetic * t + 0.5 * (collisionalXX + collisionalYY);
  const double zFromFlux = pressureAreaTime / (kinetic * t);
  EXPECT_NEAR(CompressibilityFactor(hit.Virial, kinetic * t), zFromFlux, 1e-4);
  // And the virial is r_ab . dv_a, d |dv| at contact.
  EXPECT_NEAR(hit.Virial, std::hypot(impulseX, impulseY), 1e-12);
}

// A short point: n discs at eta, c collisions measured after `settle` per disc.
EosSettings ShortPoint(int n, double eta, int64_t c, double settle) {
  EosSettings s;
  s.Discs = n;
  s.Packing = eta;
  s.Collisions = c;
  s.EquilibrationPerDisc = settle;
  return s;
}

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
  ReferenceZ r;
  ASSERT_TRUE(FindReferenceZ(0.3, 256, r));
  EXPECT_DOUBLE_EQ(r.Z, VirialSeriesZ(0.3));
  ASSERT_TRUE(FindReferenceZ(0.7, 256, r));
  EXPECT_DOUBLE_EQ(r.Z, 10.306);
  ASSERT_TRUE(FindReferenceZ(0.7, 224, r));
  EXPECT_DOUBLE_EQ(r.Z, 9.75);
  ASSERT_TRUE(FindReferenceZ(0.7, 870, r));
  EXPECT_DOUBLE_EQ(r.Z, 10.24);
  EXPECT_FALSE(FindReferenceZ(0.6, 256, r));
  EXPECT_FALSE(FindReferenceZ(0.55, 256, r));
  // Henderson is 14 % too high at 0.70.
  EXPECT_NEAR(HendersonZ(0.7) / 10.306, 1.14, 0.005);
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

TEST(LabStats, SpeedTestCountsClassesOfEqualMaxwellProbability) {
  // Speeds at the middle of each class's probability give every class the same count
  // (chi-square 0); all speeds in one class give the largest possible statistic.
  const int classes = 20;
  SpeedTest even(classes), lumped(classes);
  for (int rep = 0; rep < 10; ++rep) {
    for (int k = 0; k < classes; ++k) {
      const double p = (k + 0.5) / classes;
      const double kT = 1.7;
      even.Add(std::sqrt(-2 * kT * std::log(1 - p)), kT);
      lumped.Add(0.01, 1.0);
    }
  }
  EXPECT_EQ(even.Samples(), 200);
  EXPECT_DOUBLE_EQ(even.ChiSquare(), 0.0);
  EXPECT_DOUBLE_EQ(even.PValue(), 1.0);
  EXPECT_DOUBLE_EQ(lumped.ChiSquare(), 200.0 * (classes - 1));
  EXPECT_LT(lumped.PValue(), 1e-100);
  EXPECT_EQ(even.DegreesOfFreedom(), classes - 1);
}

TEST(LabStats, MeanOfBlocks) {
  const BlockMean m = MeanOfBlocks({1, 2, 3, 4});
  EXPECT_DOUBLE_EQ(m.Mean, 2.5);
  EXPECT_DOUBLE_EQ(m.Error, std::sqrt(5.0 / 3.0 / 4.0));
  EXPECT_DOUBLE_EQ(MeanOfBlocks({7}).Error, 0.0);
}

}  // namespace
