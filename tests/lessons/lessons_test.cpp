// The classroom exercises of the manual, each played by its script in docs/manual/scripts
// (the same scripts make the manual's pictures), and what the manual's text says the
// student will see, checked on the program's report, its screen and the exported files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/screen_image.h"
#include "ui/device/device.h"

namespace {

// ---- Playing an exercise and reading what it leaves -----------------------------------------

// Runs docs/manual/scripts/NAME.txt from the program's start with the default settings, as
// scripts/manual-shots does.
// With `after`: the first `line` of the script after the line `after` is played as `instead`
// (a student's pace: a longer wait where the script waits 3 polls).
harness::Run Play(const std::string& name, const std::string& after = "", const std::string& line = "",
                  const std::string& instead = "") {
  std::string script = harness::ReadFile(std::string(HS_SOURCE_DIR) + "/docs/manual/scripts/" + name + ".txt");
  EXPECT_FALSE(script.empty()) << name;
  if (!after.empty()) {
    const size_t from = script.find(after + "\n");
    const size_t at = from == std::string::npos ? from : script.find(line + "\n", from + after.size());
    EXPECT_NE(at, std::string::npos) << name << ": no line " << line << " after " << after;
    if (at != std::string::npos) script.replace(at, line.size(), instead);
  }
  harness::Run run = harness::RunIn(harness::FreshDir(), script, harness::DefaultConfig());
  EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
  return run;
}

// One status line of the calculation run's report.
struct ReportLine {
  int step = 0, steps = 0, collisions = 0;
  double wk = 0, ro = 0, pq = 0, gkx = 0;
};

// The report as runs: a new run begins at each heading line.
std::vector<std::vector<ReportLine>> Runs(const std::string& out) {
  std::vector<std::vector<ReportLine>> runs;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Calculating of linear momentum", 0) == 0) {
      runs.emplace_back();
      continue;
    }
    ReportLine r;
    if (!runs.empty() && std::sscanf(line.c_str(), " Step Nr. %d/%d Coll.Nr. %d Wk=%lf ro %lf Pq %lf Gkx %lf",
                                     &r.step, &r.steps, &r.collisions, &r.wk, &r.ro, &r.pq, &r.gkx) == 7) {
      runs.back().push_back(r);
    }
  }
  return runs;
}

// The line of a run at a step; fails the test when the run has none.
ReportLine At(const std::vector<ReportLine>& run, int step) {
  for (const ReportLine& r : run) {
    if (r.step == step) return r;
  }
  ADD_FAILURE() << "no report line for step " << step;
  return ReportLine{};
}

// Rows of a CSV file written by hardspheres-export (header line, then numbers).
std::vector<std::vector<double>> Csv(const std::string& path) {
  std::vector<std::vector<double>> rows;
  std::istringstream lines(harness::ReadFile(path));
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    std::vector<double> row;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) row.push_back(std::stod(cell));
    rows.push_back(row);
  }
  return rows;
}

// Runs hardspheres-export on NAME.mol in the run's folder, as the manual tells the student.
void Export(const harness::Run& run, const std::string& name) {
  const std::string command = "cd '" + run.dir + "' && " + HS_EXPORT_EXE + " " + name + ".mol > " + name + "-summary.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
}

// The speed classes of NAME-speeds.csv: counted molecules, and expected ones at the mean
// kinetic energy per molecule `energy` (the file's own expectation when energy is 0).
struct Classes {
  std::vector<double> counted, expected;
};
Classes SpeedClasses(const harness::Run& run, const std::string& name, double energy = 0) {
  Classes c;
  const std::vector<std::vector<double>> rows = Csv(run.dir + "/" + name + "-speeds.csv");
  double molecules = 0;
  for (const auto& r : rows) molecules += r.at(3);
  for (const auto& r : rows) {
    c.counted.push_back(r.at(3));
    const double lo = r.at(1), hi = r.at(2);
    c.expected.push_back(energy > 0 ? molecules * (std::exp(-lo * lo / (2 * energy)) - std::exp(-hi * hi / (2 * energy)))
                                    : r.at(4));
  }
  return c;
}

