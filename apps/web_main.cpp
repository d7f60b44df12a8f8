// The program in a browser page. Its working folder is kept in the browser's storage; on the
// first visit it holds only the default configuration.
#include "core/sim_state.h"
#include "io/config_file.h"
#include "ui/device/device.h"
#include "shell/main_loop.h"

int main() {
  if (!FileExists("tirvak.cfg")) {
    // Written by the program's own writer; the program then starts from a fresh state.
    const auto fresh = SimState;
    SimState.NumMolecules = 100;
    SimState.RoomDensity = 0.5;
    SimState.Diameter = 0.1;
    SimState.NumSteps = 2000;
    WriteConfig();
    SimState = fresh;
  }
  device::UseWebBackend();
  return RunProgram();
}
