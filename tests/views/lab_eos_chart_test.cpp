// The lab's chart: the flags of a point noted in the legend in lines that stay inside the
// picture, every flag whole.
#include <gtest/gtest.h>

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

}  // namespace
