// The blocking analysis of a run's block values: series whose true error of the mean is
// known (an AR(1) process, white noise), one too short for its correlation, and the levels
// themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/lab/stats.h"

namespace {

// Gaussian numbers of a fixed seed, the same on every machine: Box-Muller on the 53-bit
// uniforms of mt19937_64 (whose sequence the standard fixes; its normal_distribution it
// does not).
class Gaussian {
 public:
  explicit Gaussian(uint64_t seed) : engine_(seed) {}
  double operator()() {
    const double u = ((engine_() >> 11) + 1) * 0x1p-53, v = (engine_() >> 11) * 0x1p-53;
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * 3.14159265358979323846 * v);
  }

 private:
  std::mt19937_64 engine_;
};

// x_t = phi x_(t-1) + sqrt(1 - phi^2) e_t from the stationary start: variance 1, correlation
// phi^|i - j| between x_i and x_j.
std::vector<double> AutoRegressive(double phi, size_t n, uint64_t seed) {
  Gaussian e(seed);
  std::vector<double> x(n);
  x[0] = e();
  for (size_t t = 1; t < n; ++t) x[t] = phi * x[t - 1] + std::sqrt(1 - phi * phi) * e();
  return x;
}

// The true standard error of the mean of n values of that process:
// Var = (1/n^2) sum_ij phi^|i-j| = (1/n) [(1 + phi)/(1 - phi) - 2 phi (1 - phi^n) / (n (1 - phi)^2)].
double TrueError(double phi, size_t n) {
  const double m = static_cast<double>(n);
  return std::sqrt(((1 + phi) / (1 - phi) - 2 * phi * (1 - std::pow(phi, m)) / (m * (1 - phi) * (1 - phi))) / m);
}

TEST(LabBlocking, CorrelatedSeriesGivesTheTrueErrorWhereThePlainOneIsFarTooSmall) {
  // Correlated over about 19 values; 65536 of them leave 128 blocks of 512 at the level chosen.
  struct Case {
    double phi;
    size_t n;
    uint64_t seed;
  };
  for (const Case c : {Case{0.9, 65536, 1}, Case{0.9, 65536, 2}, Case{0.8, 16384, 3}}) {
    SCOPED_TRACE(testing::Message() << "phi " << c.phi << " seed " << c.seed);
    const std::vector<double> x = AutoRegressive(c.phi, c.n, c.seed);
    const Blocking b = BlockingAnalysis(x);
    const double truth = TrueError(c.phi, c.n);
    ASSERT_TRUE(b.Converged);
    const BlockingLevel& chosen = b.Levels[b.Chosen];
    EXPECT_GE(chosen.Blocks, FewestBlockingBlocks);
    EXPECT_NEAR(b.Error(), truth, 2 * chosen.ErrorError) << "length " << b.Length();
    // The blocks of that length are long against the correlation, and not many times longer
    // than they need be.
    EXPECT_GE(b.Length(), 8 * (1 + c.phi) / (1 - c.phi));
    EXPECT_LE(b.Length(), 1024);
    // The plain error (every value a block) says the series were independent.
    EXPECT_DOUBLE_EQ(b.Levels[0].Error, MeanOfBlocks(x).Error);
    EXPECT_LT(b.Levels[0].Error, 0.4 * truth);
  }
}

TEST(LabBlocking, WhiteNoiseConvergesAtTheFirstLevelsToThePlainError) {
  for (uint64_t seed : {4, 5, 6}) {
    SCOPED_TRACE(seed);
    Gaussian e(seed);
    std::vector<double> x(4096);
    for (double& v : x) v = 3 + 0.5 * e();
    const Blocking b = BlockingAnalysis(x);
    ASSERT_TRUE(b.Converged);
    // The criterion takes no level below B^3 > 2 n_0 (B = 32 here): the first it allows, or
    // the next.
    EXPECT_LE(b.Length(), 64);
    EXPECT_NEAR(b.Error(), b.Levels[0].Error, 2 * b.Levels[b.Chosen].ErrorError);
    EXPECT_NEAR(b.Levels[0].Error, 0.5 / 64, 0.1 * 0.5 / 64);
  }
}

