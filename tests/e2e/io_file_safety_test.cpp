// The program with odd files: named pipes where it reads and saves, configurations too
// large, a state that cannot be saved, and saves among files and folders of the user's
// (read-only, private, linked, in a folder the user cannot write).
//
// The tests of permissions run the program as the user nobody (harness::RunUnprivilegedIn,
// through setpriv): the tests run as root in CI, and permission bits do not stop root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "tests/e2e/io_common.h"
#include "tests/support/child.h"

namespace {

namespace fs = std::filesystem;
using io_test::DataCommand;

const std::string kMenu = harness::ToMenu;

unsigned Bits(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0xFFFF;
}

TEST(IoFileSafety, NamedPipesNeverBlockTheProgram) {
  // A program that waited on a pipe would be ended by the harness after two minutes and
  // fail on its exit code.
  const std::string dir = harness::FreshDir();
  ASSERT_EQ(::mkfifo((dir + "/pipe.mol").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((dir + "/old.mol.tmp").c_str(), 0644), 0);  // the old temporary name
  ASSERT_EQ(::mkfifo((dir + "/fifo.mol").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir + "/zero.mol");
  const harness::Run run = harness::RunIn(
      dir,
      kMenu + DataCommand('l', "pipe", "y", "pipe") + DataCommand('l', "zero", "y", "zero") +
          DataCommand('s', "old", "y", "old") + DataCommand('s', "fifo", "y", "fifo") +
          harness::Quit,
      io_test::DefaultConfig());
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  for (const char* shot : {"pipe", "zero"}) {
    EXPECT_EQ(harness::TextCells(harness::ExpectShot(run, shot), 220, 280, 4), 20) << shot;
  }
  EXPECT_EQ(harness::TextCells(harness::ExpectShot(run, "old"), 230, 280, 4), 8);
  EXPECT_EQ(harness::ReadFile(dir + "/old.mol").substr(0, 11), "2000\r\n0\r\n10");
  EXPECT_EQ(harness::TextCells(harness::ExpectShot(run, "fifo"), 220, 280, 4), 19);
  for (const char* pipe : {"/pipe.mol", "/old.mol.tmp", "/fifo.mol"}) {
    EXPECT_TRUE(fs::is_fifo(dir + pipe)) << pipe;
  }

  // A pipe in the place of the configuration is no configuration file.
  const std::string cfgDir = harness::FreshDir() + "/cfg";
  fs::create_directories(cfgDir);
  ASSERT_EQ(::mkfifo((cfgDir + "/tirvak.cfg").c_str(), 0644), 0);
  const harness::Run start = harness::RunIn(cfgDir, kMenu + harness::Quit, "");
  EXPECT_EQ(start.exitCode, 1) << start.out << start.err;
  EXPECT_NE(start.out.find("Configuration file not exists!"), std::string::npos) << start.out;
}

TEST(IoFileSafety, AConfigurationTooLargeIsNamedAsSuch) {
  const size_t limit = size_t{1} << 20;
  const std::string config = io_test::DefaultConfig();
  const struct {
    size_t size;
    int exitCode;
  } cases[] = {{limit, 0}, {limit + 1, 1}, {2 * limit, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const harness::Run run = harness::RunScript(
        kMenu + harness::Quit, config + std::string(c.size - config.size(), ' '));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
    if (c.exitCode == 1) {
      EXPECT_NE(run.out.find("tirvak.cfg: " + std::to_string(c.size) +
                             " bytes is too large for a configuration file (at most 1048576 "
                             "bytes)."),
                std::string::npos)
          << run.out;
      EXPECT_EQ(run.out.find("Runtime error"), std::string::npos) << run.out;
    }
  }
}

TEST(IoFileSafety, AStateThatIsNotFiniteIsRefusedWithItsReason) {
  // A velocity of 1e308 loads, and a run drives the state past every number.
  const std::string dir = harness::FreshDir();
  harness::Run run = harness::RunIn(dir, kMenu + DataCommand('s', "huge", "y") + harness::Quit,
                                    io_test::DefaultConfig());
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  std::vector<std::string> lines = io_test::CrLfLines(harness::ReadFile(dir + "/huge.mol"));
  ASSERT_EQ(lines.size(), 405u);
  lines[5] = " 1.00000000000000E+0308";  // vx of molecule 1
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  harness::WriteFile(dir + "/huge.mol", text);

  run = harness::RunIn(
      dir,
      kMenu + DataCommand('s', "nodir/a", "y", "disk") + DataCommand('l', "huge", "y") +
          "key a\nuntil-text Press key to continue\nkey Enter\n" +
          DataCommand('s', "out", "y", "infinite") + harness::Quit,
      "");
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  // In the place and colour of "Cannot write file !", which a failing disk still gives, but
  // another text (its exact glyphs are checked in the io tests).
  const harness::Image infinite = harness::ExpectShot(run, "infinite");
  const harness::Image disk = harness::ExpectShot(run, "disk");
  EXPECT_EQ(harness::TextCells(disk, 220, 280, 4), 19) << "\"Cannot write file !\"";
  EXPECT_EQ(harness::TextCells(infinite, 220, 280, 4), 19) << "\"Values not finite !\"";
  EXPECT_FALSE(harness::SameArea(infinite, disk, 220, 280, 371, 287));
  EXPECT_FALSE(fs::exists(dir + "/out.mol"));
  EXPECT_EQ(harness::ReadFile(dir + "/huge.mol"), text);
}

// Run as nobody (see the top of the file).
TEST(IoFileSafety, SavesHonourTheUsersFilesAndFolders) {
  const std::string dir = harness::FreshDir();
  harness::WriteFile(dir + "/ro.mol", "keep me");
  harness::WriteFile(dir + "/private.mol", "old");
  harness::WriteFile(dir + "/secret", "secret");
  fs::create_symlink("secret", dir + "/t.mol.tmp");  // planted at the old temporary name
  fs::create_directory(dir + "/data");
  harness::WriteFile(dir + "/data/real.mol", "old");
  fs::create_symlink("data/real.mol", dir + "/link.mol");
  // A leftover of a save killed long ago: its process (a number above any) is gone, and it
  // has not changed for two hours (all the browser build can go by, where every instance of
  // the program is process 42).
  const std::string leftover = dir + "/.t.mol.4194305.k3j9x0qa.hstmp";
  harness::WriteFile(leftover, "partial");
  const time_t longAgo = ::time(nullptr) - 2 * 3600;
  const struct timespec times[2] = {{longAgo, 0}, {longAgo, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, leftover.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  // A folder the user cannot write to, holding a file the user can write.
  fs::create_directory(dir + "/c");
  harness::WriteFile(dir + "/c/o.mol", "old");
  harness::WriteFile(dir + "/tirvak.cfg", io_test::DefaultConfig());
  support::GiveToUnprivileged(dir);
  ASSERT_EQ(::chmod((dir + "/ro.mol").c_str(), 0444), 0);
  ASSERT_EQ(::chmod((dir + "/private.mol").c_str(), 0600), 0);
  ASSERT_EQ(::chmod((dir + "/secret").c_str(), 0600), 0);
  ASSERT_EQ(::chmod((dir + "/c/o.mol").c_str(), 0640), 0);
  ASSERT_EQ(::chmod((dir + "/c").c_str(), 0555), 0);

  const harness::Run run = harness::RunUnprivilegedIn(
      dir,
      kMenu + DataCommand('s', "ro", "y", "ro") + DataCommand('s', "private", "y", "private") +
          DataCommand('s', "t", "y", "t") + DataCommand('s', "link", "y", "link") +
          DataCommand('s', "c/o", "y", "closed") + DataCommand('s', "c/new", "y", "closednew") +
          harness::Quit,
      "");
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(harness::TextCells(harness::ExpectShot(run, "ro"), 220, 280, 4), 19);
  EXPECT_EQ(harness::ReadFile(dir + "/ro.mol"), "keep me");
  EXPECT_EQ(Bits(dir + "/ro.mol"), 0444u);

  const std::string saved = harness::ReadFile(dir + "/t.mol");
  EXPECT_EQ(saved.substr(0, 11), "2000\r\n0\r\n10");
  for (const char* shot : {"private", "t", "link", "closed"}) {
    EXPECT_EQ(harness::TextCells(harness::ExpectShot(run, shot), 230, 280, 4), 8) << shot;
  }
  EXPECT_TRUE(harness::ReadFile(dir + "/private.mol") == saved) << dir + "/private.mol";
  EXPECT_EQ(Bits(dir + "/private.mol"), 0600u);
  EXPECT_EQ(harness::ReadFile(dir + "/secret"), "secret");
  EXPECT_TRUE(fs::is_symlink(dir + "/t.mol.tmp"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(leftover)));
  EXPECT_TRUE(fs::is_symlink(dir + "/link.mol"));
  EXPECT_TRUE(harness::ReadFile(dir + "/data/real.mol") == saved) << dir + "/data/real.mol";
  EXPECT_TRUE(harness::ReadFile(dir + "/c/o.mol") == saved) << dir + "/c/o.mol";
  EXPECT_EQ(Bits(dir + "/c/o.mol"), 0640u);
  EXPECT_EQ(harness::TextCells(harness::ExpectShot(run, "closednew"), 220, 280, 4), 19);
  EXPECT_FALSE(fs::exists(dir + "/c/new.mol"));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename();
    if (name.find("hstmp") != std::string::npos) names.push_back(name);
  }
  EXPECT_TRUE(names.empty()) << names.front();
  ::chmod((dir + "/c").c_str(), 0755);
}

}  // namespace
