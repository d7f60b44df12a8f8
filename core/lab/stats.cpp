/*
 * Turns block averages into means and standard errors, supplies reference values of Z and of the
 * collision rate, and tests speeds against their equilibrium distribution. MeanOfBlocks is the
 * base of the error path: BlockingAnalysis applies it to ever longer merged blocks, and
 * ErrorOfBlocks and HalvesOf build on that analysis. FindReferenceZ draws on the published table
 * and the virial series. SpeedTest sorts speeds into equally probable classes and gives their
 * chi-square, which ChiSquareTail can turn into a probability.
 */
#include "core/lab/stats.h"

#include <algorithm>
#include <cmath>

// Keeps two significant digits of the error: 0.0123 has a floored logarithm of -2, so 3 decimals.
// An error of 5 would give 1 and is raised to 2; an error of 0 gives 4.
int ErrorDecimals(double error) {
  int decimals = 4;
  if (error > 0) decimals = 1 - static_cast<int>(std::floor(std::log10(error)));
  return std::clamp(decimals, 2, 6);
}

double HendersonZ(double eta) { return (1.0 + eta * eta / 8.0) / ((1.0 - eta) * (1.0 - eta)); }

// The Enskog rate per disc, 2 rho d g(d) sqrt(pi kT) at unit mass, takes this form through Z - 1 =
// 2 eta g(d). At eta = 0.5 and kT = d = 1 it is 4 * 3.125 / 1.772 = 7.05. It vanishes at eta = 0,
// so a caller that inverts it to a collision time needs eta above 0.
double EnskogCollisionRate(double eta, double kT, double diameter) {
  // Written so that kT = d = 1 rounds exactly as 4 (Z - 1) / sqrt(pi).
  return 4.0 * (HendersonZ(eta) - 1.0) * std::sqrt(kT) / std::sqrt(3.14159265358979323846) / diameter;
}

double VirialSeriesZ(double eta) {
  // B_k / B_2^(k-1) for k = 3..10 (Clisby and McCoy, J. Stat. Phys. 122, 15 (2006)).
  static constexpr double Reduced[] = {0.782004,  0.53223180, 0.33355604, 0.1988425,
                                       0.1148728, 0.0649930,  0.0362193,  0.0199537};
  constexpr int Known = sizeof Reduced / sizeof Reduced[0];
  const double x = 2.0 * eta;  // B_2 rho
  double z = 1.0 + x;
  // Sum through B_10, then the terms beyond it taken as a geometric series whose ratio is
  // that of the last two known terms; at eta = 0.5 they add 0.024.
  double power = x;
  double last = 0;
  for (double b : Reduced) {
    // `power` starts at x, so the first pass gives x^2, the power that belongs to B_3.
    power *= x;
    last = b * power;
    z += last;
  }
  // At eta = 0.5, x is 1 and the ratio 0.0199537 / 0.0362193 = 0.551. The closed sum holds only
  // for a ratio below 1, which fails a little above eta = 0.9.
  const double ratio = x * Reduced[Known - 1] / Reduced[Known - 2];
  return z + last * ratio / (1.0 - ratio);
}

