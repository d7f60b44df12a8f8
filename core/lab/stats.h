// Statistics and reference values of the lab: block averages, the chi-square test of a
// speed distribution, and the published equation of state of hard discs it is checked
// against (sources in docs/manual.md, section on the lab).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Decimals to write a value with its error in: as many as the error has up to its second
/// significant digit, two to six (four without an error), as the lab's tables and charts do.
int ErrorDecimals(double error);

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

/// How a reference's system compares with the run's.
enum class ReferenceKind {
  SameDiscs,    ///< published for the same N in a square periodic box
  OtherDiscs,   ///< published for another N (the largest there is at that eta)
  InfiniteDiscs ///< for infinitely many discs (the virial series)
};

/// A published value of Z to compare a run with.
struct ReferenceZ {
  double Z = 0;        ///< compressibility factor P A / (N kT)
  double Error = 0;    ///< its published standard error (0 for the virial series)
  int Discs = 0;       ///< N it was computed for; 0 for infinitely many
  ReferenceKind Kind = ReferenceKind::InfiniteDiscs;
  std::string Source;  ///< short citation, without commas
  /// Another N where Z depends on N beyond the published errors (SizeDependent): a run's
  /// difference from it is mostly the difference of the sizes, not an error of the run.
  bool FiniteSize = false;
};

/// One published square-box value: Li, Nishikawa, Hoellmer, Carillo, Maggs and Krauth (2022),
/// "Hard-disk computer simulations - a historic perspective", arXiv:2207.07715 (ECMC, N = 72,
/// 224, 870; MPMC, N = 16384); E. P. Bernard and W. Krauth, Phys. Rev. Lett. 107, 155704 (2011) (N = 1048576);
/// Engel, Anderson, Glotzer, Isobe, Bernard and Krauth, Phys. Rev. E 87, 042134 (2013)
/// (event-driven MD, N = 65536 and 262144). Their beta P d^2 converted to
/// Z = beta P d^2 pi / (4 eta); the packing fractions in steps of 0.01, and inside the
/// coexistence at 0.704, 0.708, 0.712 and 0.716 for 16384 discs (Li et al., MPMC) and the
/// larger N.
struct PublishedZ {
  int Discs;           ///< N
  double Packing;      ///< eta
  double Z, Error;     ///< Z and its standard error
  const char* Source;  ///< short citation, without commas
  const char* Method;  ///< how it was computed
};

/// The published square-box values the lab compares with, by N and eta.
const std::vector<PublishedZ>& PublishedSquareBoxZ();

/// Whether Z depends on N at packing fraction eta beyond the published errors: two published
/// square-box values of different N differ there by more than four combined errors. So it
/// is from 0.67 (72 and 224 discs) to 0.72, and most of all near the liquid-hexatic
/// transition, 0.70 to 0.72 (at 0.70: 9.59 for 72 discs, 10.24 for 870, 10.306 for 1048576).
bool SizeDependent(double eta);

/// The reference value for packing fraction eta and n discs, if one is known: a published
/// square-box value for the same n; else, for eta <= 0.5, the virial series (infinitely many
/// discs); else the published value of the largest N at that eta, FiniteSize where the
/// published values depend on N there (SizeDependent). Returns false where none is known.
bool FindReferenceZ(double eta, int n, ReferenceZ& reference);

/// "same_n", "other_n" or "infinite_n", as eos.csv names the kinds.
const char* ReferenceKindName(ReferenceKind kind);

/// Mean and standard error of the mean of block values (the error is 0 for fewer than two).
struct BlockMean {
  double Mean = 0;
  double Error = 0;
};
BlockMean MeanOfBlocks(const std::vector<double>& blocks);

/// The fewest blocks a level of a blocking analysis may keep to be chosen: below eight the
/// error of the error (1/sqrt(2 (n - 1)), 38 % at five) is too large to trust the level.
inline constexpr int FewestBlockingBlocks = 8;

/// One level of a blocking analysis: the original blocks merged into blocks of Length.
struct BlockingLevel {
  int Length = 1;         ///< original blocks in each block of this level, 2^level
  int Blocks = 0;         ///< blocks at this level
  double Error = 0;       ///< standard error of the mean from them (MeanOfBlocks)
  double ErrorError = 0;  ///< its own uncertainty, Error / sqrt(2 (Blocks - 1))
};

/// A blocking analysis of the block values of a run (BlockingAnalysis).
struct Blocking {
  std::vector<BlockingLevel> Levels;  ///< from the original blocks on, while two blocks remain
  int Chosen = -1;         ///< the level whose error is quoted; -1: none (fewer than two blocks)
  bool Converged = false;  ///< the criterion chose a level: the blocks there are independent
  double Error() const { return Chosen >= 0 ? Levels[Chosen].Error : 0.0; }
  int Length() const { return Chosen >= 0 ? Levels[Chosen].Length : 0; }
};

