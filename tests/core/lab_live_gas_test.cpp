// The lab page's live gas: the same Z as the command-line lab's measurement for the same
// start and collisions, a clock cut into frames that changes nothing, heating that keeps the
// energy where it was put and leaves Z, compression and expansion without overlap, dense
// starts, refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/lab/eos.h"
#include "core/lab/live_gas.h"
#include "core/lab/stats.h"

namespace {

constexpr double Forever = std::numeric_limits<double>::infinity();

LiveSettings Settings(int n, double eta, uint64_t seed, double settle) {
  LiveSettings s;
  s.Discs = n;
  s.Packing = eta;
  s.Seed = seed;
  s.SettlePerDisc = settle;
  return s;
}

TEST(LabLiveGas, GivesTheCommandLineLabsZForTheSameStartAndCollisions) {
  struct Case {
    int n;
    double eta;
    double settle;
    int64_t collisions;
  };
  for (const Case c : {Case{256, 0.5, 20, 30000}, Case{100, 0.3, 0, 5000}, Case{400, 0.7, 5, 20000}}) {
    SCOPED_TRACE(testing::Message() << c.n << " " << c.eta);
    EosSettings lab;
    lab.Discs = c.n;
    lab.Packing = c.eta;
    lab.Seed = 3;
    lab.EquilibrationPerDisc = c.settle;
    lab.Collisions = c.collisions;
    const EosResult cli = RunEosPoint(LabModel::Exact, lab, {});
    LiveGas gas(Settings(c.n, c.eta, 3, c.settle));
    const int64_t settle = std::llround(c.settle * c.n / 2.0);
    ASSERT_EQ(gas.Run(Forever, settle + c.collisions), settle + c.collisions);
    EXPECT_EQ(gas.MeasuredCollisions(), c.collisions);
    EXPECT_EQ(gas.Z(), cli.Z);  // bit for bit
    EXPECT_DOUBLE_EQ(gas.MeasuredTime(), cli.MeasuredTime);
    EXPECT_LT(std::fabs(gas.EnergyDrift()), 1e-13);
  }
}

TEST(LabLiveGas, AClockCutIntoFramesRunsTheSameCollisions) {
  LiveGas whole(Settings(300, 0.45, 8, 2)), framed(Settings(300, 0.45, 8, 2));
  whole.Run(Forever, 4000);
  while (framed.Collisions() < 4000) framed.Run(0.013, 4000 - framed.Collisions());
  EXPECT_EQ(framed.Time(), whole.Time());
  EXPECT_EQ(framed.Z(), whole.Z());
  const DiscStart a = whole.Now(), b = framed.Now();
  EXPECT_EQ(a.X, b.X);
  EXPECT_EQ(a.Vy, b.Vy);
  // Between collisions the discs fly on with the clock.
  double x0, y0, x1, y1;
  framed.Position(7, x0, y0);
  framed.Run(1e-6, 0);  // no collision allowed: the clock stays
  EXPECT_EQ(framed.Time(), whole.Time());
  const int64_t before = framed.Collisions();
  framed.Run(1e-7, 1000);
  framed.Position(7, x1, y1);
  if (framed.Collisions() == before) {
    EXPECT_NEAR(x1, std::fmod(x0 + framed.Vx(7) * 1e-7 + framed.Side(), framed.Side()), 1e-12);
  }
  EXPECT_NEAR(framed.Time(), whole.Time() + 1e-7, 1e-12);
}

TEST(LabLiveGas, HeatingDoublesKTKeepsTheEnergyThereAndLeavesZ) {
  LiveGas gas(Settings(400, 0.5, 2, 20));
  gas.Run(Forever, 4000 + 200000);
  const double z = gas.Z(), error = gas.ZError(), kT = gas.Temperature(), rate = gas.CollisionRate();
  EXPECT_NEAR(kT, 400.0 / 399.0, 1e-12);  // K = N at the start, kT = K / (N - 1)
  gas.ScaleSpeeds(std::sqrt(2.0));
  EXPECT_NEAR(gas.Temperature(), 2.0 * kT, 1e-12);
  EXPECT_FALSE(gas.Settling());  // measured at once
  gas.Run(Forever, 200000);
  EXPECT_LT(std::fabs(gas.EnergyDrift()), 1e-12);  // kept where the heating put it
  EXPECT_NEAR(gas.Temperature(), 2.0 * kT, 1e-11);
  const double both = std::hypot(error, gas.ZError());
  EXPECT_GT(error, 0);
  EXPECT_LT(std::fabs(gas.Z() - z), 4 * both) << z << " then " << gas.Z();
  // Faster discs collide more often, by the square root of the temperature.
  EXPECT_NEAR(gas.CollisionRate() / rate, std::sqrt(2.0), 0.02);
  EXPECT_NEAR(rate, EnskogCollisionRate(0.5, kT, 1.0), 0.05 * rate);
}

TEST(LabLiveGas, CompressesAndExpandsWithoutOverlapKeepingTheEnergy) {
  LiveGas gas(Settings(400, 0.3, 4, 5));
  const double energy = gas.KineticEnergy();
  int rounds = 0;
  for (; gas.Packing() != 0.6 && rounds < 20000; ++rounds) {
    gas.Run(0.01, 1 << 30);  // for a time: a run up to a collision leaves its pair in contact
    const double eta = gas.CompressToward(0.6, 0.01);
    ASSERT_LE(eta, 0.6 + 1e-15);
    ASSERT_GE(gas.SmallestSeparation(), 1.0 - 1e-12) << "round " << rounds;  // contact, to rounding
  }
  EXPECT_DOUBLE_EQ(gas.Packing(), 0.6);
  EXPECT_DOUBLE_EQ(gas.Side(), SideForPacking(400, 1.0, 0.6));
  EXPECT_TRUE(gas.Settling());  // measured afresh at the new density, after settling
  EXPECT_NEAR(gas.KineticEnergy(), energy, 1e-12 * energy);
  gas.Run(Forever, 10000);
  EXPECT_GE(gas.SmallestSeparation(), 1.0 - 1e-12);
  for (int k = 0; k < 100 && gas.Packing() != 0.2; ++k) gas.CompressToward(0.2, 0.05);
  EXPECT_DOUBLE_EQ(gas.Packing(), 0.2);
  EXPECT_NEAR(gas.KineticEnergy(), energy, 1e-12 * energy);
}

TEST(LabLiveGas, StartsDenserThanTheSquareLatticeHoldsByCompressing) {
  // Twenty discs on a lattice of 5 x 5 sites hold at most 0.63; the triangular start at 0.74.
  for (const bool triangular : {false, true}) {
    LiveSettings s = Settings(20, 0.74, 1, 0);
    s.Triangular = triangular;
    LiveGas gas(s);
    EXPECT_DOUBLE_EQ(gas.Packing(), 0.74);
    EXPECT_GE(gas.SmallestSeparation(), 1.0 - 1e-12);
    EXPECT_EQ(gas.Collisions(), 0);
    gas.Run(Forever, 1000);
    EXPECT_GE(gas.SmallestSeparation(), 1.0 - 1e-12);
  }
}

TEST(LabLiveGas, RefusesWhatCannotStart) {
  struct Case {
    int n;
    double eta;
    bool refused;
  };
  for (const Case c : {Case{2, 0.01, true}, Case{3, 0.01, false}, Case{16, 0.01, false}, Case{20000, 0.74, false}, Case{20000, 0.01, false},
                       Case{2000000, 0.5, true}, Case{100, 0.77, true}, Case{100, 0.0, true},
                       Case{4, 0.5, true}, Case{100000, 0.01, true}}) {
    SCOPED_TRACE(testing::Message() << c.n << " " << c.eta);
    EXPECT_EQ(LiveRefusal(Settings(c.n, c.eta, 1, 0)) != nullptr, c.refused);
  }
}

}  // namespace
