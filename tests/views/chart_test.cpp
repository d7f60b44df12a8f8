// The chart drawer: tick choice, where each kind of series lands against the layout it
// reports, the legend, the PNG and the SVG of the same layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/screen_test.h"
#include "ui/device/device.h"
#include "views/chart.h"

namespace {

using harness::Pixel;

std::vector<uint8_t> Screen() {
  const uint8_t* p = device::ScreenPixels();
  return std::vector<uint8_t>(p, p + device::ScreenWidth * device::ScreenHeight);
}

class ChartTest : public harness::ScreenTest {
 protected:
  // A chart with both axes fixed at 0..10 and the one series given.
  static chart::Chart Fixed(const chart::Series& s) {
    chart::Chart c;
    c.title = "test";
    c.x = {"x", 0, 10};
    c.y = {"y", 0, 10};
    c.series = {s};
    return c;
  }
};

TEST(ChartTicks, StepsOfOneTwoOrFiveCoverTheRange) {
  const struct {
    double lo, hi, step;
    bool widen;
    double from, to, wantStep;
    int decimals;
  } cases[] = {
      {0, 2, 0, true, 0, 2, 0.5, 1},
      {0, 37, 0, true, 0, 40, 5, 0},
      {0.013, 0.61, 0, true, 0, 0.7, 0.1, 1},
      {-3, 7, 0, true, -4, 8, 2, 0},
      {1, 1, 0, true, 0.4, 1.6, 0.2, 1},          // a single value gets room around it
      {0, 1, 0.25, false, 0, 1, 0.25, 2},          // a given step is kept, and its decimals
      {0.05, 0.8, 0, false, 0.05, 0.8, 0.1, 2},    // a given range is kept as it is
      {12000, 160000, 0, true, 0, 160000, 20000, 0},
  };
  for (const auto& c : cases) {
    const chart::Ticks t = chart::ChooseTicks(c.lo, c.hi, c.step, c.widen);
    EXPECT_NEAR(t.from, c.from, 1e-12) << c.lo << ".." << c.hi;
    EXPECT_NEAR(t.to, c.to, 1e-9) << c.lo << ".." << c.hi;
    EXPECT_NEAR(t.step, c.wantStep, 1e-12) << c.lo << ".." << c.hi;
    EXPECT_EQ(t.decimals, c.decimals) << c.lo << ".." << c.hi;
    EXPECT_LE((t.to - t.from) / t.step, 8 + 1e-9) << c.lo << ".." << c.hi;
  }
}

TEST_F(ChartTest, EachStyleLandsWhereTheLayoutPutsItsValues) {
  chart::Series bars{"bars", chart::Style::Bars, chart::Blue};
  bars.points = {{5, 6}};
  bars.barWidth = 2;
  chart::Series points{"points", chart::Style::Points, chart::Red};
  points.points = {{5, 6, 2}};
  chart::Series curve{"", chart::Style::Line, chart::Green};  // no legend over it
  curve.points = {{0, 0}, {10, 10}};

  {
    chart::Draw(Fixed(bars));
    const chart::Frame f = chart::Layout(Fixed(bars));
    EXPECT_EQ(f.PixelX(0), f.left);
    EXPECT_EQ(f.PixelX(10), f.right);
    EXPECT_EQ(f.PixelY(0), f.bottom);
    EXPECT_EQ(f.PixelY(10), f.top);
    const int x = f.PixelX(5), top = f.PixelY(6), base = f.PixelY(0);
    for (int y = top + 1; y < base - 1; ++y) ASSERT_EQ(Pixel(x, y), chart::Blue) << "row " << y;
    EXPECT_EQ(Pixel(x, top), chart::Black);  // the bar's outline
    EXPECT_NE(Pixel(x, top - 2), chart::Blue);
    // Two x units wide: from x 4 to x 6.
    EXPECT_EQ(Pixel(f.PixelX(4) + 1, (top + base) / 2), chart::Blue);
    EXPECT_EQ(Pixel(f.PixelX(6) - 1, (top + base) / 2), chart::Blue);
    EXPECT_NE(Pixel(f.PixelX(6) + 2, (top + base) / 2), chart::Blue);
    EXPECT_NE(Pixel(f.PixelX(4) - 2, (top + base) / 2), chart::Blue);
  }
  {
    chart::Draw(Fixed(points));
    const chart::Frame f = chart::Layout(Fixed(points));
    const int x = f.PixelX(5);
    EXPECT_EQ(Pixel(x, f.PixelY(6)), chart::Red);
    for (double y : {4.05, 5.0, 7.0, 7.95}) EXPECT_EQ(Pixel(x, f.PixelY(y)), chart::Red) << y;
    // Caps at 4 and 8, nothing beyond them.
    EXPECT_EQ(Pixel(x + 4, f.PixelY(8)), chart::Red);
    EXPECT_EQ(Pixel(x - 4, f.PixelY(4)), chart::Red);
    EXPECT_NE(Pixel(x, f.PixelY(8) - 3), chart::Red);
    EXPECT_NE(Pixel(x, f.PixelY(4) + 3), chart::Red);
    // The disc leaves its bounding square's corners free; the square marker fills them.
    const int y = f.PixelY(6);
    EXPECT_NE(Pixel(x + 4, y - 4), chart::Red);
    points.marker = chart::Marker::Square;
    chart::Draw(Fixed(points));
    for (const auto& [dx, dy] : {std::pair{4, 4}, std::pair{-4, 4}, std::pair{4, -4}, std::pair{-4, -4}}) {
      EXPECT_EQ(Pixel(x + dx, y + dy), chart::Red) << dx << "," << dy;
    }
    EXPECT_NE(Pixel(x + 6, y + 6), chart::Red);
    // A frame drawn over a disc leaves the disc seen inside it: open within, wider than it.
    chart::Series frame{"", chart::Style::Points, chart::Black};
    frame.points = {{5, 6}};
    frame.marker = chart::Marker::Frame;
    points.marker = chart::Marker::Disc;
    chart::Chart both = Fixed(points);
    both.series.push_back(frame);
    chart::Draw(both);
    EXPECT_EQ(Pixel(x, y), chart::Red);
    EXPECT_EQ(Pixel(x + 3, y), chart::Red);
    for (const auto& [dx, dy] : {std::pair{7, 0}, std::pair{-7, 0}, std::pair{0, 7}, std::pair{0, -7}, std::pair{7, 7}}) {
      EXPECT_EQ(Pixel(x + dx, y + dy), chart::Black) << dx << "," << dy;
    }
    EXPECT_NE(Pixel(x + 5, y + 5), chart::Black);
  }
  {
    // A band: y 4 to 8 over x 4 to 6 about its point; a point without error leaves none.
    chart::Series band{"band", chart::Style::Band, chart::LightCyan};
    band.points = {{5, 6, 2}, {8, 6, 0}};
    band.barWidth = 2;
    chart::Draw(Fixed(band));
    const chart::Frame f = chart::Layout(Fixed(band));
    EXPECT_EQ(Pixel(f.PixelX(5), f.PixelY(6)), chart::LightCyan);
    for (const auto& [x, y] : {std::pair{4.05, 4.05}, std::pair{5.95, 7.95}, std::pair{4.05, 7.95}}) {
      EXPECT_EQ(Pixel(f.PixelX(x), f.PixelY(y)), chart::LightCyan) << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{5.0, 8.2}, std::pair{5.0, 3.8}, std::pair{3.8, 6.0}, std::pair{6.2, 6.0},
                               std::pair{8.0, 6.0}}) {
      EXPECT_NE(Pixel(f.PixelX(x), f.PixelY(y)), chart::LightCyan) << x << "," << y;
    }
  }
  {
    chart::Draw(Fixed(curve));
    const chart::Frame f = chart::Layout(Fixed(curve));
    for (double v : {0.5, 2.5, 5.0, 7.5, 9.5}) {
      EXPECT_EQ(Pixel(f.PixelX(v), f.PixelY(v)), chart::Green) << v;
    }
    EXPECT_NE(Pixel(f.PixelX(2), f.PixelY(6)), chart::Green);
  }
}

