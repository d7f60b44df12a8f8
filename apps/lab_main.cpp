// hardspheres-lab eos [options]: the equation of state of hard discs measured with the exact
// event-driven model and with the classroom program's own step, set against published
// values. Prints a table and writes eos.csv and eos.png.
//
// The command line is one CLI11 definition: each option's name, default (from EosSettings and
// the few defaults below), range and help are said once, and --help and the man page's check
// (tests/tools/lab_test.cpp) come from it.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/lab/eos.h"
#include "io/lab/eos_report.h"
#include "io/file_access.h"
#include "io/text_file.h"
#include "ui/device/device.h"
#include "views/chart.h"
#include "views/lab/eos_chart.h"

namespace fs = std::filesystem;

namespace {

// What the command line asks for: the settings of every point, the models and packing
// fractions to run, and where the files go. The defaults of the settings are EosSettings's.
struct LabCommand {
  EosSettings settings;
  std::string model = "exact";
  std::vector<LabModel> models = {LabModel::Exact};
  std::string packingList = "0.1,0.2,0.3,0.4,0.5,0.6,0.7";
  std::vector<double> packings;
  std::string outDir = ".";
};

constexpr const char* Description =
    R"(Measures the compressibility factor Z = PA/(NkT) of N equal hard discs (unit mass,
diameter 1) in a periodic square room, from a square lattice at each packing fraction
eta = N pi d^2 / (4 L^2), and sets it beside Henderson's equation of state and published
reference values.)";

constexpr const char* Outputs =
    R"(The table, one row per model and packing fraction:
  Z +- error     1 + sum of d|dv| over the collisions / (2 t N kT), kT = K/(N-1) (the total
                 momentum is zero: 2N-2 degrees of freedom), with the standard error of 20
                 block averages; Henderson  (1 + eta^2/8)/(1 - eta)^2; reference  a
                 published square-box value for the same N (Li et al. 2022: N = 72, 224,
                 870 at 0.65 to 0.73), else the virial series of Clisby & McCoy (infinite
                 N) for eta <= 0.5, else the value of the largest N published
                 (Bernard & Krauth 2011, N = 1048576, at 0.70 to 0.72), marked * when it is
                 not for the run's N; "-" where none is known; (Z-ref)/err  the deviation
                 in combined error bars; energy drift  (E_end - E_start)/E_start; min r/d  the smallest
                 centre distance seen, in diameters.
  While it runs, a progress line on the terminal (standard error) names the model and
  packing fraction at work and how far it is; it is cleared before the table.

eos.csv, one row per model and packing fraction (CR LF line ends):
  model, eta, discs, Z, Z_error, henderson, reference, reference_source, deviation,
  energy_drift, momentum_drift (|P_end - P_start|), min_r_over_d, collisions (measured),
  collisions_per_disc (2 C / N), equilibration_collisions, simulated_time (of the
  measurement), seconds (wall clock of the point), collisions_per_second, steps (classic:
  steps made; exact: calendar events), speed_chi_square, speed_dof, speed_p_value (speeds
  sampled every 10 collisions per disc against the exact distribution of N discs of fixed
  energy and momentum, in 20 classes), speed_samples, seed, complete, reference_error,
  reference_discs (N of the reference, or infinite), reference_kind (same_n, other_n,
  infinite_n).

eos.png: Z against eta with error bars for each model, Henderson's curve and the
reference points, 640 x 480 pixels for a slide.

Exit status: 0 done, 1 the files could not be written, 2 a wrong command line.)";

