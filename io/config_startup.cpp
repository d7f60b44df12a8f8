#include "io/config_startup.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/scenario.h"
#include "core/sim_state.h"
#include "io/config_file.h"
#include "io/file_access.h"
#include "ui/device/device.h"
#include "ui/number_text.h"
#include "ui/place_window.h"
#include "ui/shell_state.h"

namespace {

/// Start-up ends on values the program cannot work with: one line on the text screen (in
/// the window also in a message box) and exit code 1, as for a missing file.
[[noreturn]] void RefuseConfig(const std::string& message) {
  closegraph();
  EndWithError(1, message);
}

std::string LineLocation(int line) {
  return std::string(ConfigFileName) + " line " + std::to_string(line);
}

/// The values that would overflow the molecule arrays or the histories, or leave placement
/// without room, are refused; everything else is taken as it stands (a count of 1, a step
/// count of 0 or below). Runs on the values as read, before RoomSize is derived from them.
void CheckSettings(const ConfigSettings& c) {
  if (c.NumMolecules < 1 || c.NumMolecules > MaxMolecules) {
    RefuseConfig(LineLocation(c.CountLine) + ": number of molecules " +
                 std::to_string(c.NumMolecules) + " is outside 1 to " +
                 std::to_string(MaxMolecules) + ".");
  }
  // A density so small that the room side overflows is as useless as 0.
  if (!(c.RoomDensity > 0) || !std::isfinite(std::sqrt(c.NumMolecules / c.RoomDensity))) {
    RefuseConfig(LineLocation(c.DensityLine) + ": room density " + FixedText(c.RoomDensity, 3) +
                 " must be a number greater than 0.");
  }
  if (!(c.Diameter >= 0)) {
    RefuseConfig(LineLocation(c.DiameterLine) + ": molecule diameter " +
                 FixedText(c.Diameter, 3) + " must be 0 or more.");
  }
  // Past the last sample a run would write no status lines and Save would fail.
  if (c.NumSteps > MaxSteps) {
    RefuseConfig(LineLocation(c.StepsLine) + ": number of steps " + std::to_string(c.NumSteps) +
                 " is above " + std::to_string(MaxSteps) + " (a run keeps one sample every 100 steps, " +
                 std::to_string(MaxSamples) + " in all).");
  }
}

/// The fit rule of the constants dialog on the derived room.
void CheckRoom() {
  const double diameter = SimState.Diameter;
  const double size = SimState.RoomSize;
  if (!MoleculesFitRoom(SimState.NumMolecules, diameter, size)) {
    RefuseConfig(std::string(ConfigFileName) + ": " + std::to_string(SimState.NumMolecules) +
                 " molecules of diameter " + FixedText(diameter, 3) +
                 " do not fit the room of side " + FixedText(size, 3) +
                 " (count x diameter^2 must be below side^2, count x diameter / 2 below the side).");
  }
}

}  // namespace

void ReadConfig() {
  if (!FileExists(ConfigFileName)) {
    RefuseConfig("Configuration file not exists!");
  }
  std::string bytes;
  const int error = fileaccess::ReadWholeFile(ConfigFileName, bytes, MaxConfigBytes);
  if (const int64_t size = fileaccess::RegularFileSize(ConfigFileName);
      error == fileaccess::DiskReadError && size > static_cast<int64_t>(MaxConfigBytes)) {
    // Not a failing disk: the file is far larger than four lines can be.
    RefuseConfig(std::string(ConfigFileName) + ": " + std::to_string(size) +
                 " bytes is too large for a configuration file (at most " +
                 std::to_string(MaxConfigBytes) + " bytes).");
  }
  if (error != 0) RuntimeError(error, ConfigFileName);

  ConfigSettings settings;
  int malformedLine = 0;
  if (!ParseConfig(bytes, settings, malformedLine)) {
    RuntimeError(ConfigMalformedError, LineLocation(malformedLine));
  }
  SimState.RoomDensity = settings.RoomDensity;
  SimState.Diameter = settings.Diameter;
  SimState.NumSteps = settings.NumSteps;
  SimState.StepNumber = 0;

  CheckSettings(settings);
  SimState.NumMolecules = static_cast<int16_t>(settings.NumMolecules);
  DeriveRoomSize();
  CheckRoom();
  PlaceMolecules();
}
