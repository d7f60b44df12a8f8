#include "views/lab/series_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// The colours of the chart, each said once.
constexpr int BlockColour = chart::Blue;
constexpr int BandColour = chart::LightCyan;  // pale under the blocks
constexpr int HalfColour = chart::Red;


}  // namespace

chart::Chart SeriesChart(const EosResult& run) {
  chart::Chart c;
  char text[96];
  std::snprintf(text, sizeof text, "Z by block: %s, η = %g, seed %llu", LabModelName(run.Model), run.Packing,
                static_cast<unsigned long long>(run.Seed));
  c.title = text;
  c.x = {"time measured"};
  c.y = {"Z"};
  const std::vector<EosBlock>& blocks = run.Series;
  const size_t n = blocks.size();
  if (n == 0) {
    c.x = {"time measured", 0, 1};
    c.y = {"Z", 0, 1};
    c.notes = {"no blocks", "N = " + std::to_string(run.Discs)};
    return c;
  }
  const double end = blocks.back().End;
  // The middle of block k's time.
  const auto middle = [&](size_t k) { return 0.5 * ((k ? blocks[k - 1].End : 0.0) + blocks[k].End); };

  chart::Series band{"Z = " + chart::WithError(run.Z, run.ZError), chart::Style::Band, BandColour};
  band.points = {{0.5 * end, run.Z, run.ZError}};
  band.barWidth = end;
  chart::Series line{n > MarkedBlocks ? "blocks" : "", chart::Style::Line, BlockColour};
  line.lineWidth = 1;
  chart::Series marks{"blocks", chart::Style::Points, BlockColour};
  double lo = run.Z - run.ZError, hi = run.Z + run.ZError;
  double coolest = std::numeric_limits<double>::infinity(), warmest = -coolest;
  for (size_t k = 0; k < n; ++k) {
    line.points.push_back({middle(k), blocks[k].Z});
    lo = std::min(lo, blocks[k].Z);
    hi = std::max(hi, blocks[k].Z);
    coolest = std::min(coolest, blocks[k].KT);
    warmest = std::max(warmest, blocks[k].KT);
  }
  c.series = {band, line};
  if (n <= MarkedBlocks) {
    marks.points = line.points;
    c.series.push_back(marks);
  }
  // The halves as the run's check takes them: the first n/2 blocks and the last n/2.
  const size_t half = n / 2;
  if (half >= 2 && run.ZHalvesError > 0) {
    const double each = run.ZHalvesError / std::sqrt(2.0);
    // Labelled by how far apart they are in errors of their difference, as the flag judges.
    std::snprintf(text, sizeof text, "halves %+.1fσ apart%s", (run.ZSecondHalf - run.ZFirstHalf) / run.ZHalvesError,
                  run.ZDrifting() ? ", drifts" : "");
    chart::Series halves{text, chart::Style::Points, HalfColour};
    halves.marker = chart::Marker::Square;
    halves.points = {{0.5 * blocks[half - 1].End, run.ZFirstHalf, each},
                     {0.5 * (blocks[n - half - 1].End + end), run.ZSecondHalf, each}};
    for (const chart::Point& p : halves.points) {
      lo = std::min(lo, p.y - each);
      hi = std::max(hi, p.y + each);
    }
    c.series.push_back(halves);
  }
  if (warmest - coolest <= 1e-9 * std::fabs(warmest)) {
    std::snprintf(text, sizeof text, "kT %.6g in every block", warmest);
  } else {
    std::snprintf(text, sizeof text, "kT %.4g to %.4g", coolest, warmest);
  }
  c.notes.push_back(text);
  c.notes.push_back("N = " + std::to_string(run.Discs) + ", " + std::to_string(n) + " blocks");
  // A little room below and above, so that no marker sits on the axis, which is drawn over it.
  const double pad = 0.05 * (hi - lo);
  chart::FitAxis(c.y, lo - pad, hi + pad);
  chart::KeepDataUnderTheLegend(c);
  return c;
}
