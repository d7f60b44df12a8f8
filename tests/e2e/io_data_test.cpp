// The data-file window: Save and Load, the answer, and every refusal and failure keeping the
// state and the files that were there.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/io_common.h"
#include "tests/support/child.h"

namespace {

namespace fs = std::filesystem;
using io_test::CrLfLines;
using io_test::DataCommand;

/// A data file in the program's own form: 1500 steps, step 250 (two samples), 3 molecules.
std::vector<std::string> CanonicalLines() {
  return {"1500", "250", "3", " 2.44948974278318E+0000", " 1.00000000000000E-0001",
          // samples 1 and 2: x momentum, y momentum, energy
          " 1.00000000000000E+0000", "-2.50000000000000E-0001", " 1.49850000000000E+0000",
          " 9.00000000000000E-0001", " 0.00000000000000E+0000", " 1.49700000000000E+0000",
          // molecules 1 to 3: vx, vy, x, y
          " 5.00000000000000E-0001", "-8.60000000000000E-0001", " 1.20000000000000E+0000",
          " 3.30000000000000E-0001", "-9.99000000000000E-0001", " 1.23456789012345E-0002",
          " 2.00000000000000E+0000", " 2.44948974278318E+0000", " 0.00000000000000E+0000",
          " 9.99500000000000E-0001", " 0.00000000000000E+0000", " 1.90000000000000E+0000"};
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

/// The canonical file with one line replaced (1-based) or, for an empty value, cut there.
std::string Damaged(size_t line, const std::string& value) {
  std::vector<std::string> lines = CanonicalLines();
  if (value.empty()) {
    lines.resize(line - 1);
  } else {
    lines[line - 1] = value;
  }
  return Join(lines);
}

const std::string kMenu = harness::ToMenu;

TEST(IoDataFile, LoadThenSaveGivesTheSameFileAndKeepsTheDensity) {
  const std::string dir = harness::FreshDir();
  harness::WriteFile(dir + "/in.mol", Join(CanonicalLines()));
  const harness::Run run = harness::RunIn(
      dir,
      kMenu + DataCommand('l', "in", "y", "loaded") + DataCommand('s', "out", "y") +
          io_test::kProbeSettings + harness::Quit,
      io_test::DefaultConfig());
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(harness::ReadFile(dir + "/out.mol"), Join(CanonicalLines()));
  // Count, diameter and steps come from the file; the density is the one from before.
  EXPECT_EQ(CrLfLines(harness::ReadFile(dir + "/tirvak.cfg")),
            (std::vector<std::string>{"3", " 5.00000000000000E-0001", " 1.00000000000000E-0001",
                                      "1500"}));
  const harness::Image loaded = harness::ExpectShot(run, "loaded");
  EXPECT_EQ(io_test::TextCells(loaded, 230, 280, 4), 9) << "\"loaded...\"";
  EXPECT_GT(loaded.Count(4, 230, 280, 237, 280), 0) << "the l's top on row 280";
  EXPECT_EQ(io_test::TextCells(loaded, 530, 270, 4, 12), 6) << "in.mol beside File in use:";
}

TEST(IoDataFile, SaveThenLoadRestoresTheState) {
  const harness::Run run = harness::RunScript(
      kMenu + DataCommand('s', "run1", "y", "saved") +
          // Other settings and a fresh placement, then the saved state back.
          "key c\nkey c\ntype 50\nkey Enter\ntype 0.25\nkey Enter\ntype 500\nkey Enter\nkey a\n"
          "key Enter\n" +
          DataCommand('l', "run1.mol", "y") + DataCommand('s', "copy", "y") +
          io_test::kProbeSettings + harness::Quit,
      io_test::DefaultConfig());
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const std::string saved = harness::ReadFile(run.dir + "/run1.mol");
  ASSERT_EQ(CrLfLines(saved).size(), 5u + 4u * 100u);  // step 0: no samples
  EXPECT_EQ(harness::ReadFile(run.dir + "/copy.mol"), saved);
  EXPECT_EQ(CrLfLines(harness::ReadFile(run.dir + "/tirvak.cfg")),
            (std::vector<std::string>{"100", " 2.50000000000000E-0001", " 1.00000000000000E-0001",
                                      "2000"}));
  const harness::Image shot = harness::ExpectShot(run, "saved");
  EXPECT_EQ(io_test::TextCells(shot, 230, 280, 4), 8) << "\"saved... \"";
  EXPECT_EQ(io_test::TextCells(shot, 530, 270, 4, 12), 8) << "run1.mol beside File in use:";
}

TEST(IoDataFile, AnswerNAndMissingFileChangeNothing) {
  const std::string dir = harness::FreshDir();
  harness::WriteFile(dir + "/in.mol", Join(CanonicalLines()));
  const harness::Run run = harness::RunIn(
      dir,
      kMenu +
          // "Y" asks again; "n" writes nothing.
          "key s\ntype zz\nkey Enter\ntype Y\nkey Enter\ntype n\nkey Enter\nidle 3\nshot no\n"
          "key Enter\n" +
          DataCommand('l', "in", "n") + DataCommand('l', "nofile", "y", "missing") +
          io_test::kProbeSettings + harness::Quit,
      io_test::DefaultConfig());
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_FALSE(fs::exists(dir + "/zz.mol"));
  EXPECT_EQ(harness::ReadFile(dir + "/tirvak.cfg"), io_test::DefaultConfig());
  const harness::Image no = harness::ExpectShot(run, "no");
  EXPECT_EQ(no.Count(4, 220, 280, 380, 287), 0) << "no result line after n";
  const harness::Image missing = harness::ExpectShot(run, "missing");
  EXPECT_EQ(io_test::TextCells(missing, 220, 280, 4), 20) << "\"File doesnot exists!\"";
  EXPECT_GT(missing.Count(4, 220, 280, 220, 287), 0) << "the F's stem on column 220";
  EXPECT_GT(missing.Count(4, 220, 280, 227, 280), 0) << "the F's top on row 280";
}

TEST(IoDataFile, AfterNTheShownNameStaysUntilTheScreenIsDrawnAgain) {
  const harness::Run run = harness::RunScript(
      kMenu + DataCommand('s', "run1", "y") + "idle 3\nshot saved\n" +
          DataCommand('s', "run2", "n") + "idle 3\nshot answeredN\n" +
          // A calculation run stopped at once: the whole screen is drawn anew.
          "key a\nkey Esc\nidle 5\nshot redrawn\n" + harness::Quit,
      io_test::DefaultConfig());
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const harness::Image saved = harness::ExpectShot(run, "saved");
  const harness::Image answeredN = harness::ExpectShot(run, "answeredN");
  const harness::Image redrawn = harness::ExpectShot(run, "redrawn");
  ASSERT_TRUE(saved.Loaded() && answeredN.Loaded() && redrawn.Loaded());
  EXPECT_EQ(io_test::TextCells(saved, 530, 270, 4, 12), 8) << "run1.mol";
  EXPECT_TRUE(harness::SameArea(saved, answeredN, 529, 269, 629, 277)) << "still run1.mol";
  EXPECT_TRUE(harness::OnlyColour(redrawn, 0, 529, 269, 629, 277)) << "now a blank";
  EXPECT_FALSE(fs::exists(run.dir + "/run2.mol"));
}

TEST(IoDataFile, NameFieldKeepsEightCharacters) {
  // "a:" is a directory part by the extension rule, so the kept name is cut by the field
  // and not again by the rule's eight characters of the base name.
  const harness::Run run = harness::RunScript(
      kMenu + DataCommand('s', "a:bcdefghij", "y") + harness::Quit, io_test::DefaultConfig());
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_TRUE(fs::exists(run.dir + "/a:bcdefg.mol"));
  EXPECT_FALSE(fs::exists(run.dir + "/a:bcdefgh.mol"));
}

TEST(IoDataFile, RefusedLoadsKeepTheState) {
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"malformed value", Damaged(14, "0,5")},
      {"exponent without digits", Damaged(4, "1e")},
      {"ends early", Damaged(23, "")},
      {"ends after the header", Damaged(6, "")},
      {"count 0", Damaged(3, "0")},
      {"count 1001", Damaged(3, "1001")},
      {"1001 samples", Damaged(2, "100100")},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = harness::FreshDir();
    harness::WriteFile(dir + "/bad.mol", c.file);
    const harness::Run run = harness::RunIn(
        dir,
        kMenu + DataCommand('s', "before", "y") + DataCommand('l', "bad", "y", "refused") +
            DataCommand('s', "after", "y") + io_test::kProbeSettings + harness::Quit,
        io_test::DefaultConfig());
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(io_test::TextCells(harness::ExpectShot(run, "refused"), 220, 280, 4), 15)
        << "\"Bad data file !\"";
    const std::string before = harness::ReadFile(dir + "/before.mol");
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(harness::ReadFile(dir + "/after.mol"), before);
    EXPECT_EQ(harness::ReadFile(dir + "/tirvak.cfg"), io_test::DefaultConfig());
    EXPECT_EQ(harness::ReadFile(dir + "/bad.mol"), c.file);
  }
}