// Each row holds N, eta, Z, its error, the source and the method. The table is built at the first
// call and then shared. FindReferenceZ takes the first row that fits both N and eta, so a second
// row for the same two would not be reached there.
const std::vector<PublishedZ>& PublishedSquareBoxZ() {
  static const std::vector<PublishedZ> table = {
    {72, 0.650, 8.33860, 0.00009, "Li et al. 2022", "ECMC, rift formula"},
    {72, 0.660, 8.78601, 0.00010, "Li et al. 2022", "ECMC, rift formula"},
    {72, 0.670, 9.20952, 0.00013, "Li et al. 2022", "ECMC, rift formula"},
    {72, 0.680, 9.51292, 0.00039, "Li et al. 2022", "ECMC, rift formula"},
    {72, 0.690, 9.58202, 0.00043, "Li et al. 2022", "ECMC, rift formula"},
    {72, 0.700, 9.59498, 0.00066, "Li et al. 2022", "ECMC, rift formula"},
    {72, 0.710, 9.83270, 0.00056, "Li et al. 2022", "ECMC, rift formula"},
    {72, 0.720, 10.27418, 0.00055, "Li et al. 2022", "ECMC, rift formula"},
    {72, 0.730, 10.84628, 0.00100, "Li et al. 2022", "ECMC, rift formula"},
    {224, 0.670, 9.35383, 0.00007, "Li et al. 2022", "ECMC, rift formula"},
    {224, 0.680, 9.80714, 0.00022, "Li et al. 2022", "ECMC, rift formula"},
    {224, 0.690, 10.05478, 0.00052, "Li et al. 2022", "ECMC, rift formula"},
    {224, 0.700, 9.74746, 0.00135, "Li et al. 2022", "ECMC, rift formula"},
    {224, 0.710, 9.59303, 0.00476, "Li et al. 2022", "ECMC, rift formula"},
    {224, 0.720, 9.90954, 0.01080, "Li et al. 2022", "ECMC, rift formula"},
    {870, 0.670, 9.36239, 0.00003, "Li et al. 2022", "ECMC, rift formula"},
    {870, 0.680, 9.83278, 0.00004, "Li et al. 2022", "ECMC, rift formula"},
    {870, 0.690, 10.21006, 0.00009, "Li et al. 2022", "ECMC, rift formula"},
    {870, 0.700, 10.24345, 0.00017, "Li et al. 2022", "ECMC, rift formula"},
    {870, 0.710, 10.02731, 0.00048, "Li et al. 2022", "ECMC, rift formula"},
    {1048576, 0.700, 10.30605, 0.00012, "Bernard & Krauth 2011", "straight ECMC, fit of g(r)"},
    {1048576, 0.710, 10.15957, 0.00012, "Bernard & Krauth 2011", "straight ECMC, fit of g(r)"},
    {1048576, 0.720, 10.06580, 0.00027, "Bernard & Krauth 2011", "straight ECMC, fit of g(r)"},
    {65536, 0.700, 10.30999, 0.00027, "Engel et al. 2013", "EDMD, virial formula"},
    {65536, 0.710, 10.15392, 0.00032, "Engel et al. 2013", "EDMD, virial formula"},
    {65536, 0.720, 10.06128, 0.00082, "Engel et al. 2013", "EDMD, virial formula"},
    {262144, 0.700, 10.30712, 0.00053, "Engel et al. 2013", "EDMD, virial formula"},
    {262144, 0.710, 10.15804, 0.00039, "Engel et al. 2013", "EDMD, virial formula"},
    {262144, 0.720, 10.17145, 0.00064, "Engel et al. 2013", "EDMD, virial formula"},
    // Inside the coexistence of liquid and hexatic phase, where 16384 discs are published.
    {16384, 0.704, 10.24764, 0.00089, "Li et al. 2022", "MPMC, rift formula"},
    {16384, 0.708, 10.17945, 0.00082, "Li et al. 2022", "MPMC, rift formula"},
    {16384, 0.712, 10.11039, 0.00099, "Li et al. 2022", "MPMC, rift formula"},
    {16384, 0.716, 10.04641, 0.00110, "Li et al. 2022", "MPMC, rift formula"},
    {65536, 0.704, 10.25149, 0.00044, "Engel et al. 2013", "EDMD, virial formula"},
    {65536, 0.708, 10.18606, 0.00029, "Engel et al. 2013", "EDMD, virial formula"},
    {65536, 0.712, 10.12320, 0.00023, "Engel et al. 2013", "EDMD, virial formula"},
    {65536, 0.716, 10.06783, 0.00045, "Engel et al. 2013", "EDMD, virial formula"},
    {262144, 0.704, 10.25219, 0.00085, "Engel et al. 2013", "EDMD, virial formula"},
    {262144, 0.708, 10.18849, 0.00060, "Engel et al. 2013", "EDMD, virial formula"},
    {262144, 0.712, 10.12780, 0.00060, "Engel et al. 2013", "EDMD, virial formula"},
    {262144, 0.716, 10.07286, 0.00079, "Engel et al. 2013", "EDMD, virial formula"},
    {1048576, 0.704, 10.24913, 0.00013, "Bernard & Krauth 2011", "straight ECMC, fit of g(r)"},
    {1048576, 0.708, 10.18912, 0.00011, "Bernard & Krauth 2011", "straight ECMC, fit of g(r)"},
    {1048576, 0.712, 10.13025, 0.00012, "Bernard & Krauth 2011", "straight ECMC, fit of g(r)"},
    {1048576, 0.716, 10.07346, 0.00013, "Bernard & Krauth 2011", "straight ECMC, fit of g(r)"},
  };
  return table;
}

