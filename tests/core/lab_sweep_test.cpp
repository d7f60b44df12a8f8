// The lab's sweeps: the order of the runs and the shards, threads that change nothing, the
// replicas of a point combined, its flags, and the starts that do not bias.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "core/lab/eos.h"
#include "core/lab/observables.h"
#include "core/lab/starts.h"
#include "core/lab/stats.h"
#include "core/lab/sweep.h"
#include "tests/support/lab_state.h"

namespace {

SweepPlan SmallPlan() {
  SweepPlan plan;
  plan.Settings.Discs = 64;
  plan.Settings.Collisions = 4000;
  plan.Settings.EquilibrationPerDisc = 10;
  plan.Models = {LabModel::Exact, LabModel::Classic};
  plan.Packings = {0.2, 0.4};
  plan.Seeds = {5, 6, 9};
  return plan;
}

TEST(LabSweep, RunsInTheOrderOfPackingModelSeed) {
  const std::vector<SweepRun> runs = SweepRuns(SmallPlan());
  ASSERT_EQ(runs.size(), 12u);
  for (size_t k = 0; k < runs.size(); ++k) {
    EXPECT_EQ(runs[k].Index, static_cast<int>(k));
    EXPECT_EQ(runs[k].Settings.Packing, k < 6 ? 0.2 : 0.4);
    EXPECT_EQ(runs[k].Model, k % 6 < 3 ? LabModel::Exact : LabModel::Classic);
    EXPECT_EQ(runs[k].Settings.Seed, (std::vector<uint64_t>{5, 6, 9})[k % 3]);
    EXPECT_EQ(runs[k].Settings.Discs, 64);
  }
}

TEST(LabSweep, ShardsTakeEveryRunOnce) {
  const std::vector<SweepRun> runs = SweepRuns(SmallPlan());
  for (int shards : {1, 2, 5, 12, 20}) {
    std::multiset<int> seen;
    for (int shard = 1; shard <= shards; ++shard) {
      const std::vector<SweepRun> mine = ShardRuns(runs, shard, shards);
      // Shares as equal as they can be.
      EXPECT_LE(mine.size(), (runs.size() + shards - 1) / shards);
      EXPECT_GE(mine.size(), runs.size() / shards);
      for (const SweepRun& r : mine) seen.insert(r.Index);
    }
    EXPECT_EQ(seen.size(), runs.size()) << shards;
    EXPECT_EQ(std::set<int>(seen.begin(), seen.end()).size(), runs.size()) << shards;
  }
}

// The same results, bit for bit and in the same order, on one thread and on several.
TEST(LabSweep, ThreadsChangeNothing) {
  const std::vector<SweepRun> runs = SweepRuns(SmallPlan());
  const std::vector<EosResult> one = RunSweep(runs, 1, {});
  const std::vector<EosResult> four = RunSweep(runs, 4, {});
  ASSERT_EQ(one.size(), runs.size());
  ASSERT_EQ(four.size(), runs.size());
  for (size_t k = 0; k < runs.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(one[k].Model, runs[k].Model);
    EXPECT_EQ(one[k].Seed, runs[k].Settings.Seed);
    EXPECT_EQ(one[k].Z, four[k].Z);
    EXPECT_EQ(one[k].ZError, four[k].ZError);
    EXPECT_EQ(one[k].Collisions, four[k].Collisions);
    EXPECT_EQ(one[k].EnergyDrift, four[k].EnergyDrift);
    EXPECT_EQ(one[k].SpeedChiSquare, four[k].SpeedChiSquare);
    EXPECT_EQ(one[k].Psi6SecondHalf, four[k].Psi6SecondHalf);
  }
  // Different seeds are different runs.
  EXPECT_NE(one[0].Z, one[1].Z);
}

EosResult Replica(double z, double error, uint64_t seed) {
  EosResult r;
  r.Discs = 100;
  r.Packing = 0.5;
  r.Z = z;
  r.ZError = r.ZPlainError = error;
  r.ZBlockingError = 0.5 * error;
  r.BlockingLength = 16;
  r.BlockingConverged = true;
  r.Seed = seed;
  r.Collisions = 1000;
  r.Seconds = 1;
  return r;
}

TEST(LabSweep, ReplicasCombinedWithTheErrorOfTheirSpread) {
  struct Case {
    std::vector<double> z;
    double blockError;  // of each replica
    double spreadError;
    bool disagree;
  };
  for (const Case& c : {Case{{4.0}, 0.01, 0.0, false},
                        Case{{4.0, 4.01, 3.99, 4.0}, 0.01, std::sqrt(0.0002 / 3 / 4), false},
                        Case{{4.0, 4.2, 3.8, 4.0}, 0.01, std::sqrt(0.08 / 3 / 4), true},
                        Case{{4.0, 4.0}, 0.01, 0.0, false}}) {
    std::vector<EosResult> results;
    for (size_t k = 0; k < c.z.size(); ++k) results.push_back(Replica(c.z[k], c.blockError, k + 1));
    const std::vector<EosPoint> points = CombineReplicas(results);
    ASSERT_EQ(points.size(), 1u);
    const EosPoint& p = points[0];
    double mean = 0;
    for (double z : c.z) mean += z / c.z.size();
    EXPECT_NEAR(p.Summary.Z, mean, 1e-12);
    EXPECT_NEAR(p.BlockError, c.blockError / std::sqrt(c.z.size()), 1e-12);
    EXPECT_NEAR(p.SpreadError, c.spreadError, 1e-12);
    EXPECT_EQ(p.Disagree(), c.disagree);
    EXPECT_DOUBLE_EQ(p.Error(), std::max(p.BlockError, p.SpreadError));
    EXPECT_EQ(p.Summary.Collisions, static_cast<int64_t>(1000 * c.z.size()));
    EXPECT_EQ(p.Flags().find("replicas disagree") != std::string::npos, c.disagree);
  }
  // Points are told apart by model and packing fraction, in the order they come.
  std::vector<EosResult> mixed = {Replica(1, 0.1, 1), Replica(1.1, 0.1, 2)};
  mixed.push_back(Replica(2, 0.1, 1));
  mixed.back().Packing = 0.6;
  mixed.push_back(Replica(3, 0.1, 1));
  mixed.back().Model = LabModel::Classic;
  mixed.back().Packing = 0.6;
  const std::vector<EosPoint> points = CombineReplicas(mixed);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].Replicas.size(), 2u);
  EXPECT_EQ(points[2].Summary.Model, LabModel::Classic);
}