// Pearson's chi-square distance of the counts from the expectation, with classes expecting
// fewer than 5 molecules merged into their neighbour at either end, as the manual says.
double ChiSquare(Classes c) {
  while (c.expected.size() > 1 && c.expected.back() < 5) {
    c.expected[c.expected.size() - 2] += c.expected.back();
    c.counted[c.counted.size() - 2] += c.counted.back();
    c.expected.pop_back();
    c.counted.pop_back();
  }
  while (c.expected.size() > 1 && c.expected.front() < 5) {
    c.expected[1] += c.expected[0];
    c.counted[1] += c.counted[0];
    c.expected.erase(c.expected.begin());
    c.counted.erase(c.counted.begin());
  }
  double chi = 0;
  for (size_t k = 0; k < c.expected.size(); ++k) {
    chi += (c.counted[k] - c.expected[k]) * (c.counted[k] - c.expected[k]) / c.expected[k];
  }
  return chi;
}

// A value of the summary that hardspheres-export printed for NAME.
double SummaryValue(const harness::Run& run, const std::string& name, const std::string& label) {
  const std::string text = harness::ReadFile(run.dir + "/" + name + "-summary.txt");
  const size_t at = text.find(label);
  if (at == std::string::npos) {
    ADD_FAILURE() << label << " not in the summary of " << name;
    return 0;
  }
  return std::stod(text.substr(at + label.size()));
}

// ---- The exercises --------------------------------------------------------------------------

constexpr double kChiSquareBound = 12.6;  // what 95% of true samples stay below, 6 classes free

