// Cost of one whole simulation step as the calculation run makes it: the collision search
// of the automatic choice, the flight and wrap of every molecule and the step's end, on the
// standard gas, at each StepTimeMax the animation's controls reach. The reference search,
// the forced forms and their ratios are measured side by side by bench/step_ratio.
#include <benchmark/benchmark.h>

#include "core/scenario.h"
#include "core/sim_state.h"
#include "core/step.h"

namespace {

// Arguments: molecules, StepTimeMax in hundredths.
void BM_SimulationStep(benchmark::State& state) {
  if (SetUpStandardGas(static_cast<int16_t>(state.range(0))) != PlacementResult::Placed) {
    state.SkipWithError("placement found no room");
    return;
  }
  SimState.StepTimeMax = state.range(1) / 100.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SimulationStep());
    // A long benchmark must not reach the last step, where the count would stop growing.
    if (SimState.StepNumber >= SimState.NumSteps - 1) SimState.StepNumber = 0;
  }
  state.counters["collisions"] = SimState.CollisionCount;
  state.SetItemsProcessed(state.iterations() * state.range(0));  // molecules advanced
}

}  // namespace

BENCHMARK(BM_SimulationStep)
    ->ArgNames({"molecules", "step_time_x100"})
    ->ArgsProduct({{100, 500, 1000}, {1, 201, 2000}})
    ->Unit(benchmark::kMicrosecond);
