// Data files: layout, round trip, refusals and failed writes that keep the old file.
#include "io/data_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "io/text_file.h"
#include "tests/io/io_fixture.h"

namespace {

namespace fs = std::filesystem;

/// Splits a file into its lines; every line must end with CR LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "unterminated last line";
    // EXPECT_NE only records the failure and lets the loop go on, so the break is needed: npos + 2
    // wraps round to 1, and the search would start again from there without end. The unterminated
    // rest is not added to the result.
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(DataFile, LayoutFollowsStepNumberAndCount) {
  struct Case {
    int32_t stepNumber;
    int molecules;
    size_t lines;
  };
  // The file has five header lines, three lines per sample and four per molecule: step 250 with 10
  // molecules gives 5 + 3 x 2 + 4 x 10 = 51. Step 99 is one short of the first sample, 100099
  // gives 1000 samples, and a negative step gives none.
  const Case cases[] = {{250, 10, 51}, {99, 10, 45}, {100, 1, 12}, {0, 1000, 4005},
                        {100099, 3, 3017}, {-150, 2, 13}};
  for (const Case& c : cases) {
    iotest::FillState(c.molecules, c.stepNumber, 7);
    std::string text;
    ASSERT_EQ(FormatDataFile(text), DataFileError::None);
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), c.lines) << "step " << c.stepNumber << ", " << c.molecules;
    // This looks at the first line end only. A bare LF further down would stay inside one of the
    // split lines and upset the line count or the width check below.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "bare LF";
    EXPECT_EQ(lines[0], "100099");
    EXPECT_EQ(lines[1], std::to_string(c.stepNumber));
    EXPECT_EQ(lines[2], std::to_string(c.molecules));
    // The three integers are written without padding, while each real from the room size on takes
    // exactly 23 characters.
    for (size_t i = 3; i < lines.size(); ++i) {
      ASSERT_EQ(lines[i].size(), 23u) << "line " << i + 1;
    }
    // The first molecule's x velocity follows the history block.
    const size_t vxLine = 5 + 3 * static_cast<size_t>(std::max(0, SampleCount(c.stepNumber)));
    // For step 250 the index is 5 + 3 x 2 = 11. The lines count from 0, but the arrays of SimState
    // count from 1, so the first molecule is Vx[1].
    EXPECT_EQ(lines[vxLine], textfile::FormatReal(SimState.Vx[1]));
  }
}

TEST(DataFile, SaveThenLoadGivesBackEverySavedValue) {
  const std::string dir = harness::FreshDir();
  const std::string name = dir + "/run1.mol";
  iotest::FillState(37, 1250, 99);
  // SimState is global and is overwritten by the next fill and by the load, so the expected values
  // must be copied first.
  auto saved = std::make_unique<SimStateRecord>(SimState);
  ASSERT_EQ(WriteDataFile(name), DataFileError::None);
  EXPECT_FALSE(fs::exists(name + ".tmp"));

  iotest::FillState(500, 0, 1);  // a different state to load over
  // The second copy shows what a load must leave alone: the larger state has 500 molecules, so
  // entries beyond the 37 loaded ones hold values that a careless clearing would destroy.
  auto before = std::make_unique<SimStateRecord>(SimState);
  ASSERT_TRUE(ReadDataFile(name).Ok());
  const SimStateRecord& s = SimState;
  EXPECT_EQ(s.NumSteps, saved->NumSteps);
  EXPECT_EQ(s.StepNumber, 1250);
  EXPECT_EQ(s.NumMolecules, 37);
  // The bound is relative because the decimal text does not carry a double exactly. For a wanted
  // value of 0 the bound is 0 too, so only 0 passes.
  auto near = [](double got, double want) {
    return std::fabs(got - want) <= 5.3e-15 * std::fabs(want);
  };
  EXPECT_TRUE(near(s.RoomSize, saved->RoomSize));
  EXPECT_TRUE(near(s.Diameter, saved->Diameter));
  for (int k = 1; k <= MaxSamples; ++k) {
    // Samples 1..12 come from the file, the others keep the values from before the load.
    const SimStateRecord& want = k <= 12 ? *saved : *before;
    ASSERT_TRUE(near(s.GkxHistory[k], want.GkxHistory[k])) << k;
    ASSERT_TRUE(near(s.GkyHistory[k], want.GkyHistory[k])) << k;
    ASSERT_TRUE(near(s.WkHistory[k], want.WkHistory[k])) << k;
  }
  for (int j = 1; j <= MaxMolecules; ++j) {
    const SimStateRecord& want = j <= 37 ? *saved : *before;
    ASSERT_TRUE(near(s.Vx[j], want.Vx[j]) && near(s.Vy[j], want.Vy[j]) &&
                near(s.X[j], want.X[j]) && near(s.Y[j], want.Y[j]))
        << j;
    // Vx0 and Vy0 are not part of the file, so they keep their values for the 37 loaded molecules
    // as well.
    ASSERT_EQ(s.Vx0[j], before->Vx0[j]);
    ASSERT_EQ(s.Vy0[j], before->Vy0[j]);
  }
  // Not in the file: left as they were before the load.
  EXPECT_EQ(s.RoomDensity, before->RoomDensity);
  EXPECT_EQ(s.CollisionCount, before->CollisionCount);
  EXPECT_EQ(s.StepTimeMax, before->StepTimeMax);
  for (int d = 1; d <= DensitySlots; ++d) EXPECT_EQ(s.PressureCurve[d], before->PressureCurve[d]);

  // Saved again, the loaded state gives the same file: nothing drifts from save to save.
  const std::string first = harness::ReadFile(name);
  ASSERT_EQ(WriteDataFile(name), DataFileError::None);
  EXPECT_EQ(harness::ReadFile(name), first);
}

