// Test support: runs hardspheres-headless in a fresh working folder and finds its screenshots.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "tests/support/image.h"
#include "tests/support/test_files.h"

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

/// Text of a configuration file in the program's own format (CR LF, 23-character reals).
std::string ConfigText(int molecules, double density, double diameter, int steps);

/// Runs the program in dir (created with FreshDir) with the script; config, when not empty,
/// is written first as dir/tirvak.cfg. Shots go to dir/shots.
Run RunIn(const std::string& dir, const std::string& script, const std::string& config);
/// RunIn as the unprivileged user of tests/support/child.h: as root, where permission bits
/// stop no write, the program runs as nobody/nogroup through setpriv, on dir and all in it
/// handed to that user first; run by anyone else, it runs as that user.
Run RunUnprivilegedIn(const std::string& dir, const std::string& script,
                      const std::string& config);
/// RunIn on a FreshDir.
Run RunScript(const std::string& script, const std::string& config);

/// Script lines that close the author window and choose "Accidental", reaching the menu.
inline const std::string ToMenu = "key Enter\nkey a\n";
/// Script lines that leave the program from the menu through the exit confirmation.
inline const std::string Quit = "key x\nkey y\n";
/// The settings most tests start from: 100 molecules, density 0.5, diameter 0.1, 2000 steps,
/// in the program's own format.
inline std::string DefaultConfig() {
  return "100\r\n 5.00000000000000E-0001\r\n 1.00000000000000E-0001\r\n2000\r\n";
}
/// Runs one of the program's tools (an executable path) with the arguments (shell words) in
/// dir, standard input empty; out and err hold what it wrote, exitCode its exit code (dir is
/// left as the tool left it).
Run RunTool(const std::string& dir, const std::string& executable, const std::string& args);

/// Loads shot NAME of the run and fails the test when it is missing.
Image ExpectShot(const Run& run, const std::string& name);

/// The long options ("--out") a text names: a tool's --help, or its man page, whose roff
/// writes each "-" as "\\-". A man page checked against --help this way cannot drift from the
/// one definition of the command line.
std::set<std::string> LongOptionsIn(const std::string& text);

/// The cells of one line of the lab's CSV files (no quoting there), split at each comma; a
/// trailing comma gives a last, empty cell. A CR at the end stays in the last cell.
std::vector<std::string> CsvCells(const std::string& line);

}  // namespace harness
