// The errors of the lab's observables: of a run, the error Z's is (the larger of the plain
// and the blocking error) of the observable's values in the blocks of Z, worked out here
// anew from the sampled configurations themselves; about the spread of independent runs; of
// a point, the larger of the replicas' errors combined and their spread; and a run taken up
// from a checkpoint without the order parameters' sums by block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/lab/eos.h"
#include "core/lab/observables.h"
#include "core/lab/stats.h"
#include "core/lab/sweep.h"
#include "tests/support/lab_state.h"

namespace {

// Each observable with its error, and whether a run has one of its own (msd and diffusion
// have not: one run follows each disc once).
struct Observable {
  const char* Name;
  double EosResult::*Value;
  double EosResult::*Error;
  bool OfARun;
};
const Observable Observables[] = {
    {"psi6", &EosResult::Psi6, &EosResult::Psi6Error, true},
    {"psi4", &EosResult::Psi4, &EosResult::Psi4Error, true},
    {"psi6 susceptibility", &EosResult::Psi6Susceptibility, &EosResult::Psi6SusceptibilityError, true},
    {"psi4 susceptibility", &EosResult::Psi4Susceptibility, &EosResult::Psi4SusceptibilityError, true},
    {"local psi6", &EosResult::LocalPsi6, &EosResult::LocalPsi6Error, true},
    {"local psi4", &EosResult::LocalPsi4, &EosResult::LocalPsi4Error, true},
    {"mean free time", &EosResult::MeanFreeTime, &EosResult::MeanFreeTimeError, true},
    {"mean free path", &EosResult::MeanFreePath, &EosResult::MeanFreePathError, true},
    {"msd", &EosResult::MeanSquaredDisplacement, &EosResult::MeanSquaredDisplacementError, false},
    {"diffusion", &EosResult::Diffusion, &EosResult::DiffusionError, false},
};

// The error quoted for the mean of block values, as the lab's rule says it: the larger of the
// plain and the blocking analysis's.
double Quoted(const std::vector<double>& blocks) {
  return std::max(MeanOfBlocks(blocks).Error, BlockingAnalysis(blocks).Error());
}

int64_t SavedCount(const LabConfiguration& c, const char* name) {
  for (const SavedItem& item : c.Run->Items) {
    if (item.Name == name && item.Count && item.Counts.size() == 1) return item.Counts[0];
  }
  return -1;
}

double ModulusMean(const std::vector<std::complex<double>>& local) {
  double sum = 0;
  for (const std::complex<double>& psi : local) sum += std::abs(psi) / static_cast<double>(local.size());
  return sum;
}

// 64 discs sampled every 320 collisions (ten per disc) from the first checkpoint of the
// measurement on, 30000 measured in 32 blocks of 937 or 938: two or three configurations a
// block, the one at a block's last collision in that block.
TEST(LabObservableErrors, ARunsErrorsAreThoseOfItsBlocksValues) {
  constexpr int N = 64, Blocks = 32;
  constexpr int64_t C = 30000, Every = 10 * N / 2;
  for (double eta : {0.45, 0.7}) {
    SCOPED_TRACE(eta);
    EosSettings s = labstate::ShortPoint(N, eta, C, 10);  // settled for 320 collisions
    s.Blocks = Blocks;
    s.CheckpointEvery = Every;  // a checkpoint at every sample, of the configuration sampled
    const labstate::KeptRun run = labstate::RunKeepingCheckpoints(s);
    const EosResult& r = run.Result;
    // Each sample's values into its block: the blocks ended before it are those whose last
    // collision, ceil((j + 1) C / B), came before its own.
    enum { P6, P6Sq, P4, P4Sq, L6, L4, Values };
    std::vector<std::vector<double>> sums(Blocks, std::vector<double>(Values, 0.0));
    std::vector<int> counts(Blocks, 0);
    int samples = 0;
    for (const auto& c : run.Checkpoints) {
      const int64_t measured = SavedCount(*c, "measured");
      if (SavedCount(*c, "phase") != 2 || measured == 0 || measured % Every != 0) continue;
      int block = 0;
      while (((block + 1) * C + Blocks - 1) / Blocks < measured) ++block;
      const DiscStart& d = c->Discs;
      const auto local6 = LocalBondOrder(d, 6, BondCutoff(d)), local4 = LocalBondOrder(d, 4, BondCutoff(d));
      const double psi6 = std::abs(MeanBondOrder(local6)), psi4 = std::abs(MeanBondOrder(local4));
      const double values[Values] = {psi6, psi6 * psi6, psi4, psi4 * psi4, ModulusMean(local6), ModulusMean(local4)};
      for (int k = 0; k < Values; ++k) sums[block][k] += values[k];
      ++counts[block];
      ++samples;
    }
    ASSERT_EQ(samples, C / Every);
    ASSERT_EQ(r.OrderSamples, samples);
    ASSERT_EQ(r.Psi6Samples, samples);
    EXPECT_EQ(*std::min_element(counts.begin(), counts.end()), 2);
    EXPECT_EQ(*std::max_element(counts.begin(), counts.end()), 3);
    const auto blockValues = [&](const std::function<double(const std::vector<double>&)>& of) {
      std::vector<double> v;
      for (int b = 0; b < Blocks; ++b) {
        std::vector<double> mean(Values);
        for (int k = 0; k < Values; ++k) mean[k] = sums[b][k] / counts[b];
        v.push_back(of(mean));
      }
      return v;
    };
    const auto mean = [&](int k) {
      double sum = 0;
      for (int b = 0; b < Blocks; ++b) sum += sums[b][k];
      return sum / samples;
    };
    EXPECT_NEAR(r.Psi6, mean(P6), 1e-13);
    EXPECT_NEAR(r.Psi4, mean(P4), 1e-13);
    EXPECT_NEAR(r.Psi6Susceptibility, N * (mean(P6Sq) - mean(P6) * mean(P6)), 1e-11);
    EXPECT_NEAR(r.Psi4Susceptibility, N * (mean(P4Sq) - mean(P4) * mean(P4)), 1e-11);
    EXPECT_NEAR(r.LocalPsi6, mean(L6), 1e-13);
    EXPECT_NEAR(r.LocalPsi4, mean(L4), 1e-13);
    // Linear in the block's means about the run's: N (<|Psi|^2>_b - 2 <|Psi|> <|Psi|>_b + <|Psi|>^2).
    const auto susceptibility = [&](int value, int square) {
      const double m = mean(value);
      return blockValues([=](const std::vector<double>& b) { return N * (b[square] - 2 * m * b[value] + m * m); });
    };
    struct Case {
      const char* name;
      double got;
      std::vector<double> blocks;
    };
    const Case cases[] = {
        {"psi6", r.Psi6Error, blockValues([](const std::vector<double>& b) { return b[P6]; })},
        {"psi4", r.Psi4Error, blockValues([](const std::vector<double>& b) { return b[P4]; })},
        {"psi6 susceptibility", r.Psi6SusceptibilityError, susceptibility(P6, P6Sq)},
        {"psi4 susceptibility", r.Psi4SusceptibilityError, susceptibility(P4, P4Sq)},
        {"local psi6", r.LocalPsi6Error, blockValues([](const std::vector<double>& b) { return b[L6]; })},
        {"local psi4", r.LocalPsi4Error, blockValues([](const std::vector<double>& b) { return b[L4]; })},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_GT(c.got, 0);
      EXPECT_NEAR(c.got, Quoted(c.blocks), 1e-12 * Quoted(c.blocks));
    }
    // The local order stands above the global, which averages orientations that wander.
    EXPECT_GT(r.LocalPsi6, r.Psi6);
    EXPECT_GT(r.LocalPsi4, r.Psi4);
    // The mean free time of each block, N t_b / (2 C_b), from the series and the block ends.
    std::vector<double> free;
    ASSERT_EQ(r.Series.size(), static_cast<size_t>(Blocks));
    for (int b = 0; b < Blocks; ++b) {
      const auto end = [&](int j) { return j < 0 ? 0 : ((j + 1) * C + Blocks - 1) / Blocks; };
      const double t = r.Series[b].End - (b > 0 ? r.Series[b - 1].End : 0.0);
      free.push_back(N * t / (2.0 * (end(b) - end(b - 1))));
    }
    EXPECT_GT(r.MeanFreeTimeError, 0);
    EXPECT_NEAR(r.MeanFreeTimeError, Quoted(free), 1e-12 * Quoted(free));
    EXPECT_NEAR(r.MeanFreePathError, r.MeanFreeTimeError * r.MeanFreePath / r.MeanFreeTime, 1e-15);
    EXPECT_EQ(r.MeanSquaredDisplacementError, 0);  // a run has none of its own
    EXPECT_EQ(r.DiffusionError, 0);
  }
}

// The errors are honest: about the spread between independent runs (16 seeds: their standard
// deviation is known to about 18 %; the ratios lie between 0.62 and 1.26 here), for a fluid
// and at the onset of order.
TEST(LabObservableErrors, AboutTheSpreadOfIndependentRuns) {
  for (double eta : {0.5, 0.68}) {
    SCOPED_TRACE(eta);
    SweepPlan plan;
    plan.Settings.Discs = 256;
    plan.Settings.Collisions = 100000;
    plan.Settings.EquilibrationPerDisc = 200;
    plan.Packings = {eta};
    plan.Seeds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::vector<EosResult> runs = RunSweep(SweepRuns(plan), 4, {});
    for (const Observable& o : Observables) {
      if (!o.OfARun) continue;
      SCOPED_TRACE(o.Name);
      double mean = 0, squares = 0, errors = 0;
      for (const EosResult& r : runs) mean += r.*o.Value / runs.size();
      for (const EosResult& r : runs) {
        squares += (r.*o.Value - mean) * (r.*o.Value - mean) / (runs.size() - 1);
        errors += r.*o.Error * r.*o.Error / runs.size();
      }
      const double ratio = std::sqrt(errors / squares);
      EXPECT_GT(ratio, 0.5);
      EXPECT_LT(ratio, 2.0);
    }
  }
}

EosResult Replica(uint64_t seed, double value, double error) {
  EosResult r;
  r.Discs = 100;
  r.Packing = 0.5;
  r.Seed = seed;
  r.OrderSamples = 10;
  r.Psi6Samples = 10;
  for (const Observable& o : Observables) {
    r.*o.Value = value;
    r.*o.Error = o.OfARun ? error : 0.0;
  }
  return r;
}

// A point's errors, each combined as Z's: the replicas' errors combined, sqrt(sum e^2) / R,
// or their spread, sd / sqrt(R), whichever is larger; msd and diffusion have no error of a
// run, so the spread alone.
TEST(LabObservableErrors, APointTakesTheLargerOfTheRunsErrorsAndTheirSpread) {
  // The expected error where the runs have errors, and where they have none (the spread).
  const struct {
    const char* name;
    std::vector<double> values;
    double runError, expected, spread;
  } cases[] = {
      // 0.3 and 0.5: sd 0.1414, spread 0.1; errors 0.02 combine to 0.01414.
      {"the spread", {0.3, 0.5}, 0.02, 0.1, 0.1},
      // 0.40 and 0.41: spread 0.005; errors 0.2 combine to 0.1414.
      {"the errors", {0.40, 0.41}, 0.2, std::sqrt(2 * 0.2 * 0.2) / 2, 0.005},
      {"one replica", {0.4}, 0.03, 0.03, 0},
      {"three", {0.1, 0.2, 0.6}, 0.01, std::sqrt((0.04 + 0.01 + 0.09) / 2 / 3),
       std::sqrt((0.04 + 0.01 + 0.09) / 2 / 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<EosResult> replicas;
    for (size_t k = 0; k < c.values.size(); ++k) replicas.push_back(Replica(k + 1, c.values[k], c.runError));
    const EosResult s = CombineReplicas(replicas)[0].Summary;
    EXPECT_EQ(s.OrderSamples, 10 * static_cast<int64_t>(c.values.size()));
    for (const Observable& o : Observables) {
      SCOPED_TRACE(o.Name);
      double mean = 0;
      for (double v : c.values) mean += v / c.values.size();
      EXPECT_NEAR(s.*o.Value, mean, 1e-15);
      EXPECT_NEAR(s.*o.Error, o.OfARun ? c.expected : c.spread, 1e-15);
    }
  }
  // A replica taken up from a checkpoint without the order parameters' sums by block: the
  // point has none of their figures, but the others all the same.
  std::vector<EosResult> mixed = {Replica(1, 0.3, 0.02), Replica(2, 0.5, 0.02)};
  mixed[1].OrderSamples = 0;
  const EosResult s = CombineReplicas(mixed)[0].Summary;
  EXPECT_EQ(s.OrderSamples, 0);
  for (double EosResult::*f : {&EosResult::Psi6Error, &EosResult::Psi4Error, &EosResult::Psi6SusceptibilityError,
                               &EosResult::Psi4Susceptibility, &EosResult::Psi4SusceptibilityError,
                               &EosResult::LocalPsi6, &EosResult::LocalPsi6Error, &EosResult::LocalPsi4,
                               &EosResult::LocalPsi4Error}) {
    EXPECT_EQ(s.*f, 0);
  }
  EXPECT_NEAR(s.Psi6, 0.4, 1e-15);  // the mean of every replica, as before
  EXPECT_NEAR(s.MeanFreeTimeError, 0.1, 1e-15);
  EXPECT_NEAR(s.DiffusionError, 0.1, 1e-15);
}

// The checkpoint after `collisions` of a run's, without the order parameters' sums by block
// (as the lab before them wrote it).
std::shared_ptr<const LabConfiguration> WithoutOrderSums(const labstate::KeptRun& run, int64_t collisions) {
  for (const auto& c : run.Checkpoints) {
    if (c->Collisions != collisions) continue;
    auto older = std::make_shared<LabConfiguration>(*c);
    auto& items = older->Run->Items;
    const size_t before = items.size();
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](const SavedItem& item) { return item.Name.rfind("order-", 0) == 0; }),
                items.end());
    EXPECT_EQ(items.size(), before - 2);
    return older;
  }
  ADD_FAILURE() << "no checkpoint after " << collisions;
  return nullptr;
}

