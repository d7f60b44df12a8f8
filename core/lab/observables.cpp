/*
 * Measures a configuration of discs through one pair walk: ForEachPairWithin finds the close pairs
 * by a cell grid, and the bond order and the distance histogram are callbacks run on it. The bond
 * order averages unit complex numbers over each disc's neighbours, then over the discs; the
 * histogram divides counted pairs by those an even spread would give. BlockedCurves keeps running
 * sums instead of single curves, one for the whole and one for each block, so its means, its
 * errors and a resumed run all come from the same sums.
 */
#include "core/lab/observables.h"

#include <algorithm>
#include <cmath>

#include "core/lab/internal/disc_pair.h"
#include "core/lab/stats.h"

namespace {

constexpr double kPi = 3.141592653589793238462643383279502884;

}  // namespace

void ForEachPairWithin(const DiscStart& discs, double range,
                       const std::function<void(int, int, double, double)>& pair) {
  const int n = static_cast<int>(discs.X.size());
  const double side = discs.Side;
  const double rangeSq = range * range;
  const auto look = [&](int i, int j) {
    const double dx = NearestImage(discs.X[i] - discs.X[j], side);
    const double dy = NearestImage(discs.Y[i] - discs.Y[j], side);
    // The grid walk meets a pair in either order, so the smaller index goes first and the
    // displacement changes sign with the swap. The comparison is strict: a pair exactly at `range`
    // is left out.
    if (dx * dx + dy * dy < rangeSq) pair(i < j ? i : j, i < j ? j : i, i < j ? dx : -dx, i < j ? dy : -dy);
  };
  // The cast rounds down, which keeps cells at least `range` wide: side 10 and range 1.5 give m =
  // 6 cells of 1.667. A range of 0 gives m = 0 and so the plain double loop.
  const int m = range > 0 ? static_cast<int>(side / range) : 0;
  if (m < 3) {
    // Too few cells across for the 3 x 3 around a cell to be nine different ones.
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) look(i, j);
    }
    return;
  }
  // Cells at least `range` wide, each a list of its discs (head and next links).
  const double width = side / m;
  std::vector<int> head(static_cast<size_t>(m) * m, -1), next(n, -1);
  // A coordinate just below the side may divide to m by rounding; the clamp keeps it in the last
  // cell instead of beyond `head`.
  const auto cellOf = [&](double c) { return std::clamp(static_cast<int>(c / width), 0, m - 1); };
  for (int i = 0; i < n; ++i) {
    const int cell = cellOf(discs.Y[i]) * m + cellOf(discs.X[i]);
    next[i] = head[cell];
    head[cell] = i;
  }
  // Each pair of cells once: a cell with itself and with four of its eight neighbours.
  static constexpr int kForward[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  for (int cy = 0; cy < m; ++cy) {
    for (int cx = 0; cx < m; ++cx) {
      const int cell = cy * m + cx;
      for (int i = head[cell]; i >= 0; i = next[i]) {
        for (int j = next[i]; j >= 0; j = next[j]) look(i, j);
      }
      // The other four neighbours have this cell among their own forward ones, so those pairs are
      // found from that side.
      for (const auto& f : kForward) {
        // Adding m keeps the remainder from going negative: with m = 6, cx = 0 and a step of -1
        // give 5, the cell across the joined edge.
        const int ox = (cx + f[0] + m) % m, oy = (cy + f[1] + m) % m;
        const int other = oy * m + ox;
        for (int i = head[cell]; i >= 0; i = next[i]) {
          for (int j = head[other]; j >= 0; j = next[j]) look(i, j);
        }
      }
    }
  }
}

double TriangularSpacing(int n, double side) {
  // A triangular lattice of spacing a gives each disc an area sqrt(3)/2 a^2.
  return std::sqrt(2.0 * side * side / (std::sqrt(3.0) * n));
}

double BondCutoff(const DiscStart& discs) {
  const int n = static_cast<int>(discs.X.size());
  const double cutoff = std::max(1.2 * TriangularSpacing(n, discs.Side), 1.2 * discs.Diameter);
  // Half the room is the farthest the nearest image can serve, so this cap goes last; in a room
  // narrower than 2.4 diameters it overrides the floor of 1.2 diameters.
  return std::min(cutoff, 0.5 * discs.Side);
}