// The level chosen is the first of those keeping FewestBlockingBlocks blocks whose length B
// meets B^3 > 2 n_0 (err_B / err_0)^4, the levels before it do not; white noise and correlated
// series of several seeds, some of them near the bound at a level.
TEST(LabBlocking, TheLevelChosenIsTheFirstThatMeetsTheCriterion) {
  int nearBound = 0;
  for (uint64_t seed = 10; seed < 26; ++seed) {
    for (double phi : {0.0, 0.5, 0.9}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " phi " << phi);
      const Blocking b = BlockingAnalysis(AutoRegressive(phi, 4096, seed));
      ASSERT_TRUE(b.Converged);
      const double n0 = b.Levels[0].Blocks;
      for (int k = 0; k <= b.Chosen; ++k) {
        const double ratio = b.Levels[k].Error / b.Levels[0].Error;
        const double cube = std::pow(b.Levels[k].Length, 3.0), bound = 2 * n0 * std::pow(ratio, 4.0);
        EXPECT_EQ(cube > bound, k == b.Chosen) << "level " << k;
        if (cube > bound / 2 && cube <= bound) ++nearBound;
      }
    }
  }
  // Some levels fall between the bound and half of it: a criterion of n_0 would take them.
  EXPECT_GT(nearBound, 0);
}

TEST(LabBlocking, ASeriesTooShortForItsCorrelationDoesNotConverge) {
  struct Case {
    const char* name;
    std::vector<double> x;
  };
  std::vector<double> drift(2048), slow = AutoRegressive(0.999, 2048, 7);
  Gaussian e(8);
  for (size_t t = 0; t < drift.size(); ++t) drift[t] = 10 + 0.001 * t + 0.1 * e();
  for (const Case& c : {Case{"drifting", drift}, Case{"correlated over 2000 values", slow}}) {
    SCOPED_TRACE(c.name);
    const Blocking b = BlockingAnalysis(c.x);
    EXPECT_FALSE(b.Converged);
    // Reported: the largest error of the levels that keep eight blocks, which grows to the last.
    int last = 0;
    for (size_t k = 0; k < b.Levels.size(); ++k) {
      if (b.Levels[k].Blocks >= FewestBlockingBlocks) last = static_cast<int>(k);
    }
    EXPECT_EQ(b.Chosen, last);
    EXPECT_EQ(b.Levels[b.Chosen].Blocks, 8);
    for (const BlockingLevel& l : b.Levels) {
      if (l.Blocks >= FewestBlockingBlocks) {
        EXPECT_LE(l.Error, b.Error());
      }
    }
    EXPECT_GT(b.Error(), 4 * b.Levels[0].Error);
  }
}

TEST(LabBlocking, LevelsMergeNeighboursAndDropAnOddLastBlock) {
  // 21 values: 21, 10 (the last dropped), 5, 2 blocks.
  std::vector<double> x;
  for (int k = 0; k < 21; ++k) x.push_back(std::sin(1.7 * k) + 0.01 * k * k);
  const Blocking b = BlockingAnalysis(x);
  ASSERT_EQ(b.Levels.size(), 4u);
  std::vector<double> level = x;
  for (size_t k = 0; k < b.Levels.size(); ++k) {
    SCOPED_TRACE(k);
    const BlockingLevel& l = b.Levels[k];
    EXPECT_EQ(l.Length, 1 << k);
    EXPECT_EQ(l.Blocks, static_cast<int>(level.size()));
    EXPECT_DOUBLE_EQ(l.Error, MeanOfBlocks(level).Error);
    EXPECT_DOUBLE_EQ(l.ErrorError, l.Error / std::sqrt(2.0 * (l.Blocks - 1)));
    std::vector<double> merged;
    for (size_t i = 0; i + 1 < level.size(); i += 2) merged.push_back((level[i] + level[i + 1]) / 2);
    level = merged;
  }
}

TEST(LabBlocking, TooFewBlocksToTell) {
  struct Case {
    const char* name;
    std::vector<double> x;
    bool converged;
    int chosen;
    double error;
  };
  const double plainOfFive = MeanOfBlocks({1, 3, 3, 1, 2}).Error;
  const Case cases[] = {
      // No level keeps eight blocks: the plain error, not converged (the two blocks of the
      // next level are equal, which the criterion alone would take).
      {"five blocks", {1, 3, 3, 1, 2}, false, 0, plainOfFive},
      {"one block", {2.5}, false, -1, 0.0},
      {"none", {}, false, -1, 0.0},
      // Nothing varies: nothing to correlate, the first level stands.
      {"equal blocks", std::vector<double>(64, 4.25), true, 0, 0.0},
      // Equal blocks whose mean rounds: their errors are a few ulps, no correlation to chase.
      {"equal blocks of 1.1", std::vector<double>(64, 1.1), true, 0, MeanOfBlocks(std::vector<double>(64, 1.1)).Error},
      {"equal blocks of 2.2", std::vector<double>(64, 2.2), true, 0, MeanOfBlocks(std::vector<double>(64, 2.2)).Error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Blocking b = BlockingAnalysis(c.x);
    EXPECT_EQ(b.Converged, c.converged);
    EXPECT_EQ(b.Chosen, c.chosen);
    EXPECT_DOUBLE_EQ(b.Error(), c.error);
    EXPECT_EQ(b.Length(), c.chosen >= 0 ? 1 : 0);
  }
}

}  // namespace