TEST(LabSweep, FlagsOfARunThatHadNotSettled) {
  struct Case {
    double z1, z2, zError, psi1, psi2, psiError;
    int64_t psiSamples;
    const char* flags;
    bool converged = true;  // the replica's blocking analysis
  };
  // A drift is more than four combined errors.
  for (const Case& c : {Case{10, 10.035, 0.01, 0.3, 0.335, 0.01, 40, ""},
                        Case{10, 10.045, 0.01, 0.3, 0.3, 0.01, 40, "Z drifts"},
                        Case{10, 9.955, 0.01, 0.3, 0.3, 0.01, 40, "Z drifts"},
                        Case{10, 10, 0.01, 0.3, 0.255, 0.01, 40, "psi6 drifts"},
                        Case{10, 10, 0.01, 0.3, 0.4, 0.01, 40, "psi6 drifts"},
                        Case{10, 10, 0.01, 0.3, 0.4, 0.01, 0, ""},  // psi6 not measured
                        Case{10, 11, 0.0, 0.3, 0.3, 0.01, 40, ""},  // no error: nothing to judge
                        Case{10, 11, 0.1, 0.5, 0.2, 0.01, 40, "Z drifts; psi6 drifts"},
                        Case{10, 10, 0.01, 0.3, 0.3, 0.01, 40, "error not converged", false},
                        Case{10, 10.045, 0.01, 0.3, 0.3, 0.01, 40, "Z drifts; error not converged", false}}) {
    EosResult r = Replica(10, 0.01, 1);
    r.BlockingConverged = c.converged;
    r.ZFirstHalf = c.z1;
    r.ZSecondHalf = c.z2;
    r.ZHalvesError = c.zError;
    r.Psi6FirstHalf = c.psi1;
    r.Psi6SecondHalf = c.psi2;
    r.Psi6HalvesError = c.psiError;
    r.Psi6Samples = c.psiSamples;
    const EosPoint p = CombineReplicas({r, Replica(10, 0.01, 2)})[0];
    EXPECT_EQ(p.Flags(), c.flags) << c.z2 << " " << c.psi2;
    EXPECT_EQ(p.Unsettled(), std::string(c.flags) != "");
  }
}