namespace {

// The tolerance absorbs rounding in a computed eta and is far below 0.002, the smallest step
// between packings in the table.
bool SamePacking(double a, double b) { return std::fabs(a - b) < 1e-9; }

}  // namespace

// True when two published sizes at this packing differ by more than four combined standard errors.
// At 0.700, 72 and 224 discs differ by 0.152 against a bar of 0.006. A packing with a single size,
// such as 0.650, gives false.
bool SizeDependent(double eta) {
  const std::vector<PublishedZ>& table = PublishedSquareBoxZ();
  for (const PublishedZ& p : table) {
    if (!SamePacking(p.Packing, eta)) continue;
    for (const PublishedZ& q : table) {
      if (SamePacking(q.Packing, eta) && q.Discs != p.Discs &&
          std::fabs(p.Z - q.Z) > 4 * std::hypot(p.Error, q.Error)) {
        return true;
      }
    }
  }
  return false;
}

// The order of preference is a published value for the same N, then the series up to eta = 0.5,
// then the largest published system. For 1000 discs at 0.700 that is the row of 1048576 discs,
// marked as size dependent. On false `reference` is left untouched.
bool FindReferenceZ(double eta, int n, ReferenceZ& reference) {
  const auto same = [eta](double packing) { return SamePacking(packing, eta); };
  const PublishedZ* largest = nullptr;
  for (const PublishedZ& p : PublishedSquareBoxZ()) {
    if (!same(p.Packing)) continue;
    if (p.Discs == n) {
      reference = {p.Z, p.Error, p.Discs, ReferenceKind::SameDiscs,
                   std::string(p.Source) + " N = " + std::to_string(p.Discs)};
      return true;
    }
    if (!largest || p.Discs > largest->Discs) largest = &p;
  }
  // The small margin lets an eta of 0.5 that was rounded upwards still use the series.
  if (eta > 0.0 && eta <= 0.5 + 1e-12) {
    reference = {VirialSeriesZ(eta), 0.0, 0, ReferenceKind::InfiniteDiscs,
                 "Clisby & McCoy 2006 virial series (infinite N)"};
    return true;
  }
  if (largest) {
    reference = {largest->Z, largest->Error, largest->Discs, ReferenceKind::OtherDiscs,
                 std::string(largest->Source) + " N = " + std::to_string(largest->Discs), SizeDependent(eta)};
    return true;
  }
  return false;
}

const char* ReferenceKindName(ReferenceKind kind) {
  switch (kind) {
    case ReferenceKind::SameDiscs: return "same_n";
    case ReferenceKind::OtherDiscs: return "other_n";
    case ReferenceKind::InfiniteDiscs: break;
  }
  return "infinite_n";
}

BlockMean MeanOfBlocks(const std::vector<double>& blocks) {
  BlockMean m;
  const size_t n = blocks.size();
  if (n == 0) return m;
  double sum = 0;
  for (double b : blocks) sum += b;
  m.Mean = sum / n;
  if (n < 2) return m;
  double squares = 0;
  for (double b : blocks) squares += (b - m.Mean) * (b - m.Mean);
  // The sample variance over n: blocks 1, 2, 3 have squares summing to 2, so the error is sqrt(2 /
  // 2 / 3) = 0.577.
  m.Error = std::sqrt(squares / (n - 1) / n);
  return m;
}