// Relaxation of the speeds: one line after placement, a Maxwell-Boltzmann histogram after
// the run, at the measured mean energy (about a quarter) and not at the starting 1/2.
TEST(Lessons, RelaxationEndsAtTheMaxwellBoltzmannDistributionOfTheMeasuredEnergy) {
  const harness::Run run = Play("relaxation");
  for (const char* name : {"start", "early", "relaxed"}) Export(run, name);

  // The histograms as the student sees them: one line, then a spread over most classes.
  const auto columns = [&](const std::string& shot) {
    const harness::Image im = harness::ExpectShot(run, shot);
    int lines = 0;
    for (int j = 1; j <= 10; ++j) lines += im.Count(14, 9 + 50 + 20 * j, 29 + 80, 9 + 50 + 20 * j, 29 + 239) > 0;
    return lines;
  };
  EXPECT_EQ(columns("relax-start"), 1);
  EXPECT_GE(columns("relax-end"), 8);

  // After the short animation more than half are still in the class of speed 1; after the
  // run the most are near 0.5 and none above 1.8.
  const Classes early = SpeedClasses(run, "early"), relaxed = SpeedClasses(run, "relaxed");
  EXPECT_GT(early.counted[4], 150);
  EXPECT_EQ(std::max_element(relaxed.counted.begin(), relaxed.counted.end()) - relaxed.counted.begin(), 2);
  EXPECT_EQ(relaxed.counted[9], 0);

  // The distances the manual quotes: about 1600, about 430, below 1 (bound 12.6).
  const double chiStart = ChiSquare(SpeedClasses(run, "start"));
  const double chiEarly = ChiSquare(early);
  const double chiRelaxed = ChiSquare(relaxed);
  EXPECT_GT(chiStart, 1400);
  EXPECT_LT(chiStart, 1800);
  EXPECT_GT(chiEarly, 350);
  EXPECT_LT(chiEarly, 500);
  EXPECT_LT(chiRelaxed, 1);
  EXPECT_LT(chiRelaxed, kChiSquareBound);
  // So small that independent samples would give it about once in a hundred: the lower 1.1%
  // of chi-square with 6 degrees of freedom ends at about 0.91, its lower 5% at 1.64.
  EXPECT_GT(chiRelaxed, 0.85);

  // The energy the curve needs is the measured one, about a quarter; 1/2 misses.
  const double energy = SummaryValue(run, "relaxed", "Mean kinetic energy per molecule: ");
  EXPECT_GT(energy, 0.2);
  EXPECT_LT(energy, 0.32);
  EXPECT_NEAR(SummaryValue(run, "start", "Mean kinetic energy per molecule: "), 0.5, 0.001);
  // The same histogram against the curve of 1/2: about 84.
  const double chiHalf = ChiSquare(SpeedClasses(run, "relaxed", 0.5));
  EXPECT_GT(chiHalf, 70);
  EXPECT_LT(chiHalf, 100);
  // The report's last Wk over 300 molecules gives the same mean energy.
  const auto runs = Runs(run.out);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NEAR(At(runs[0], 20000).wk / 300, energy, 0.0001);
  // The pressure figure decays with the steps as section 1 quotes it: 0.14, 0.04, 0.01.
  EXPECT_NEAR(At(runs[0], 1000).pq, 0.14, 0.001);
  EXPECT_NEAR(At(runs[0], 5000).pq, 0.04, 0.001);
  EXPECT_NEAR(At(runs[0], 20000).pq, 0.01, 0.001);
  EXPECT_GT(At(runs[0], 20000).collisions, 2500);  // about 20 per molecule
  EXPECT_LT(At(runs[0], 20000).collisions, 3500);
  // The status lines of five-digit steps are longer than the 80 columns of the text screen.
  EXPECT_NE(run.out.find(" Step Nr. 20000/20000  Coll.Nr. "), std::string::npos);
  std::istringstream lines(run.out);
  int longLines = 0;
  for (std::string line; std::getline(lines, line);) longLines += line.rfind(" Step Nr. 1", 0) == 0 && line.size() > 80;
  EXPECT_GE(longLines, 100);

  // Stopped a little sooner or later than the script does (about 300 to 700 steps instead
  // of 500), the early histogram still has more than half in the class of speed 1 and a
  // distance of several hundred, larger the sooner it is stopped.
  for (const char* wait : {"idle 600", "idle 1400"}) {
    SCOPED_TRACE(wait);
    const harness::Run paced = Play("relaxation", "key i", "idle 1000", wait);
    Export(paced, "early");
    const Classes stopped = SpeedClasses(paced, "early");
    EXPECT_GT(stopped.counted[4], 150);
    EXPECT_GT(ChiSquare(stopped), 200);
    EXPECT_LT(ChiSquare(stopped), 1000);
  }
}

