// The constants dialog: the rules of a Change, the diameter it sets, and Save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/e2e/io_common.h"
#include "tests/support/child.h"

namespace {

using io_test::CrLfLines;

/// Start values with a diameter other than 0.1, so that a Change shows in the file.
const std::string kConfig = "100\r\n0.5\r\n0.2\r\n2000\r\n";

/// Lines that run one Change attempt from the open dialog.
std::string Attempt(const std::string& count, const std::string& density, const std::string& steps) {
  return "type " + count + "\nkey Enter\ntype " + density + "\nkey Enter\ntype " + steps +
         "\nkey Enter\n";
}

TEST(IoConstantsDialog, ChangeRulesAtTheirEdges) {
  const struct {
    const char* count;
    const char* density;
    const char* steps;
    bool pass;
    const char* densityText;  // the density as the file then holds it, when it passed
    const char* countKept = nullptr;  // the count the field kept, when not all that was typed
    const char* stepsKept = nullptr;  // the same for the steps
  } cases[] = {
      {"1", "0.5", "1000", false, nullptr},
      {"2", "0.5", "1000", true, " 5.00000000000000E-0001"},
      {"100", "0.5", "99", false, nullptr},
      {"100", "0.5", "100", true, " 5.00000000000000E-0001"},
      {"100", "0", "1000", false, nullptr},
      {"100", "1", "1000", true, " 1.00000000000000E+0000"},
      {"100", "1.001", "1000", false, nullptr},
      {"399", "1", "1000", true, " 1.00000000000000E+0000"},
      {"400", "1", "1000", false, nullptr},
      {"abc", "0.5", "1000", false, nullptr},
      {"999", ".4", "99999", true, " 4.00000000000000E-0001"},
      // The count field keeps 3 characters and the steps field 5: the rest is not taken.
      {"1000", "0.5", "1000", true, " 5.00000000000000E-0001", "100"},
      {"100", "0.5", "123456", true, " 5.00000000000000E-0001", nullptr, "12345"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.count) + " molecules, density " + c.density + ", " + c.steps +
                 " steps");
    std::string script = harness::ToMenu + "key c\nkey c\n" + Attempt(c.count, c.density, c.steps) +
                         "idle 3\nshot attempt\n";
    // A refused attempt asks again; a second, good one lets the dialog go on.
    if (!c.pass) script += Attempt("50", "0.25", "500");
    script += "key a\nkey s\nkey Enter\n" + harness::Quit;
    const harness::Run run = harness::RunScript(script, kConfig);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const harness::Image shot = harness::ExpectShot(run, "attempt");
    EXPECT_EQ(io_test::TextCells(shot, 204, 255, 4), c.pass ? 0 : 13) << "\"Datas wrong !\"";
    const std::vector<std::string> expected =
        c.pass ? std::vector<std::string>{c.countKept ? c.countKept : c.count, c.densityText,
                                          " 1.00000000000000E-0001",
                                          c.stepsKept ? c.stepsKept : c.steps}
               : std::vector<std::string>{"50", " 2.50000000000000E-0001",
                                          " 1.00000000000000E-0001", "500"};
    EXPECT_EQ(CrLfLines(harness::ReadFile(run.dir + "/tirvak.cfg")), expected);
  }
}

TEST(IoConstantsDialog, WindowShowsEachValueAfterItsEighteenCharacterLabel) {
  const harness::Run run =
      harness::RunScript(harness::ToMenu + "key c\nidle 3\nshot open\nkey Enter\n" + harness::Quit, kConfig);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const harness::Image open = harness::ExpectShot(run, "open");
  ASSERT_TRUE(open.Loaded());
  EXPECT_EQ(open.At(185, 150), 15) << "border";
  EXPECT_EQ(open.At(405, 350), 15) << "border";
  EXPECT_EQ(open.At(195, 185), 7) << "inner frame";
  EXPECT_EQ(open.At(395, 245), 7) << "inner frame";
  EXPECT_EQ(io_test::TextCells(open, 202, 160, 3, 12), 9) << "Settings:";
  EXPECT_EQ(open.Count(3, 202, 168, 265, 168), 64) << "its underline";
  // Each value starts at x 346, with the digits the settings panel shows for it (3 decimals
  // for the reals).
  const struct {
    int y, panelY, cells;
    const char* what;
  } lines[] = {
      {190, 300, 3, "count 100"},
      {200, 310, 5, "density 0.500"},
      {210, 320, 5, "diameter 0.200"},
      {220, 330, 4, "steps 2000"},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(l.what);
    EXPECT_EQ(io_test::TextCells(open, 202, l.y, 15, 24), 18 + l.cells);
    for (int k = 0; k < l.cells; ++k) {
      EXPECT_EQ(harness::Cell(open, 346 + 8 * k, l.y, 15), harness::Cell(open, 592 + 8 * k, l.panelY, 2))
          << "cell " << k;
    }
  }
}

