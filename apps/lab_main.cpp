// hardspheres-lab eos [options]: the equation of state of hard discs measured with the exact
// event-driven model and with the classroom program's own step, set against published
// values. Prints a table and writes eos.csv and eos.png.
#include <unistd.h>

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

constexpr const char* DefaultPackings = "0.1,0.2,0.3,0.4,0.5,0.6,0.7";

void Help() {
  std::cout <<
R"(usage: hardspheres-lab eos [--model exact|classic|both] [--n N] [--eta 0.1,0.3,0.5,...]
                           [--collisions C] [--equilibrate C] [--seed S] [--out DIR]
       hardspheres-lab --help

Measures the compressibility factor Z = PA/(NkT) of N equal hard discs (unit mass,
diameter 1) in a periodic square room, from a square lattice at each packing fraction
eta = N pi d^2 / (4 L^2), and sets it beside Henderson's equation of state and published
reference values.

Options:
  --model M        exact: the event-driven model, collisions done exactly at contact
                   (default); classic: the classroom program's own step (one collision a
                   step, then a flight of the step time 0.01); both: each, from the same start.
  --n N            number of discs (default 256; the classic model holds at most 1000).
  --eta LIST       packing fractions, comma-separated, each in (0, 0.75]
                   (default 0.1,0.2,0.3,0.4,0.5,0.6,0.7); a room wider than 2048
                   diameters (a tiny fraction, or millions of discs) is refused.
  --collisions C   collisions measured per point (default 200000). The classic model flies
                   for the time the exact one needs for them and counts its own.
  --equilibrate C  collisions per disc before measuring (default 500).
  --seed S         seed of the starting velocities (default 1); a seed gives the same run
                   bit for bit on every machine.
  --out DIR        folder for eos.csv and eos.png (default: the current folder).
  --help           this text.

The table, one row per model and packing fraction:
  Z +- error     1 + sum of d|dv| over the collisions / (2 t N kT), with the standard error
                 of 20 block averages; Henderson  (1 + eta^2/8)/(1 - eta)^2; reference  the
                 virial series of Clisby & McCoy for eta <= 0.5, Bernard & Krauth (or Li et
                 al. for N = 224 and 870) at 0.70, "-" where none is known; (Z-ref)/err  the
                 deviation in error bars; energy drift  (E_end - E_start)/E_start; min r/d
                 the smallest centre distance seen, in diameters.
  While it runs, a progress line on the terminal (standard error) names the model and
  packing fraction at work and how far it is; it is cleared before the table.

eos.csv, one row per model and packing fraction (CR LF line ends):
  model, eta, discs, Z, Z_error, henderson, reference, reference_source, deviation,
  energy_drift, momentum_drift (|P_end - P_start|), min_r_over_d, collisions (measured),
  collisions_per_disc (2 C / N), equilibration_collisions, simulated_time (of the
  measurement), seconds (wall clock of the point), collisions_per_second, steps (classic:
  steps made; exact: calendar events), speed_chi_square, speed_dof, speed_p_value (speeds
  sampled every 10 collisions per disc against 2-D Maxwell-Boltzmann in 20 classes),
  speed_samples, seed, complete.

eos.png: Z against eta with error bars for each model, Henderson's curve and the
reference points, 640 x 480 pixels for a slide.

Exit status: 0 done, 1 the files could not be written, 2 a wrong command line.
)";
}

int Refuse(const std::string& message) {
  std::cerr << "hardspheres-lab: " << message << "\n(hardspheres-lab --help explains the options)\n";
  return 2;
}

// A count in plain decimal digits, at most `largest`.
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

bool ParseNumber(std::string_view text, double& value) {
  return textfile::ParseReal(text, value) && std::isfinite(value);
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

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Refuse("no command; the one command is eos");
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      Help();
      return 0;
    }
  }
  if (args[0] != "eos") return Refuse("unknown command '" + args[0] + "'; the one command is eos");

  EosSettings settings;
  std::vector<LabModel> models = {LabModel::Exact};
  std::vector<double> packings;
  ParsePackings(DefaultPackings, packings);
  fs::path outDir = ".";
  for (size_t a = 1; a < args.size(); ++a) {
    const std::string& option = args[a];
    if (a + 1 >= args.size()) return Refuse("option " + option + " needs a value");
    const std::string& value = args[++a];
    bool ok = true;
    if (option == "--model") {
      if (value == "exact") {
        models = {LabModel::Exact};
      } else if (value == "classic") {
        models = {LabModel::Classic};
      } else if (value == "both") {
        models = {LabModel::Exact, LabModel::Classic};
      } else {
        ok = false;
      }
    } else if (option == "--n") {
      ok = ParseNumber(value, settings.Discs);
    } else if (option == "--eta") {
      ok = ParsePackings(value, packings);
    } else if (option == "--collisions") {
      ok = ParseNumber(value, settings.Collisions);
    } else if (option == "--equilibrate") {
      ok = ParseNumber(value, settings.EquilibrationPerDisc);
    } else if (option == "--seed") {
      ok = ParseNumber(value, settings.Seed);
    } else if (option == "--out") {
      outDir = value;
    } else {
      return Refuse("unknown option " + option);
    }
    if (!ok) return Refuse("cannot use '" + value + "' for " + option);
  }
  for (double eta : packings) {
    for (LabModel model : models) {
      EosSettings point = settings;
      point.Packing = eta;
      if (const char* why = EosRefusal(model, point)) {
        return Refuse(std::string(LabModelName(model)) + " model at eta " + textfile::ShortestReal(eta) +
                      ": " + why);
      }
    }
  }

  // The folder is made before the runs, so that a wrong --out is told at once and not after
  // minutes of measuring.
  std::error_code ec;
  fs::create_directories(outDir, ec);
  if (!fs::is_directory(outDir, ec)) {
    std::cerr << "hardspheres-lab: cannot make the folder " << outDir.string() << "\n";
    return 1;
  }
  const std::string csvPath = (outDir / "eos.csv").string();
  const std::string pngPath = (outDir / "eos.png").string();
  for (const std::string& path : {csvPath, pngPath}) {
    if (fileaccess::HeldByNonFile(path)) {
      std::cerr << "hardspheres-lab: " << path << " is not an ordinary file\n";
      return 1;
    }
  }

  std::vector<EosResult> results;
  Progress progress;
  for (double eta : packings) {
    for (LabModel model : models) {
      EosSettings point = settings;
      point.Packing = eta;
      results.push_back(RunEosPoint(model, point, [&](double fraction) {
        progress.Show(LabModelName(model), eta, fraction);
      }));
    }
  }
  progress.Clear();
  std::cout << EosTable(results, settings);

  const bool csvWritten = fileaccess::ReplaceFile(csvPath, EosCsv(results, settings)) == 0;
  device::UseHeadlessBackend(std::string(), outDir.string());
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  const bool pngWritten = chart::SavePng(EosChart(results, settings), pngPath);
  closegraph();
  if (!csvWritten || !pngWritten) {
    if (!csvWritten) std::cerr << "hardspheres-lab: cannot write " << csvPath << "\n";
    if (!pngWritten) std::cerr << "hardspheres-lab: cannot write " << pngPath << "\n";
    return 1;
  }
  std::cout << "\nWrote " << csvPath << " and " << pngPath << "\n";
  return 0;
}