// $FA is 250, which announces two samples, so six history values must come before the molecules.
// Each sample is read as Gkx, Gky, Wk and each molecule as Vx, Vy, X, Y.
TEST(DataFile, ReadsItsLinesByTheReadingRules) {
  // Blank lines, trailing words, bare LF and hex are all read as the configuration is.
  const std::string text =
      "\r\n1000 steps\r\n$FA\n2\r\n 2.0E+0001\r\n.1\r\n"
      "1\r\n2\r\n3\r\n"                 // sample 1
      "4\r\n5\r\n6\r\n"                 // sample 2
      "-1\r\n-2\r\n0.5\r\n0.25\r\n"     // molecule 1
      "1e0 x\r\n2\r\n3\r\n4\r\n";       // molecule 2
  DataFileContents c;
  const DataFileStatus status = ParseDataFile(text, c);
  ASSERT_TRUE(status.Ok());
  EXPECT_EQ(c.NumSteps, 1000);
  EXPECT_EQ(c.StepNumber, 250);
  EXPECT_EQ(c.NumMolecules, 2);
  EXPECT_EQ(c.RoomSize, 20.0);
  EXPECT_EQ(c.Diameter, 0.1);
  // The vectors of DataFileContents count from 0 and hold just the entries of the file, unlike the
  // arrays of SimState, which have a fixed size and start at 1.
  EXPECT_EQ(c.GkxHistory, (std::vector<double>{1, 4}));
  EXPECT_EQ(c.WkHistory, (std::vector<double>{3, 6}));
  EXPECT_EQ(c.Vx, (std::vector<double>{-1, 1}));
  EXPECT_EQ(c.Y, (std::vector<double>{0.25, 4}));
}

TEST(DataFile, RefusedFilesLeaveTheStateUntouched) {
  iotest::FillState(3, 100, 5);
  std::string good;
  ASSERT_EQ(FormatDataFile(good), DataFileError::None);
  const std::vector<std::string> lines = Lines(good);  // 5 + 3 + 12 = 20 lines
  ASSERT_EQ(lines.size(), 20u);
  auto join = [](std::vector<std::string> parts) {
    std::string text;
    for (const std::string& p : parts) text += p + "\r\n";
    return text;
  };
  // The line number counts from 1, as in the reported errors. The change is made on a copy, so
  // each case differs from the good file in one line only.
  auto with = [&](size_t line, const std::string& value) {
    std::vector<std::string> parts = lines;
    parts[line - 1] = value;
    return join(parts);
  };
  std::vector<std::string> shortened(lines.begin(), lines.end() - 1);

  struct Case {
    const char* name;
    std::string text;
    DataFileError error;
    // Counted from 1. When the file ends early this is the first line that could not be read: 19
    // of 20 lines give 20, and an empty file gives 1.
    int line;
  };
  // Several values sit just past a limit: 65539 is 65536 + 3 and would pass as the good count 3 if
  // cut to 16 bits, step 100100 means 1001 samples, and 2147483648 is 2^31, one more than a signed
  // 32-bit integer holds.
  const Case cases[] = {
      {"last molecule value missing", join(shortened), DataFileError::EndsEarly, 20},
      {"empty file", "", DataFileError::EndsEarly, 1},
      {"ends after the header", join({lines.begin(), lines.begin() + 5}), DataFileError::EndsEarly, 6},
      {"code 26 in the middle", with(10, "\x1a"), DataFileError::EndsEarly, 10},
      {"decimal comma", with(12, "0,5"), DataFileError::Malformed, 12},
      {"word for the step number", with(2, "abc"), DataFileError::Malformed, 2},
      {"exponent without digits", with(4, "1e"), DataFileError::Malformed, 4},
      {"count 0", with(3, "0"), DataFileError::BadCount, 3},
      {"count -1", with(3, "-1"), DataFileError::BadCount, 3},
      {"count 1001", with(3, "1001"), DataFileError::BadCount, 3},
      {"count beyond 16 bits", with(3, "65539"), DataFileError::BadCount, 3},
      {"1001 samples", with(2, "100100"), DataFileError::TooManySamples, 2},
      {"integer beyond 32 bits", with(1, "2147483648"), DataFileError::Malformed, 1},
      {"real beyond range", with(5, "1e999"), DataFileError::Malformed, 5},
  };
  // The state in memory differs from the one the bad files were made from, so even a partly
  // applied load would show.
  iotest::FillState(20, 300, 11);
  auto before = std::make_unique<SimStateRecord>(SimState);
  for (const Case& c : cases) {
    DataFileContents contents;
    const DataFileStatus status = ParseDataFile(c.text, contents);
    EXPECT_EQ(status.Error, c.error) << c.name;
    EXPECT_EQ(status.Line, c.line) << c.name;
  }

  const std::string dir = harness::FreshDir();
  for (const Case& c : cases) {
    const std::string name = dir + "/bad.mol";
    harness::WriteFile(name, c.text);
    EXPECT_FALSE(ReadDataFile(name).Ok()) << c.name;
    ASSERT_TRUE(iotest::SameState(SimState, *before)) << c.name;
  }
  fs::create_directory(dir + "/folder.mol");
  EXPECT_EQ(ReadDataFile(dir + "/folder.mol").Error, DataFileError::CannotRead);
  EXPECT_EQ(ReadDataFile(dir + "/none.mol").Error, DataFileError::CannotRead);
  EXPECT_TRUE(iotest::SameState(SimState, *before));
}

