// Observables of one configuration of discs in a periodic square room: the bond-orientational
// order (psi6 for hexatic order, psi4 for square order) of each disc and of the whole, and the
// pair distribution g(r). Plain functions of the positions, so the lab program, the lab page
// and the tests measure a configuration alike, whatever engine made it.
#pragma once

#include <complex>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/lab/event_discs.h"

/// Calls `pair(i, j, dx, dy)` once for every pair i < j whose centres lie closer than
/// `range` (nearest image; dx, dy = r_i - r_j). Uses a cell grid when the room is at least
/// three ranges wide and looks at every pair otherwise, so the cost is about N times the
/// discs within the range. `range` must be positive and at most L/2.
void ForEachPairWithin(const DiscStart& discs, double range,
                       const std::function<void(int i, int j, double dx, double dy)>& pair);

/// Spacing of the triangular lattice of the configuration's density: the distance between
/// neighbours of n discs packed as a perfect crystal into the room [length]. A natural
/// scale for the neighbour cutoff of LocalBondOrder at any density.
double TriangularSpacing(int n, double side);

/// The neighbour cutoff the lab uses for the bond order: 1.2 triangular spacings (between
/// the first and the second shell of the crystal, near the first minimum of g(r) in the
/// dense liquid), and never less than 1.2 diameters [length].
double BondCutoff(const DiscStart& discs);

/// Local bond-orientational order of fold m of every disc j:
/// psi_m(j) = (1/n_j) sum_k exp(i m theta_jk) over the n_j discs k whose centres lie closer
/// than `cutoff` (nearest image), theta_jk the angle of r_k - r_j against the x axis.
/// |psi_m(j)| is 1 where the neighbours sit at multiples of 2 pi / m, and its phase / m is the
/// orientation of that local lattice; a disc without neighbours gets 0. `fold` >= 1.
std::vector<std::complex<double>> LocalBondOrder(const DiscStart& discs, int fold, double cutoff);

/// Mean of the local values: the global order parameter Psi_m = (1/N) sum_j psi_m(j), whose
/// modulus is near 1 in a single crystal and near 0 in the liquid (0 for no discs).
std::complex<double> MeanBondOrder(const std::vector<std::complex<double>>& local);

/// A pair distribution histogram.
struct PairDistribution {
  double BinWidth = 0;     ///< width of a class [length]
  std::vector<double> R;   ///< centre of each class [length]
  std::vector<double> G;   ///< g(r) of each class: pairs counted / pairs expected
  std::vector<long> Pairs; ///< pairs counted in each class
};

/// g(r) over [0, rMax) in `bins` classes of equal width (rMax at most L/2, bins >= 1): the
/// pairs whose distance falls in a class, divided by what an ideal gas of the same N in the
/// same room would put there, N (N - 1) / 2 times the ring's area over L^2. So g tends to 1
/// far out, and sum over classes of Pairs is the number of pairs closer than rMax.
PairDistribution PairCorrelation(const DiscStart& discs, double rMax, int bins);

/// PairCorrelation of a configuration taken at the moment of a collision, whose pair touches:
/// the pairs at contact (a rounding may put them into the class below d when d lies on the
/// edge of a class) are counted in the class from d outward, less the one pair of the
/// collision, which a moment chosen at random would not hold. `diameter` d < rMax.
PairDistribution PairCorrelationAtCollision(const DiscStart& discs, double rMax, int bins);

/// Curves of equal length (g(r) in its classes, one per sampled configuration) gathered by
/// block: their mean over all the configurations, and the standard error of that mean from
/// the means of the blocks, as the lab's other error bars come from its blocks.
class BlockedCurves {
 public:
  /// `length` values a curve.
  explicit BlockedCurves(size_t length) : length_(length) {}
  /// Adds one configuration's curve (of the length given) to block `block` (0, 1, ...).
  void Add(size_t block, const std::vector<double>& curve);
  /// Configurations added.
  int64_t Count() const { return count_; }
  /// The mean curve of all the configurations (zeros for none).
  std::vector<double> Mean() const;
  /// The mean curve of each block that holds a configuration, in the order of the blocks.
  std::vector<std::vector<double>> BlockMeans() const;
  /// Each value's standard error from BlockMeans (MeanOfBlocks; 0 with fewer than two).
  std::vector<double> Error() const;
  /// Its sums, for a run saved in the middle: `counts` the configurations in all and in each
  /// block, `sums` the total curve and each non-empty block's curve one after the other.
  void Save(std::vector<double>& sums, std::vector<int64_t>& counts) const;
  /// Takes back what Save gave for curves of the same length; false (nothing changed) for
  /// lists that do not fit together.
  bool Resume(const std::vector<double>& sums, const std::vector<int64_t>& counts);

 private:
  size_t length_;
  int64_t count_ = 0;
  std::vector<double> total_;               // sum of every curve
  std::vector<std::vector<double>> sums_;   // sum of the curves of each block
  std::vector<int64_t> counts_;             // curves in each block
};