namespace {

// The halves of a stationary correlated series: their error is that of the difference of
// two halves' means (the plain one, which takes the blocks as independent, is 1/4.4 of it at
// phi = 0.9), so a settled run cut into fine blocks is not taken for a drifting one; a drift
// of a few errors on top of the same series still is.
TEST(LabHalves, CorrelatedBlocksWidenTheErrorButADriftStillShows) {
  const double phi = 0.9;
  const size_t n = 4096;
  // Two halves of 2048, each mean's error TrueError(phi, 2048), nearly independent.
  const double truth = std::sqrt(2.0) * TrueError(phi, n / 2);
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::vector<double> x = AutoRegressive(phi, n, seed);
    const Halves settled = HalvesOf(x);
    EXPECT_GT(settled.Error, 0.7 * truth);
    EXPECT_LT(settled.Error, 1.4 * truth);
    EXPECT_LT(std::fabs(settled.Second - settled.First), 4 * settled.Error);
    // A straight rise of eight such errors over the series.
    for (size_t k = 0; k < n; ++k) x[k] += 8 * truth * (static_cast<double>(k) / n - 0.5) * 2;
    const Halves drifting = HalvesOf(x);
    EXPECT_GT(drifting.Second - drifting.First, 4 * drifting.Error);
  }
  // White noise: no widening, the error of two means of n/2 independent values.
  const Halves white = HalvesOf(AutoRegressive(0.0, n, 7));
  EXPECT_NEAR(white.Error, 2 / std::sqrt(static_cast<double>(n)), 0.1 * 2 / std::sqrt(static_cast<double>(n)));
  // A fall like a lattice's melting, fast and then slow, 5.6 errors between the halves (8
  // of the plain one): what the straight line leaves of it widens the error somewhat, not so
  // much as to hide it.
  std::vector<double> melting = AutoRegressive(0.0, n, 8);
  for (size_t k = 0; k < n; ++k) melting[k] += 1.0 * std::exp(-static_cast<double>(k) / 600);
  const Halves fall = HalvesOf(melting);
  EXPECT_LT(fall.Second - fall.First, -4 * fall.Error);
  // Too few values for two halves of two.
  const Halves few = HalvesOf({1.0, 2.0, 3.0});
  EXPECT_EQ(few.Error, 0);
}


// The widening by the residuals' blocking error over their plain one, only where that
// analysis converges and never below 1. Each series is symmetric about its middle and sums
// to 0, so its line is flat at 0 and its residuals are the values themselves: the error of
// the halves unwidened is sqrt(sum v^2 / (n - 2) * 2 / (n / 2)).
TEST(LabHalves, TheErrorWidensOnlyWhereTheBlockingConvergesAndNeverNarrows) {
  const size_t n = 64;
  std::vector<double> cosine(n), pairs(n);
  for (size_t k = 0; k < n; ++k) {
    cosine[k] = std::cos(2 * 3.14159265358979323846 * (k + 0.5) / n);
    pairs[k] = k % 4 == 0 || k % 4 == 3 ? 1.0 : -1.0;  // 1, -1, -1, 1, ...
  }
  const struct {
    const char* name;
    std::vector<double> values;
    bool converged;
    double error;
  } cases[] = {
      // Correlated over the whole series: no level converges, the error is not widened.
      {"one period of a cosine", cosine, false, std::sqrt(n / 2.0 / (n - 2) * 2 / (n / 2))},
      // Neighbours that cancel: the blocking error at the second level is 0 and converged,
      // and the error is not narrowed below the plain one.
      {"pairs that cancel", pairs, true, std::sqrt(n / (n - 2.0) * 2 / (n / 2))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(BlockingAnalysis(c.values).Converged, c.converged);
    EXPECT_NEAR(HalvesOf(c.values).Error, c.error, 1e-9 * c.error);
  }
}

}  // namespace
