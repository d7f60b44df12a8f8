// Cost of an animation step (collision search, flight and the drawing of every disc with
// its counters) on the in-memory screen, unpaced; the same step of the calculation run,
// without the drawing, is BM_SimulationStep/molecules:1000/step_time_x100:1 (bench_step.cpp).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/scenario.h"
#include "core/sim_state.h"
#include "core/step.h"
#include "ui/device/device.h"
#include "views/image_view.h"

namespace {

constexpr int16_t Molecules = 1000;

bool SetUp(benchmark::State& state) {
  if (SetUpStandardGas(Molecules) != PlacementResult::Placed) {
    state.SkipWithError("placement found no room");
    return false;
  }
  return true;
}

// A long benchmark must not reach the last step, where the count would stop growing.
void KeepCounting() {
  if (SimState.StepNumber >= SimState.NumSteps - 1) SimState.StepNumber = 0;
}

void BM_ImageViewStep(benchmark::State& state) {
  if (!SetUp(state)) return;
  // The in-memory screen with nothing scripted; the drawing never polls, so the script's
  // end is never reached.
  static bool started = false;
  if (!started) {
    device::UseHeadlessBackend("", std::filesystem::temp_directory_path().string());
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    started = true;
  }
  setviewport(9, 29, 411, 431, true);
  clearviewport();
  DiscPositions drawn;
  for (auto _ : state) {
    ImageViewStep(drawn);
    benchmark::DoNotOptimize(FinishStep());
    KeepCounting();
  }
  state.counters["collisions"] = SimState.CollisionCount;
}

}  // namespace

BENCHMARK(BM_ImageViewStep)->Unit(benchmark::kMicrosecond);
