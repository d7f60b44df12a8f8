// Shared pieces of the end-to-end tests of the files and their dialogs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace io_test {

/// Closes the author window and chooses "Accidental": the menu.
inline const std::string kToMenu = "key Enter\nkey a\n";
/// Leaves the program from the menu.
inline const std::string kQuit = "key x\nkey y\n";
/// Opens the constants dialog, saves the current settings into tirvak.cfg and closes it:
/// the file then shows the settings the program holds.
inline const std::string kProbeSettings = "key c\nkey s\nkey Enter\n";

/// The 100 molecules at density 0.5, diameter 0.1, 2000 steps most tests start from, in the
/// program's own format.
inline std::string DefaultConfig() {
  return "100\r\n 5.00000000000000E-0001\r\n 1.00000000000000E-0001\r\n2000\r\n";
}

/// Script lines of a Save ("s") or Load ("l") from the menu with the given name and answer;
/// shot, when given, is taken with the result on the screen; the window is closed with Enter.
inline std::string DataCommand(char command, const std::string& name, const std::string& answer,
                               const std::string& shot = "") {
  std::string s = std::string("key ") + command + "\ntype " + name + "\nkey Enter\ntype " +
                  answer + "\nkey Enter\n";
  if (!shot.empty()) s += "idle 3\nshot " + shot + "\n";
  return s + "key Enter\n";
}

/// Lines of a file ended by CR LF.
inline std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

/// Loads a shot and fails the test when it is missing.
inline harness::Image Shot(const harness::Run& run, const std::string& name) {
  harness::Image image = harness::LoadPng(run.Shot(name));
  EXPECT_TRUE(image.Loaded()) << "shot " << name << " missing; stderr: " << run.err;
  return image;
}

/// Number of 8-pixel character cells, from (x, y) on, up to the last one holding a pixel of
/// colour c (0 when none): the length of a text written there in that colour.
inline int TextCells(const harness::Image& image, int x, int y, int c, int maxCells = 30) {
  if (!image.Loaded()) return -1;
  int n = 0;
  for (int i = 0; i < maxCells && x + 8 * i + 7 < image.width; ++i) {
    if (image.Count(c, x + 8 * i, y, x + 8 * i + 7, y + 7) > 0) n = i + 1;
  }
  return n;
}

}  // namespace io_test
