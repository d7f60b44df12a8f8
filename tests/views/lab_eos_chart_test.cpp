// The lab's chart: the flags of a point noted in the legend in lines that stay inside the
// picture, every flag whole.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "views/lab/eos_chart.h"

namespace {

TEST(LabEosChart, FlagsAreNotedInLinesTheLegendHolds) {
  struct Case {
    bool drifting, converged;
    std::vector<std::string> notes;  // the chart's notes after "N = 100"
  };
  const Case cases[] = {
      {false, true, {}},
      {true, true, {"! exact 0.50: Z drifts"}},
      {false, false, {"! exact 0.50: error not converged"}},
      {true, false, {"! exact 0.50: Z drifts;", "  error not converged"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.drifting << c.converged);
    EosResult r;
    r.Discs = 100;
    r.Packing = 0.5;
    r.Z = 4.1;
    r.ZError = 0.01;
    r.BlockingConverged = c.converged;
    if (c.drifting) {
      r.ZFirstHalf = 4.0;
      r.ZSecondHalf = 4.2;
      r.ZHalvesError = 0.01;
    }
    SweepPlan plan;
    plan.Settings.Discs = 100;
    plan.Packings = {0.5};
    const chart::Chart chart = EosChart(CombineReplicas({r}), plan);
    ASSERT_FALSE(chart.notes.empty());
    EXPECT_EQ(chart.notes[0], "N = 100");
    EXPECT_EQ(std::vector<std::string>(chart.notes.begin() + 1, chart.notes.end()), c.notes);
  }
}

// The legend names the published values a reference of the run's own N only where every
// point has one; a value of another N (or of infinitely many discs) is no target for the
// measured points, and "reference (other N)" says so.
TEST(LabEosChart, TheReferenceIsNamedOfOtherNWhereAnyPointsIs) {
  struct Case {
    int discs;
    std::vector<double> packings;
    const char* label;  // of the reference series
  };
  const Case cases[] = {
      {65536, {0.70, 0.71}, "reference"},            // Engel et al., the same N
      {100, {0.5}, "reference (other N)"},           // the virial series, infinite N
      {65536, {0.5, 0.70}, "reference (other N)"},   // one of each
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<EosResult> runs;
    for (double eta : c.packings) {
      EosResult r;
      r.Discs = c.discs;
      r.Packing = eta;
      r.Z = 10;
      r.ZError = 0.01;
      runs.push_back(r);
    }
    SweepPlan plan;
    plan.Settings.Discs = c.discs;
    plan.Packings = c.packings;
    const chart::Chart chart = EosChart(CombineReplicas(runs), plan);
    std::vector<std::string> labels;
    for (const chart::Series& s : chart.series) labels.push_back(s.label);
    EXPECT_EQ(labels.back(), c.label) << "the reference is drawn last";
    EXPECT_EQ(chart.series.back().points.size(), c.packings.size());
  }
}

// A point whose Z or error has no end (drawn nowhere, or its bar to the plot's edges) leaves
// the axis where the other points put it.
TEST(LabEosChart, AnEndlessZOrErrorRaisesNoAxis) {
  const double inf = std::numeric_limits<double>::infinity();
  const auto chartOf = [](const std::vector<double>& zs, const std::vector<double>& errors) {
    std::vector<EosResult> runs;
    for (size_t k = 0; k < zs.size(); ++k) {
      EosResult r;
      r.Discs = 100;
      r.Packing = 0.6 + 0.05 * static_cast<double>(k);  // right of the legend
      r.Z = zs[k];
      r.ZError = errors[k];
      r.BlockingConverged = true;  // no flag notes widening the legend over the points
      runs.push_back(r);
    }
    SweepPlan plan;
    plan.Settings.Discs = 100;
    return EosChart(CombineReplicas(runs), plan);
  };
  // Above Henderson's curve, so that the points set the axis.
  const chart::Chart finite = chartOf({40, 45, 50}, {0.01, 0.02, 0.03});
  ASSERT_GT(finite.y.to, 50);
  const struct {
    const char* name;
    std::vector<double> zs, errors;
  } cases[] = {
      {"an endless Z", {40, inf, 50}, {0.01, 0.02, 0.03}},
      {"an endless error", {40, 45, 50}, {0.01, inf, 0.03}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const chart::Chart chart = chartOf(c.zs, c.errors);
    EXPECT_EQ(chart.y.from, finite.y.from);
    EXPECT_EQ(chart.y.to, finite.y.to);
  }
}

}  // namespace
