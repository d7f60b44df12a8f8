// The program on the in-memory screen, driven by a script: hardspheres-headless [--shots DIR] SCRIPT
// SCRIPT "-" reads the script from standard input.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "ui/device/device.h"
#include "shell/main_loop.h"

int main(int argc, char** argv) {
  std::string shots = ".";
  std::string scriptPath;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--shots" && a + 1 < argc) {
      // Stepping past the folder name here keeps the next round from taking it for the script; a
      // later --shots replaces an earlier one.
      shots = argv[++a];
    } else if (scriptPath.empty()) {
      scriptPath = arg;
    } else {
      // A second script name empties the first, so "a.txt b.txt" ends in the usage text and status
      // 2.
      scriptPath.clear();
      break;
    }
  }
  if (scriptPath.empty()) {
    std::cerr << "usage: hardspheres-headless [--shots DIR] SCRIPT   (SCRIPT - reads standard input)\n";
    return 2;
  }
  std::string script;
  if (scriptPath == "-") {
    // Standard input is read to its end before the program starts.
    script.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) {
      std::cerr << "hardspheres-headless: cannot read script " << scriptPath << "\n";
      return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    script = text.str();
  }
  // RunProgram takes no arguments, so the script and picture folder are handed to the device
  // beforehand.
  device::UseHeadlessBackend(script, shots);
  return RunProgram();
}