// The replicas' errors of Z, each combined as the block error is; the agreement is judged
// against the errors quoted (the larger of the plain and the blocking error); one replica
// whose blocking did not converge flags the point.
TEST(LabSweep, ReplicasErrorsCombinedAndTheirBlockingsConvergence) {
  EosResult a = Replica(4.0, 0.05, 1), b = Replica(4.1, 0.05, 2);
  a.ZPlainError = 0.01;  // the blocking error made it five times larger
  a.ZBlockingError = 0.05;
  a.BlockingLength = 64;
  b.ZPlainError = 0.02;
  b.ZBlockingError = 0.05;
  b.BlockingLength = 32;
  const EosPoint p = CombineReplicas({a, b})[0];
  EXPECT_NEAR(p.Summary.ZPlainError, std::sqrt(0.01 * 0.01 + 0.02 * 0.02) / 2, 1e-15);
  EXPECT_NEAR(p.Summary.ZBlockingError, std::sqrt(2 * 0.05 * 0.05) / 2, 1e-15);
  EXPECT_NEAR(p.BlockError, std::sqrt(2 * 0.05 * 0.05) / 2, 1e-15);
  EXPECT_EQ(p.Summary.ZError, p.BlockError);
  EXPECT_EQ(p.Summary.BlockingLength, 64);
  EXPECT_TRUE(p.Summary.BlockingConverged);
  // 0.1 apart: two errors of 0.05 (p = 0.16), twenty of the plain 0.01 alone.
  EXPECT_GT(p.AgreementP, 0.1);
  EXPECT_EQ(p.Flags(), "");
  EXPECT_FALSE(p.Unsettled());
  b.BlockingConverged = false;
  for (const EosPoint& q : {CombineReplicas({a, b})[0], CombineReplicas({b, a})[0]}) {
    EXPECT_FALSE(q.Summary.BlockingConverged);
    EXPECT_EQ(q.Flags(), "error not converged");
    EXPECT_TRUE(q.Unsettled());
  }
}

// A run's errors of Z: the plain one of its block values, the blocking analysis of the same
// values, and the larger of the two quoted.
TEST(LabSweep, ARunQuotesTheLargerOfThePlainAndTheBlockingError) {
  for (double eta : {0.3, 0.7}) {
    SCOPED_TRACE(eta);
    EosSettings s = labstate::ShortPoint(64, eta, 64000, 20);
    const EosResult r = RunEosPoint(LabModel::Exact, s, {});
    ASSERT_EQ(r.Series.size(), 256u);
    std::vector<double> z;
    for (const EosBlock& b : r.Series) z.push_back(b.Z);
    const Blocking blocking = BlockingAnalysis(z);
    EXPECT_EQ(r.ZPlainError, MeanOfBlocks(z).Error);
    EXPECT_EQ(r.ZBlockingError, blocking.Error());
    EXPECT_EQ(r.BlockingLength, blocking.Length());
    EXPECT_EQ(r.BlockingConverged, blocking.Converged);
    EXPECT_EQ(r.ZError, std::max(r.ZPlainError, r.ZBlockingError));
    EXPECT_GT(r.ZPlainError, 0);
    EXPECT_GE(r.BlockingLength, 1);
  }
}

