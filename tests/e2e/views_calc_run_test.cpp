// The calculation run as the user sees it: its report on the text screen and the main screen
// it returns to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/views_test_support.h"
#include "tests/support/harness.h"

namespace {

using harness::ConfigText;
using harness::LoadPng;
using harness::RunScript;
using views_test::Lines;
using views_test::ParseStatus;
using harness::Quit;
using views_test::Start;
using views_test::StatusLines;

const std::string Heading = "Calculating of linear momentum [Gkx,Gky] and kinetic energy [Wk]...";
const std::string Closing = "      Press key to continue...";

// The text-screen lines from the first heading on, up to and including the first closing line.
std::vector<std::string> FirstRunReport(const std::string& out) {
  std::vector<std::string> report;
  bool inRun = false;
  for (const std::string& line : Lines(out)) {
    if (line == Heading) inRun = true;
    if (!inRun) continue;
    report.push_back(line);
    if (line == Closing) break;
  }
  return report;
}

// A run of calculation: "a", wait for the closing line, end it with Enter (no command).
std::string CalcOnce() { return "key a\nuntil-text Press key to continue\nkey Enter\n"; }

// One molecule, placed on the right edge line: it moves in -x with a speed just below 1 and
// has nothing to collide with. So every sample reads Gkx = Vx in (-1, -0.999), shown -1.00,
// and Wk = Vx^2/2 in (0.499, 0.5), shown 0.50; the velocity never changes, so the pressure
// has only its first term, about 1e-20, shown 0.00.
std::string LoneStatus(int step, int steps) {
  return " Step Nr. " + std::to_string(step) + "/" + std::to_string(steps) +
         "  Coll.Nr. 0 Wk=0.50 ro 0.25 Pq 0.00 Gkx -1.00   Esc-exit";
}

TEST(ViewsCalcRun, ReportOfALoneMoleculeHasOneLinePerHundredSteps) {
  struct Case {
    int numSteps;
    std::vector<int> statusSteps;
  };
  const Case cases[] = {
      {150, {100}},       // the step 150 has no slot and no line
      {100, {100}},       // the line of the last step, then the closing lines at once
      {250, {100, 200}},
      {99, {}},           // no hundredth step at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("NumSteps " + std::to_string(c.numSteps));
    const harness::Run run =
        RunScript(Start() + CalcOnce() + Quit, ConfigText(1, 0.25, 0.1, c.numSteps));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> expected = {Heading};
    for (int step : c.statusSteps) expected.push_back(LoneStatus(step, c.numSteps));
    expected.push_back("");
    expected.push_back(Closing);
    EXPECT_EQ(FirstRunReport(run.out), expected);
  }
}

TEST(ViewsCalcRun, RunAtTheLastStepMakesOneMoreStepAndEndsThere) {
  // The first run ends at NumSteps; the second computes one step, clamps the count back and
  // samples the last slot again when NumSteps is a multiple of 100.
  struct Case {
    int numSteps;
    bool lastLineAgain;
  };
  for (const Case& c : {Case{100, true}, Case{150, false}}) {
    SCOPED_TRACE("NumSteps " + std::to_string(c.numSteps));
    const harness::Run run =
        RunScript(Start() + CalcOnce() + CalcOnce() + Quit, ConfigText(1, 0.25, 0.1, c.numSteps));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> second;
    int headings = 0;
    for (const std::string& line : Lines(run.out)) {
      if (line == Heading) ++headings;
      if (headings == 2) second.push_back(line);
      if (headings == 2 && line == Closing) break;
    }
    std::vector<std::string> expected = {Heading};
    if (c.lastLineAgain) expected.push_back(LoneStatus(c.numSteps, c.numSteps));
    expected.push_back("");
    expected.push_back(Closing);
    EXPECT_EQ(second, expected);
  }
}

TEST(ViewsCalcRun, EscStopsTheRunAndTheNextRunGoesOnFromThere) {
  // Esc arrives a few hundred polls into the run (the run polls the keyboard once a step).
  const std::string script = Start() + "key a\nidle 350\nkey Esc\n" + CalcOnce() + Quit;
  const harness::Run run = RunScript(script, ConfigText(1, 0.25, 0.1, 1000));
  ASSERT_EQ(run.exitCode, 0) << run.err;

  int headings = 0, closings = 0;
  for (const std::string& line : Lines(run.out)) {
    headings += line == Heading;
    closings += line == Closing;
  }
  EXPECT_EQ(headings, 2);
  EXPECT_EQ(closings, 1) << "the run ended by Esc writes no closing lines";

  // Across both runs every hundredth step is reported once, in order: the second run went
  // on from the step where Esc stopped the first.
  const std::vector<std::string> status = StatusLines(run.out);
  ASSERT_EQ(status.size(), 10u);
  for (size_t i = 0; i < status.size(); ++i) {
    EXPECT_EQ(status[i], LoneStatus(100 * static_cast<int>(i + 1), 1000));
  }
  // The first run really was cut short.
  const std::vector<std::string> lines = Lines(run.out);
  std::vector<size_t> at;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == Heading) at.push_back(i);
  }
  ASSERT_EQ(at.size(), 2u);
  EXPECT_LT(at[1] - at[0], 10u) << "Esc should have come before the end of the first run";
}

