// What `cmake --install` puts on a machine: the three executables and nothing else of the build,
// the manual with every picture it shows, the manual pages, the desktop entry with its icon
// and the default configuration.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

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
    // A scratch prefix with a space in its name: an install anywhere must work.
    prefix_ = harness::FreshDir() + "/scratch prefix";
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
                           "share/doc/hardspheres/manual.md", "share/doc/hardspheres/manual.html",
                           "share/doc/hardspheres/copyright", "share/doc/hardspheres/changelog.gz",
                           "share/metainfo/org.example.hardspheres.metainfo.xml"}) {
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

/// The paths after each of the marks (such as "](" or "src=\"") in text, up to the closing
/// character (a plain scan: GCC 12 warns inside <regex> when optimising with the sanitizers).
std::vector<std::string> PathsAfter(const std::string& text, const std::string& mark, char close) {
  std::vector<std::string> paths;
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    const size_t start = at + mark.size();
    const size_t end = text.find(close, start);
    if (end != std::string::npos) paths.push_back(text.substr(start, end - start));
  }
  return paths;
}

TEST_F(Installed, ManualShowsOnlyPicturesThatAreInstalled) {
  // The Markdown's pictures ![text](path) and the HTML page's <img src="path">, each with
  // every picture of the other.
  const std::string markdown = harness::ReadFile(Path("share/doc/hardspheres/manual.md"));
  std::vector<std::string> pictures;
  for (size_t at = markdown.find("!["); at != std::string::npos; at = markdown.find("![", at + 2)) {
    const size_t close = markdown.find(']', at + 2);
    if (close == std::string::npos || close + 1 >= markdown.size() || markdown[close + 1] != '(') continue;
    const size_t end = markdown.find(')', close + 2);
    if (end != std::string::npos) pictures.push_back(markdown.substr(close + 2, end - close - 2));
  }
  const std::string html = harness::ReadFile(Path("share/doc/hardspheres/manual.html"));
  const std::vector<std::string> images = PathsAfter(html, "<img src=\"", '"');
  EXPECT_GT(pictures.size(), 5u);
  EXPECT_EQ(images, pictures);
  for (const std::string& path : images) {
    EXPECT_TRUE(fs::is_regular_file(Path("share/doc/hardspheres/" + path))) << path;
  }
}

TEST_F(Installed, ManualPageKeepsTheTables) {
  // CommonMark has no pipe tables; the page shows each as a table, its cells converted.
  const std::string markdown = harness::ReadFile(Path("share/doc/hardspheres/manual.md"));
  const std::string html = harness::ReadFile(Path("share/doc/hardspheres/manual.html"));
  // The line under each table's head, also in an indented table (of a list item).
  size_t tables = 0;
  for (size_t at = markdown.find("|---"); at != std::string::npos; at = markdown.find("|---", at + 1)) {
    const size_t line = markdown.rfind('\n', at);
    if (markdown.find_first_not_of(' ', line + 1) == at) ++tables;
  }
  EXPECT_GT(tables, 0u);
  EXPECT_EQ(PathsAfter(html, "<table>", '<').size(), tables);
  EXPECT_EQ(html.find("|---"), std::string::npos);
  EXPECT_NE(html.find("<td><strong>Constants</strong></td><td><code>c</code></td>"), std::string::npos);
  EXPECT_EQ(html.find("raw HTML omitted"), std::string::npos);
}

TEST_F(Installed, ManualPagesNameTheirExecutablesAndTheInstalledManual) {
  for (const std::string name : {"hardspheres", "hardspheres-export", "hardspheres-lab"}) {
    const std::string page = Path("share/man/man1/" + name + ".1.gz");
    // The page decompresses, and its NAME line starts with the executable's name.
    EXPECT_EQ(Shell("gzip -dc '" + page + "' | grep -q '^" + name + " \\\\- '"), 0) << page;
    // It names the manual where this install put it.
    EXPECT_EQ(Shell("gzip -dc '" + page + "' | grep -qxF '.I " + Path("share/doc/hardspheres/manual.html") + "'"), 0) << page;
    EXPECT_EQ(Shell("gzip -dc '" + page + "' | grep -q '@HS_'"), 1) << page;
  }
  // The program's page names the default configuration of this install.
  EXPECT_EQ(Shell("gzip -dc '" + Path("share/man/man1/hardspheres.1.gz") + "' | grep -qxF '.I " +
                  Path("share/hardspheres/tirvak.cfg") + "'"),
            0);
}

TEST_F(Installed, CompressedFilesAreMadeAsDebianKeepsThem) {
  // gzip -9n: no name and no time stamp in the header (the same bytes at every build), best
  // compression.
  for (const char* file : {"share/man/man1/hardspheres.1.gz", "share/man/man1/hardspheres-export.1.gz",
                           "share/man/man1/hardspheres-lab.1.gz", "share/doc/hardspheres/changelog.gz"}) {
    const std::string bytes = harness::ReadFile(Path(file));
    ASSERT_GT(bytes.size(), 10u) << file;
    EXPECT_EQ(bytes.substr(0, 3), std::string("\x1f\x8b\x08")) << file;
    EXPECT_EQ(bytes[3] & 0x08, 0) << file << ": a file name is stored";
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << file << ": a time stamp is stored";
    EXPECT_EQ(bytes[8], 2) << file << ": not the best compression";
  }
}