// A NaN or infinite value has no place on the plot: a point or a line is drawn nowhere for
// it (not as a 0 at the axis). An error bar without end, or far beyond the axis, is drawn to
// the plot's edges (a band's too, by the same rule).
TEST_F(ChartTest, AValueWithoutPlaceIsNotDrawnAndAnEndlessErrorBarReachesTheEdges) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    chart::Style style;
    std::vector<chart::Point> points;
    std::vector<std::pair<double, double>> drawn;  // (x, y) in the series' colour
    std::vector<double> empty;  // columns [x] with none of it, top to bottom
    std::vector<double> full;   // columns [x] in its colour at the plot's top and bottom
  } cases[] = {
      {"points", chart::Style::Points, {{2, nan}, {4, inf}, {5, -inf}, {nan, 5}, {7, 5}}, {{7, 5}}, {2, 4, 5}, {}},
      {"line", chart::Style::Line, {{1, 3}, {2, 3}, {3, nan}, {4, inf}, {5, 3}, {6, 3}}, {{1.5, 3}, {5.5, 3}},
       {3, 4}, {}},
      {"endless error bars", chart::Style::Points, {{3, 5, inf}, {7, 5, 1e12}}, {{3, 5}, {7, 5}}, {}, {3, 7}},
      {"an endless band", chart::Style::Band, {{3, 5, inf}, {5, 5, 0}, {7, 5, 1e12}}, {{3, 5}, {7, 5}}, {}, {3, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    chart::Series s{"", c.style, chart::Red};
    s.points = c.points;
    s.barWidth = 1;
    const chart::Chart chart = Fixed(s);
    chart::Draw(chart);
    const chart::Frame f = chart::Layout(chart);
    for (const auto& [x, y] : c.drawn) EXPECT_EQ(Pixel(f.PixelX(x), f.PixelY(y)), chart::Red) << x << ", " << y;
    for (const double x : c.empty) {
      int drawn = 0;
      for (int y = f.top; y <= f.bottom; ++y) drawn += Pixel(f.PixelX(x), y) == chart::Red;
      EXPECT_EQ(drawn, 0) << "x " << x;
    }
    for (const double x : c.full) {
      EXPECT_EQ(Pixel(f.PixelX(x), f.top + 2), chart::Red) << x;
      EXPECT_EQ(Pixel(f.PixelX(x), f.bottom - 2), chart::Red) << x;
    }
  }
}

TEST_F(ChartTest, RangesFromTheDataHoldEveryBarAndErrorBar) {
  chart::Series bars{"", chart::Style::Bars, chart::Blue};
  bars.points = {{0.1, 3}, {0.3, 37}, {0.5, 12}};  // width 0.2 from the spacing
  chart::Series z{"", chart::Style::Points, chart::Black};
  z.points = {{0.45, 41, 4}};
  chart::Chart c;
  c.series = {bars, z};
  const chart::Frame f = chart::Layout(c);
  EXPECT_LE(f.x.from, 0.0);
  EXPECT_GE(f.x.to, 0.6);
  EXPECT_EQ(f.y.from, 0.0);  // bars stand on 0
  EXPECT_GE(f.y.to, 45.0);
  // No legend without labels or notes.
  EXPECT_EQ(f.legendRight, f.legendLeft);
}

TEST_F(ChartTest, RangesFromTheDataHoldABandAcrossItsWidthAndError) {
  chart::Series band{"", chart::Style::Band, chart::LightCyan};
  band.points = {{1.0, 4, 0.5}, {2.0, 4, 0.5}};
  band.barWidth = 3;  // each strip from x - 1.5 to x + 1.5
  chart::Chart c;
  c.series = {band};
  const chart::Frame f = chart::Layout(c);
  EXPECT_LE(f.x.from, -0.5);
  EXPECT_GE(f.x.to, 3.5);
  EXPECT_LE(f.y.from, 3.5);
  EXPECT_GE(f.y.to, 4.5);
}

TEST_F(ChartTest, LegendShowsEveryLabelledSeriesInItsColourAndTheNotes) {
  chart::Series bars{"measured", chart::Style::Bars, chart::LightBlue};
  bars.points = {{1, 2}, {2, 3}};
  chart::Series curve{"expected", chart::Style::Line, chart::Red};
  curve.points = {{1, 2}, {2, 3}};
  chart::Series hidden{"", chart::Style::Points, chart::Magenta};
  hidden.points = {{9, 9}};
  chart::Series refs{"reference", chart::Style::Points, chart::Brown};
  refs.points = {{9, 1, 0.5}};
  chart::Chart c = Fixed(bars);
  c.series = {bars, curve, hidden, refs};
  c.notes = {"class width 1"};
  chart::Draw(c);
  const chart::Frame f = chart::Layout(c);
  ASSERT_GT(f.legendRight, f.legendLeft);
  EXPECT_LE(f.legendRight, f.right);
  EXPECT_GE(f.legendLeft, f.left);
  const int rows = (f.legendBottom - f.legendTop) / 22;  // one row per entry and note
  EXPECT_EQ(rows, 4);
  const auto count = [&](int colour) {
    int n = 0;
    for (int y = f.legendTop + 1; y < f.legendBottom; ++y) {
      for (int x = f.legendLeft + 1; x < f.legendRight; ++x) n += Pixel(x, y) == colour;
    }
    return n;
  };
  EXPECT_GT(count(chart::LightBlue), 100);
  EXPECT_GT(count(chart::Red), 30);
  EXPECT_GT(count(chart::Brown), 20);
  EXPECT_EQ(count(chart::Magenta), 0);
  // The texts: each row right of the samples holds black letters.
  for (int r = 0; r < 4; ++r) {
    int black = 0;
    const int y0 = f.legendTop + 7 + 22 * r;
    for (int y = y0; y < y0 + 16; ++y) {
      for (int x = f.legendLeft + 48; x < f.legendRight - 8; ++x) black += Pixel(x, y) == chart::Black;
    }
    EXPECT_GT(black, 40) << "row " << r;
  }
  // The same legend in the other corner.
  c.legendLeft = true;
  const chart::Frame g = chart::Layout(c);
  EXPECT_EQ(g.legendLeft, g.left + 8);
  EXPECT_EQ(g.legendRight - g.legendLeft, f.legendRight - f.legendLeft);
  EXPECT_EQ(g.legendTop, f.legendTop);
}

TEST_F(ChartTest, ABandsLegendSampleIsABlockOfItsColour) {
  chart::Series band{"band", chart::Style::Band, chart::LightCyan};
  band.points = {{1, 2, 0.5}, {2, 3, 0.5}};  // left, out of the legend's way
  chart::Draw(Fixed(band));
  const chart::Frame f = chart::Layout(Fixed(band));
  ASSERT_GT(f.legendRight, f.legendLeft);
  int n = 0;
  for (int y = f.legendTop + 1; y < f.legendBottom; ++y) {
    for (int x = f.legendLeft + 1; x < f.legendRight; ++x) n += Pixel(x, y) == chart::LightCyan;
  }
  EXPECT_GT(n, 100);
}

TEST_F(ChartTest, GreekLettersOfThePhysicsAreDrawnNotReplaced) {
  const auto titlePixels = [](const std::string& title) {
    chart::Chart c;
    c.title = title;
    chart::Draw(c);
    std::vector<int> cells;
    for (int y = 8; y < 24; ++y) {
      for (int x = 312; x < 328; ++x) cells.push_back(Pixel(x, y));
    }
    return cells;
  };
  const std::vector<int> unknown = titlePixels("?");
  for (const char* letter : {"ρ", "η", "σ", "ε", "π", "µ", "Δ", "²", "·", "±", "≈", "°", "Ψ", "χ", "τ"}) {
    const std::vector<int> drawn = titlePixels(letter);
    EXPECT_NE(drawn, unknown) << letter;
    EXPECT_GT(std::count(drawn.begin(), drawn.end(), chart::Black), 8) << letter;
  }
  EXPECT_EQ(titlePixels("\xE2\x88"), titlePixels("??"));  // a broken sequence, byte by byte
  EXPECT_EQ(titlePixels("−"), titlePixels("-"));
}

TEST_F(ChartTest, PngHoldsTheDrawnChartAndTheScreenIsGivenBack) {
  chart::Series bars{"measured", chart::Style::Bars, chart::Blue};
  bars.points = {{0.1, 3}, {0.3, 12}, {0.5, 7}};
  chart::Chart c;
  c.title = "Speeds";
  c.series = {bars};
  for (const auto& [w, h] : {std::pair{640, 480}, std::pair{400, 300}}) {
    c.width = w;
    c.height = h;
    setfillstyle(SOLID_FILL, 5);
    bar(0, 0, 639, 479);
    const std::vector<uint8_t> before = Screen();
    const std::string path = harness::FreshDir() + "/c.png";
    ASSERT_TRUE(chart::SavePng(c, path));
    EXPECT_EQ(Screen(), before) << w;
    const harness::Image png = harness::LoadPng(path);
    ASSERT_TRUE(png.Loaded());
    EXPECT_EQ(png.width, w);
    EXPECT_EQ(png.height, h);
    chart::Draw(c);
    int differing = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) differing += png.At(x, y) != Pixel(x, y);
    }
    EXPECT_EQ(differing, 0) << w;
    // Nothing is drawn outside a smaller chart.
    if (w < 640) {
      EXPECT_EQ(Pixel(w + 5, 10), 5);
    }
  }
  EXPECT_FALSE(chart::SavePng(c, harness::FreshDir() + "/no/such/folder/c.png"));
}

