// hardspheres-export FILE.mol [--out DIR]: a saved experiment as CSV files for a spreadsheet,
// the program's own momentum, energy and speed graphs as pictures, and the speed histogram
// against the Maxwell-Boltzmann distribution as a chart for a slide.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "io/data_file.h"
#include "io/export.h"
#include "io/file_access.h"
#include "ui/device/device.h"
#include "ui/screen.h"
#include "ui/shell_state.h"
#include "views/chart.h"
#include "views/graph_view.h"
#include "views/speed_chart.h"

namespace fs = std::filesystem;

namespace {

constexpr int SpeedClasses = 10;  // the speed graph's classes at its start setting

// What --help says after the options: every file the export writes, and what it prints.
constexpr const char* kHelpFooter =
    "Writes into DIR, with FILE the name without .mol:\n"
    "  FILE-history.csv    step, total x and y momentum, kinetic energy: one row per\n"
    "                      sample (every 100th step)\n"
    "  FILE-molecules.csv  index, x, y, vx, vy and speed of every molecule\n"
    "  FILE-speeds.csv     the 10 speed classes of the speed graph (width 0.2, 0 to 2):\n"
    "                      molecules counted, and the number the two-dimensional\n"
    "                      Maxwell-Boltzmann distribution expects at the same mean\n"
    "                      kinetic energy per molecule\n"
    "  FILE-lm.png, FILE-wk.png, FILE-v.png\n"
    "                      the momentum, kinetic energy and speed graphs as the program\n"
    "                      draws them, cut to the graph, each quantity named without a unit\n"
    "                      (the model has none of its own);\n"
    "                      the momentum and energy graphs only when the file holds samples\n"
    "  FILE-speeds-mb.png, FILE-speeds-mb.svg\n"
    "                      the same speed classes as bars with the Maxwell-Boltzmann\n"
    "                      curve over them, axes labelled, for a slide\n"
    "CSV files: a header line, dot decimals, full precision, CR LF line ends.\n"
    "Standard output: a summary (molecules, steps, mean kinetic energy per molecule,\n"
    "momentum and energy at the first and last sample and their drift) to 6 significant\n"
    "digits. A damaged file is refused as the program's Load refuses it; nothing is\n"
    "written then, nor when an output name is held by a folder or a named pipe.\n"
    "Exit code 0 on success, 1 when refused or not written, 2 for usage.";

std::string Reason(const DataFileStatus& status) {
  switch (status.Error) {
    case DataFileError::CannotRead: return "the file cannot be read";
    case DataFileError::EndsEarly: return "the file ends early";
    case DataFileError::Malformed: return "a value is not a number";
    case DataFileError::BadCount: return "the molecule count is outside 1 to 1000";
    case DataFileError::TooManySamples: return "more than 1000 history samples";
    default: return "unusable contents";
  }
}

// The graph itself within the graph area (GraphAreaLeft, GraphAreaTop, ...) it is drawn in: its
// labels span x 8..378 and y 65..357 there; the button strip below (y 385..402) is left out.
constexpr int kCropLeft = 0, kCropTop = 57, kCropRight = 386, kCropBottom = 365;

// The graph, drawn the program's way and cut out of the screen.
std::vector<uint8_t> GraphPicture(const std::string& kind, int& width, int& height) {
  SetGraphViewport();
  GraphView(kind, GraphLabels::Report);
  SetFullViewport();
  width = kCropRight - kCropLeft + 1;
  height = kCropBottom - kCropTop + 1;
  std::vector<uint8_t> picture(static_cast<size_t>(width) * height);
  const uint8_t* screen = device::ScreenPixels();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture[static_cast<size_t>(y) * width + x] =
          screen[static_cast<size_t>(y + GraphAreaTop + kCropTop) * device::ScreenWidth + x +
                 GraphAreaLeft + kCropLeft];
    }
  }
  return picture;
}

