// Cost of an animation step (collision search, flight and the drawing of every disc with
// its counters) against a step of the calculation run, on the in-memory screen, unpaced.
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
constexpr int32_t Steps = 100099;  // the largest count with history slots

bool SetUp(benchmark::State& state) {
  RandomSeed = 0;
  if (SetUpExperiment(Molecules, 0.5, 0.1, Steps, PlacementMode::Accidental) != PlacementResult::Placed) {
    state.SkipWithError("placement found no room");
    return false;
  }
  return true;
}

// A long benchmark must not reach the last step, where the count would stop growing.
void KeepCounting() {
  if (SimState.StepNumber >= Steps - 1) SimState.StepNumber = 0;
}

void BM_CalcRunStep(benchmark::State& state) {
  if (!SetUp(state)) return;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SimulationStep());
    KeepCounting();
  }
  state.counters["collisions"] = SimState.CollisionCount;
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

BENCHMARK(BM_CalcRunStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageViewStep)->Unit(benchmark::kMicrosecond);
