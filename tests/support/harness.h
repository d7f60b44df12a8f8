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

/// Script lines that close the author window and choose "Accidental", reaching the menu.
inline const std::string ToMenu = "key Enter\nkey a\n";
/// Script lines that leave the program from the menu through the exit confirmation.
inline const std::string Quit = "key x\nkey y\n";
/// The settings most tests start from: 100 molecules, density 0.5, diameter 0.1, 2000 steps,
/// in the program's own format.
inline std::string DefaultConfig() {
  return "100\r\n 5.00000000000000E-0001\r\n 1.00000000000000E-0001\r\n2000\r\n";
}
/// Loads shot NAME of the run and fails the test when it is missing.
Image ExpectShot(const Run& run, const std::string& name);
/// Length of the text at (x, y) in character cells: 1 + the last of the first maxCells cells
/// that holds a pixel of colour c, 0 when none does (blanks inside the text are counted).
int TextCells(const Image& image, int x, int y, int c, int maxCells = 30);

}  // namespace harness