// Pressure against density: at the same early step the figure rises with the density,
// roughly as its square; read later it is smaller.
TEST(Lessons, PressureFigureRisesWithDensityAndFallsWithTheSteps) {
  const harness::Run run = Play("pressure");
  const auto runs = Runs(run.out);
  ASSERT_EQ(runs.size(), 8u);
  std::vector<double> early, late;
  for (size_t k = 0; k < runs.size(); ++k) {
    const ReportLine at100 = At(runs[k], 100), at1000 = At(runs[k], 1000);
    EXPECT_NEAR(at100.ro, 0.1 * (k + 1), 1e-9) << k;
    early.push_back(at100.pq);
    late.push_back(at1000.pq);
  }
  for (size_t k = 0; k < early.size(); ++k) {
    if (k > 0) {
      EXPECT_GT(early[k], early[k - 1]) << "density " << 0.1 * (k + 1);
    }
    // Later it is smaller: the total of velocity changes stops growing, the steps do not.
    if (k > 0) {
      EXPECT_LT(late[k], early[k]) << "density " << 0.1 * (k + 1);
    } else {
      EXPECT_LE(late[k], early[k]);
    }
  }
  // Faster than in proportion: twice the density, more than three times the figure.
  EXPECT_GT(early[7], 3 * early[3]);
  // Roughly as the density squared: Pq / ro^2 keeps within a factor 2 of its mean from 0.2
  // to 0.8, while ro^2 grows 16-fold.
  double mean = 0;
  for (size_t k = 1; k < 8; ++k) mean += early[k] / std::pow(0.1 * (k + 1), 2) / 7;
  for (size_t k = 1; k < 8; ++k) {
    const double ratio = early[k] / std::pow(0.1 * (k + 1), 2);
    EXPECT_GT(ratio, mean / 2) << "density " << 0.1 * (k + 1);
    EXPECT_LT(ratio, mean * 2) << "density " << 0.1 * (k + 1);
  }

  // Read at step 1000 the square law is gone: Pq / ro^2 falls with the density, from about
  // 1.0 at 0.1 to 0.44 at 0.8 (the denser gases have collided most and fallen furthest).
  for (size_t k = 1; k < 8; ++k) {
    EXPECT_LE(late[k] / std::pow(0.1 * (k + 1), 2), late[k - 1] / std::pow(0.1 * k, 2) + 1e-9)
        << "density " << 0.1 * (k + 1);
  }
  EXPECT_NEAR(late[0] / 0.01, 1.0, 0.05);
  EXPECT_NEAR(late[7] / 0.64, 0.44, 0.01);

  // The manual's table holds what the run reports, figure for figure.
  const std::string manual = harness::ReadFile(std::string(HS_SOURCE_DIR) + "/docs/manual.md");
  const auto row = [&](const std::string& head) {
    std::vector<double> values;
    const size_t at = manual.find("| " + head + " |");
    if (at == std::string::npos) {
      ADD_FAILURE() << "no table row " << head;
      return values;
    }
    std::istringstream cells(manual.substr(at + head.size() + 4, manual.find('\n', at) - at - head.size() - 4));
    for (std::string cell; std::getline(cells, cell, '|');) {
      if (cell.find_first_not_of(' ') != std::string::npos) values.push_back(std::stod(cell));
    }
    return values;
  };
  std::vector<double> collisions;
  for (const auto& r : runs) collisions.push_back(At(r, 100).collisions);
  const struct {
    const char* head;
    std::vector<double> measured;
  } table[] = {{"Pq at step 100", early}, {"Pq at step 1000", late}, {"Coll.Nr. at step 100", collisions}};
  for (const auto& t : table) {
    const std::vector<double> quoted = row(t.head);
    ASSERT_EQ(quoted.size(), 8u) << t.head;
    for (size_t k = 0; k < 8; ++k) EXPECT_NEAR(quoted[k], t.measured[k], 0.001) << t.head << ", density " << 0.1 * (k + 1);
  }
}

// What is kept and what drifts: momentum constant to rounding; the kinetic energy wanders up
// and down at density 0.2 and ends a few percent lower, while at 0.8 it falls from nearly
// every sample to the next and loses about half in 10000 steps.
TEST(Lessons, MomentumIsKeptWhileTheEnergyFallsFasterInADenseGas) {
  const harness::Run run = Play("conservation");
  std::map<std::string, double> loss;
  std::map<std::string, int> falls, rises;
  for (const char* name : {"thin", "dense"}) {
    Export(run, name);
    const auto history = Csv(run.dir + "/" + std::string(name) + "-history.csv");
    ASSERT_EQ(history.size(), 100u) << name;
    for (size_t k = 1; k < history.size(); ++k) {
      EXPECT_NEAR(history[k][1], history[0][1], 1e-10) << name << " momentum x, sample " << k + 1;
      EXPECT_NEAR(history[k][2], history[0][2], 1e-10) << name << " momentum y, sample " << k + 1;
      falls[name] += history[k][3] < history[k - 1][3];
      rises[name] += history[k][3] > history[k - 1][3];
    }
    loss[name] = 1 - history.back()[3] / history.front()[3];
  }
  // Of the 99 changes from one sample to the next:
  EXPECT_GT(rises["thin"], 30);
  EXPECT_GT(falls["thin"], 30);
  EXPECT_GT(falls["dense"], 85);
  EXPECT_GT(loss["thin"], 0.01);
  EXPECT_LT(loss["thin"], 0.10);
  EXPECT_GT(loss["dense"], 0.30);
  EXPECT_LT(loss["dense"], 0.70);
  // The graphs the text has the student compare are there.
  for (const char* shot : {"conserve-momentum", "conserve-energy-thin", "conserve-energy-dense"}) {
    EXPECT_TRUE(harness::ExpectShot(run, shot).Loaded());
  }
}