TEST_F(ChartTest, SvgHasTheSameLayout) {
  chart::Series bars{"a < b & c", chart::Style::Bars, chart::Blue};
  bars.points = {{2, 6}};
  bars.barWidth = 2;
  chart::Series z{"Z", chart::Style::Points, chart::Red};
  z.points = {{5, 6, 1}};
  chart::Chart c = Fixed(bars);
  c.series = {bars, z};
  const chart::Frame f = chart::Layout(c);
  const std::string svg = chart::Svg(c);
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
  const std::string bar = "<rect x=\"" + std::to_string(f.PixelX(1)) + "\" y=\"" +
                          std::to_string(f.PixelY(6)) + "\" width=\"" +
                          std::to_string(f.PixelX(3) - f.PixelX(1) + 1) + "\" height=\"" +
                          std::to_string(f.PixelY(0) - f.PixelY(6) + 1) + "\" fill=\"#0000AA\"";
  EXPECT_NE(svg.find(bar), std::string::npos) << bar << "\n" << svg;
  const std::string marker =
      "<circle cx=\"" + std::to_string(f.PixelX(5)) + ".5\" cy=\"" + std::to_string(f.PixelY(6)) + ".5\"";
  EXPECT_NE(svg.find(marker), std::string::npos) << marker;
  EXPECT_NE(svg.find(">a &lt; b &amp; c</text>"), std::string::npos);
  EXPECT_NE(svg.find(">test</text>"), std::string::npos);
  const std::string path = harness::FreshDir() + "/c.svg";
  ASSERT_TRUE(chart::SaveSvg(c, path));
  EXPECT_EQ(harness::ReadFile(path), svg);
}