TEST(DataFile, LargestAcceptedSizesLoad) {
  iotest::FillState(MaxMolecules, StandardGasSteps, 3);  // 1000 samples and 1000 molecules
  std::string text;
  ASSERT_EQ(FormatDataFile(text), DataFileError::None);
  DataFileContents c;
  ASSERT_TRUE(ParseDataFile(text, c).Ok());
  EXPECT_EQ(c.WkHistory.size(), 1000u);
  EXPECT_EQ(c.X.size(), 1000u);
}

TEST(DataFile, FailedSavesKeepTheOldFile) {
  const std::string dir = harness::FreshDir();
  const std::string name = dir + "/keep.mol";
  harness::WriteFile(name, "old contents");

  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas capture nothing and change the global
    // SimState.
    void (*spoil)();
    DataFileError error;
  };
  const Case cases[] = {
      {"no molecules", [] { SimState.NumMolecules = 0; }, DataFileError::NotWritable},
      {"too many molecules", [] { SimState.NumMolecules = 1001; }, DataFileError::NotWritable},
      {"too many samples", [] { SimState.StepNumber = 100100; }, DataFileError::NotWritable},
      {"infinite position", [] { SimState.X[2] = INFINITY; }, DataFileError::NotFinite},
      {"NaN sample", [] { SimState.WkHistory[1] = NAN; }, DataFileError::NotFinite},
  };
  for (const Case& c : cases) {
    // Filled anew for each case, or the damage of the previous one would remain. Step 150 gives
    // one sample and there are 4 molecules, so WkHistory[1] and X[2] both belong to the part that
    // is saved.
    iotest::FillState(4, 150, 2);
    c.spoil();
    EXPECT_EQ(WriteDataFile(name), c.error) << c.name;
    EXPECT_EQ(harness::ReadFile(name), "old contents") << c.name;
  }

  // The last case left a NaN behind. With a valid state again, the errors below can only come from
  // the paths.
  iotest::FillState(4, 150, 2);
  // A folder in the place of the file, and a folder that does not exist.
  fs::create_directory(dir + "/folder.mol");
  EXPECT_EQ(WriteDataFile(dir + "/folder.mol"), DataFileError::CannotWrite);
  EXPECT_TRUE(fs::is_directory(dir + "/folder.mol"));
  EXPECT_FALSE(fs::exists(dir + "/folder.mol.tmp"));
  EXPECT_EQ(WriteDataFile(dir + "/missing/a.mol"), DataFileError::CannotWrite);
  EXPECT_FALSE(fs::exists(dir + "/missing"));

  // A good save replaces the old file.
  ASSERT_EQ(WriteDataFile(name), DataFileError::None);
  // Reading into separate contents checks the file itself, without loading it over SimState.
  DataFileContents c;
  EXPECT_TRUE(ReadDataFileContents(name, c).Ok());
  // No temporary file of any of these saves is left beside them.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  // A directory iterator gives its entries in no fixed order, so they are sorted before the
  // comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder.mol", "keep.mol"}));
  EXPECT_EQ(c.NumMolecules, 4);
}

}  // namespace
