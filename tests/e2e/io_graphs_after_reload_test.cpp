// An experiment saved after a run and loaded by a new start of the program draws the same
// momentum, energy and speed graphs, pixel for pixel.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/io_common.h"
#include "tests/support/harness.h"

namespace {

// The three graphs kept by a data file, each into a shot of its own.
std::string GraphShots(const std::string& suffix) {
  return "key m\nidle 3\nshot lm" + suffix + "\nkey w\nidle 3\nshot wk" + suffix +
         "\nkey v\nidle 3\nshot v" + suffix + "\n";
}

TEST(IoDataFile, GraphsOfARunComeBackAfterSaveAndANewStart) {
  const std::string dir = harness::FreshDir();
  // First start: a whole calculation run, its graphs, then Save.
  const harness::Run first = harness::RunIn(
      dir,
      harness::ToMenu + "key a\nuntil-text Press key to continue\nidle 3\n" + GraphShots("1") +
          io_test::DataCommand('s', "exp", "y") + harness::Quit,
      harness::DefaultConfig());
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_NE(first.out.find(" Step Nr. 2000/2000"), std::string::npos) << first.out;

  // Second start: a fresh placement, then Load and the same graphs.
  const harness::Run second = harness::RunIn(
      dir, harness::ToMenu + io_test::DataCommand('l', "exp", "y") + GraphShots("2") + harness::Quit,
      "");
  ASSERT_EQ(second.exitCode, 0) << second.err;

  for (const char* graph : {"lm", "wk", "v"}) {
    const harness::Image before = harness::ExpectShot(first, std::string(graph) + "1");
    const harness::Image after = harness::ExpectShot(second, std::string(graph) + "2");
    ASSERT_TRUE(before.Loaded() && after.Loaded());
    int differing = 0;
    for (int y = 29; y <= 431; ++y) {
      for (int x = 9; x <= 411; ++x) {
        if (before.At(x, y) != after.At(x, y)) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << graph;
    // A run's graph has a curve (yellow) in it, so the comparison is not of empty areas.
    EXPECT_GT(before.Count(14, 9, 29, 411, 431), 20) << graph;
  }
}

}  // namespace
