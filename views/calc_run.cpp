#include "views/calc_run.h"

#include <string>

#include "core/collision_fast.h"
#include "core/measurements.h"
#include "core/sim_state.h"
#include "core/step.h"
#include "ui/device/device.h"
#include "ui/device/keys.h"
#include "ui/number_text.h"
#include "ui/shell_state.h"

namespace {

// The report line written after history slot k was sampled.
std::string StatusLine(int k) {
  const SimStateRecord& s = SimState;
  std::string text = " Step Nr. ";
  text += IntText(s.StepNumber);
  text += "/";
  text += IntText(s.NumSteps);
  text += "  Coll.Nr. ";
  text += IntText(s.CollisionCount);
  text += " Wk=";
  text += FixedText(s.WkHistory[k], 2);
  text += " ro ";
  text += FixedText(s.RoomDensity, 2);
  text += " Pq ";
  // The sampled slot implies StepNumber >= 100, so the pressure's mean per step is defined.
  text += FixedText(ComputePressure() * 1000.0, 2);
  text += " Gkx ";
  text += FixedText(s.GkxHistory[k], 2);
  text += "   Esc-exit";
  return text;
}

}  // namespace

void CalcRun() {
  closegraph();
  WriteLine("Calculating of linear momentum [Gkx,Gky] and kinetic energy [Wk]...");
  // Nothing below changes the molecules between two steps, so the steps run as one StepRun.
  StepRun run(RunSearch());
  PressureMemo pressure;
  for (;;) {
    // The shared step: collision, count, flight of every molecule, clamp, history sample.
    const int slot = run.Step();
    // Past the last history slot a run writes nothing, yet it is busy, not waiting.
    device::Working();
    if (slot != 0) WriteLine(StatusLine(slot));

    // Esc is looked at after the step's report, so a line due at this step is never lost.
    ReadWaitingKey();
    if (LastKey == keys::Esc) return;

    if (SimState.StepNumber >= SimState.NumSteps) {
      WriteLine();
      WriteLine("      Press key to continue...");
      // The key stays in the queue: the main loop reads it as its next command.
      while (!KeyPressed()) {
      }
      return;
    }
    // The pressure's mean divides by StepNumber; a count that a data file left at or below 0
    // must not reach it.
    if (SimState.StepNumber >= 1) SamplePressureCurve(pressure);
  }
}
