// Cost of one whole simulation step: the collision search of the automatic choice, the
// flight and wrap of every molecule and the step's end, on the standard gas, at each
// StepTimeMax the animation's controls reach; one step at a time (SimulationStep), and as
// the calculation run makes them, one after another in a StepRun (each flight measuring for
// the next search). The reference search,
// the forced forms and their ratios are measured side by side by bench/step_ratio.
#include <benchmark/benchmark.h>

#include "core/scenario.h"
#include "core/sim_state.h"
#include "core/step.h"

namespace {

// Arguments: molecules, StepTimeMax in hundredths; step() makes one step.
template <class Step>
void MeasureSteps(benchmark::State& state, Step step) {
  if (SetUpStandardGas(static_cast<int16_t>(state.range(0))) != PlacementResult::Placed) {
    state.SkipWithError("placement found no room");
    return;
  }
  SimState.StepTimeMax = state.range(1) / 100.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(step());
    // A long benchmark must not reach the last step, where the count would stop growing
    // (the step number is nothing the flight measures for the next step).
    if (SimState.StepNumber >= SimState.NumSteps - 1) SimState.StepNumber = 0;
  }
  state.counters["collisions"] = SimState.CollisionCount;
  state.SetItemsProcessed(state.iterations() * state.range(0));  // molecules advanced
}

void BM_SimulationStep(benchmark::State& state) {
  MeasureSteps(state, [] { return SimulationStep(); });
}

void BM_StepRun(benchmark::State& state) {
  StepRun run;
  MeasureSteps(state, [&run] { return run.Step(); });
}

}  // namespace

BENCHMARK(BM_SimulationStep)
    ->ArgNames({"molecules", "step_time_x100"})
    ->ArgsProduct({{100, 500, 1000}, {1, 201, 2000}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepRun)
    ->ArgNames({"molecules", "step_time_x100"})
    ->ArgsProduct({{100, 500, 1000}, {1, 201, 2000}})
    ->Unit(benchmark::kMicrosecond);
