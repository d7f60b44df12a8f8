// The lab's pictures of a sweep's observables: each quantity's points where its axis puts
// them (the susceptibility and the diffusion coefficient on the right axis), in its colour,
// with its own error bar, a series per model that measured it, nothing of the points that
// did not, and a sweep with one point or none drawn all the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "core/lab/eos.h"
#include "tests/support/screen_test.h"
#include "tests/support/test_files.h"
#include "views/chart.h"
#include "views/lab/observables_chart.h"

namespace {

// The colours of the quantities (as observables_chart.cpp names them).
constexpr int Psi6 = chart::Blue, Psi4 = chart::Green, Right = chart::Magenta, Enskog = chart::DarkGray;

using harness::Pixel;

class LabObservablesChart : public harness::ScreenTest {};

// What a point measured (all of it planted, even where nothing was sampled).
struct Measure {
  LabModel model;
  double eta;
  bool sampled;
  double psi6, psi4, chi;       // |Psi6|, |Psi4|, the susceptibility
  double free, enskog, path;    // the mean free time, Enskog's, the mean free path
  double diffusion;
  // Their errors (none unless given): of |Psi6|, |Psi4|, the susceptibility, the mean free
  // time and the diffusion coefficient.
  double psi6Error = 0, psi4Error = 0, chiError = 0, freeError = 0, diffusionError = 0;
};

EosPoint PointOf(const Measure& m) {
  EosPoint p;
  EosResult& r = p.Summary;
  r.Model = m.model;
  r.Discs = 256;
  r.Packing = m.eta;
  r.Z = 3;
  r.Psi6Samples = m.sampled ? 400 : 0;
  r.Psi6 = m.psi6;
  r.Psi4 = m.psi4;
  r.Psi6Susceptibility = m.chi;
  r.MeanFreeTime = m.free;
  r.EnskogFreeTime = m.enskog;
  r.MeanFreePath = m.path;
  r.Diffusion = m.diffusion;
  r.Psi6Error = m.psi6Error;
  r.Psi4Error = m.psi4Error;
  r.Psi6SusceptibilityError = m.chiError;
  r.MeanFreeTimeError = m.freeError;
  r.MeanFreePathError = 3 * m.freeError;  // another figure's, which no bar may show
  r.DiffusionError = m.diffusionError;
  p.Replicas.assign(1, r);
  return p;
}

// An exact sweep from the fluid into the hexatic range, its markers apart from one another,
// each error its own (some with none); the classic model's points beside it measured
// nothing (but hold values, as if stale).
const std::vector<Measure> ExactSweep = {
    {LabModel::Exact, 0.3, true, 0.06, 0.22, 4.0, 1.01, 1.0, 7.0, 0.6, 0.05, 0.04, 0.4, 0.02, 0.03},
    {LabModel::Exact, 0.6, true, 0.15, 0.40, 6.5, 0.208, 0.2, 7.0, 0.4, 0.04, 0.045, 0.5, 0.006, 0.03},
    {LabModel::Exact, 0.7, true, 0.55, 0.25, 9.0, 0.115, 0.1, 7.0, 0.03, 0.06, 0.045, 0.6, 0.003, 0},
    {LabModel::Exact, 0.74, true, 0.85, 0.20, 5.0, 0.104, 0.08, 7.0, 0.01, 0, 0, 0, 0, 0},
};
const std::vector<Measure> Unsampled = {
    {LabModel::Classic, 0.45, false, 0.5, 0.5, 5.0, 1.2, 1.0, 7.0, 0.3},
    {LabModel::Classic, 0.65, false, 0.5, 0.5, 5.0, 1.2, 1.0, 7.0, 0.3},
};
// The classic model with sampled configurations too (not today's lab, but a model that
// measures them gets its own series).
const std::vector<Measure> ClassicSampled = {
    {LabModel::Classic, 0.5, true, 0.15, 0.50, 7.0, 0.33, 0.3, 7.0, 0.5, 0.045, 0.05, 0.4, 0.009, 0.03},
    {LabModel::Classic, 0.65, true, 0.70, 0.05, 2.0, 0.15, 0.125, 7.0, 0.08},
};
// A point on its own.
const Measure Alone = {LabModel::Exact, 0.7, true, 0.10, 0.40, 1.85, 0.095, 0.1, 7.0, 0.03, 0.02, 0.02, 0.05, 0.001, 0};

// A marker the picture should (or should not) show: at x, the value on its axis, in its
// colour, with its error bar.
struct Mark {
  double x, y;
  bool right;
  int colour;
  bool square = false;  // the classic model's marker
  double error = 0;     // the error bar's half length [units of its axis]
};

// The marks of the order and the transport picture of the measures that were sampled.
std::vector<Mark> OrderMarks(const std::vector<Measure>& ms) {
  std::vector<Mark> marks;
  for (const Measure& m : ms) {
    const bool square = m.model == LabModel::Classic;
    marks.push_back({m.eta, m.psi6, false, Psi6, square, m.psi6Error});
    marks.push_back({m.eta, m.psi4, false, Psi4, square, m.psi4Error});
    marks.push_back({m.eta, m.chi, true, Right, square, m.chiError});
  }
  return marks;
}
std::vector<Mark> TransportMarks(const std::vector<Measure>& ms) {
  std::vector<Mark> marks;
  for (const Measure& m : ms) {
    const bool square = m.model == LabModel::Classic;
    marks.push_back({m.eta, m.free / m.enskog, false, Psi6, square, m.freeError / m.enskog});
    marks.push_back({m.eta, m.diffusion, true, Right, square, m.diffusionError});
  }
  return marks;
}

// Where a mark lands on the chart as laid out [pixels].
std::pair<int, int> Place(const chart::Frame& f, const Mark& m) {
  return {f.PixelX(m.x), (m.right ? f.RightAxis() : f).PixelY(m.y)};
}

// The rows of a mark's error bar's ends on the chart as laid out, top and bottom [pixels].
std::pair<int, int> BarEnds(const chart::Frame& f, const Mark& m) {
  const chart::Frame axis = m.right ? f.RightAxis() : f;
  return {axis.PixelY(m.y + m.error), axis.PixelY(m.y - m.error)};
}

// The half length of a mark's error bar [pixels].
int BarPixels(const chart::Frame& f, const Mark& m) {
  const auto [top, bottom] = BarEnds(f, m);
  return (bottom - top + 1) / 2;
}

// The chart drawn shows each of `shown` as its marker, inside the plot and clear of the
// legend, and none of `hidden`.
void ExpectMarks(const chart::Chart& c, const std::vector<Mark>& shown, const std::vector<Mark>& hidden) {
  chart::Draw(c);
  const chart::Frame f = chart::Layout(c);
  // The fixture's markers and error bars apart, so that none hides another.
  for (size_t k = 0; k < shown.size(); ++k) {
    for (size_t j = 0; j < k; ++j) {
      const auto [x, y] = Place(f, shown[k]);
      const auto [x2, y2] = Place(f, shown[j]);
      ASSERT_TRUE(x != x2 || std::abs(y - y2) > 10 + BarPixels(f, shown[k]) + BarPixels(f, shown[j]))
          << "the fixture's markers overlap at η " << shown[k].x << ": " << shown[k].y << ", " << shown[j].y;
    }
  }
  for (size_t k = 0; k < shown.size(); ++k) {
    const auto [x, y] = Place(f, shown[k]);
    SCOPED_TRACE(testing::Message() << "η " << shown[k].x << " value " << shown[k].y << " colour " << shown[k].colour);
    EXPECT_GT(y, f.top);
    EXPECT_LT(y, f.bottom);
    if (x + 5 >= f.legendLeft && x - 5 <= f.legendRight) {
      EXPECT_GT(y - 5, f.legendBottom);
    }
    EXPECT_EQ(Pixel(x, y), shown[k].colour);
    // The shape tells the model: a square fills the corners a disc leaves free.
    EXPECT_EQ(Pixel(x + 4, y - 4) == shown[k].colour, shown[k].square);
    // The error bar's caps at the value +- its error, nothing beyond them; none without one.
    if (shown[k].error > 0) {
      ASSERT_GT(BarPixels(f, shown[k]), 6) << "the fixture's error bar hides in its marker";
      const auto [top, bottom] = BarEnds(f, shown[k]);
      for (const int end : {top, bottom}) {
        EXPECT_EQ(Pixel(x + 4, end), shown[k].colour);
        EXPECT_EQ(Pixel(x - 4, end), shown[k].colour);
      }
      EXPECT_NE(Pixel(x, top - 3), shown[k].colour);
      EXPECT_NE(Pixel(x, bottom + 3), shown[k].colour);
    } else {
      EXPECT_NE(Pixel(x, y - 8), shown[k].colour);
      EXPECT_NE(Pixel(x, y + 8), shown[k].colour);
    }
  }
  for (const Mark& m : hidden) {
    const auto [x, y] = Place(f, m);
    if (y < f.top || y > f.bottom) continue;  // off the axis: not drawn either
    EXPECT_NE(Pixel(x, y), m.colour) << "η " << m.x << " value " << m.y;
  }
}

std::vector<EosPoint> Points(const std::vector<Measure>& a, const std::vector<Measure>& b = {}) {
  std::vector<EosPoint> points;
  for (const auto* list : {&a, &b}) {
    for (const Measure& m : *list) points.push_back(PointOf(m));
  }
  return points;
}

SweepPlan Plan(int seeds) {
  SweepPlan plan;
  plan.Settings.Discs = 256;
  plan.Seeds.assign(seeds, 1);
  return plan;
}

std::vector<std::string> Labels(const chart::Chart& c) {
  std::vector<std::string> labels;
  for (const chart::Series& s : c.series) labels.push_back(s.label);
  return labels;
}

TEST_F(LabObservablesChart, EachQuantityOfEachModelOnItsAxisInItsColour) {
  const struct {
    const char* name;
    std::vector<Measure> measured, unmeasured;
    std::vector<std::string> order, transport;  // the series' labels
  } cases[] = {
      {"the exact model's sweep", ExactSweep, Unsampled, {"|Ψ6|", "|Ψ4|", "χ6 (right axis)"},
       {"Enskog", "mean free time", "D (right axis)"}},
      {"one point", {Alone}, {}, {"|Ψ6|", "|Ψ4|", "χ6 (right axis)"},
       {"Enskog", "mean free time", "D (right axis)"}},
      {"both models measured", ExactSweep, ClassicSampled,
       {"|Ψ6|, classic step", "|Ψ6|, exact", "|Ψ4|, classic step", "|Ψ4|, exact", "χ6 (right axis), classic step",
        "χ6 (right axis), exact"},
       {"Enskog", "mean free time, classic step", "mean free time, exact", "D (right axis), classic step",
        "D (right axis), exact"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool both = c.name == std::string("both models measured");
    std::vector<Measure> all = c.measured, hidden;
    if (both) {
      all.insert(all.end(), c.unmeasured.begin(), c.unmeasured.end());
    } else {
      hidden = c.unmeasured;
    }
    const std::vector<EosPoint> points = Points(c.measured, c.unmeasured);
    {
      SCOPED_TRACE("order");
      const chart::Chart order = OrderChart(points, Plan(1));
      EXPECT_EQ(Labels(order), c.order);
      EXPECT_EQ(order.notes, std::vector<std::string>{"N = 256"});
      EXPECT_EQ(order.y.from, 0);
      EXPECT_EQ(order.y2.from, 0);
      ExpectMarks(order, OrderMarks(all), OrderMarks(hidden));
    }
    {
      SCOPED_TRACE("transport");
      const chart::Chart transport = TransportChart(points, Plan(1));
      EXPECT_EQ(Labels(transport), c.transport);
      EXPECT_EQ(transport.y2.from, 0);
      ExpectMarks(transport, TransportMarks(all), TransportMarks(hidden));
      // Enskog's line at 1, across the plot.
      const chart::Frame f = chart::Layout(transport);
      EXPECT_EQ(Pixel(f.PixelX(0.05), f.PixelY(1)), Enskog);
      EXPECT_EQ(Pixel(f.PixelX(0.77), f.PixelY(1)), Enskog);
    }
  }
}

// A value or error without end (drawn nowhere, or its bar to the plot's edges) at a point
// leaves each axis where the finite values put it.
TEST_F(LabObservablesChart, AnEndlessValueOrErrorWidensNoAxis) {
  const double inf = std::numeric_limits<double>::infinity();
  // Two points of low order (their axes not 0 to 1), the second's values made endless.
  const Measure first = {LabModel::Exact, 0.5, true, 0.1, 0.3, 5.0, 0.3, 0.3, 7.0, 0.3};
  const Measure base = {LabModel::Exact, 0.6, true, 0.2, 0.25, 4.0, 0.2, 0.2, 7.0, 0.2};
  const struct {
    const char* name;
    double Measure::*field;
  } cases[] = {{"|Ψ6|", &Measure::psi6},           {"the error of |Ψ4|", &Measure::psi4Error},
               {"χ6", &Measure::chi},              {"the error of χ6", &Measure::chiError},
               {"the mean free time", &Measure::free}, {"its error", &Measure::freeError},
               {"D", &Measure::diffusion},         {"the error of D", &Measure::diffusionError}};
  const std::vector<EosPoint> finite = Points({first, base});
  const chart::Chart order = OrderChart(finite, Plan(1)), transport = TransportChart(finite, Plan(1));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Measure endless = base;
    endless.*c.field = inf;
    const std::vector<EosPoint> points = Points({first, endless});
    for (const auto& [chart, want] : {std::pair{OrderChart(points, Plan(1)), order},
                                      std::pair{TransportChart(points, Plan(1)), transport}}) {
      SCOPED_TRACE(chart.title);
      EXPECT_EQ(chart.y.from, want.y.from);
      EXPECT_EQ(chart.y.to, want.y.to);
      EXPECT_EQ(chart.y2.from, want.y2.from);
      EXPECT_EQ(chart.y2.to, want.y2.to);
    }
  }
}

// A point that timed no free flight, or whose Enskog time is 0, has no ratio of the two: the
// mean free time's series leaves it out, its diffusion coefficient stays.
TEST_F(LabObservablesChart, APointWithoutFreeTimesHasNoRatio) {
  const Measure timed = {LabModel::Exact, 0.5, true, 0.1, 0.3, 5.0, 0.3, 0.3, 7.0, 0.3};
  const struct {
    const char* name;
    double Measure::*field;
  } cases[] = {{"no free time", &Measure::free}, {"no Enskog time", &Measure::enskog}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Measure untimed = timed;
    untimed.eta = 0.6;
    untimed.*c.field = 0;
    const chart::Chart transport = TransportChart(Points({timed, untimed}), Plan(1));
    ASSERT_EQ(Labels(transport), (std::vector<std::string>{"Enskog", "mean free time", "D (right axis)"}));
    ASSERT_EQ(transport.series[1].points.size(), 1u);
    EXPECT_EQ(transport.series[1].points[0].x, 0.5);
    EXPECT_EQ(transport.series[2].points.size(), 2u);
  }
}

// The axes from 0 stay from 0 (to above it) where every value is 0 or none was measured.
TEST_F(LabObservablesChart, AxesFromZeroStayFromZeroWhereEveryValueIsZero) {
  const Measure zeros = {LabModel::Exact, 0.7, true, 0, 0, 0, 0.1, 0.1, 7.0, 0};
  const struct {
    const char* name;
    std::vector<Measure> measures;
  } cases[] = {{"a point of zeros", {zeros}}, {"no points", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<EosPoint> points = Points(c.measures);
    const chart::Chart order = OrderChart(points, Plan(1)), transport = TransportChart(points, Plan(1));
    for (const chart::Axis* axis : {&order.y, &order.y2, &transport.y2}) {
      EXPECT_EQ(axis->from, 0) << axis->label;
      EXPECT_GT(axis->to, 0) << axis->label;
    }
  }
}

// A sweep that measured none of it (the classic model's, or none at all) gets the axes and a
// note, and writes its pictures.
TEST_F(LabObservablesChart, ASweepWithoutMeasurementsSaysSo) {
  const struct {
    const char* name;
    std::vector<Measure> measures;
  } cases[] = {{"the classic model's", Unsampled}, {"no points", {}}};
  const std::string dir = harness::FreshDir();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<EosPoint> points = Points(c.measures);
    for (const chart::Chart& chart : {OrderChart(points, Plan(3)), TransportChart(points, Plan(3))}) {
      SCOPED_TRACE(chart.title);
      EXPECT_EQ(chart.notes, (std::vector<std::string>{"no point measured these", "N = 256", "3 replicas each"}));
      chart::Draw(chart);
      const chart::Frame f = chart::Layout(chart);
      int data = 0;
      for (int y = f.top; y <= f.bottom; ++y) {
        for (int x = f.left; x <= f.right; ++x) data += Pixel(x, y) == Psi6 || Pixel(x, y) == Psi4 || Pixel(x, y) == Right;
      }
      EXPECT_EQ(data, 0);
      const std::string path = dir + "/chart.png";
      EXPECT_TRUE(chart::SavePng(chart, path));
      EXPECT_GT(harness::ReadFile(path).size(), 100u);
    }
  }
}

}  // namespace
