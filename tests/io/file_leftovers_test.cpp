// Which temporary files of other saves a save clears, and how often it looks for them. The
// file runs natively and under node (the browser build), where every instance of the
// program calls itself process 42 and no other process can be asked after.
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "io/file_access.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

#if defined(__EMSCRIPTEN__)
constexpr bool kBrowser = true;
#else
constexpr bool kBrowser = false;
#endif

/// Plants a temporary file of a save by process pid, last changed hours ago.
std::string Plant(const std::string& dir, const std::string& pid, int hours) {
  const std::string name = dir + "/.x.mol." + pid + ".abcdefgh.hstmp";
  harness::WriteFile(name, "partial");
  const double seconds = static_cast<double>(::time(nullptr) - hours * 3600);
#if defined(__EMSCRIPTEN__)
  // Through node itself: this emscripten's utimensat stores a wrong time.
  EM_ASM({ require('fs').utimesSync(UTF8ToString($0), $1, $1); }, name.c_str(), seconds);
#else
  const struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  ::utimensat(AT_FDCWD, name.c_str(), times, 0);
#endif
  return name;
}

TEST(FileLeftovers, OnlyLeftoversOfEndedSavesAreCleared) {
  const std::string self = std::to_string(::getpid());
  const struct {
    const char* what;
    std::string pid;
    int hours;
    bool keptNative;
    bool keptBrowser;
  } cases[] = {
      // Natively this process's own number is a leftover of one of its earlier saves; in the
      // browser build every instance has it, and a fresh file may be another one's live save.
      {"own number, fresh", self, 0, false, true},
      {"own number, old", self, 2, false, false},
      // A number above any process's: natively an ended process.
      {"ended process, fresh", "4194305", 0, false, true},
      {"ended process, old", "4194305", 2, false, false},
      // Process 1 always runs, however old its file: only the browser build cannot ask.
      {"running process, fresh", "1", 0, true, true},
      {"running process, old", "1", 2, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = harness::FreshDir();
    const std::string planted = Plant(dir, c.pid, c.hours);
    ASSERT_EQ(fileaccess::ReplaceFile(dir + "/x.mol", "experiment"), 0);
    EXPECT_EQ(harness::ReadFile(dir + "/x.mol"), "experiment");
    EXPECT_EQ(fs::exists(fs::symlink_status(planted)), kBrowser ? c.keptBrowser : c.keptNative);
  }
}

// Listing a folder costs time in proportion to its names, so a large folder is looked
// through only on a few saves: a leftover there is cleared after a while, not at every save.
TEST(FileLeftovers, ALargeFolderIsListedOnlyNowAndThen) {
  const std::string dir = harness::FreshDir();
  // Long names make the folder large on disk with few files.
  const std::string stem(200, 'f');
  struct stat info;
  for (int i = 0; i < 20000; ++i) {
    if (i % 50 == 0 && ::stat(dir.c_str(), &info) == 0 && info.st_size > 128 * 1024) break;
    harness::WriteFile(dir + "/" + stem + std::to_string(i), "");
  }
  ASSERT_EQ(::stat(dir.c_str(), &info), 0);
  ASSERT_GT(info.st_size, 128 * 1024) << "the folder did not grow";
  const int saves = 600;
  int cleared = 0;
  for (int i = 0; i < saves; ++i) {
    const std::string planted = Plant(dir, "4194305", 2);
    ASSERT_EQ(fileaccess::ReplaceFile(dir + "/x.mol", "experiment " + std::to_string(i)), 0);
    if (!fs::exists(fs::symlink_status(planted))) ++cleared;
  }
  EXPECT_GT(cleared, 0) << "a leftover in a large folder is cleared now and then";
  EXPECT_LT(cleared, saves / 4) << "a large folder is not listed at every save";
  EXPECT_EQ(harness::ReadFile(dir + "/x.mol"), "experiment " + std::to_string(saves - 1));
}

}  // namespace
