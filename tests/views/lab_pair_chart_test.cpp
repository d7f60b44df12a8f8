// The lab's picture of a point's pair distribution: the curve where g is, its error band as
// wide as its error, the contact value marked with its error bar, the figures of the contact
// and the virial Z in the legend, nothing drawn outside the plot, and a point without
// samples drawn without a curve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/lab/eos.h"
#include "tests/support/screen_test.h"
#include "tests/support/test_files.h"
#include "ui/device/device.h"
#include "views/chart.h"
#include "views/lab/pair_chart.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// The colours the picture draws its data in (the chart's, as pair_chart.cpp names them).
constexpr int Curve = chart::Blue, Band = chart::LightCyan, Contact = chart::Red;

using harness::Pixel;

class LabPairChart : public harness::ScreenTest {};

// A dense fluid's g(r) in `classes` classes of 0.02 d: 0 inside contact, a first peak of 4 just
// outside, damped shells about 1 further out, and a shell of `shell` more about 3 d (0: none);
// the error `error` everywhere but `wideError` from 2.0 to 2.4 d.
EosPoint FluidPoint(size_t classes, double error, double wideError, double shell = 0) {
  EosPoint p;
  EosResult& r = p.Summary;
  r.Discs = 256;
  r.Packing = 0.6;
  r.Z = 5.79;
  r.Psi6Samples = 100;
  r.ContactG = 4.1;
  r.ContactGError = 0.08;
  r.ZContact = 1 + 2 * r.Packing * r.ContactG;
  r.ZContactError = 2 * r.Packing * r.ContactGError;
  for (size_t b = 0; b < classes; ++b) {
    const double centre = 0.01 + 0.02 * b;
    const double g = centre < 1 ? 0
                                : 1 + 3 * std::exp(-3 * (centre - 1)) * std::cos(2 * Pi * (centre - 1)) +
                                      shell * std::exp(-50 * (centre - 3) * (centre - 3));
    r.PairG.push_back(g);
    r.PairGError.push_back(centre < 1 ? 0 : (centre > 2.0 && centre < 2.4 ? wideError : error));
  }
  p.Replicas.assign(1, r);
  p.BlockError = 0.004;
  return p;
}

// The rows of column x between the plot's top (or the legend's bottom, where the legend is
// above) and its bottom in the band's or the curve's colour: the band's extent there (the
// curve runs through its middle).
int BandHeight(const chart::Frame& f, int x) {
  int first = -1, last = -1;
  const bool underLegend = x >= f.legendLeft && x <= f.legendRight;
  for (int y = (underLegend ? f.legendBottom : f.top) + 1; y < f.bottom; ++y) {
    if (Pixel(x, y) != Band && Pixel(x, y) != Curve) continue;
    if (first < 0) first = y;
    last = y;
  }
  return first < 0 ? 0 : last - first + 1;
}

// The data's colours outside the plot area (where nothing of it may be).
int DataOutsideThePlot(const chart::Frame& f) {
  int n = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool inside = x >= f.left && x <= f.right && y >= f.top && y <= f.bottom;
      const int c = Pixel(x, y);
      if (!inside && (c == Curve || c == Band || c == Contact)) ++n;
    }
  }
  return n;
}