// A checkpoint without the order parameters' sums by block (as the lab before them wrote)
// is taken up: the run ends with every other figure of the run straight through, bit for
// bit, and leaves the order parameters' errors out, unless it had sampled nothing yet; sums
// that do not hold every sampled configuration are refused.
TEST(LabObservableErrors, ACheckpointWithoutTheSumsByBlockIsTakenUp) {
  EosSettings s = labstate::ShortPoint(64, 0.5, 20000, 10);  // 320 collisions before measuring
  s.Blocks = 16;
  s.CheckpointEvery = 300;
  const labstate::KeptRun straight = labstate::RunKeepingCheckpoints(s);
  EosSettings resume = s;
  // In the equilibration: nothing sampled yet, so the sums begin whole.
  resume.Resume = WithoutOrderSums(straight, 300);
  ASSERT_EQ(ResumeRefusal(LabModel::Exact, resume), "");
  const EosResult early = RunEosPoint(LabModel::Exact, resume, {});
  EXPECT_GT(early.OrderSamples, 0);
  for (const Observable& o : Observables) {
    EXPECT_EQ(early.*o.Value, straight.Result.*o.Value) << o.Name;
    EXPECT_EQ(early.*o.Error, straight.Result.*o.Error) << o.Name;
  }
  // In the measurement.
  const auto middle = WithoutOrderSums(straight, 9000);
  ASSERT_EQ(SavedCount(*middle, "phase"), 2);
  resume.Resume = middle;
  ASSERT_EQ(ResumeRefusal(LabModel::Exact, resume), "");
  const labstate::KeptRun again = labstate::RunKeepingCheckpoints(resume);
  const EosResult &a = again.Result, &b = straight.Result;
  for (double EosResult::*f : {&EosResult::Z, &EosResult::ZError, &EosResult::Psi6, &EosResult::Psi4,
                               &EosResult::Psi6Susceptibility, &EosResult::ContactG, &EosResult::ContactGError,
                               &EosResult::MeanFreeTime, &EosResult::MeanFreeTimeError, &EosResult::MeanFreePath,
                               &EosResult::MeanFreePathError, &EosResult::MeanSquaredDisplacement,
                               &EosResult::Diffusion}) {
    EXPECT_EQ(a.*f, b.*f);
  }
  EXPECT_GT(b.OrderSamples, 0);
  EXPECT_GT(b.Psi6Error, 0);
  EXPECT_EQ(a.OrderSamples, 0);
  for (double EosResult::*f : {&EosResult::Psi6Error, &EosResult::Psi4Error, &EosResult::Psi6SusceptibilityError,
                               &EosResult::Psi4Susceptibility, &EosResult::LocalPsi6, &EosResult::LocalPsi4Error}) {
    EXPECT_EQ(a.*f, 0);
  }
  // It goes on without them: its checkpoints have none either.
  for (const auto& c : again.Checkpoints) {
    for (const SavedItem& item : c->Run->Items) EXPECT_NE(item.Name.rfind("order-", 0), 0u) << item.Name;
  }
  // Sums of fewer configurations than were sampled are not the run's.
  std::shared_ptr<LabConfiguration> cut, earlier;
  for (const auto& c : straight.Checkpoints) {
    if (c->Collisions == 18000) cut = std::make_shared<LabConfiguration>(*c);
    if (c->Collisions == 9000) earlier = std::make_shared<LabConfiguration>(*c);
  }
  ASSERT_TRUE(cut && earlier);
  bool replaced = false;
  for (size_t k = 0; k < cut->Run->Items.size(); ++k) {
    for (const SavedItem& item : earlier->Run->Items) {
      if (item.Name.rfind("order-", 0) == 0 && cut->Run->Items[k].Name == item.Name) {
        cut->Run->Items[k] = item;
        replaced = true;
      }
    }
  }
  ASSERT_TRUE(replaced);
  resume.Resume = cut;
  EXPECT_NE(ResumeRefusal(LabModel::Exact, resume).find("order parameters"), std::string::npos)
      << ResumeRefusal(LabModel::Exact, resume);
}

}  // namespace
