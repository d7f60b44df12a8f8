/*
 * Gives each test a working folder named after it and moves whole files in and out unchanged. The
 * root of these folders is settled once per process, on the first FreshDir call.
 */
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#if !defined(__EMSCRIPTEN__)
#include "tests/support/child.h"
#endif

namespace fs = std::filesystem;

namespace harness {

namespace {

/// Where the fresh folders go: the build tree's work folder, or natively one that the
/// unprivileged user of the tests of permissions can reach (tests/support/child.h).
const fs::path& WorkRoot() {
#if defined(__EMSCRIPTEN__)
  static const fs::path root = HS_TEST_WORK_DIR;
#else
  static const fs::path root = [] {
    std::error_code ec;
    fs::create_directories(HS_TEST_WORK_DIR, ec);
    return fs::path(support::ReachableWorkFolder(HS_TEST_WORK_DIR));
  }();
#endif
  return root;
}

}  // namespace

std::string FreshDir(const std::string& given) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = !given.empty() ? given
                     : info         ? std::string(info->test_suite_name()) + "." + info->name()
                                    : "no-test";
  for (char& c : name) {
    // Parameterised tests have slashes in their names, which would nest folders:
    // "Sizes/Grid.Fits/0" becomes "Sizes_Grid.Fits_0".
    if (c == '/' || c == ' ') c = '_';
  }
  const fs::path dir = WorkRoot() / name;
  std::error_code ec;
  // A second call with the same name empties the folder the first one gave. Errors in removing are
  // ignored here, while a failure to create the folder throws.
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  return dir.string();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file and an empty one give the same result.
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace harness