// A count in plain decimal digits, at most `largest` (no sign, no base prefix, no spaces).
bool ParseCount(std::string_view text, uint64_t largest, uint64_t& value) {
  if (text.empty()) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (largest - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

bool ParseNumber(std::string_view text, int& value) {
  uint64_t count;
  if (!ParseCount(text, INT32_MAX, count)) return false;
  value = static_cast<int>(count);
  return true;
}

bool ParseNumber(std::string_view text, int64_t& value) {
  uint64_t count;
  if (!ParseCount(text, INT64_MAX, count)) return false;
  value = static_cast<int64_t>(count);
  return true;
}

bool ParseNumber(std::string_view text, uint64_t& value) {
  return ParseCount(text, UINT64_MAX, value);
}

// Reals through the program's own exact decimal reading, so a value is the same double on
// every machine.
bool ParseNumber(std::string_view text, double& value) {
  return textfile::ParseReal(text, value) && std::isfinite(value);
}

std::string NumberText(double value) { return textfile::ShortestReal(value); }
template <class T>
std::string NumberText(T value) {
  return std::to_string(value);
}

bool ParsePackings(std::string_view text, std::vector<double>& packings) {
  packings.clear();
  while (true) {
    const size_t comma = text.find(',');
    double eta;
    if (!ParseNumber(text.substr(0, comma), eta)) return false;
    packings.push_back(eta);
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

// Help text broken into lines of at most HelpWidth characters; CLI11 indents each line under
// the option.
constexpr size_t HelpColumn = 24, HelpWidth = 80 - HelpColumn;
std::string Wrap(const std::string& text) {
  std::string out, line;
  size_t from = 0;
  while (from < text.size()) {
    size_t to = text.find(' ', from);
    if (to == std::string::npos) to = text.size();
    const std::string word = text.substr(from, to - from);
    if (!line.empty() && line.size() + 1 + word.size() > HelpWidth) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    from = to + 1;
  }
  return out + line;
}

// A numeric option read by the parsers above (CLI11's own would take "0x10", "-1" for an
// unsigned count, or round a real twice), at least `least`; its default is the value the
// target holds.
template <class T>
CLI::Option* AddNumber(CLI::App& app, const std::string& name, const std::string& type, T& target,
                       T least, const std::string& help) {
  CLI::Option* option = app.add_option_function<std::string>(
      name,
      [&target, name, least](const std::string& text) {
        T value;
        if (!ParseNumber(text, value) || value < least) {
          throw CLI::ValidationError(name, "cannot use '" + text + "'");
        }
        target = value;
      },
      Wrap(help));
  option->type_name(type);
  option->default_str(NumberText(target));
  return option;
}

// The one definition of the command line.
void DefineCommandLine(CLI::App& app, CLI::App& eos, LabCommand& c) {
  app.require_subcommand(1);
  app.get_formatter()->column_width(HelpColumn);
  eos.get_formatter()->column_width(HelpColumn);
  app.set_help_flag("-h,--help", "this text");
  eos.set_help_flag("-h,--help", "this text");
  eos.description(Description);
  eos.footer(Outputs);
  EosSettings& s = c.settings;
  eos.add_option_function<std::string>(
         "--model",
         [&c](const std::string& m) {
           if (m == "exact") {
             c.models = {LabModel::Exact};
           } else if (m == "classic") {
             c.models = {LabModel::Classic};
           } else if (m == "both") {
             c.models = {LabModel::Exact, LabModel::Classic};
           } else {
             throw CLI::ValidationError("--model", "cannot use '" + m + "'");
           }
         },
         Wrap("exact: the event-driven model, collisions done exactly at contact; classic: the "
              "classroom program's own step (one collision a step, then a flight of the step "
              "time 0.01); both: each, from the same start."))
      ->type_name("M")
      ->default_str(c.model);
  AddNumber(eos, "--n", "N", s.Discs, FewestDiscs,
            "number of discs, at least 3 (the classic model holds at most 1000).");
  eos.add_option_function<std::string>(
         "--eta",
         [&c](const std::string& list) {
           if (!ParsePackings(list, c.packings)) {
             throw CLI::ValidationError("--eta", "cannot use '" + list + "'");
           }
         },
         Wrap("packing fractions, comma-separated, each in (0, 0.75]; a room wider than 2048 "
              "diameters (a tiny fraction, or millions of discs) is refused."))
      ->type_name("LIST")
      ->default_str(c.packingList);
  AddNumber(eos, "--collisions", "C", s.Collisions, int64_t{1},
            "collisions measured per point. The classic model flies for the time the exact one "
            "needs for them and counts its own.");
  AddNumber(eos, "--equilibrate", "C", s.EquilibrationPerDisc, 0.0,
            "collisions per disc before measuring.");
  AddNumber(eos, "--seed", "S", s.Seed, uint64_t{0},
            "seed of the starting velocities; a seed gives the same run bit for bit on every "
            "machine.");
  eos.add_option("--out", c.outDir, Wrap("folder for eos.csv and eos.png (. is the current folder)."))
      ->type_name("DIR")
      ->capture_default_str();
}

int Refuse(const std::string& message) {
  std::cerr << "hardspheres-lab: " << message << "\n(hardspheres-lab --help explains the options)\n";
  return 2;
}

// Every point the command asks for must be one the lab can run; the first that is not is
// named.
const char* FirstRefusal(const LabCommand& c, std::string& which) {
  for (double eta : c.packings) {
    for (LabModel model : c.models) {
      EosSettings point = c.settings;
      point.Packing = eta;
      if (const char* why = EosRefusal(model, point)) {
        which = std::string(LabModelName(model)) + " model at eta " + textfile::ShortestReal(eta);
        return why;
      }
    }
  }
  return nullptr;
}

// The progress line: on a terminal only, redrawn in place at most five times a second and
// cleared at the end, so that a long run shows it is working and a short one leaves no trace.
class Progress {
 public:
  Progress() : terminal_(isatty(STDERR_FILENO)) {}
  void Show(const char* model, double eta, double fraction) {
    if (!terminal_) return;
    const auto now = std::chrono::steady_clock::now();
    if (shown_ && now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    std::fprintf(stderr, "\r%-8s eta %.2f  %3.0f%%", model, eta, 100 * fraction);
    std::fflush(stderr);
    shown_ = true;
  }
  void Clear() {
    if (shown_) std::fprintf(stderr, "\r%30s\r", "");
    shown_ = false;
  }

 private:
  bool terminal_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point last_;
};

// The output folder is made before the runs, so that a wrong --out is told at once and not
// after minutes of measuring; so is a name held by something that is no ordinary file.
bool PrepareOutputs(const fs::path& outDir, const std::vector<std::string>& paths) {
  std::error_code ec;
  fs::create_directories(outDir, ec);
  if (!fs::is_directory(outDir, ec)) {
    std::cerr << "hardspheres-lab: cannot make the folder " << outDir.string() << "\n";
    return false;
  }
  for (const std::string& path : paths) {
    if (fileaccess::HeldByNonFile(path)) {
      std::cerr << "hardspheres-lab: " << path << " is not an ordinary file\n";
      return false;
    }
  }
  return true;
}

std::vector<EosResult> RunPoints(const LabCommand& c) {
  std::vector<EosResult> results;
  Progress progress;
  for (double eta : c.packings) {
    for (LabModel model : c.models) {
      EosSettings point = c.settings;
      point.Packing = eta;
      results.push_back(RunEosPoint(model, point, [&](double fraction) {
        progress.Show(LabModelName(model), eta, fraction);
      }));
    }
  }
  progress.Clear();
  return results;
}

// eos.csv and eos.png; false (with the file named) if one could not be written.
bool WriteOutputs(const std::vector<EosResult>& results, const EosSettings& settings,
                  const std::string& outDir, const std::string& csvPath, const std::string& pngPath) {
  const bool csvWritten = fileaccess::ReplaceFile(csvPath, EosCsv(results, settings)) == 0;
  device::UseHeadlessBackend(std::string(), outDir);
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  const bool pngWritten = chart::SavePng(EosChart(results, settings), pngPath);
  closegraph();
  if (!csvWritten) std::cerr << "hardspheres-lab: cannot write " << csvPath << "\n";
  if (!pngWritten) std::cerr << "hardspheres-lab: cannot write " << pngPath << "\n";
  return csvWritten && pngWritten;
}

}  // namespace

int main(int argc, char** argv) {
  LabCommand command;
  ParsePackings(command.packingList, command.packings);
  CLI::App app{"hardspheres-lab: the equation of state of hard discs", "hardspheres-lab"};
  CLI::App* eos = app.add_subcommand("eos", "the equation of state, point by point");
  DefineCommandLine(app, *eos, command);
  // The one command; "hardspheres-lab --help" shows its help too.
  const std::string first = argc > 1 ? argv[1] : "";
  if (first != "eos" && first != "--help" && first != "-h") {
    return Refuse(first.empty() ? "no command; the one command is eos"
                                : "unknown command '" + first + "'; the one command is eos");
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << eos->help("hardspheres-lab");
    return 0;
  } catch (const CLI::ParseError& e) {
    return Refuse(e.what());
  }
  std::string which;
  if (const char* why = FirstRefusal(command, which)) return Refuse(which + ": " + why);

  const fs::path outDir = command.outDir;
  const std::string csvPath = (outDir / "eos.csv").string();
  const std::string pngPath = (outDir / "eos.png").string();
  if (!PrepareOutputs(outDir, {csvPath, pngPath})) return 1;

  const std::vector<EosResult> results = RunPoints(command);
  std::cout << EosTable(results, command.settings);
  if (!WriteOutputs(results, command.settings, outDir.string(), csvPath, pngPath)) return 1;
  std::cout << "\nWrote " << csvPath << " and " << pngPath << "\n";
  return 0;
}
