// What `cmake --install` puts on a machine: the three executables and nothing else of the build,
// the manual with every picture it shows, the manual pages, the desktop entry with its icon
// and the default configuration.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/harness.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Installs the build tree into a fresh prefix of each test (the tests run side by side).
class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_ = harness::FreshDir() + "/prefix";
    const std::string log = prefix_ + ".log";
    ASSERT_EQ(Shell(std::string("'") + HS_CMAKE_COMMAND + "' --install '" + HS_BINARY_DIR + "' --prefix '" +
                    prefix_ + "' > '" + log + "' 2>&1"),
              0)
        << harness::ReadFile(log);
  }
  std::string Path(const std::string& relative) const { return prefix_ + "/" + relative; }

  std::string prefix_;
};

TEST_F(Installed, HoldsTheFilesRunningNeeds) {
  for (const char* file : {"bin/hardspheres", "bin/hardspheres-export", "bin/hardspheres-lab",
                           "share/man/man1/hardspheres.1.gz", "share/man/man1/hardspheres-export.1.gz",
                           "share/man/man1/hardspheres-lab.1.gz", "share/applications/hardspheres.desktop",
                           "share/icons/hicolor/scalable/apps/hardspheres.svg", "share/hardspheres/tirvak.cfg",
                           "share/doc/hardspheres/manual.md", "share/doc/hardspheres/copyright"}) {
    EXPECT_TRUE(fs::is_regular_file(Path(file))) << file;
  }
  // Of the build only the three executables: no harness, tests, benchmarks or font tool.
  std::set<std::string> executables;
  for (const auto& entry : fs::directory_iterator(Path("bin"))) {
    executables.insert(entry.path().filename().string());
  }
  EXPECT_EQ(executables, (std::set<std::string>{"hardspheres", "hardspheres-export", "hardspheres-lab"}));
  // The default configuration is the one scripts/run starts with, CR LF line ends kept.
  EXPECT_EQ(harness::ReadFile(Path("share/hardspheres/tirvak.cfg")),
            harness::ReadFile(std::string(HS_SOURCE_DIR) + "/packaging/tirvak.cfg"));
  EXPECT_EQ(harness::ReadFile(Path("share/hardspheres/tirvak.cfg")), harness::DefaultConfig());
}

TEST_F(Installed, ManualShowsOnlyPicturesThatAreInstalled) {
  const std::string manual = harness::ReadFile(Path("share/doc/hardspheres/manual.md"));
  // Every ![text](path) of the manual (a plain scan: GCC 12 warns inside <regex> when
  // optimising with the sanitizers).
  int pictures = 0;
  for (size_t at = manual.find("!["); at != std::string::npos; at = manual.find("![", at + 2)) {
    const size_t close = manual.find(']', at + 2);
    if (close == std::string::npos || close + 1 >= manual.size() || manual[close + 1] != '(') continue;
    const size_t end = manual.find(')', close + 2);
    if (end == std::string::npos) continue;
    const std::string path = manual.substr(close + 2, end - close - 2);
    ++pictures;
    EXPECT_TRUE(fs::is_regular_file(Path("share/doc/hardspheres/" + path))) << path;
  }
  EXPECT_GT(pictures, 5);
}

TEST_F(Installed, ManualPagesNameTheirExecutables) {
  for (const std::string name : {"hardspheres", "hardspheres-export", "hardspheres-lab"}) {
    const std::string page = Path("share/man/man1/" + name + ".1.gz");
    // The page decompresses, and its NAME line starts with the executable's name.
    EXPECT_EQ(Shell("gzip -dc '" + page + "' | grep -q '^" + name + " \\\\- '"), 0) << page;
  }
}

TEST_F(Installed, ToolsRunFromThePrefix) {
  for (const char* name : {"bin/hardspheres-export", "bin/hardspheres-lab"}) {
    const std::string tool = Path(name);
    EXPECT_EQ(Shell("'" + tool + "' --help > /dev/null"), 0) << tool;
  }
}

TEST_F(Installed, DesktopEntryIsValidAndStartsTheProgram) {
  const std::string entry = Path("share/applications/hardspheres.desktop");
  const std::string text = harness::ReadFile(entry);
  EXPECT_NE(text.find("\nIcon=hardspheres\n"), std::string::npos);
  // It starts the installed program in a folder of its own with the default configuration.
  EXPECT_NE(text.find("/bin/hardspheres\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("/share/hardspheres/tirvak.cfg"), std::string::npos) << text;
  if (Shell("command -v desktop-file-validate > /dev/null") != 0) {
    GTEST_SKIP() << "desktop-file-validate is not installed (Debian package desktop-file-utils)";
  }
  EXPECT_EQ(Shell("desktop-file-validate '" + entry + "'"), 0);
}

}  // namespace
