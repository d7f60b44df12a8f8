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
#include "core/vector_kernels.h"

#include <vector>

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

// The flight that measures for the next search alone, on the standard gas at 0.01 with every
// molecule watched from where it started: with the velocities' half of the bounds, or with
// the centres only (the velocities' maxima kept by the caller). Arguments: molecules, vector
// level (0 scalar .. 3 AVX-512, capped to the processor's), centres only.
void BM_FlightScan(benchmark::State& state) {
  if (SetUpStandardGas(static_cast<int16_t>(state.range(0))) != PlacementResult::Placed) {
    state.SkipWithError("placement found no room");
    return;
  }
  const VectorKernels& kernels = KernelsAt(static_cast<VectorLevel>(state.range(1)));
  const bool centres = state.range(2) != 0;
  const int n = SimState.NumMolecules;
  std::vector<double> x0(SimState.X.Data(), SimState.X.Data() + n);
  std::vector<double> y0(SimState.Y.Data(), SimState.Y.Data() + n);
  std::vector<int> at(MaxMolecules);
  std::vector<double> d2(MaxMolecules);
  for (auto _ : state) {
    AnchorWatch watch;
    watch.x0 = x0.data();
    watch.y0 = y0.data();
    watch.within2 = 1e30;  // none beyond: the test only
    watch.at = at.data();
    watch.d2 = d2.data();
    watch.capacity = MaxMolecules;
    MoleculeBounds box{1e300, -1e300, 1e300, -1e300, 0, 0, true};
    const int done = centres ? kernels.advanceScanCentres(SimState, 0.01, box, watch)
                             : kernels.advanceScan(SimState, 0.01, box, watch);
    AdvanceScanFrom(SimState, done + 1, 0.01, box, watch);
    benchmark::DoNotOptimize(box);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_FlightScan)
    ->ArgNames({"molecules", "level", "centres"})
    ->ArgsProduct({{1000}, {1, 3}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimulationStep)
    ->ArgNames({"molecules", "step_time_x100"})
    ->ArgsProduct({{100, 500, 1000}, {1, 201, 2000}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepRun)
    ->ArgNames({"molecules", "step_time_x100"})
    ->ArgsProduct({{100, 500, 1000}, {1, 201, 2000}})
    ->Unit(benchmark::kMicrosecond);