// A run reports its halves: the square lattice at eta 0.72 with no equilibration to speak
// of orders as it goes (|Psi6| grows) and its Z falls; a settled fluid at 0.3 has halves
// that agree.
TEST(LabSweep, ARunFromTheLatticeThatMeltsIsToldFromASettledOne) {
  EosSettings s = labstate::ShortPoint(256, 0.3, 40000, 50);
  const EosResult settled = RunEosPoint(LabModel::Exact, s, {});
  EXPECT_GE(settled.Psi6Samples, 10);
  EXPECT_FALSE(settled.ZDrifting());
  EXPECT_FALSE(settled.Psi6Drifting());
  EXPECT_GT(settled.ZHalvesError, 0);
  EXPECT_NEAR(settled.ZFirstHalf, settled.ZSecondHalf, 3 * settled.ZHalvesError);
  // Fresh from the lattice at 0.72, 20 collisions per disc measured: the replicas' Z falls
  // from the first half to the second as the lattice gives way.
  SweepPlan plan;
  plan.Settings = s;
  plan.Settings.Packing = 0.72;
  plan.Settings.EquilibrationPerDisc = 0;
  plan.Settings.Collisions = 5000;
  plan.Packings = {0.72};
  plan.Seeds = {1, 2, 3, 4};
  // In 256 blocks of 20 collisions the fall is also a correlation of neighbouring blocks,
  // which widens the halves' error and leaves the blocking unconverged; in 20 blocks it is a
  // drift.
  const EosPoint fine = CombineReplicas(RunSweep(SweepRuns(plan), 2, {}))[0];
  EXPECT_TRUE(fine.Unsettled()) << fine.Flags();
  plan.Settings.Blocks = 20;
  const EosPoint melting = CombineReplicas(RunSweep(SweepRuns(plan), 2, {}))[0];
  EXPECT_TRUE(melting.Unsettled());
  for (const EosResult& r : melting.Replicas) EXPECT_LT(r.ZSecondHalf, r.ZFirstHalf);
  EXPECT_NE(melting.Flags().find("Z drifts"), std::string::npos) << melting.Flags();
}

// The observables of a fluid at 0.5: Z from the contact value of g(r) agrees with the virial
// Z to a few per cent, the time between collisions with Enskog's, no order, and the discs
// diffuse.
TEST(LabSweep, ObservablesOfAFluid) {
  EosSettings s = labstate::ShortPoint(400, 0.5, 400000, 100);
  const EosResult r = RunEosPoint(LabModel::Exact, s, {});
  EXPECT_NEAR(r.ZContact, r.Z, 0.05 * r.Z);
  EXPECT_NEAR(r.ZContact, 1 + 2 * 0.5 * r.ContactG, 1e-12);
  EXPECT_NEAR(r.MeanFreeTime, r.EnskogFreeTime, 0.03 * r.EnskogFreeTime);
  EXPECT_NEAR(r.MeanFreeTime, 400 * r.MeasuredTime / (2 * 400000.0), 1e-12);
  EXPECT_NEAR(r.MeanFreePath, r.MeanFreeTime * std::sqrt(3.14159265358979323846 * 400 / 399 / 2), 1e-12);
  EXPECT_LT(r.Psi6, 0.15);
  EXPECT_LT(r.Psi4, 0.15);
  EXPECT_GT(r.Psi6Susceptibility, 0);
  EXPECT_LT(r.Psi6Susceptibility, 2);
  // A disc travels several diameters (across the joined edges too), as 4 D t says.
  EXPECT_GT(r.MeanSquaredDisplacement, 4);
  EXPECT_GT(r.Diffusion, 0.05);
  EXPECT_LT(r.Diffusion, 0.5);
  // g(r) from 0 to 5 d in classes of 0.02 d: empty inside contact, highest just outside (about
  // g(d)), near 1 at 5 d, each class with an error from the blocks.
  ASSERT_EQ(r.PairG.size(), 250u);
  ASSERT_EQ(r.PairGError.size(), 250u);
  for (int b = 0; b < 50; ++b) EXPECT_EQ(r.PairG[b], 0) << "class " << b;
  for (int b = 50; b < 250; ++b) {
    EXPECT_LE(r.PairG[b], r.PairG[50]) << "class " << b;
    EXPECT_GT(r.PairGError[b], 0) << "class " << b;
    EXPECT_LT(r.PairGError[b], 0.05 * r.PairG[b] + 0.01) << "class " << b;
  }
  EXPECT_NEAR(r.PairG[50], r.ContactG, 0.1 * r.ContactG);
  EXPECT_NEAR(r.PairG[249], 1.0, 0.05);
  EXPECT_GT(r.ContactGError, 0);
  EXPECT_DOUBLE_EQ(r.ZContactError, 2 * 0.5 * r.ContactGError);
  // The classic model's configurations are not sampled: no observables.
  EosSettings small = s;
  small.Discs = 64;
  small.Collisions = 2000;
  small.EquilibrationPerDisc = 5;
  const EosResult classic = RunEosPoint(LabModel::Classic, small, {});
  EXPECT_EQ(classic.Psi6Samples, 0);
  EXPECT_EQ(classic.ContactG, 0);
  EXPECT_EQ(classic.ContactGError, 0);
  EXPECT_TRUE(classic.PairG.empty());
}

