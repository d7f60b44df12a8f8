// Cost of one whole simulation step (collision search over every pair, flight and wrap).
#include <benchmark/benchmark.h>

#include "core/scenario.h"
#include "core/sim_state.h"
#include "core/step.h"

namespace {

void BM_SimulationStep(benchmark::State& state) {
  RandomSeed = 0;
  // 100 099 steps: the largest count with history slots, so the run never clamps early.
  if (SetUpExperiment(static_cast<int16_t>(state.range(0)), 0.5, 0.1, 100099,
                      PlacementMode::Accidental) != PlacementResult::Placed) {
    state.SkipWithError("placement found no room");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(SimulationStep());
  }
  state.counters["collisions"] = SimState.CollisionCount;
  state.SetItemsProcessed(state.iterations() * state.range(0) * (state.range(0) - 1) / 2);
}

}  // namespace

BENCHMARK(BM_SimulationStep)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);