std::vector<std::complex<double>> LocalBondOrder(const DiscStart& discs, int fold, double cutoff) {
  const int n = static_cast<int>(discs.X.size());
  std::vector<std::complex<double>> sum(n);
  std::vector<int> count(n, 0);
  ForEachPairWithin(discs, cutoff, [&](int i, int j, double dx, double dy) {
    // The bond from i to j points along -(dx, dy); from j to i along (dx, dy), the angle
    // differing by pi, which a fold m turns into a factor (-1)^m.
    const double angle = std::atan2(-dy, -dx);
    // With fold 6 a neighbour at 60 degrees turns to 360 and counts the same as one at 0, so six
    // even neighbours add up instead of cancelling.
    const std::complex<double> bond = std::polar(1.0, fold * angle);
    sum[i] += bond;
    sum[j] += (fold % 2 == 0) ? bond : -bond;
    ++count[i];
    ++count[j];
  });
  for (int i = 0; i < n; ++i) {
    if (count[i] > 0) sum[i] /= static_cast<double>(count[i]);
  }
  return sum;
}

std::complex<double> MeanBondOrder(const std::vector<std::complex<double>>& local) {
  std::complex<double> sum = 0;
  for (const auto& psi : local) sum += psi;
  return local.empty() ? sum : sum / static_cast<double>(local.size());
}

PairDistribution PairCorrelation(const DiscStart& discs, double rMax, int bins) {
  PairDistribution g;
  const int n = static_cast<int>(discs.X.size());
  g.BinWidth = rMax / bins;
  g.R.resize(bins);
  g.G.assign(bins, 0.0);
  g.Pairs.assign(bins, 0);
  ForEachPairWithin(discs, rMax, [&](int, int, double dx, double dy) {
    const int bin = static_cast<int>(std::sqrt(dx * dx + dy * dy) / g.BinWidth);
    // Rounding may lift a distance just below rMax into class `bins`, one past the last; such a
    // pair is dropped.
    if (bin < bins) ++g.Pairs[bin];
  });
  const double pairsPerArea = 0.5 * n * (n - 1.0) / (discs.Side * discs.Side);
  for (int b = 0; b < bins; ++b) {
    const double inner = b * g.BinWidth, outer = (b + 1) * g.BinWidth;
    g.R[b] = 0.5 * (inner + outer);
    // For 100 discs in a room of side 10 there are 49.5 pairs per unit area, so the ring from 1 to
    // 1.1 (area 0.660) expects 32.7.
    const double expected = pairsPerArea * kPi * (outer * outer - inner * inner);
    g.G[b] = expected > 0 ? g.Pairs[b] / expected : 0.0;
  }
  return g;
}

PairDistribution PairCorrelationAtCollision(const DiscStart& discs, double rMax, int bins) {
  PairDistribution g = PairCorrelation(discs, rMax, bins);
  const int n = static_cast<int>(discs.X.size());
  const double d = discs.Diameter;
  // The class that begins at d, or the one holding it where no class begins there.
  const long edge = std::lround(d / g.BinWidth);
  // With d = 1, a width of 0.1 puts d on edge 10, and touching pairs may fall into class 9 or 10.
  // A width of 0.3 has its nearest edge at 0.9, so class 3, which holds d, is taken alone.
  const bool onEdge = std::fabs(edge * g.BinWidth - d) <= 1e-9 * d;
  const long contact = onEdge ? edge : static_cast<long>(d / g.BinWidth);
  if (contact < 0 || contact >= bins) return g;
  long touching = g.Pairs[contact];
  if (onEdge && contact > 0) {
    touching += g.Pairs[contact - 1];
    g.Pairs[contact - 1] = 0;
    g.G[contact - 1] = 0;
  }
  g.Pairs[contact] = touching > 0 ? touching - 1 : 0;
  const double inner = contact * g.BinWidth, outer = (contact + 1) * g.BinWidth;
  // This must stay the normalisation of PairCorrelation, or the contact class would be off scale
  // against its neighbours.
  const double expected = 0.5 * n * (n - 1.0) / (discs.Side * discs.Side) * kPi * (outer * outer - inner * inner);
  g.G[contact] = expected > 0 ? g.Pairs[contact] / expected : 0.0;
  return g;
}