// The error of g(d) is honest: about the spread of g(d) between independent runs, at a thin
// and a dense fluid (8 seeds each: their standard deviation is known to about 25 %).
TEST(LabSweep, ErrorOfTheContactValueIsTheSpreadOfIndependentRuns) {
  const struct {
    double eta;
    int64_t collisions;
  } cases[] = {{0.3, 100000}, {0.6, 150000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.eta);
    SweepPlan plan;
    plan.Settings.Discs = 256;
    plan.Settings.Collisions = c.collisions;
    plan.Settings.EquilibrationPerDisc = 200;
    plan.Packings = {c.eta};
    plan.Seeds = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<EosResult> runs = RunSweep(SweepRuns(plan), 4, {});
    double mean = 0, squares = 0, errors = 0;
    for (const EosResult& r : runs) mean += r.ContactG / runs.size();
    for (const EosResult& r : runs) {
      squares += (r.ContactG - mean) * (r.ContactG - mean) / (runs.size() - 1);
      errors += r.ContactGError * r.ContactGError / runs.size();
      EXPECT_DOUBLE_EQ(r.ZContactError, 2 * c.eta * r.ContactGError);
    }
    const double ratio = std::sqrt(errors / squares);
    EXPECT_GT(ratio, 0.5);
    EXPECT_LT(ratio, 2.0);
  }
}

