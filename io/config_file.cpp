#include "io/config_file.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/scenario.h"
#include "core/sim_state.h"
#include "io/file_access.h"
#include "io/text_file.h"
#include "ui/device/device.h"
#include "ui/number_text.h"
#include "ui/place_window.h"
#include "ui/shell_state.h"

namespace {

constexpr const char* kConfigName = "tirvak.cfg";
/// The file holds four short lines; anything far larger is not a configuration file.
constexpr size_t kMaxConfigBytes = size_t{1} << 20;

/// Start-up ends on values the program cannot work with: one line on the text screen and
/// exit code 1, as for a missing file.
[[noreturn]] void RefuseConfig(const std::string& message) {
  closegraph();
  WriteLine(message);
  std::exit(1);
}

std::string LineLocation(int line) {
  return std::string(kConfigName) + " line " + std::to_string(line);
}

/// The values that would overflow the molecule arrays or leave placement without room are
/// refused; everything else is taken as it stands (a count of 1, any step count). Runs on
/// the values as read, before RoomSize is derived from them.
void CheckSettings(int32_t count, int countLine, double density, int densityLine,
                   double diameter, int diameterLine) {
  if (count < 1 || count > MaxMolecules) {
    RefuseConfig(LineLocation(countLine) + ": number of molecules " + std::to_string(count) +
                 " is outside 1 to " + std::to_string(MaxMolecules) + ".");
  }
  // A density so small that the room side overflows is as useless as 0.
  if (!(density > 0) || !std::isfinite(std::sqrt(count / density))) {
    RefuseConfig(LineLocation(densityLine) + ": room density " + FixedText(density, 3) +
                 " must be a number greater than 0.");
  }
  if (!(diameter >= 0)) {
    RefuseConfig(LineLocation(diameterLine) + ": molecule diameter " + FixedText(diameter, 3) +
                 " must be 0 or more.");
  }
}

/// The two fit rules of the constants dialog on the derived room: all squares of side
/// Diameter smaller than the room, and half of the molecules side by side shorter than its
/// side (the edge line puts half of them along one edge).
void CheckRoom() {
  const double n = SimState.NumMolecules;
  const double diameter = SimState.Diameter;
  const double size = SimState.RoomSize;
  if (!(n * (diameter * diameter) < size * size) || !(n * diameter / 2 < size)) {
    RefuseConfig(std::string(kConfigName) + ": " + std::to_string(SimState.NumMolecules) +
                 " molecules of diameter " + FixedText(diameter, 3) +
                 " do not fit the room of side " + FixedText(size, 3) +
                 " (count x diameter^2 must be below side^2, count x diameter / 2 below the side).");
  }
}

}  // namespace

void ReadConfig() {
  if (!FileExists(kConfigName)) {
    RefuseConfig("Configuration file not exists!");
  }
  std::string bytes;
  const int error = fileaccess::ReadWholeFile(kConfigName, bytes, kMaxConfigBytes);
  if (error != 0) RuntimeError(error, kConfigName);

  textfile::TextReader reader(bytes);
  auto check = [&reader](textfile::ReadStatus status) {
    if (status == textfile::ReadStatus::Malformed) RuntimeError(106, LineLocation(reader.ValueLine()));
  };
  // The count is read at full width and narrowed only once it is known to fit.
  int32_t count = 0;
  check(reader.ReadInteger(count));
  const int countLine = reader.ValueLine();
  check(reader.ReadReal(SimState.RoomDensity));
  const int densityLine = reader.ValueLine();
  check(reader.ReadReal(SimState.Diameter));
  const int diameterLine = reader.ValueLine();
  check(reader.ReadInteger(SimState.NumSteps));
  SimState.StepNumber = 0;

  CheckSettings(count, countLine, SimState.RoomDensity, densityLine, SimState.Diameter,
                diameterLine);
  SimState.NumMolecules = static_cast<int16_t>(count);
  DeriveRoomSize();
  CheckRoom();
  PlaceMolecules();
}

bool WriteConfig() {
  std::string text;
  text += textfile::FormatInteger(SimState.NumMolecules);
  text += textfile::LineEnd;
  text += textfile::FormatReal(SimState.RoomDensity);
  text += textfile::LineEnd;
  text += textfile::FormatReal(SimState.Diameter);
  text += textfile::LineEnd;
  text += textfile::FormatInteger(SimState.NumSteps);
  text += textfile::LineEnd;
  return fileaccess::ReplaceFile(kConfigName, text) == 0;
}
