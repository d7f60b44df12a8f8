// The lab's picture of a run's block series: each block's Z where it was measured, the run's
// Z with its error band, the halves' means with their errors and whether they drift, kT of
// the blocks, nothing drawn outside the plot nor hidden under the legend, and a run without
// blocks drawn without data.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/lab/eos.h"
#include "tests/support/screen_test.h"
#include "ui/device/device.h"
#include "views/chart.h"
#include "views/lab/series_chart.h"

namespace {

// The colours the picture draws its data in (as series_chart.cpp names them).
constexpr int Block = chart::Blue, Band = chart::LightCyan, Half = chart::Red;

using harness::Pixel;

class LabSeriesChart : public harness::ScreenTest {};

// A run of `blocks` blocks of time 2 each, Z = 5 + `drift` x (k / blocks - 1/2) + a wobble of
// +-0.1, kT 1.01 (or falling by `cooling` over the run), with its halves as the run's check
// takes them.
EosResult BlockRun(size_t blocks, double drift, double cooling) {
  EosResult r;
  r.Model = cooling > 0 ? LabModel::Classic : LabModel::Exact;
  r.Discs = 400;
  r.Packing = 0.5;
  r.Seed = 3;
  double sum = 0;
  for (size_t k = 0; k < blocks; ++k) {
    const double z = 5 + drift * (static_cast<double>(k) / blocks - 0.5) + (k % 2 ? 0.1 : -0.1);
    r.Series.push_back({2.0 * (k + 1), z, 1.01 - cooling * k / blocks});
    sum += z;
  }
  r.Z = sum / blocks;
  r.ZError = 0.1 / std::sqrt(static_cast<double>(blocks));
  const size_t half = blocks / 2;
  for (size_t k = 0; k < half; ++k) {
    r.ZFirstHalf += r.Series[k].Z / half;
    r.ZSecondHalf += r.Series[blocks - half + k].Z / half;
  }
  r.ZHalvesError = 0.05;
  return r;
}

TEST_F(LabSeriesChart, TheBlocksTheBandTheHalvesAndKTWhereTheyBelong) {
  const struct {
    const char* name;
    size_t blocks;
    double drift, cooling;
    const char* halves;  // the legend's words on the halves
    const char* kT;      // and on kT
    const char* z;       // and Z
  } cases[] = {
      {"a settled run", 20, 0, 0, "halves +0.0σ apart", "kT 1.01 in every block", "Z = 5.000 ± 0.022"},
      {"a drifting run", 20, 1, 0, "halves +10.0σ apart, drifts", "kT 1.01 in every block", "Z = 4.975 ± 0.022"},
      {"the classic step cooling", 20, 0, 0.5, "halves +0.0σ apart", "kT 0.535 to 1.01", "Z = 5.000 ± 0.022"},
      {"many blocks", 200, 0.2, 0, "halves +2.0σ apart", "kT 1.01 in every block", "Z = 4.9995 ± 0.0071"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EosResult r = BlockRun(c.blocks, c.drift, c.cooling);
    const chart::Chart chart = SeriesChart(r);
    chart::Draw(chart);
    const chart::Frame f = chart::Layout(chart);
    const double end = 2.0 * c.blocks;
    EXPECT_EQ(f.x.from, 0);
    EXPECT_GE(f.x.to, end);
    // Each block's Z at the middle of its time: a marker (up to MarkedBlocks), else the line.
    for (size_t k = c.blocks / 10; k < c.blocks; k += c.blocks / 10) {
      EXPECT_EQ(Pixel(f.PixelX(2.0 * k + 1), f.PixelY(r.Series[k].Z)), Block) << k;
    }
    const bool marked = c.blocks <= MarkedBlocks;
    if (marked) {
      // A marker is a disc of 4 pixels about the block's value, more than a line would be.
      const int x = f.PixelX(5), y = f.PixelY(r.Series[2].Z);
      EXPECT_EQ(Pixel(x, y - 3), Block);
      EXPECT_EQ(Pixel(x, y + 3), Block);
    }
    // The band Z +- error across the whole measurement (under the blocks' line, where it
    // crosses), and not beyond.
    for (double x : {0.05 * end, 0.95 * end}) {
      const int column = f.PixelX(x), top = f.PixelY(r.Z + r.ZError), bottom = f.PixelY(r.Z - r.ZError);
      int band = 0, other = 0;
      for (int y = top; y <= bottom; ++y) {
        band += Pixel(column, y) == Band;
        other += Pixel(column, y) != Band && Pixel(column, y) != Block;
      }
      EXPECT_GE(band, (bottom - top) / 2) << x;
      EXPECT_EQ(other, 0) << x;
      EXPECT_NE(Pixel(column, top - 2), Band) << x;
      EXPECT_NE(Pixel(column, bottom + 2), Band) << x;
    }
    // The halves at the middle of their blocks, each +- ZHalvesError / sqrt 2 (the caps).
    const double each = 0.05 / std::sqrt(2.0);
    const struct {
      double x, z;
    } halves[] = {{end / 4, r.ZFirstHalf}, {3 * end / 4, r.ZSecondHalf}};
    for (const auto& h : halves) {
      EXPECT_EQ(Pixel(f.PixelX(h.x), f.PixelY(h.z)), Half);
      EXPECT_EQ(Pixel(f.PixelX(h.x) + 4, f.PixelY(h.z + each)), Half);
      EXPECT_EQ(Pixel(f.PixelX(h.x) - 4, f.PixelY(h.z - each)), Half);
    }
    // The legend: the figures, and the data kept below it and inside the plot.
    ASSERT_EQ(chart.notes.size(), 2u);
    EXPECT_EQ(chart.notes[0], c.kT);
    EXPECT_EQ(chart.notes[1], "N = 400, " + std::to_string(c.blocks) + " blocks");
    EXPECT_EQ(chart.series[0].label, c.z);
    EXPECT_EQ(chart.series.back().label, c.halves);
    EXPECT_EQ(chart.series.size(), marked ? 4u : 3u);  // band, line, (markers,) halves
    EXPECT_EQ(chart.title, std::string("Z by block: ") + (c.cooling > 0 ? "classic" : "exact") + ", η = 0.5, seed 3");
    for (const EosBlock& b : r.Series) {
      if (f.PixelX(b.End - 1) >= f.legendLeft && f.PixelX(b.End - 1) <= f.legendRight) {
        EXPECT_GT(f.PixelY(b.Z), f.legendBottom);
      }
    }
    int outside = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const bool inside = x >= f.left && x <= f.right && y >= f.top && y <= f.bottom;
        const int p = Pixel(x, y);
        outside += !inside && (p == Block || p == Band || p == Half);
      }
    }
    EXPECT_EQ(outside, 0);
  }
}

TEST_F(LabSeriesChart, ARunWithoutBlocksHasNoData) {
  EosResult r = BlockRun(0, 0, 0);
  const chart::Chart chart = SeriesChart(r);
  chart::Draw(chart);
  const chart::Frame f = chart::Layout(chart);
  int data = 0;
  for (int y = f.top; y <= f.bottom; ++y) {
    for (int x = f.left; x <= f.right; ++x) data += Pixel(x, y) == Block || Pixel(x, y) == Band || Pixel(x, y) == Half;
  }
  EXPECT_EQ(data, 0);
  EXPECT_EQ(chart.notes, (std::vector<std::string>{"no blocks", "N = 400"}));
}

}  // namespace