// The model's limits: a longer step time loses energy much faster; at the largest one the
// molecules of a small room fly out of it and stop colliding; the step time set in the
// animation stays through Change, and "-" brings it back to 0.01, after which the wrap
// brings every molecule home.
TEST(Lessons, LongStepsLoseEnergyAndTheLargestLetsMoleculesEscapeASmallRoom) {
  const harness::Run run = Play("limits");
  const auto runs = Runs(run.out);
  ASSERT_EQ(runs.size(), 3u);
  // Runs 1 and 2: 2000 steps at 0.01, then at 2.01 (after a few animated steps).
  const auto relativeLoss = [](const std::vector<ReportLine>& r) {
    return 1 - At(r, 2000).wk / At(r, 100).wk;
  };
  const auto perCollision = [](const std::vector<ReportLine>& r) {
    return -std::log(At(r, 2000).wk / At(r, 100).wk) / (At(r, 2000).collisions - At(r, 100).collisions);
  };
  const double shortLoss = relativeLoss(runs[0]), longLoss = relativeLoss(runs[1]);
  EXPECT_GT(shortLoss, 0);
  EXPECT_LT(shortLoss, 0.03);
  EXPECT_GT(longLoss, 0.5);
  // Nine times the collisions, each taking eight to nine times as large a share of the
  // energy left; in energy itself about 4.7 times as much.
  EXPECT_GT(perCollision(runs[1]), 7.5 * perCollision(runs[0]));
  EXPECT_LT(perCollision(runs[1]), 9.5 * perCollision(runs[0]));
  const auto energyPerCollision = [](const std::vector<ReportLine>& r) {
    return (At(r, 100).wk - At(r, 2000).wk) / (At(r, 2000).collisions - At(r, 100).collisions);
  };
  EXPECT_GT(energyPerCollision(runs[1]), 4.2 * energyPerCollision(runs[0]));
  EXPECT_LT(energyPerCollision(runs[1]), 5.2 * energyPerCollision(runs[0]));
  EXPECT_GT(At(runs[1], 2000).collisions, 8 * At(runs[0], 2000).collisions);
  EXPECT_LT(At(runs[1], 2000).collisions, 10 * At(runs[0], 2000).collisions);

  // A student who stops the animation a moment later (30 polls at 2.01, not 3) sees the
  // same: the energy lost, the collisions and their cost.
  {
    const harness::Run paced = Play("limits", "key i", "idle 3", "idle 30");
    const auto pacedRuns = Runs(paced.out);
    ASSERT_EQ(pacedRuns.size(), 3u);
    EXPECT_GT(relativeLoss(pacedRuns[1]), 0.5);
    EXPECT_GT(perCollision(pacedRuns[1]), 7.5 * perCollision(pacedRuns[0]));
    EXPECT_LT(perCollision(pacedRuns[1]), 9.5 * perCollision(pacedRuns[0]));
    EXPECT_GT(energyPerCollision(pacedRuns[1]), 4.2 * energyPerCollision(pacedRuns[0]));
    EXPECT_LT(energyPerCollision(pacedRuns[1]), 5.2 * energyPerCollision(pacedRuns[0]));
    EXPECT_GT(At(pacedRuns[1], 2000).collisions, 8 * At(pacedRuns[0], 2000).collisions);
    EXPECT_LT(At(pacedRuns[1], 2000).collisions, 10 * At(pacedRuns[0], 2000).collisions);
  }

  // The panel: the first "+" after the Change goes from 2.01 on, so 2.01 stayed in force.
  EXPECT_TRUE(harness::ShowsText(harness::ExpectShot(run, "limits-step-time"), 575, 229, "4.01", 11));
  EXPECT_TRUE(harness::ShowsText(harness::ExpectShot(run, "limits-escape"), 575, 229, "20.00", 11));
  EXPECT_TRUE(harness::ShowsText(harness::ExpectShot(run, "limits-back"), 575, 229, "0.01", 11));

  // At 20.00 the small room (20 molecules, side 6.3) is emptied: no disc left in the
  // picture, and the saved positions lie outside the room.
  const harness::Image escape = harness::ExpectShot(run, "limits-escape");
  EXPECT_EQ(escape.Count(11, 9, 29, 411, 431), 0);
  Export(run, "escaped");
  Export(run, "back");
  const double side = std::sqrt(20 / 0.5), d = 0.1;
  const auto outside = [&](const std::string& name) {
    int n = 0;
    for (const auto& m : Csv(run.dir + "/" + name + "-molecules.csv")) {
      n += m[1] < -d / 2 || m[1] > side + d / 2 || m[2] < -d / 2 || m[2] > side + d / 2;
    }
    return n;
  };
  EXPECT_EQ(outside("escaped"), 20);
  // Stop ended the animation early, and "s" in the menu then saved it.
  const double stepsMade = SummaryValue(run, "escaped", "Steps: ");
  EXPECT_GT(stepsMade, 20);
  EXPECT_LT(stepsMade, 1000);
  // Back at 0.01 the wrap brings them home, one room width per step, and they collide again.
  EXPECT_EQ(outside("back"), 0);
  const harness::Image back = harness::ExpectShot(run, "limits-back");
  EXPECT_GT(back.Count(11, 9, 29, 411, 431), 15 * 9);
  EXPECT_GT(At(runs[2], 1000).collisions, runs[2].front().collisions);
}

