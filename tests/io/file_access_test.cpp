// Whole-file reads and replacing writes: the error numbers of their failures.
#include "io/file_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/io/io_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST(FileAccess, ErrorNumbersOfFailures) {
  const std::string dir = harness::FreshDir();
  fs::create_directory(dir + "/folder");
  harness::WriteFile(dir + "/big", std::string(1000, 'x'));
  harness::WriteFile(dir + "/old", "old");

  const struct {
    const char* name;
    int expected;
  } reads[] = {
      {"/none", fileaccess::FileNotFound},
      {"/nodir/none", fileaccess::PathNotFound},
      {"/folder", fileaccess::AccessDenied},
      {"/big", fileaccess::DiskReadError},  // above the limit of 999 bytes below
      {"/old", 0},
  };
  for (const auto& r : reads) {
    std::string bytes = "stale";
    EXPECT_EQ(fileaccess::ReadWholeFile(dir + r.name, bytes, 999), r.expected) << r.name;
    EXPECT_EQ(bytes, r.expected == 0 ? "old" : "") << r.name;
  }

  const struct {
    const char* name;
    int expected;
  } writes[] = {
      {"/nodir/new", fileaccess::PathNotFound},
      {"/folder", fileaccess::AccessDenied},
      {"/old", 0},
  };
  for (const auto& w : writes) {
    EXPECT_EQ(fileaccess::ReplaceFile(dir + w.name, "new"), w.expected) << w.name;
    EXPECT_FALSE(fs::exists(dir + w.name + ".tmp")) << w.name;
  }
  EXPECT_TRUE(fs::is_empty(dir + "/folder"));
  EXPECT_EQ(harness::ReadFile(dir + "/old"), "new");
}

// What stands at a name, after links: only something other than a regular file counts.
TEST(FileAccess, HeldByNonFileTellsFoldersPipesAndDevicesFromFiles) {
  const std::string dir = harness::FreshDir();
  fs::create_directory(dir + "/folder");
  harness::WriteFile(dir + "/file", "x");
  ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
  fs::create_symlink("pipe", dir + "/to-pipe");
  fs::create_symlink("file", dir + "/to-file");
  fs::create_symlink("none", dir + "/dangling");
  const struct {
    std::string name;
    bool held;
  } cases[] = {
      {dir + "/file", false},    {dir + "/none", false},  {dir + "/to-file", false},
      {dir + "/dangling", false}, {dir + "/folder", true}, {dir + "/pipe", true},
      {dir + "/to-pipe", true},   {"/dev/null", true},
  };
  for (const auto& c : cases) {
#ifdef __EMSCRIPTEN__
    // Under node the browser build sees the host's files through an emulation that shows a
    // named pipe as a plain file; the page's own folder holds none.
    if (c.name.find("pipe") != std::string::npos) continue;
#endif
    EXPECT_EQ(fileaccess::HeldByNonFile(c.name), c.held) << c.name;
  }
}

}  // namespace
