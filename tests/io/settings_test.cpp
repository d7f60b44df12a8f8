// The configuration writer, the constants dialog's rules and entry conversion, and the
// data-file name rule.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>

#include "core/sim_state.h"
#include "io/config_file.h"
#include "io/data_file.h"
#include "tests/io/io_fixture.h"
#include "tests/support/child.h"

namespace {

namespace fs = std::filesystem;

using iotest::InFolder;

TEST(WriteConfig, WritesTheFourValuesAndKeepsTheOldFileOnFailure) {
  const std::string dir = harness::FreshDir();
  // WriteConfig names its file without a folder, so the working folder has to be a fresh one
  // before the first save and until the last check.
  InFolder here(dir);
  SimState.NumMolecules = 200;
  SimState.RoomDensity = 0.5;
  SimState.Diameter = -1.5;
  SimState.NumSteps = 1000;
  ASSERT_TRUE(WriteConfig());
  // Reals take 23 characters with a column for the sign: a blank before 5.0, the minus before 1.5.
  // The count and the steps are written as bare digits.
  EXPECT_EQ(harness::ReadFile("tirvak.cfg"),
            "200\r\n 5.00000000000000E-0001\r\n-1.50000000000000E+0000\r\n1000\r\n");
  EXPECT_FALSE(fs::exists("tirvak.cfg.tmp"));
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1)
      << "only tirvak.cfg, no temporary file";

  // The temporary file cannot be written (files limited to 10 bytes, as on a full disk):
  // the configuration stays as it was.
  SimState.NumMolecules = 300;
  // The size limit holds in the child process only, so this process can still write files
  // afterwards. An empty result means that no check in the child complained.
  EXPECT_EQ(support::RunInChild(support::RunAs::Self,
                                [](support::Complaints& c) {
                                  // The count line "300" with its CR LF takes 5 bytes, so the
                                  // limit is met inside the 25-byte density line, after part of
                                  // the file is already written.
                                  support::LimitFileSize(10);
                                  c.Check(!WriteConfig(), "the save fails");
                                }),
            "");
  EXPECT_EQ(harness::ReadFile("tirvak.cfg").substr(0, 5), "200\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1)
      << "the failed save's temporary file is gone";
}

TEST(ConstantsRules, EdgeCasesInOrder) {
  struct Case {
    int count;
    double density;
    double diameter;
    int steps;
    bool pass;
  };
  // The count starts at 2, the density lies above 0 and up to 1, and the steps start at 100. Half
  // the molecules in a row must also be shorter than the room: at density 1 and diameter 0.1, 399
  // give 19.95 against a side of 19.97 and pass, while 400 give 20 against 20 and fail.
  const Case cases[] = {
      {1, 0.5, 0.1, 1000, false},   {2, 0.5, 0.1, 1000, true},
      {100, 0.5, 0.1, 99, false},   {100, 0.5, 0.1, 100, true},
      {100, 0.0, 0.1, 1000, false}, {100, -0.5, 0.1, 1000, false},
      {100, 1.0, 0.1, 1000, true},  {100, 1.001, 0.1, 1000, false},
      {399, 1.0, 0.1, 1000, true},  {400, 1.0, 0.1, 1000, false},
      {799, 0.5, 0.1, 1000, true},  {800, 0.5, 0.1, 1000, false},
      {999, 0.4, 0.1, 99999, true}, {2, 0.4, 0.1, 100, true},
      {0, 0.5, 0.1, 1000, false},   {100, 0.5, 0.0, 1000, false},
      {100, 0.5, 1.0, 1000, false}, {100, 0.5, 1.001, 1000, false},
      {10, 0.01, 1.0, 1000, true},  {-5, 0.5, 0.1, 1000, false},
      // Refused by the squares of side Diameter alone (a row of half of them would fit).
      {3, 1.0, 1.0, 1000, false},   {3, 0.9, 1.0, 1000, true},
  };
  for (const Case& c : cases) {
    SimState.NumMolecules = static_cast<int16_t>(c.count);
    SimState.RoomDensity = c.density;
    SimState.Diameter = c.diameter;
    SimState.NumSteps = c.steps;
    // An impossible side, so that a value left by the case before cannot satisfy the check below.
    SimState.RoomSize = -1;
    EXPECT_EQ(SettingsPassRules(), c.pass)
        << c.count << " molecules, density " << c.density << ", diameter " << c.diameter
        << ", " << c.steps << " steps";
    if (c.pass) {
      // Passing the rules also sets the room's side from count and density: 100 molecules at 0.5
      // need an area of 200.
      EXPECT_DOUBLE_EQ(SimState.RoomSize * SimState.RoomSize, c.count / c.density);
    }
  }
}

// Text that does not convert gives 0 without any other sign; as a count, density or diameter, that
// 0 is then refused by SettingsPassRules. ".5" is no integer, so it gives 0 there.
TEST(ConstantsEntries, ConvertOrGiveZero) {
  const struct {
    const char* text;
    int32_t integer;
    double real;
  } cases[] = {
      {"200", 200, 200.0}, {"$FF", 255, 0.0},  {"abc", 0, 0.0},  {" 12", 12, 12.0},
      {".5", 0, 0.5},      {"5e-1", 0, 0.5},   {"1e", 0, 0.0},   {"0,5", 0, 0.0},
      {"-7", -7, -7.0},    {"+9", 9, 9.0},     {"99999", 99999, 99999.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EntryInteger(c.text), c.integer) << c.text;
    EXPECT_EQ(EntryReal(c.text), c.real) << c.text;
  }
}

// The extension starts at the first dot after the last separator and keeps four characters, dot
// included: "x.tar.gz" becomes "x.tar". A lone final dot counts as an extension, so no .mol is
// added.
TEST(DataFileName, ExtensionRule) {
  const struct {
    const char* typed;
    const char* name;
  } cases[] = {
      {"run1", "run1.mol"},     {"run1.dat", "run1.dat"},   {"c:run", "c:run.mol"},
      {"x.tar.gz", "x.tar"},    {"a.b", "a.b"},             {"runs/a", "runs/a.mol"},
      {"d\\e.f", "d\\e.f"},     {"a/b.c/d", "a/b.c/d.mol"}, {"abcdefghij", "abcdefgh.mol"},
      {"a.", "a."},             {".x", ".x"},               {"p:q/r\\s", "p:q/r\\s.mol"},
  };
  for (const auto& c : cases) EXPECT_EQ(DataFileName(c.typed), c.name) << c.typed;
  // The directory part keeps its first 67 characters.
  EXPECT_EQ(DataFileName(std::string(70, 'd') + "\\x"), std::string(67, 'd') + "x.mol");
  // Here the colon is the 67th character and stays; above, the backslash was the 71st and was cut
  // off.
  EXPECT_EQ(DataFileName(std::string(66, 'd') + ":x"), std::string(66, 'd') + ":x.mol");
}

}  // namespace