TEST(IoConstantsDialog, EntryClearsItsCellAndTheCursorsOverTheShownValue) {
  // The count field starts on the shown "100": typing "2" clears the cells of the 1 and of
  // the first 0 (under the cursor) and leaves the last 0 standing.
  const harness::Run run = harness::RunScript(
      harness::ToMenu + "key c\nidle 3\nshot open\nkey c\ntype 2\nkey Enter\nidle 3\nshot typed\n"
                          "type 0.5\nkey Enter\ntype 500\nkey Enter\nkey a\nkey Enter\n" + harness::Quit,
      kConfig);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const harness::Image open = harness::ExpectShot(run, "open");
  const harness::Image typed = harness::ExpectShot(run, "typed");
  ASSERT_TRUE(open.Loaded() && typed.Loaded());
  EXPECT_NE(harness::Cell(typed, 346, 190, 15), harness::Cell(open, 346, 190, 15)) << "2 over 1";
  EXPECT_EQ(typed.Count(15, 354, 190, 361, 197), 0) << "the first 0 and the cursor cleared";
  EXPECT_EQ(harness::Cell(typed, 362, 190, 15), harness::Cell(open, 362, 190, 15)) << "last 0 stays";
}

TEST(IoConstantsDialog, SaveWritesTheCurrentValuesWithOrWithoutChange) {
  const harness::Run unchanged =
      harness::RunScript(harness::ToMenu + io_test::kProbeSettings + harness::Quit, kConfig);
  ASSERT_EQ(unchanged.exitCode, 0) << unchanged.out << unchanged.err;
  EXPECT_EQ(harness::ReadFile(unchanged.dir + "/tirvak.cfg"),
            "100\r\n 5.00000000000000E-0001\r\n 2.00000000000000E-0001\r\n2000\r\n");

  // Change alone never writes the file; Save afterwards writes diameter 0.1.
  const harness::Run changed = harness::RunScript(
      harness::ToMenu + "key c\nkey c\n" + Attempt("120", "0.3", "700") +
          "key a\nkey Enter\nidle 3\nshot closed\n" + io_test::kProbeSettings + harness::Quit,
      kConfig);
  ASSERT_EQ(changed.exitCode, 0) << changed.out << changed.err;
  EXPECT_EQ(harness::ReadFile(changed.dir + "/tirvak.cfg"),
            "120\r\n 3.00000000000000E-0001\r\n 1.00000000000000E-0001\r\n700\r\n");
}

TEST(IoConstantsDialog, CapitalLettersDoNothing) {
  const harness::Run run = harness::RunScript(
      harness::ToMenu + "key c\nidle 3\nshot open\nkey C\nkey S\nidle 3\nshot after\nkey Enter\n" +
          harness::Quit,
      kConfig);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;  // Enter closed the dialog, x y ended
  EXPECT_EQ(harness::ReadFile(run.dir + "/tirvak.cfg"), kConfig);
  const harness::Image open = harness::ExpectShot(run, "open");
  const harness::Image after = harness::ExpectShot(run, "after");
  ASSERT_TRUE(open.Loaded() && after.Loaded());
  EXPECT_EQ(open.pixels, after.pixels);
}

// Run as nobody, since root writes through the read-only bits (harness::RunUnprivilegedIn).
TEST(IoConstantsDialog, FailedSaveShowsAMessageAndKeepsTheFile) {
  const std::string dir = harness::FreshDir();
  // tirvak.cfg is read-only; a folder at its old temporary name is no help either.
  std::filesystem::create_directory(dir + "/tirvak.cfg.tmp");
  harness::WriteFile(dir + "/tirvak.cfg", kConfig);
  support::GiveToUnprivileged(dir);
  ASSERT_EQ(::chmod((dir + "/tirvak.cfg").c_str(), 0444), 0);
  const harness::Run run = harness::RunUnprivilegedIn(
      dir, harness::ToMenu + "key c\nkey s\nidle 5\nshot failed\nkey Enter\n" + harness::Quit,
      "");
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(harness::ReadFile(dir + "/tirvak.cfg"), kConfig);
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/tirvak.cfg.tmp"));
  EXPECT_EQ(io_test::TextCells(harness::ExpectShot(run, "failed"), 204, 255, 4), 13) << "\"Cannot save !\"";
}

}  // namespace
