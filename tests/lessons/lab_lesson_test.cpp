// The lab's exercise of the manual (section 10), played by docs/manual/scripts/lab.sh: the
// table it prints is the one the manual shows, and the table and eos.csv say what the text
// says of the two models.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

struct Row {
  std::string model;
  double eta = 0, z = 0, error = 0, reference = 0, deviation = 0, drift = 0, smallest = 0;
};

// The rows of the table between its header line and the blank line after it.
std::vector<Row> TableRows(const std::string& text, std::string& block) {
  std::vector<Row> rows;
  const size_t start = text.find("model    eta");
  if (start == std::string::npos) return rows;
  std::istringstream lines(text.substr(start));
  std::string line;
  std::getline(lines, line);
  block = line + "\n";
  while (std::getline(lines, line) && !line.empty()) {
    block += line + "\n";
    Row r;
    char model[16];
    double henderson;
    // The reference is marked * when it is not for the run's N.
    if (std::sscanf(line.c_str(), "%15s %lf %lf +- %lf %lf %lf%*[* ] %lf %lf %lf", model, &r.eta, &r.z,
                    &r.error, &henderson, &r.reference, &r.deviation, &r.drift, &r.smallest) == 9) {
      r.model = model;
      rows.push_back(r);
    }
  }
  return rows;
}

TEST(Lessons, LabClassicStepBesideTheExactOne) {
  const std::string dir = harness::FreshDir();
  const std::string command = "cd '" + dir + "' && sh '" + HS_SOURCE_DIR +
                              "/docs/manual/scripts/lab.sh' '" + HS_LAB_EXE + "' > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << harness::ReadFile(dir + "/err.txt");
  std::string printed, shown;
  const std::vector<Row> rows = TableRows(harness::ReadFile(dir + "/out.txt"), printed);
  ASSERT_EQ(rows.size(), 6u) << printed;

  // The manual shows the table as printed (indented in its list).
  const std::string manual = harness::ReadFile(std::string(HS_SOURCE_DIR) + "/docs/manual.md");
  const size_t section = manual.find("### Exercise: the classroom step beside the exact one");
  ASSERT_NE(section, std::string::npos);
  std::string unindented;
  std::istringstream lines(manual.substr(section, manual.find("```\n\n", section) - section));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("   ", 0) == 0) line = line.substr(3);
    unindented += line + "\n";
  }
  TableRows(unindented, shown);
  EXPECT_EQ(shown, printed);

  for (const Row& r : rows) {
    SCOPED_TRACE(r.model + " " + std::to_string(r.eta));
    if (r.model == "exact") {
      // Below the reference for infinitely many discs by the finite-size effect of 100 discs,
      // about (Z - 1) / N, within twice that and two error bars; energy to rounding; never
      // closer than d.
      EXPECT_LT(r.z, r.reference);
      EXPECT_LT(r.reference - r.z, 2 * (r.reference - 1) / 100 + 2 * r.error);
      EXPECT_LT(std::fabs(r.drift), 1e-14);
      EXPECT_GT(r.smallest, 1 - 1e-11);
    } else {
      // Practically all energy lost; discs deep inside one another; Z 12 to 21 error bars low.
      EXPECT_LT(r.drift, -0.99);
      EXPECT_LT(r.smallest, 0.01);
      EXPECT_LT(r.deviation, -12);
      EXPECT_GT(r.deviation, -21);
    }
  }
  EXPECT_LT(rows[5].z, 1.25);  // at 0.5 hardly above 1
  // The flags, the last column: the exact rows settled; the classic one at 0.5 drifts, and
  // its error has not converged.
  std::istringstream table(printed);
  std::string line;
  std::getline(table, line);
  for (size_t k = 0; std::getline(table, line); ++k) {
    const std::string flags = line.substr(line.find_last_of(' ') + 1);
    if (k == 5) {
      EXPECT_NE(line.find("  Z drifts; error not converged"), std::string::npos) << line;
    } else if (k % 2 == 0) {
      EXPECT_EQ(flags, "-") << line;
    }
  }

  // The collisions the classic step performed, as the text quotes them.
  std::istringstream csv(harness::ReadFile(dir + "/lab/eos.csv"));
  std::getline(csv, line);
  std::vector<std::string> classic;
  while (std::getline(csv, line)) {
    std::vector<std::string> cells;
    std::istringstream split(line);
    for (std::string cell; std::getline(split, cell, ',');) cells.push_back(cell);
    if (cells[0] == "classic") classic.push_back(cells[12]);
    if (cells[0] == "exact") {
      EXPECT_EQ(cells[12], "100000");
    }
  }
  ASSERT_EQ(classic.size(), 3u);
  const std::string quoted = classic[0] + ", " + classic[1] + " and " + classic[2];
  EXPECT_NE(manual.find("collided 100000 times: " + quoted + "."), std::string::npos) << quoted;
  EXPECT_TRUE(harness::LoadPng(dir + "/lab/eos.png").Loaded());
}

}  // namespace