// Written as the program writes its own files: whole or not at all, never into a named pipe.
bool WriteFileText(const fs::path& path, const std::string& text) {
  return fileaccess::ReplaceFile(path.string(), text) == 0;
}

// Every file the export writes, by its ending after FILE.
const char* const kOutputs[] = {"-history.csv", "-molecules.csv", "-speeds.csv", "-speeds-mb.svg",
                                "-lm.png",      "-wk.png",        "-v.png",      "-speeds-mb.png"};

}  // namespace

int main(int argc, char** argv) {
  // The one definition of the command line: --help, the man page's options and the parsing
  // all come from here.
  CLI::App app{"A saved hard-spheres experiment as CSV files and pictures for a report or a slide.",
               "hardspheres-export"};
  std::string input;
  std::string outDir;
  app.add_option("FILE.mol", input, "an experiment saved by the program's Save")
      ->required()
      ->type_name("");
  app.add_option("--out", outDir,
                 "the folder DIR to write into, made when missing (default: the folder of FILE.mol)")
      ->type_name("DIR");
  app.footer(kHelpFooter);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "hardspheres-export: " << e.what() << "\n\n" << app.help();
    return 2;
  }

  if (!FileExists(input)) {
    std::cerr << input << ": File doesnot exists!\n";
    return 1;
  }
  DataFileContents contents;
  const DataFileStatus status = ReadDataFileContents(input, contents);
  if (!status.Ok()) {
    std::cerr << input << ": Bad data file ! (" << Reason(status);
    if (status.Line > 0) std::cerr << ", line " << status.Line;
    std::cerr << ")\n";
    return 1;
  }
  CommitDataFile(contents);

  const fs::path source(input);
  const fs::path dir = outDir.empty() ? source.parent_path() : fs::path(outDir);
  const std::string base = source.stem().string();
  const auto target = [&](const std::string& suffix) { return dir / (base + suffix); };

  // An output name taken by something that is not an ordinary file (a folder, a named pipe,
  // which would block the export for ever, a device) is refused before anything is written.
  for (const char* suffix : kOutputs) {
    if (fileaccess::HeldByNonFile(target(suffix).string())) {
      std::cerr << target(suffix).string() << ": not an ordinary file, nothing written\n";
      return 1;
    }
  }

  // The file was read whole above; only now is anything written.
  std::error_code ec;
  if (!dir.empty()) fs::create_directories(dir, ec);
  const chart::Chart speedChart = SpeedHistogramChart(SpeedClasses);
  bool ok = WriteFileText(target("-history.csv"), HistoryCsv()) &&
            WriteFileText(target("-molecules.csv"), MoleculesCsv()) &&
            WriteFileText(target("-speeds.csv"), SpeedsCsv(SpeedClasses)) &&
            WriteFileText(target("-speeds-mb.svg"), chart::Svg(speedChart));

  device::UseHeadlessBackend(std::string(), dir.string());
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  // Without a sample the time graphs would be empty axes with zeros for labels: they are
  // left out, and the summary says why.
  const bool samples = StoredSamples() > 0;
  for (const auto& [kind, suffix] : {std::pair<std::string, std::string>{"Lm", "-lm.png"},
                                     {"Wk", "-wk.png"},
                                     {SpeedGraphName, "-v.png"}}) {
    if (!samples && kind != SpeedGraphName) continue;
    int width = 0, height = 0;
    const std::vector<uint8_t> picture = GraphPicture(kind, width, height);
    ok = ok && device::WriteIndexedPng(target(suffix).string(), picture.data(), width, height);
  }
  ok = ok && chart::SavePng(speedChart, target("-speeds-mb.png").string());
  closegraph();

  if (!ok) {
    std::cerr << "Cannot write into " << (dir.empty() ? fs::path(".") : dir).string() << "\n";
    return 1;
  }
  std::cout << ExportSummary();
  return 0;
}
