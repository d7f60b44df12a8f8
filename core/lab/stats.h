// Statistics and reference values of the lab: block averages, the chi-square test of a
// speed distribution, and the published equation of state of hard discs it is checked
// against (sources in docs/manual.md, section on the lab).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Henderson's equation of state for hard discs, (1 + eta^2/8) / (1 - eta)^2.
double HendersonZ(double eta);

/// Collisions per disc and unit time that Enskog's theory gives hard discs of unit mass and
/// diameter d at packing fraction eta and temperature kT, with the contact value of g(r) from
/// Henderson's Z: Z - 1 = 2 eta g(d) and rate = 2 rho d g(d) sqrt(pi kT), so
/// rate = 4 (Z_Henderson - 1) sqrt(kT / pi) / d [1/time].
double EnskogCollisionRate(double eta, double kT, double diameter);

/// The two-dimensional virial series with the exact coefficients of Clisby and McCoy (2006),
/// B_k / B_2^(k-1) for k = 3..10, and B_2 rho = 2 eta, its remainder estimated as a geometric
/// series with the ratio of the last two terms: 1.2361, 1.5704, 2.0633, 2.829 and 4.107 at
/// eta = 0.1 .. 0.5. Meant for eta <= 0.5.
double VirialSeriesZ(double eta);

/// A published value of Z to compare a run with.
struct ReferenceZ {
  double Z = 0;        ///< compressibility factor P A / (N kT)
  std::string Source;  ///< short citation, without commas
};

/// The reference value for packing fraction eta and n discs, if one is known: the virial
/// series for eta <= 0.5; at eta = 0.70 the square-box values of Li et al. (2022) for their
/// sizes (224 and 870 discs) and otherwise the large-system value of Bernard and Krauth
/// (2011). Returns false where none is known.
bool FindReferenceZ(double eta, int n, ReferenceZ& reference);

/// Mean and standard error of the mean of block values (the error is 0 for fewer than two).
struct BlockMean {
  double Mean = 0;
  double Error = 0;
};
BlockMean MeanOfBlocks(const std::vector<double>& blocks);

/// Upper tail probability of the chi-square distribution with `dof` degrees of freedom:
/// the p-value of the statistic `chi2`.
double ChiSquareTail(double chi2, int dof);

/// Speed histogram of a two-dimensional gas against Maxwell-Boltzmann,
/// f(v) = (v / kT) exp(-v^2 / 2kT) (unit mass), in classes of equal expected count.
class SpeedTest {
 public:
  explicit SpeedTest(int classes);
  /// Adds one speed sample; kT is the temperature the sample is tested at.
  void Add(double speed, double kT);
  int64_t Samples() const { return samples_; }
  double ChiSquare() const;  ///< sum over the classes of (observed - expected)^2 / expected
  int DegreesOfFreedom() const { return static_cast<int>(counts_.size()) - 1; }
  double PValue() const { return ChiSquareTail(ChiSquare(), DegreesOfFreedom()); }

 private:
  std::vector<double> edges_;  // upper edges of v^2 / 2kT for all classes but the last
  std::vector<int64_t> counts_;
  int64_t samples_ = 0;
};