// The replicas' g(d) and g(r) combined as Z is: their mean, and the larger of the block
// error (their errors combined) and the spread error, class by class.
TEST(LabSweep, ReplicasPairDistributionsCombinedAsZ) {
  const auto replica = [](double g, double error, std::vector<double> curve, std::vector<double> errors) {
    EosResult r;
    r.Packing = 0.5;
    r.Discs = 100;
    r.ContactG = g;
    r.ContactGError = error;
    r.ZContact = 1 + g;
    r.PairG = std::move(curve);
    r.PairGError = std::move(errors);
    return r;
  };
  const struct {
    const char* name;
    std::vector<EosResult> replicas;
    double g, error;                            // of the contact value
    std::vector<double> curve, curveErrors;     // of g(r)
  } cases[] = {
      {"one replica: its own", {replica(2, 0.1, {0, 3}, {0, 0.2})}, 2, 0.1, {0, 3}, {0, 0.2}},
      // The same values: no spread; sqrt(0.1^2 + 0.1^2) / 2.
      {"agreeing", {replica(2, 0.1, {1, 3}, {0.3, 0.4}), replica(2, 0.1, {1, 3}, {0.3, 0.4})}, 2,
       std::sqrt(0.02) / 2, {1, 3}, {std::sqrt(0.18) / 2, std::sqrt(0.32) / 2}},
      // 1 and 3: standard deviation sqrt 2, over sqrt 2: 1, beyond the block error.
      {"spread", {replica(1, 0.1, {1, 5}, {0.1, 0.1}), replica(3, 0.1, {3, 5}, {0.1, 0.1})}, 2, 1.0, {2, 5},
       {1.0, std::sqrt(0.02) / 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<EosPoint> points = CombineReplicas(c.replicas);
    ASSERT_EQ(points.size(), 1u);
    const EosResult& s = points[0].Summary;
    EXPECT_DOUBLE_EQ(s.ContactG, c.g);
    EXPECT_DOUBLE_EQ(s.ContactGError, c.error);
    EXPECT_DOUBLE_EQ(s.ZContactError, 2 * 0.5 * c.error);
    ASSERT_EQ(s.PairG.size(), c.curve.size());
    for (size_t b = 0; b < c.curve.size(); ++b) {
      EXPECT_DOUBLE_EQ(s.PairG[b], c.curve[b]) << b;
      EXPECT_DOUBLE_EQ(s.PairGError[b], c.curveErrors[b]) << b;
    }
  }
}

// Settling until steady: windows of the equilibration's length (at least ten collisions per
// disc) until the last two agree with the one before; a limit of one window ends unsteady.
TEST(LabSweep, SettlesUntilSteadyAndSaysHowLong) {
  EosSettings s = labstate::ShortPoint(256, 0.3, 20000, 40);  // 5120 collisions a window
  s.SettleUntilSteady = true;
  const EosResult steady = RunEosPoint(LabModel::Exact, s, {});
  EXPECT_TRUE(steady.Steady);
  EXPECT_GE(steady.SettleWindows, 3);
  EXPECT_LT(steady.SettleWindows, s.MostSettleWindows);
  EXPECT_EQ(steady.Equilibration, 5120 + 5120 * steady.SettleWindows);
  EXPECT_EQ(steady.Collisions, 20000);
  s.MostSettleWindows = 1;
  const EosResult limited = RunEosPoint(LabModel::Exact, s, {});
  EXPECT_FALSE(limited.Steady);
  EXPECT_EQ(limited.SettleWindows, 1);
  const EosPoint p = CombineReplicas({limited})[0];
  EXPECT_TRUE(p.Unsettled());
  EXPECT_NE(p.Flags().find("not steady"), std::string::npos);
  // Without it, nothing is added to the equilibration.
  s.SettleUntilSteady = false;
  const EosResult plain = RunEosPoint(LabModel::Exact, s, {});
  EXPECT_EQ(plain.SettleWindows, 0);
  EXPECT_EQ(plain.Equilibration, 5120);
  EXPECT_EQ(CombineReplicas({plain})[0].Flags().find("not steady"), std::string::npos);
}

TEST(LabStarts, CompressedStartIsAFluidAtThePackingFraction) {
  for (const double eta : {0.2, 0.5, 0.7}) {
    SCOPED_TRACE(eta);
    DiscStart s;
    ASSERT_TRUE(CompressedStart(400, eta, 3, s));
    EXPECT_NEAR(PackingFraction(400, 1.0, s.Side), eta, 1e-12);
    double kinetic = 0, px = 0, py = 0;
    for (size_t i = 0; i < s.X.size(); ++i) {
      kinetic += 0.5 * (s.Vx[i] * s.Vx[i] + s.Vy[i] * s.Vy[i]);
      px += s.Vx[i];
      py += s.Vy[i];
      EXPECT_GE(s.X[i], 0);
      EXPECT_LT(s.X[i], s.Side);
    }
    EXPECT_NEAR(kinetic, 400, 1e-9);
    EXPECT_NEAR(px, 0, 1e-9);
    EXPECT_NEAR(py, 0, 1e-9);
    double closest = 2;
    ForEachPairWithin(s, 1.5, [&](int, int, double dx, double dy) { closest = std::min(closest, std::hypot(dx, dy)); });
    EXPECT_GE(closest, 1.0);
    // No lattice left: little global order of either kind (a lattice has |Psi| near 1).
    EXPECT_LT(std::abs(MeanBondOrder(LocalBondOrder(s, 4, BondCutoff(s)))), 0.3);
    EXPECT_LT(std::abs(MeanBondOrder(LocalBondOrder(s, 6, BondCutoff(s)))), 0.5);
    // And the engine takes it.
    EosSettings settings;
    settings.Discs = 400;
    settings.Packing = eta;
    settings.Start = LabStart::Compressed;
    DiscStart made;
    ASSERT_TRUE(MakeStart(settings, made));
  }
  DiscStart s;
  EXPECT_FALSE(CompressedStart(400, 0.95, 3, s));  // beyond close packing
}

}  // namespace