// The highest value drawn in the legend's columns.
double HighestUnderTheLegend(const chart::Chart& c, const chart::Frame& f) {
  double under = -1e300;
  for (const chart::Series& s : c.series) {
    for (const chart::Point& p : s.points) {
      if (f.PixelX(p.x) >= f.legendLeft && f.PixelX(p.x) <= f.legendRight) under = std::max(under, p.y + p.error);
    }
  }
  return under;
}

TEST(ChartWithError, DecimalsToTheErrorsSecondDigitFromTwoToSix) {
  const struct {
    double value, error;
    const char* want;
  } cases[] = {
      {10.115, 0.038, "10.115 ± 0.038"},       // the second digit of the error: three decimals
      {5.79, 0.004, "5.7900 ± 0.0040"},        // four
      {5.79, 0, "5.7900 ± 0.0000"},            // no error: four
      {12.3, 2.5, "12.30 ± 2.50"},             // a large error: two at least
      {1.0, 1e-8, "1.000000 ± 0.000000"},      // a tiny one: six at most
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(chart::WithError(c.value, c.error), c.want);
  }
}

TEST_F(ChartTest, DataUnderTheLegendRaisesTheAxisAndNothingElseDoes) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    std::vector<chart::Point> points;
    double from, to;  // the y axis given
    bool legend;
    double wantTo;    // 0: raised, to whatever keeps the data below the legend
  } cases[] = {
      {"under the legend", {{1, 2}, {8, 9.5}}, 0, 10, true, 0},
      {"its error bar under it", {{1, 2}, {8, 8, 6}}, 0, 10, true, 0},
      {"left of it", {{1, 9.5}, {8, 2}}, 0, 10, true, 10},
      {"no legend", {{1, 2}, {8, 9.5}}, 0, 10, false, 10},
      {"an axis not from 0", {{1, 5.5}, {8, 9.8, 0.1}}, 5, 10, true, 0},
      {"an endless error bar and NaNs under it", {{1, 2}, {8, 5, inf}, {8.5, nan}, {nan, 9.5}}, 0, 10, true, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    chart::Series s{c.legend ? "data" : "", chart::Style::Points, chart::Red};
    s.points = c.points;
    chart::Chart chart;
    chart.x = {"x", 0, 10};
    chart.y = {"y", c.from, c.to};
    chart.series = {s};
    if (c.legend) chart.notes = {"a note", "another note", "a third note"};
    chart::KeepDataUnderTheLegend(chart, 4);
    const chart::Frame f = chart::Layout(chart);
    if (c.wantTo > 0) {
      EXPECT_EQ(chart.y.to, c.wantTo);
      EXPECT_EQ(chart.y.from, c.from);
      continue;
    }
    EXPECT_GT(chart.y.to, c.to);
    EXPECT_LE(chart.y.from, c.from);
    // Below the box, with its clearance, and the axis grown no more than it had to: a tick
    // less, and the data would reach into the box.
    const double under = HighestUnderTheLegend(chart, f);
    EXPECT_GE(f.PixelY(under), f.legendBottom + 4);
    const double share = static_cast<double>(f.bottom - f.legendBottom - 4) / (f.bottom - f.top);
    EXPECT_GT(under, chart.y.from + (chart.y.to - chart.y.tick - chart.y.from) * share);
  }
}