/// The blocking analysis of Flyvbjerg and Petersen (J. Chem. Phys. 91, 461 (1989)) of a
/// series of block values in the order measured: neighbours merged pairwise (their mean),
/// level by level, an odd last block dropped, and the standard error of the mean at each
/// level with its uncertainty. Blocks shorter than the correlation time give too small an
/// error; it grows with the block length until the blocks are independent, then stays. The
/// level chosen is the first whose length B (in original blocks) meets the criterion of
/// Lee, Conduit, Nemec, Lopez Rios and Drummond (Phys. Rev. E 83, 066706 (2011), Eq. 14, as
/// the pyblock package applies it): B^3 > 2 n_0 (err_B / err_0)^4, n_0 the original blocks,
/// among the levels that keep at least FewestBlockingBlocks blocks. Converged when one does;
/// else the largest error of those levels (the level itself with fewer than that many
/// blocks in all), not converged: the series is too short for its correlation time and the
/// error is a lower bound.
Blocking BlockingAnalysis(const std::vector<double>& blocks);

/// The error a run quotes for the mean of its block values, as it does for Z: the larger of
/// the plain standard error (MeanOfBlocks) and the blocking analysis's (BlockingAnalysis).
/// Blocks shorter than the correlation time make the plain error too small and the blocking
/// grows it; where the blocks are independent already, the blocking's error comes from fewer,
/// longer blocks and scatters about the plain one, half the time below it, so the larger never
/// quotes less than the plain error. Not converged, both are lower bounds.
struct RunError {
  double Error = 0;        ///< the one quoted: the larger of Plain and Blocking
  double Plain = 0;        ///< standard error of the mean of the block values
  double Blocking = 0;     ///< the blocking analysis's error (Blocking::Error)
  int Length = 0;          ///< blocks merged into each at the level it chose (Blocking::Length)
  bool Converged = false;  ///< the analysis found blocks long enough to be independent
};
RunError ErrorOfBlocks(const std::vector<double>& blocks);

/// The means of the first and the second half of a series of block values and the standard
/// error of their difference, to tell a run still drifting from a settled one.
struct Halves {
  double First = 0, Second = 0;
  double Error = 0;  ///< standard error of Second - First; 0 for fewer than four values
};

/// The halves of `values` (block values in the order measured). The scatter is taken about
/// the straight line through all the values, not about each half's mean: a quantity still
/// drifting scatters widely about a mean but little about its trend, so the drift is not
/// hidden in an error it inflates itself. Where neighbouring blocks are correlated (many
/// short blocks of a dense gas) the residuals' blocking error (BlockingAnalysis) stands above
/// their plain one, and the error grows by as much where that analysis converges: else a
/// settled run cut into fine blocks would be taken for a drifting one. What the line leaves
/// of a drift that is no straight line may look like such a correlation too and widen the
/// error; a drift of a few errors still shows.
Halves HalvesOf(const std::vector<double>& values);

/// Upper tail probability of the chi-square distribution with `dof` degrees of freedom:
/// the p-value of the statistic `chi2`.
double ChiSquareTail(double chi2, int dof);

/// Speed histogram of N discs of fixed total kinetic energy K and zero total momentum against
/// their exact distribution, in classes of equal expected count. One disc's velocity leaves
/// K - v^2 N / (2 (N - 1)) to the other 2N - 4 free components, so with u = v^2 N / (2 (N - 1) K)
/// in [0, 1] the density is f(u) ~ (1 - u)^(N - 3) (f(v) ~ v (1 - v^2 N / (2 (N - 1)^2 kT))^(N - 3)
/// with kT = K / (N - 1)), and 1 - (1 - u)^(N - 2) of the speeds lie below u. For large N
/// it becomes Maxwell-Boltzmann, (v / kT) exp(-v^2 / 2kT); at 256 discs the difference is
/// what a long run's chi-square sees. Needs at least 3 discs (two have one speed).
class SpeedTest {
 public:
  SpeedTest(int classes, int discs);
  /// Adds one speed sample; `kinetic` is the total kinetic energy K it is tested at.
  void Add(double speed, double kinetic);
  int64_t Samples() const { return samples_; }
  double ChiSquare() const;  ///< sum over the classes of (observed - expected)^2 / expected
  int DegreesOfFreedom() const { return static_cast<int>(counts_.size()) - 1; }
  /// Samples in each class, for a run saved in the middle.
  const std::vector<int64_t>& Counts() const { return counts_; }
  /// Takes back Counts() of a test of the same classes and discs; false (nothing changed)
  /// for a list of another length or with a negative count.
  bool Resume(const std::vector<int64_t>& counts);
  double PValue() const { return ChiSquareTail(ChiSquare(), DegreesOfFreedom()); }

 private:
  std::vector<int64_t> counts_;
  double factor_ = 1;          // u = factor_ v^2 / K: N / (2 (N - 1))
  std::vector<double> edges_;  // upper edges of u for all classes but the last
  int64_t samples_ = 0;
};
