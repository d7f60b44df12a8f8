#include "tests/support/harness.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace harness {

namespace {

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

}  // namespace

std::string FreshDir() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "no-test";
  for (char& c : name) {
    if (c == '/' || c == ' ') c = '_';
  }
  const fs::path dir = fs::path(HS_TEST_WORK_DIR) / name;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir / "shots");
  return dir.string();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ConfigText(int molecules, double density, double diameter, int steps) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%d\r\n%.17g\r\n%.17g\r\n%d\r\n", molecules, density,
                diameter, steps);
  return buffer;
}

Run RunIn(const std::string& dir, const std::string& script, const std::string& config) {
  Run run;
  run.dir = dir;
  fs::create_directories(fs::path(dir) / "shots");
  if (!config.empty()) WriteFile(dir + "/tirvak.cfg", config);
  const std::string scriptPath = dir + "/script.txt";
  WriteFile(scriptPath, script);
  // A hung program is ended after two minutes; the script's own end exits with 90 earlier.
  const std::string command = "cd " + Quote(dir) + " && timeout -k 5 120 " +
                              Quote(HS_HEADLESS_EXE) + " --shots shots script.txt > stdout.txt" +
                              " 2> stderr.txt < /dev/null";
  const int status = std::system(command.c_str());
  if (status == -1) {
    run.exitCode = -1;
  } else if (WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.exitCode = 128 + WTERMSIG(status);
  }
  run.out = ReadFile(dir + "/stdout.txt");
  run.err = ReadFile(dir + "/stderr.txt");
  return run;
}

Run RunScript(const std::string& script, const std::string& config) {
  return RunIn(FreshDir(), script, config);
}

int Image::Count(int c, int x1, int y1, int x2, int y2) const {
  int n = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (At(x, y) == c) ++n;
    }
  }
  return n;
}

Image LoadPng(const std::string& path) {
  Image image;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return image;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return Image{};
  }
  png_init_io(png, file);
  png_read_info(png, info);
  const int width = static_cast<int>(png_get_image_width(png, info));
  const int height = static_cast<int>(png_get_image_height(png, info));
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return Image{};
  }
  if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
  png_read_update_info(png, info);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * width;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  image.width = width;
  image.height = height;
  image.pixels = std::move(pixels);
  return image;
}

Image ExpectShot(const Run& run, const std::string& name) {
  Image image = LoadPng(run.Shot(name));
  EXPECT_TRUE(image.Loaded()) << "shot " << name << " missing; stderr: " << run.err;
  return image;
}

int TextCells(const Image& image, int x, int y, int c, int maxCells) {
  if (!image.Loaded()) return -1;
  int n = 0;
  for (int i = 0; i < maxCells && x + 8 * i + 7 < image.width; ++i) {
    if (image.Count(c, x + 8 * i, y, x + 8 * i + 7, y + 7) > 0) n = i + 1;
  }
  return n;
}

}  // namespace harness