// A series on the right axis is placed by that axis's ticks, which are drawn at the plot's
// right edge with their labels outside it; a chart without one has no right axis and the
// plot as wide as before.
TEST_F(ChartTest, ASeriesOnTheRightAxisLandsByItsTicks) {
  chart::Series left{"", chart::Style::Points, chart::Red};
  left.points = {{2, 6}};
  chart::Series right{"", chart::Style::Points, chart::Magenta};
  right.points = {{5, 300, 50}};
  right.rightAxis = true;
  chart::Chart c = Fixed(left);
  const chart::Frame alone = chart::Layout(c);
  EXPECT_FALSE(alone.hasRightAxis);
  c.y2 = {"right", 0, 400, 100};
  EXPECT_EQ(chart::Layout(c).right, alone.right);  // an axis without a series is not drawn
  c.series.push_back(right);
  chart::Draw(c);
  const chart::Frame f = chart::Layout(c);
  ASSERT_TRUE(f.hasRightAxis);
  EXPECT_LT(f.right, alone.right);
  EXPECT_LE(f.right + 6 + 3 * 16, 639);  // room for "400" outside the plot
  EXPECT_DOUBLE_EQ(f.y2.from, 0);
  EXPECT_DOUBLE_EQ(f.y2.to, 400);
  const chart::Frame r = f.RightAxis();
  EXPECT_EQ(r.PixelY(0), f.bottom);
  EXPECT_EQ(r.PixelY(400), f.top);
  EXPECT_EQ(r.PixelX(5), f.PixelX(5));
  // The point and its error bar's caps where the right axis puts 300 +- 50, the left one's
  // point by its own axis.
  EXPECT_EQ(Pixel(f.PixelX(5), r.PixelY(300)), chart::Magenta);
  EXPECT_EQ(Pixel(f.PixelX(5) + 4, r.PixelY(350)), chart::Magenta);
  EXPECT_EQ(Pixel(f.PixelX(5) - 4, r.PixelY(250)), chart::Magenta);
  EXPECT_NE(Pixel(f.PixelX(5), r.PixelY(350) - 3), chart::Magenta);
  EXPECT_EQ(Pixel(f.PixelX(2), f.PixelY(6)), chart::Red);
  // The axis line, a tick at 200 inside the plot and its label to the right of the axis.
  EXPECT_EQ(Pixel(f.right, (f.top + f.bottom) / 2 + 7), chart::Black);
  EXPECT_EQ(Pixel(f.right - 4, r.PixelY(200)), chart::Black);
  EXPECT_NE(Pixel(f.right + 4, r.PixelY(200)), chart::Black);
  int label = 0;
  for (int y = r.PixelY(200) - 8; y < r.PixelY(200) + 8; ++y) {
    for (int x = f.right + 10; x < 640; ++x) label += Pixel(x, y) == chart::Black;
  }
  EXPECT_GT(label, 20);
}