// Run as nobody, since root writes through the read-only bits (harness::RunUnprivilegedIn).
TEST(IoDataFile, FailedSavesKeepTheOldFilesAndTheProgramGoesOn) {
  const std::string dir = harness::FreshDir();
  fs::create_directory(dir + "/folder.mol");
  harness::WriteFile(dir + "/old.mol", "keep me");
  fs::create_directory(dir + "/old.mol.tmp");  // a folder at the old temporary name is no help
  harness::WriteFile(dir + "/over.mol", "junk");
  harness::WriteFile(dir + "/tirvak.cfg", io_test::DefaultConfig());
  support::GiveToUnprivileged(dir);
  fs::permissions(dir + "/old.mol", fs::perms::owner_read | fs::perms::group_read |
                                        fs::perms::others_read);  // read-only: refused
  const harness::Run run = harness::RunUnprivilegedIn(
      dir,
      kMenu + DataCommand('s', "folder", "y", "folder") + DataCommand('s', "nodir/a", "y", "nodir") +
          DataCommand('s', "old", "y", "old") + DataCommand('l', "folder", "y", "loadfolder") +
          DataCommand('s', "over", "y") + io_test::kProbeSettings + harness::Quit,
      "");
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  for (const char* shot : {"folder", "nodir", "old"}) {
    EXPECT_EQ(io_test::TextCells(harness::ExpectShot(run, shot), 220, 280, 4), 19)
        << shot << ": \"Cannot write file !\"";
  }
  EXPECT_TRUE(fs::is_directory(dir + "/folder.mol"));
  EXPECT_TRUE(fs::is_empty(dir + "/folder.mol"));
  EXPECT_FALSE(fs::exists(dir + "/folder.mol.tmp"));
  EXPECT_FALSE(fs::exists(dir + "/nodir"));
  EXPECT_EQ(harness::ReadFile(dir + "/old.mol"), "keep me");
  // A folder is not a data file: either it does not count as a file or it is refused.
  const int loadText = io_test::TextCells(harness::ExpectShot(run, "loadfolder"), 220, 280, 4);
  EXPECT_TRUE(loadText == 20 || loadText == 15) << loadText;
  // Save over an existing file replaces it after the "y".
  EXPECT_EQ(harness::ReadFile(dir + "/over.mol").substr(0, 11), "2000\r\n0\r\n10");
  EXPECT_EQ(harness::ReadFile(dir + "/tirvak.cfg"), io_test::DefaultConfig());
}

}  // namespace