TEST(ViewsCalcRun, KeyEndingTheClosingWaitIsTheNextCommand) {
  // "a" ends the wait of the first run and, left unread, starts the second run at once.
  const std::string script = Start() + "key a\nuntil-text Press key to continue\nkey a\n" +
                             "until-text Press key to continue\nkey Enter\n" + Quit;
  const harness::Run run = RunScript(script, ConfigText(1, 0.25, 0.1, 100));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  int headings = 0;
  for (const std::string& line : Lines(run.out)) headings += line == Heading;
  EXPECT_EQ(headings, 2);
}

TEST(ViewsCalcRun, GasKeepsMomentumAndNearlyItsEnergy) {
  // 100 molecules at random, each with a speed in (0.999, 1): the energy starts in
  // (49.9, 50]. Collisions keep the total momentum exactly (up to rounding) and the energy
  // nearly (the model performs a collision up to 0.001 time units before contact and with
  // the diameter in place of the true distance, so the energy drifts a little).
  const harness::Run run = RunScript(Start('a') + CalcOnce() + Quit, ConfigText(100, 0.5, 0.1, 1000));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> status = StatusLines(run.out);
  ASSERT_EQ(status.size(), 10u);
  const views_test::Status first = ParseStatus(status.front());
  int lastCollisions = 0;
  for (size_t i = 0; i < status.size(); ++i) {
    SCOPED_TRACE(status[i]);
    const views_test::Status s = ParseStatus(status[i]);
    EXPECT_EQ(s.step, 100 * static_cast<int>(i + 1));
    EXPECT_EQ(s.steps, 1000);
    EXPECT_GE(s.collisions, lastCollisions);
    lastCollisions = s.collisions;
    EXPECT_EQ(s.gkxText, first.gkxText);
    // Before the first collision the energy is the placed one; after, it drifts slowly.
    if (s.collisions == 0) {
      EXPECT_GT(s.wk, 49.9);
      EXPECT_LE(s.wk, 50.0);
    }
    EXPECT_NEAR(s.wk, 50.0, 5.0);
    EXPECT_DOUBLE_EQ(s.ro, 0.5);
    EXPECT_GE(s.pq, 0.0);
  }
  EXPECT_GT(lastCollisions, 0) << "a gas of this density collides within 10 time units";
}

TEST(ViewsCalcRun, LongRunStopsSamplingAtTheLastSlot) {
  // 100 000 steps fill the 1000 history slots; the steps beyond are run but not sampled.
  // (Only a data file can ask for so many steps.)
  const harness::Run run = views_test::RunLoneMoleculeFile(100250, CalcOnce() + Quit);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> status = StatusLines(run.out);
  ASSERT_EQ(status.size(), 1000u);
  EXPECT_EQ(status.back(), LoneStatus(100000, 100250));
  EXPECT_NE(run.out.find(Closing), std::string::npos);
}

TEST(ViewsCalcRun, MainScreenAfterTheRunShowsTheNewCounters) {
  // 234 molecules collide often enough in 300 steps; the counters of the settings panel
  // must read what the last report line says.
  const std::string script = Start('a') + "shot before\n" + CalcOnce() + "shot after\n" + Quit;
  const harness::Run run = RunScript(script, ConfigText(234, 0.567, 0.089, 300));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(views_test::Digits().Known(), 11u);
  const std::vector<std::string> status = StatusLines(run.out);
  ASSERT_EQ(status.size(), 3u);
  const views_test::Status last = ParseStatus(status.back());
  ASSERT_GT(last.collisions, 0);

  const harness::Image before = LoadPng(run.Shot("before"));
  const harness::Image after = LoadPng(run.Shot("after"));
  ASSERT_TRUE(before.Loaded() && after.Loaded());
  EXPECT_EQ(views_test::SettingsValue(before, 340), "0");
  EXPECT_EQ(views_test::SettingsValue(before, 350), "0");
  EXPECT_EQ(views_test::SettingsValue(after, 340), "300");
  EXPECT_EQ(views_test::SettingsValue(after, 350), std::to_string(last.collisions));
  // The whole main screen is back: the cAlc. button face and the work-area frame.
  EXPECT_EQ(after.Count(8, 551, 104, 614, 113), before.Count(8, 551, 104, 614, 113));
  EXPECT_EQ(after.At(8, 28), 2);
}

}  // namespace