// Blocks may come in any order and leave gaps. A block's curve is allocated at its first
// configuration, so an empty curve marks an empty block, which the layout of Save relies on.
void BlockedCurves::Add(size_t block, const std::vector<double>& curve) {
  if (total_.empty()) total_.assign(length_, 0.0);
  if (sums_.size() <= block) {
    sums_.resize(block + 1);
    counts_.resize(block + 1, 0);
  }
  if (sums_[block].empty()) sums_[block].assign(length_, 0.0);
  for (size_t k = 0; k < length_ && k < curve.size(); ++k) {
    total_[k] += curve[k];
    sums_[block][k] += curve[k];
  }
  ++counts_[block];
  ++count_;
}

std::vector<double> BlockedCurves::Mean() const {
  std::vector<double> mean(length_, 0.0);
  // Before the first Add total_ is empty, so the count is tested before any element is read.
  for (size_t k = 0; count_ > 0 && k < length_; ++k) mean[k] = total_[k] / count_;
  return mean;
}

std::vector<std::vector<double>> BlockedCurves::BlockMeans() const {
  std::vector<std::vector<double>> means;
  for (size_t b = 0; b < sums_.size(); ++b) {
    if (counts_[b] == 0) continue;
    std::vector<double> mean(length_);
    for (size_t k = 0; k < length_; ++k) mean[k] = sums_[b][k] / counts_[b];
    means.push_back(std::move(mean));
  }
  return means;
}

// Blocks weigh equally here however many curves each holds, whereas Mean weighs the curves
// equally.
std::vector<double> BlockedCurves::Error() const {
  const std::vector<std::vector<double>> means = BlockMeans();
  std::vector<double> error(length_, 0.0), values(means.size());
  for (size_t k = 0; k < length_; ++k) {
    for (size_t b = 0; b < means.size(); ++b) values[b] = means[b][k];
    error[k] = MeanOfBlocks(values).Error;
  }
  return error;
}

// With curves {1, 2} in block 0 and {3, 4} in block 2, `counts` becomes {2, 1, 0, 1} and `sums`
// {4, 6, 1, 2, 3, 4}: the empty block leaves only its zero count.
void BlockedCurves::Save(std::vector<double>& sums, std::vector<int64_t>& counts) const {
  counts.assign(1, count_);
  counts.insert(counts.end(), counts_.begin(), counts_.end());
  sums = total_;
  for (const std::vector<double>& block : sums_) sums.insert(sums.end(), block.begin(), block.end());
}

bool BlockedCurves::Resume(const std::vector<double>& sums, const std::vector<int64_t>& counts) {
  // A block holds a curve exactly when it has a configuration, the total when any has. The
  // blocks' counts, none negative, must add up to the total (so it is not negative either).
  if (counts.empty()) return false;
  int64_t filled = counts[0] > 0 ? 1 : 0, sum = 0;
  for (size_t b = 1; b < counts.size(); ++b) {
    if (counts[b] < 0) return false;
    filled += counts[b] > 0;
    sum += counts[b];
  }
  // Every check precedes the first assignment, so refused lists leave the object as it was.
  if (sum != counts[0] || sums.size() != static_cast<size_t>(filled) * length_) return false;
  count_ = counts[0];
  counts_.assign(counts.begin() + 1, counts.end());
  size_t at = 0;
  // Reads the next curve and moves on, so the calls must follow the order of Save: the total, then
  // the blocks.
  const auto take = [&](std::vector<double>& curve, bool has) {
    curve.clear();
    if (has) curve.assign(sums.begin() + at, sums.begin() + at + length_);
    at += has ? length_ : 0;
  };
  take(total_, count_ > 0);
  sums_.resize(counts_.size());
  for (size_t b = 0; b < counts_.size(); ++b) take(sums_[b], counts_[b] > 0);
  return true;
}