// Exercise 4, part 3, at a student's pace: reading the panel at 4.01 for a while before the
// eight "+" lets collisions slow a few molecules down. Every molecule whose speed along both
// edges flies less than the period of the joined edges (side + diameter) in a step of 20
// time units stays in the room; every clearly faster one (by a tenth) has left it within the
// 60 polls at 20.00 (one just faster drifts out by the difference each step, so it may take
// longer). Back at 0.01 all come home.
TEST(Lessons, AtAnyPaceTheFastMoleculesLeaveTheSmallRoomAndTheSlowOnesStay) {
  const double side = std::sqrt(20 / 0.5), d = 0.1, period = side + d;
  for (const int wait : {3, 60, 150, 400}) {
    SCOPED_TRACE("wait " + std::to_string(wait) + " polls at 4.01");
    const harness::Run run = Play("limits", "type 20", "idle 3", "idle " + std::to_string(wait));
    Export(run, "escaped");
    Export(run, "back");
    int slowInside = 0, slow = 0, fastOutside = 0, fast = 0, outside = 0;
    for (const auto& m : Csv(run.dir + "/escaped-molecules.csv")) {
      const bool inside = m[1] >= -d / 2 && m[1] <= side + d / 2 && m[2] >= -d / 2 && m[2] <= side + d / 2;
      const double flight = 20 * std::max(std::fabs(m[3]), std::fabs(m[4]));
      outside += !inside;
      if (flight < period) {
        ++slow;
        slowInside += inside;
      } else if (flight > 1.1 * period) {
        ++fast;
        fastOutside += !inside;
      }
    }
    EXPECT_EQ(slowInside, slow);
    EXPECT_EQ(fastOutside, fast);
    // What the manual says the student sees: all 20 gone when the "+" follow at once, all
    // but a few (at most three) at a reading pace.
    EXPECT_GE(outside, wait == 3 ? 20 : 17);
    int outsideBack = 0;
    for (const auto& m : Csv(run.dir + "/back-molecules.csv")) {
      outsideBack += m[1] < -d / 2 || m[1] > side + d / 2 || m[2] < -d / 2 || m[2] > side + d / 2;
    }
    EXPECT_EQ(outsideBack, 0);
  }
}

}  // namespace