TEST_F(Installed, AppStreamMetadataIsValid) {
  const std::string file = Path("share/metainfo/org.example.hardspheres.metainfo.xml");
  const std::string text = harness::ReadFile(file);
  EXPECT_NE(text.find("<launchable type=\"desktop-id\">hardspheres.desktop</launchable>"), std::string::npos);
  EXPECT_NE(text.find("<screenshot type=\"default\">"), std::string::npos);
  if (Shell("command -v appstreamcli > /dev/null") != 0) {
    GTEST_SKIP() << "appstreamcli is not installed (Debian package appstream)";
  }
  EXPECT_EQ(Shell("appstreamcli validate --no-net '" + file + "' > '" + prefix_ + ".appstream' 2>&1"), 0)
      << harness::ReadFile(prefix_ + ".appstream");
}

TEST_F(Installed, ToolsRunFromThePrefix) {
  for (const char* name : {"bin/hardspheres-export", "bin/hardspheres-lab"}) {
    const std::string tool = Path(name);
    EXPECT_EQ(Shell("'" + tool + "' --help > /dev/null"), 0) << tool;
  }
}

/// The command of the line "Exec=sh -c \"COMMAND\"" of a desktop entry's group (the first
/// such line from the group's header), or empty.
std::string ShellCommandOf(const std::string& entry, const std::string& group) {
  const size_t start = entry.find("[" + group + "]\n");
  if (start == std::string::npos) return "";
  const std::string key = "\nExec=";
  const size_t at = entry.find(key, start);
  if (at == std::string::npos) return "";
  const size_t end = entry.find('\n', at + 1);
  return entry.substr(at + key.size(), end - at - key.size());
}

TEST_F(Installed, DesktopEntryIsValidAndNamesThisInstall) {
  const std::string entry = Path("share/applications/hardspheres.desktop");
  const std::string text = harness::ReadFile(entry);
  EXPECT_NE(text.find("\nIcon=hardspheres\n"), std::string::npos);
  // It starts this install's program in a folder of its own with this install's default
  // configuration, and its action opens this install's manual.
  EXPECT_NE(text.find("exec '" + Path("bin/hardspheres") + "'\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("cp '" + Path("share/hardspheres/tirvak.cfg") + "' tirvak.cfg"), std::string::npos) << text;
  EXPECT_EQ(ShellCommandOf(text, "Desktop Action manual"),
            "xdg-open \"" + Path("share/doc/hardspheres/manual.html") + "\"");
  if (Shell("command -v desktop-file-validate > /dev/null") != 0) {
    GTEST_SKIP() << "desktop-file-validate is not installed (Debian package desktop-file-utils)";
  }
  EXPECT_EQ(Shell("desktop-file-validate '" + entry + "'"), 0);
}

TEST_F(Installed, DesktopEntryStartsThisInstallsProgram) {
  // The entry's command run as a launcher runs it: in a fresh home, on SDL's offscreen
  // driver. It must become this install's program, in ~/hardspheres with the default
  // configuration.
  const std::string text = harness::ReadFile(Path("share/applications/hardspheres.desktop"));
  std::string exec = ShellCommandOf(text, "Desktop Entry");
  const std::string head = "sh -c \"";
  ASSERT_EQ(exec.rfind(head, 0), 0u) << exec;
  ASSERT_EQ(exec.back(), '"') << exec;
  exec = exec.substr(head.size(), exec.size() - head.size() - 1);
  const std::string home = prefix_ + ".home";
  fs::create_directories(home);
  harness::WriteFile(home + "/entry.sh", exec + "\n");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::string out = home + "/out.txt";
    if (std::freopen(out.c_str(), "w", stdout) == nullptr || std::freopen(out.c_str(), "a", stderr) == nullptr) _exit(126);
    ::execl("/bin/sh", "sh", (home + "/entry.sh").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The shell execs the program: the same process becomes it.
  const fs::path program = fs::canonical(Path("bin/hardspheres"));
  bool started = false;
  for (int wait = 0; wait < 100 && !started; ++wait) {
    std::error_code ec;
    started = fs::read_symlink("/proc/" + std::to_string(child) + "/exe", ec) == program;
    if (!started) ::usleep(100000);
  }
  int status = 0;
  const bool ended = ::waitpid(child, &status, WNOHANG) == child;
  ::kill(child, SIGKILL);
  if (!ended) ::waitpid(child, &status, 0);
  EXPECT_TRUE(started) << harness::ReadFile(home + "/out.txt");
  EXPECT_FALSE(ended) << "the program ended at once: " << harness::ReadFile(home + "/out.txt");
  EXPECT_EQ(harness::ReadFile(home + "/hardspheres/tirvak.cfg"),
            harness::ReadFile(Path("share/hardspheres/tirvak.cfg")));
}

}  // namespace
