// hardspheres-export FILE.mol [--out DIR]: a saved experiment as CSV files for a spreadsheet
// and the program's own momentum, energy and speed graphs as pictures.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "io/data_file.h"
#include "io/export.h"
#include "ui/device/device.h"
#include "ui/screen.h"
#include "ui/shell_state.h"
#include "views/graph_view.h"

namespace fs = std::filesystem;

namespace {

constexpr int SpeedClasses = 10;  // the speed graph's classes at its start setting

void Usage() {
  std::cout << "usage: hardspheres-export FILE.mol [--out DIR]\n"
               "Writes FILE-history.csv, FILE-molecules.csv, FILE-speeds.csv and the graphs\n"
               "FILE-lm.png, FILE-wk.png, FILE-v.png into DIR (default: the folder of FILE.mol).\n";
}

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

// The picture area of the graph, cut out of the screen after drawing it the program's way.
std::vector<uint8_t> GraphPicture(const std::string& kind, int& width, int& height) {
  SetGraphViewport();
  GraphView(kind);
  SetFullViewport();
  width = GraphAreaRight - GraphAreaLeft + 1;
  height = GraphAreaBottom - GraphAreaTop + 1;
  std::vector<uint8_t> picture(static_cast<size_t>(width) * height);
  const uint8_t* screen = device::ScreenPixels();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture[static_cast<size_t>(y) * width + x] =
          screen[static_cast<size_t>(y + GraphAreaTop) * device::ScreenWidth + x + GraphAreaLeft];
    }
  }
  return picture;
}

bool WriteFileText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::string input;
  std::string outDir;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    }
    if (arg == "--out" && a + 1 < argc) {
      outDir = argv[++a];
    } else if (input.empty() && arg.rfind("--", 0) != 0) {
      input = arg;
    } else {
      Usage();
      return 2;
    }
  }
  if (input.empty()) {
    Usage();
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

  // Everything is made in memory first, so a refusal above leaves nothing behind.
  const std::string history = HistoryCsv();
  const std::string molecules = MoleculesCsv();
  const std::string speeds = SpeedsCsv(SpeedClasses);

  device::UseHeadlessBackend(std::string(), dir.string());
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  struct Picture {
    std::string suffix;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
  };
  std::vector<Picture> pictures;
  for (const auto& [kind, suffix] : {std::pair<std::string, std::string>{"Lm", "-lm.png"},
                                     {"Wk", "-wk.png"},
                                     {SpeedGraphName, "-v.png"}}) {
    Picture p;
    p.suffix = suffix;
    p.pixels = GraphPicture(kind, p.width, p.height);
    pictures.push_back(std::move(p));
  }
  closegraph();

  std::error_code ec;
  if (!dir.empty()) fs::create_directories(dir, ec);
  bool ok = WriteFileText(target("-history.csv"), history) &&
            WriteFileText(target("-molecules.csv"), molecules) &&
            WriteFileText(target("-speeds.csv"), speeds);
  for (const Picture& p : pictures) {
    ok = ok && device::WriteIndexedPng(target(p.suffix).string(), p.pixels.data(), p.width,
                                       p.height);
  }
  if (!ok) {
    std::cerr << "Cannot write into " << (dir.empty() ? fs::path(".") : dir).string() << "\n";
    return 1;
  }
  std::cout << ExportSummary();
  return 0;
}