// Neighbouring blocks are averaged in pairs, level after level. While blocks are correlated the
// plain error is too small and grows with their length; once they are longer than the correlation
// it levels off, and that level is sought.
Blocking BlockingAnalysis(const std::vector<double>& blocks) {
  Blocking b;
  std::vector<double> level = blocks;
  for (int length = 1; level.size() >= 2; length *= 2) {
    const int n = static_cast<int>(level.size());
    const double error = MeanOfBlocks(level).Error;
    b.Levels.push_back({length, n, error, error / std::sqrt(2.0 * (n - 1))});
    std::vector<double> merged(level.size() / 2);
    // An odd last block is dropped, so 100 blocks go through 50, 25, 12, 6 and 3, and the single
    // one left makes no level.
    for (size_t k = 0; k < merged.size(); ++k) merged[k] = 0.5 * (level[2 * k] + level[2 * k + 1]);
    level = std::move(merged);
  }
  if (b.Levels.empty()) return b;
  const double n0 = b.Levels[0].Blocks, error0 = b.Levels[0].Error;
  // Equal blocks have nothing to correlate: the first level stands. Their errors are not 0
  // but the rounding of each level's mean (1.1 summed 64 times is no 70.4), a few ulps that
  // say nothing of a correlation and would be compared as if they did.
  const bool equal = error0 == 0 || std::all_of(blocks.begin(), blocks.end(), [&](double v) { return v == blocks[0]; });
  for (size_t k = 0; k < b.Levels.size() && b.Levels[k].Blocks >= FewestBlockingBlocks; ++k) {
    const BlockingLevel& l = b.Levels[k];
    // `equal` also covers error0 == 0, so this never divides by zero; a ratio of 0 lets the first
    // level pass at once.
    const double ratio = equal ? 0.0 : l.Error / error0;
    const double cube = static_cast<double>(l.Length) * l.Length * l.Length;
    // The length must outgrow the correlation that the error ratio shows. With 1024 blocks and a
    // ratio of 1 the bar is 2048: length 8 cubes to 512 and fails, length 16 to 4096 and passes. A
    // ratio of 2 raises the bar to 32768, which takes length 64.
    if (cube > 2 * n0 * ratio * ratio * ratio * ratio) {
      b.Chosen = static_cast<int>(k);
      b.Converged = true;
      return b;
    }
  }
  // No level passed, so the largest error among the levels with enough blocks is taken, and
  // Converged is not set.
  b.Chosen = 0;
  for (size_t k = 1; k < b.Levels.size() && b.Levels[k].Blocks >= FewestBlockingBlocks; ++k) {
    if (b.Levels[k].Error > b.Levels[b.Chosen].Error) b.Chosen = static_cast<int>(k);
  }
  return b;
}

RunError ErrorOfBlocks(const std::vector<double>& blocks) {
  const Blocking blocking = BlockingAnalysis(blocks);
  RunError e;
  e.Plain = MeanOfBlocks(blocks).Error;
  e.Blocking = blocking.Error();
  e.Length = blocking.Length();
  e.Converged = blocking.Converged;
  // A chosen level has fewer blocks and a noisier error, which may fall below the plain one by
  // chance; the larger of the two is reported.
  e.Error = std::max(e.Plain, e.Blocking);
  return e;
}

Halves HalvesOf(const std::vector<double>& values) {
  Halves h;
  const size_t n = values.size(), half = n / 2;
  // At least four values are needed, which also keeps sxx and n - 2 above zero.
  if (half < 2) return h;
  double meanX = 0, meanY = 0;
  for (size_t k = 0; k < n; ++k) {
    meanX += static_cast<double>(k) / n;
    meanY += values[k] / n;
  }
  double sxx = 0, sxy = 0;
  for (size_t k = 0; k < n; ++k) {
    sxx += (k - meanX) * (k - meanX);
    sxy += (k - meanX) * (values[k] - meanY);
  }
  const double slope = sxy / sxx;
  double residuals = 0;
  std::vector<double> off(n);
  for (size_t k = 0; k < n; ++k) {
    // Scatter is taken about the fitted line, so a steady drift does not swell the error its
    // halves are judged by.
    off[k] = values[k] - meanY - slope * (k - meanX);
    residuals += off[k] * off[k];
  }
  for (size_t k = 0; k < half; ++k) {
    h.First += values[k] / half;
    // With an odd count the middle value belongs to neither half: of five values the second half
    // takes the last two.
    h.Second += values[n - half + k] / half;
  }
  // Only a converged analysis says how correlated the residuals are.
  const Blocking blocking = BlockingAnalysis(off);
  const double plain = blocking.Levels.empty() ? 0.0 : blocking.Levels[0].Error;
  const double correlation = plain > 0 && blocking.Converged ? std::fmax(1.0, blocking.Error() / plain) : 1.0;
  // The line uses up two degrees of freedom, and the difference of two means over `half` values
  // has twice the variance of one. Ten values with residuals summing to 0.8 give sqrt(0.8 / 8 * 2
  // / 5) = 0.2 before the correlation factor.
  h.Error = correlation * std::sqrt(residuals / (n - 2) * 2.0 / half);
  return h;
}