TEST_F(LabPairChart, TheCurveItsBandAndTheContactValueWhereTheyBelong) {
  const struct {
    const char* name;
    size_t classes;      // 250: 5 d; fewer: a narrow room's half
    double error, wide;  // g_error, and where it is wide
    double shell;        // a high shell about 3 d, under the legend
  } cases[] = {
      {"five diameters", 250, 0.02, 0.2, 0},
      {"a narrow room", 117, 0.02, 0.2, 0},       // to 2.34 d, the axis as far as any
      {"errors below zero", 250, 0.4, 1.5, 0},    // the band cut at the axis, nothing below it
      {"a shell under the legend", 250, 0.02, 0.2, 5},  // the axis higher, the legend above it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EosPoint p = FluidPoint(c.classes, c.error, c.wide, c.shell);
    const chart::Chart chart = PairChart(p);
    chart::Draw(chart);
    const chart::Frame f = chart::Layout(chart);
    EXPECT_DOUBLE_EQ(f.x.from, 0.5);
    EXPECT_DOUBLE_EQ(f.x.to, 5);
    EXPECT_EQ(f.y.from, 0);
    double highest = 4.1 + 0.08;  // the contact value's error bar
    for (size_t b = 0; b < c.classes; ++b) highest = std::max(highest, p.Summary.PairG[b] + p.Summary.PairGError[b]);
    EXPECT_GE(f.y.to, highest);
    EXPECT_LE(f.y.to, 3 * highest);
    // The legend hides none of the data: what lies in its columns stays below its box.
    for (size_t b = 0; b < c.classes; ++b) {
      const double centre = 0.01 + 0.02 * b;
      if (f.PixelX(centre) < f.legendLeft || f.PixelX(centre) > f.legendRight) continue;
      EXPECT_GT(f.PixelY(p.Summary.PairG[b] + p.Summary.PairGError[b]), f.legendBottom) << centre;
    }
    EXPECT_TRUE(f.PixelX(1) + 5 < f.legendLeft || f.PixelY(4.1 + 0.08) - 5 > f.legendBottom);
    // The first peak, g = 4 at 1.01 d: the curve there.
    const int peakX = f.PixelX(1.01), peakY = f.PixelY(p.Summary.PairG[50]);
    int curve = 0;
    for (int dy = -1; dy <= 1; ++dy) curve += Pixel(peakX, peakY + dy) == Curve;
    EXPECT_GT(curve, 0);
    // Inside contact g is 0 with no error: the curve on the axis, no band above it.
    EXPECT_EQ(BandHeight(f, f.PixelX(0.7)), 0);
    // The band as tall as twice the error, where it is narrow and where it is wide (if
    // the room holds that far), each a class of 0.02 d wide.
    const double scale = (f.bottom - f.top) / (f.y.to - f.y.from);  // [pixels per unit of g]
    // Where g - error falls below 0, the band stops at the axis.
    const auto expected = [&](double g, double error) {
      return std::max(2.0, (std::min(g + error, f.y.to) - std::max(g - error, 0.0)) * scale);
    };
    const int narrow = BandHeight(f, f.PixelX(1.51)), wide = BandHeight(f, f.PixelX(2.21));
    EXPECT_NEAR(narrow, expected(p.Summary.PairG[75], c.error), 3);
    if (c.classes * 0.02 > 2.4) {
      EXPECT_NEAR(wide, expected(p.Summary.PairG[110], c.wide), 3);
      EXPECT_GT(wide, narrow + 5);
    }
    // The contact value: a square at (1, g(d)) with its error bar's caps at g(d) +- error.
    EXPECT_EQ(Pixel(f.PixelX(1), f.PixelY(4.1)), Contact);
    EXPECT_EQ(Pixel(f.PixelX(1) + 4, f.PixelY(4.1 + 0.08)), Contact);
    EXPECT_EQ(Pixel(f.PixelX(1) - 4, f.PixelY(4.1 - 0.08)), Contact);
    EXPECT_EQ(DataOutsideThePlot(f), 0);
    // The legend's figures: g(d), Z from it and the virial Z, each with its error.
    ASSERT_EQ(chart.series.size(), 4u);
    EXPECT_EQ(chart.series[3].label, "g(d) = 4.100 ± 0.080");
    ASSERT_EQ(chart.notes.size(), 3u);
    EXPECT_EQ(chart.notes[0], "Z contact = 5.920 ± 0.096");
    EXPECT_EQ(chart.notes[1], "Z virial  = 5.7900 ± 0.0040");
    EXPECT_EQ(chart.notes[2], "N = 256");
    EXPECT_EQ(chart.title, "Pair distribution at η = 0.6");
  }
}

// A point whose g(r) has no classes (no configuration sampled): the axes, the line g = 1 and
// a note, no curve, band or contact value; it writes its picture all the same.
TEST_F(LabPairChart, APointWithoutSamplesHasNoCurve) {
  EosPoint p = FluidPoint(0, 0, 0);
  p.Summary.Psi6Samples = 0;
  p.Replicas.assign(3, p.Summary);
  const chart::Chart chart = PairChart(p);
  chart::Draw(chart);
  const chart::Frame f = chart::Layout(chart);
  int data = 0;
  for (int y = f.top; y <= f.bottom; ++y) {
    for (int x = f.left; x <= f.right; ++x) {
      const int c = Pixel(x, y);
      data += c == Curve || c == Band || c == Contact;
    }
  }
  EXPECT_EQ(data, 0);
  EXPECT_EQ(Pixel((f.left + f.right) / 2, f.PixelY(1)), chart::DarkGray);
  EXPECT_EQ(chart.notes, (std::vector<std::string>{"no configurations sampled", "N = 256, 3 replicas"}));
  const std::string path = harness::FreshDir() + "/gr.png";
  EXPECT_TRUE(chart::SavePng(chart, path));
  EXPECT_GT(harness::ReadFile(path).size(), 100u);
}

}  // namespace
