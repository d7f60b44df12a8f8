#include "core/lab/stats.h"

#include <algorithm>
#include <cmath>

double HendersonZ(double eta) { return (1.0 + eta * eta / 8.0) / ((1.0 - eta) * (1.0 - eta)); }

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
    power *= x;
    last = b * power;
    z += last;
  }
  const double ratio = x * Reduced[Known - 1] / Reduced[Known - 2];
  return z + last * ratio / (1.0 - ratio);
}

bool FindReferenceZ(double eta, int n, ReferenceZ& reference) {
  if (eta > 0.0 && eta <= 0.5 + 1e-12) {
    reference = {VirialSeriesZ(eta), "Clisby & McCoy 2006 virial series"};
    return true;
  }
  if (std::fabs(eta - 0.70) < 1e-9) {
    if (n == 224) {
      reference = {9.75, "Li et al. 2022 square box N = 224"};
    } else if (n == 870) {
      reference = {10.24, "Li et al. 2022 square box N = 870"};
    } else {
      reference = {10.306, "Bernard & Krauth 2011 large system"};
    }
    return true;
  }
  return false;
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
  m.Error = std::sqrt(squares / (n - 1) / n);
  return m;
}

namespace {

// Regularised lower incomplete gamma P(a, x) by its series (for x < a + 1).
double LowerGammaSeries(double a, double x) {
  double term = 1.0 / a, sum = term;
  for (int k = 1; k < 1000; ++k) {
    term *= x / (a + k);
    sum += term;
    if (std::fabs(term) < std::fabs(sum) * 1e-16) break;
  }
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

double ChiSquareTail(double chi2, int dof) {
  if (dof <= 0) return 1.0;
  if (!(chi2 > 0.0)) return 1.0;
  const double a = 0.5 * dof, x = 0.5 * chi2;
  return x < a + 1.0 ? 1.0 - LowerGammaSeries(a, x) : UpperGammaFraction(a, x);
}

SpeedTest::SpeedTest(int classes) : counts_(std::max(classes, 2), 0) {
  // The distribution of u = v^2 / 2kT is exp(-u): class k ends where 1 - exp(-u) = k / m.
  const int m = static_cast<int>(counts_.size());
  for (int k = 1; k < m; ++k) edges_.push_back(-std::log(1.0 - static_cast<double>(k) / m));
}

void SpeedTest::Add(double speed, double kT) {
  const double u = speed * speed / (2.0 * kT);
  const size_t cls = std::upper_bound(edges_.begin(), edges_.end(), u) - edges_.begin();
  ++counts_[cls];
  ++samples_;
}

double SpeedTest::ChiSquare() const {
  if (samples_ == 0) return 0.0;
  const double expected = static_cast<double>(samples_) / counts_.size();
  double chi2 = 0;
  for (int64_t c : counts_) chi2 += (c - expected) * (c - expected) / expected;
  return chi2;
}