namespace {

// Regularised lower incomplete gamma P(a, x) by its series (for x < a + 1).
double LowerGammaSeries(double a, double x) {
  double term = 1.0 / a, sum = term;
  for (int k = 1; k < 1000; ++k) {
    // With x < a + 1 each factor is below 1, so the terms shrink from the first on.
    term *= x / (a + k);
    sum += term;
    if (std::fabs(term) < std::fabs(sum) * 1e-16) break;
  }
  // Combining logarithms before the exponential keeps x^a and the gamma function from overflowing
  // for many degrees of freedom.
  return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

// Regularised upper incomplete gamma Q(a, x) by its continued fraction (for x >= a + 1),
// evaluated with the modified Lentz method.
double UpperGammaFraction(double a, double x) {
  constexpr double Tiny = 1e-300;
  double b = x + 1.0 - a, c = 1.0 / Tiny, d = 1.0 / b, h = d;
  for (int i = 1; i < 1000; ++i) {
    const double an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    if (std::fabs(d) < Tiny) d = Tiny;
    c = b + an / c;
    if (std::fabs(c) < Tiny) c = Tiny;
    d = 1.0 / d;
    const double step = d * c;
    h *= step;
    if (std::fabs(step - 1.0) < 1e-16) break;
  }
  return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}

}  // namespace

// The probability of a chi-square at least this large, Q(dof / 2, chi2 / 2). Two degrees of
// freedom and chi2 = 2 give a = x = 1, hence the series and exp(-1) = 0.368.
double ChiSquareTail(double chi2, int dof) {
  if (dof <= 0) return 1.0;
  if (!(chi2 > 0.0)) return 1.0;
  const double a = 0.5 * dof, x = 0.5 * chi2;
  return x < a + 1.0 ? 1.0 - LowerGammaSeries(a, x) : UpperGammaFraction(a, x);
}

// With zero total momentum one disc can hold at most (N - 1) / N of the kinetic energy K. The
// factor scales its v^2 / K by that limit, so u runs from 0 to 1.
SpeedTest::SpeedTest(int classes, int discs)
    : counts_(std::max(classes, 2), 0), factor_(discs / (2.0 * (discs - 1))) {
  // Class k ends where 1 - (1 - u)^(N - 2) = k / m.
  const int m = static_cast<int>(counts_.size());
  // Inverting the distribution gives classes of equal probability: 4 discs and 4 classes have
  // edges 0.134, 0.293 and 0.5. The exponent needs at least three discs.
  const double power = 1.0 / (discs - 2);
  for (int k = 1; k < m; ++k) edges_.push_back(1.0 - std::pow(1.0 - static_cast<double>(k) / m, power));
}

void SpeedTest::Add(double speed, double kinetic) {
  const double u = factor_ * speed * speed / kinetic;
  // The count of edges not above u is the class index. A u on an edge goes to the upper class, and
  // one rounded past 1 still lands in the last.
  const size_t cls = std::upper_bound(edges_.begin(), edges_.end(), u) - edges_.begin();
  ++counts_[cls];
  ++samples_;
}

bool SpeedTest::Resume(const std::vector<int64_t>& counts) {
  if (counts.size() != counts_.size()) return false;
  int64_t samples = 0;
  for (int64_t c : counts) {
    if (c < 0) return false;
    samples += c;
  }
  counts_ = counts;
  samples_ = samples;
  return true;
}

// All classes expect the same count, so 6 and 4 samples in two classes give 1/5 + 1/5 = 0.4. As
// the total is fixed, the degrees of freedom are one fewer than the classes.
double SpeedTest::ChiSquare() const {
  if (samples_ == 0) return 0.0;
  const double expected = static_cast<double>(samples_) / counts_.size();
  double chi2 = 0;
  for (int64_t c : counts_) chi2 += (c - expected) * (c - expected) / expected;
  return chi2;
}
