// A save into a folder of many files against a save into a folder of few, in the same run:
// a save must not cost time in proportion to the folder's names (it used to list the whole
// folder for leftovers of killed saves at every save).
// Usage: save_ratio [files in the large folder (200000)] [saves of each (400)]
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "io/file_access.h"

namespace {

namespace fs = std::filesystem;

/// A fresh folder holding count empty files.
std::string FolderOf(const std::string& parent, const char* name, long count) {
  const std::string dir = parent + "/" + name;
  fs::create_directory(dir);
  for (long i = 0; i < count; ++i) {
    const std::string file = dir + "/experiment" + std::to_string(i) + ".mol";
    if (FILE* f = std::fopen(file.c_str(), "wb")) std::fclose(f);
  }
  return dir;
}

/// Seconds per save of a small data file into dir, over saves saves.
double SecondsPerSave(const std::string& dir, long saves) {
  const std::string bytes(2000, 'x');
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < saves; ++i) {
    if (fileaccess::ReplaceFile(dir + "/run.mol", bytes) != 0) {
      std::fprintf(stderr, "save into %s failed\n", dir.c_str());
      std::exit(1);
    }
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / saves;
}

}  // namespace

int main(int argc, char** argv) {
  const long files = argc > 1 ? std::atol(argv[1]) : 200000;
  const long saves = argc > 2 ? std::atol(argv[2]) : 400;
  std::string pattern = (fs::temp_directory_path() / "save_ratio.XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const std::string small = FolderOf(pattern, "small", 10);
  const std::string large = FolderOf(pattern, "large", files);
  // Alternating halves, so that a busier moment of the machine falls on both.
  double smallSeconds = 0;
  double largeSeconds = 0;
  for (int half = 0; half < 2; ++half) {
    smallSeconds += SecondsPerSave(small, saves / 2) / 2;
    largeSeconds += SecondsPerSave(large, saves / 2) / 2;
  }
  std::printf("save into a folder of 10 files:      %8.3f ms\n", smallSeconds * 1e3);
  std::printf("save into a folder of %ld files: %8.3f ms\n", files, largeSeconds * 1e3);
  std::printf("ratio large/small: %.2f\n", largeSeconds / smallSeconds);
  fs::remove_all(pattern);
  return 0;
}
