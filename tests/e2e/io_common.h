// Shared pieces of the end-to-end tests of the files and their dialogs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace io_test {

using harness::DefaultConfig;
using harness::TextCells;
/// Opens the constants dialog, saves the current settings into tirvak.cfg and closes it:
/// the file then shows the settings the program holds.
inline const std::string kProbeSettings = "key c\nkey s\nkey Enter\n";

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

}  // namespace io_test
