// Test support: runs hardspheres-headless in a fresh working folder and reads its screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace harness {

/// Result of one run of the program.
struct Run {
  int exitCode = -1;      ///< exit code of the program (or 128 + signal)
  std::string out;        ///< standard output: every text-screen line
  std::string err;        ///< standard error
  std::string dir;        ///< the working folder (tirvak.cfg, data files, shots/)
  /// Path of screenshot NAME taken by "shot NAME".
  std::string Shot(const std::string& name) const { return dir + "/shots/" + name + ".png"; }
};

/// A fresh empty working folder under the build tree, named after the current test.
std::string FreshDir();
/// Writes a file (binary, exactly the bytes given).
void WriteFile(const std::string& path, const std::string& bytes);
/// Reads a whole file; empty when missing.
std::string ReadFile(const std::string& path);
/// Text of a configuration file in the program's own format (CR LF, 23-character reals).
std::string ConfigText(int molecules, double density, double diameter, int steps);

/// Runs the program in dir (created with FreshDir) with the script; config, when not empty,
/// is written first as dir/tirvak.cfg. Shots go to dir/shots.
Run RunIn(const std::string& dir, const std::string& script, const std::string& config);
/// RunIn on a FreshDir.
Run RunScript(const std::string& script, const std::string& config);

/// A screenshot: 640x480 palette indices.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  bool Loaded() const { return width > 0; }
  /// Colour number at screen pixel (x, y).
  int At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  /// Number of pixels of colour c in the inclusive rectangle.
  int Count(int c, int x1, int y1, int x2, int y2) const;
};

/// Loads an indexed PNG written by the harness (pixel values are colour numbers).
Image LoadPng(const std::string& path);

}  // namespace harness
