// The export companion: CSV values worked out by hand, refusals that write nothing, and
// pictures equal to the program's own graphs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

// Three molecules, 250 of 1000 steps (two samples), room 10, diameter 0.1.
// Speeds 0.9, 0.3 and 1.5 fall into the classes (0.8, 1.0], (0.2, 0.4] and (1.4, 1.6].
const char* const kHandMade =
    "1000\r\n250\r\n3\r\n1.0E+0001\r\n1.0E-0001\r\n"
    "0.5\r\n-0.25\r\n1.5\r\n"
    "0.5\r\n-0.25\r\n1.25\r\n"
    "0\r\n0.9\r\n1\r\n2\r\n"
    "-0.3\r\n0\r\n3\r\n4\r\n"
    "0\r\n-1.5\r\n5\r\n6\r\n";

struct Export {
  int exitCode = -1;
  std::string out, err;
};

Export RunExport(const std::string& dir, const std::string& args) {
  const std::string command = "cd '" + dir + "' && " + HS_EXPORT_EXE + " " + args +
                              " > export-out.txt 2> export-err.txt";
  const int status = std::system(command.c_str());
  Export e;
  e.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  e.out = harness::ReadFile(dir + "/export-out.txt");
  e.err = harness::ReadFile(dir + "/export-err.txt");
  return e;
}

TEST(Export, HandMadeFileGivesTheValuesWorkedOutByHand) {
  const std::string dir = harness::FreshDir();
  harness::WriteFile(dir + "/t.mol", kHandMade);
  const Export e = RunExport(dir, "t.mol --out out");
  ASSERT_EQ(e.exitCode, 0) << e.err;

  EXPECT_EQ(harness::ReadFile(dir + "/out/t-history.csv"),
            "step,momentum_x,momentum_y,kinetic_energy\r\n"
            "100,0.5,-0.25,1.5\r\n"
            "200,0.5,-0.25,1.25\r\n");
  EXPECT_EQ(harness::ReadFile(dir + "/out/t-molecules.csv"),
            "index,x,y,vx,vy,speed\r\n"
            "1,1,2,0,0.9,0.9\r\n"
            "2,3,4,-0.3,0,0.3\r\n"
            "3,5,6,0,-1.5,1.5\r\n");

  // Mean kinetic energy per molecule: (0.81 + 0.09 + 2.25) / 2 / 3 = 0.525; the expected
  // count of a class (a, b] is 3 (exp(-a^2 / 1.05) - exp(-b^2 / 1.05)).
  const std::string speeds = harness::ReadFile(dir + "/out/t-speeds.csv");
  ASSERT_EQ(speeds.rfind("class,speed_from,speed_to,molecules,maxwell_boltzmann\r\n", 0), 0u)
      << speeds;
  const int counts[10] = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
  size_t at = speeds.find("\r\n") + 2;
  double total = 0;
  for (int j = 0; j < 10; ++j) {
    const size_t end = speeds.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    const std::string row = speeds.substr(at, end - at);
    at = end + 2;
    int cls = 0, molecules = -1;
    double from = -1, to = -1, expected = -1;
    ASSERT_EQ(std::sscanf(row.c_str(), "%d,%lf,%lf,%d,%lf", &cls, &from, &to, &molecules,
                          &expected),
              5)
        << row;
    EXPECT_EQ(cls, j + 1);
    EXPECT_DOUBLE_EQ(from, 0.2 * j);
    EXPECT_DOUBLE_EQ(to, 0.2 * (j + 1));
    EXPECT_EQ(molecules, counts[j]) << row;
    const double a = 0.2 * j, b = 0.2 * (j + 1);
    EXPECT_NEAR(expected, 3 * (std::exp(-a * a / 1.05) - std::exp(-b * b / 1.05)), 1e-12) << row;
    total += expected;
  }
  EXPECT_EQ(at, speeds.size());
  // Nearly all of the distribution lies below speed 2 at this energy.
  EXPECT_NEAR(total, 3 * (1 - std::exp(-4 / 1.05)), 1e-12);

  EXPECT_NE(e.out.find("Molecules: 3"), std::string::npos) << e.out;
  EXPECT_NE(e.out.find("kinetic energy 1.5"), std::string::npos) << e.out;
  EXPECT_NE(e.out.find("relative -0.16666666666666666"), std::string::npos) << e.out;

  // The speed picture: one line per occupied class at its upper edge, 120 x 1 x 2 / 3 = 80
  // pixels high (picture coordinates are those of the graph area).
  const harness::Image v = harness::LoadPng(dir + "/out/t-v.png");
  ASSERT_TRUE(v.Loaded());
  EXPECT_EQ(v.width, 403);
  EXPECT_EQ(v.height, 403);
  for (int j = 0; j < 10; ++j) {
    const int x = 50 + 20 * (j + 1);
    const int yellow = v.Count(14, x, 80, x, 239);
    EXPECT_EQ(yellow, counts[j] ? 80 : 0) << "class " << j + 1;
  }
}

TEST(Export, DamagedFilesAreRefusedAndNothingIsWritten) {
  const std::string good = kHandMade;
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"ends early", good.substr(0, good.size() - 3)},
      {"malformed value", "1000\r\n250\r\n3\r\n1,0\r\n" + good.substr(good.find("1.0E-0001"))},
      {"no molecules", "1000\r\n0\r\n0\r\n10\r\n0.1\r\n"},
      {"too many molecules", "1000\r\n0\r\n1001\r\n10\r\n0.1\r\n"},
  };
  for (const auto& c : cases) {
    const std::string dir = harness::FreshDir();
    harness::WriteFile(dir + "/bad.mol", c.text);
    const Export e = RunExport(dir, "bad.mol --out out");
    EXPECT_NE(e.exitCode, 0) << c.what;
    EXPECT_NE(e.err.find("Bad data file !"), std::string::npos) << c.what << ": " << e.err;
    EXPECT_FALSE(fs::exists(dir + "/out")) << c.what;
  }
  const std::string dir = harness::FreshDir();
  const Export missing = RunExport(dir, "none.mol");
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.err.find("File doesnot exists!"), std::string::npos) << missing.err;
}

TEST(Export, PicturesEqualThePictureAreaOfTheProgramsGraphs) {
  const std::string dir = harness::FreshDir();
  harness::WriteFile(dir + "/t.mol", kHandMade);
  ASSERT_EQ(RunExport(dir, "t.mol").exitCode, 0);

  const std::string script =
      harness::ToMenu + "key l\ntype t\nkey Enter\ntype y\nkey Enter\nkey Enter\n" +
      "key m\nidle 3\nshot lm\nkey w\nidle 3\nshot wk\nkey v\nidle 3\nshot v\n" + harness::Quit;
  const harness::Run run = harness::RunIn(dir, script, harness::ConfigText(3, 0.03, 0.1, 1000));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const char* name : {"lm", "wk", "v"}) {
    const harness::Image screen = harness::LoadPng(run.Shot(name));
    const harness::Image picture = harness::LoadPng(dir + "/t-" + name + ".png");
    ASSERT_TRUE(screen.Loaded() && picture.Loaded()) << name;
    int differing = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        if (picture.At(x, y) != screen.At(x + 9, y + 29)) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << name;
    // The picture is a real graph, not an empty area: its axes are there in red.
    EXPECT_GT(picture.Count(4, 50, 240, 320, 240), 200) << name;
  }
}

}  // namespace