// Bars on the right axis stand on that axis's 0, not on the left axis's base (here 5, the
// left axis's foot).
TEST_F(ChartTest, BarsOnTheRightAxisStandOnItsZero) {
  chart::Series left{"", chart::Style::Points, chart::Red};
  left.points.push_back({2, 7});
  chart::Series bars{"", chart::Style::Bars, chart::Green};
  bars.points.push_back({6, 100});
  bars.barWidth = 1;
  bars.rightAxis = true;
  chart::Chart c;
  c.x = {"x", 0, 10};
  c.y = {"y", 5, 10};
  c.y2 = {"y2", -50, 150};
  c.series = {left, bars};
  chart::Draw(c);
  const chart::Frame f = chart::Layout(c);
  const chart::Frame r = f.RightAxis();
  ASSERT_GT(r.PixelY(-2) - r.PixelY(2), 5);
  EXPECT_EQ(Pixel(f.PixelX(6), r.PixelY(50)), chart::Green);
  EXPECT_EQ(Pixel(f.PixelX(6), r.PixelY(2)), chart::Green);
  EXPECT_NE(Pixel(f.PixelX(6), r.PixelY(-2)), chart::Green);
}

TEST_F(ChartTest, DataUnderTheLegendRaisesTheAxisItIsDrawnAgainst) {
  const struct {
    const char* name;
    bool rightUnder;  // the right axis's point in the legend's columns, else the left's
    double wantTo, wantTo2;  // 0: raised
  } cases[] = {{"the right axis's point", true, 10, 0}, {"the left axis's point", false, 0, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    chart::Series left{"left", chart::Style::Points, chart::Red};
    left.points.push_back({c.rightUnder ? 1.0 : 8.0, 9.5});
    chart::Series right{"right", chart::Style::Points, chart::Magenta};
    right.points.push_back({c.rightUnder ? 8.0 : 1.0, 95});
    right.rightAxis = true;
    chart::Chart chart;
    chart.x = {"x", 0, 10};
    chart.y = {"y", 0, 10};
    chart.y2 = {"y2", 0, 100};
    chart.series = {left, right};
    chart.notes = {"a note", "another note"};
    chart::KeepDataUnderTheLegend(chart, 4);
    const chart::Frame f = chart::Layout(chart);
    if (c.wantTo > 0) {
      EXPECT_EQ(chart.y.to, c.wantTo);
      EXPECT_GT(chart.y2.to, 100);
      EXPECT_GE(f.RightAxis().PixelY(95), f.legendBottom + 4);
    } else {
      EXPECT_EQ(chart.y2.to, c.wantTo2);
      EXPECT_GT(chart.y.to, 10);
      EXPECT_GE(f.PixelY(9.5), f.legendBottom + 4);
    }
  }
}

TEST_F(ChartTest, ABandReachingUnderTheLegendAcrossItsWidthRaisesTheAxis) {
  // Centred left of the legend, its strip as wide as the plot reaches under it.
  chart::Series band{"band", chart::Style::Band, chart::LightCyan};
  band.points = {{2, 9, 0.5}};
  band.barWidth = 16;
  chart::Chart chart;
  chart.x = {"x", 0, 10};
  chart.y = {"y", 0, 10};
  chart.series = {band};
  chart.notes = {"a note", "another note", "a third note"};
  chart::KeepDataUnderTheLegend(chart, 4);
  const chart::Frame f = chart::Layout(chart);
  EXPECT_GT(chart.y.to, 10);
  EXPECT_GE(f.PixelY(9.5), f.legendBottom + 4);
}

}  // namespace
