// Google Benchmark: one collision of the lab's exact engine, and of the rescan method, at
// 1000 discs (eta 0.5) and at 256 (eta 0.3 and 0.7).
#include <benchmark/benchmark.h>

#include "core/lab/event_discs.h"
#include "core/lab/rescan_discs.h"

namespace {

// Settles the lattice with the event engine: 50 n collisions of two discs each make 100 per disc,
// so n = 1000 runs 50000.
DiscStart Fluid(int n, double eta) {
  DiscStart lattice;
  LatticeStart(n, eta, 1.0, 1, lattice);
  EventDiscs settle(lattice);
  DiscCollision hit;
  for (long c = 0; c < 50L * n; ++c) settle.NextCollision(hit);
  return settle.State();
}

void BM_EventDiscsCollision(benchmark::State& state) {
  // The second argument is eta in hundredths, 50 giving 0.5. Settling happens here, before the
  // timed loop.
  EventDiscs engine(Fluid(static_cast<int>(state.range(0)), state.range(1) / 100.0));
  DiscCollision hit;
  // The engine's state carries over, so each pass times the next collision of one continuing run.
  for (auto _ : state) {
    engine.NextCollision(hit);
    benchmark::DoNotOptimize(hit);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventDiscsCollision)->Args({1000, 50})->Args({256, 30})->Args({256, 70});

void BM_RescanDiscsCollision(benchmark::State& state) {
  // Prepared by the same event-driven settling, so only the timed method differs.
  RescanDiscs engine(Fluid(static_cast<int>(state.range(0)), state.range(1) / 100.0));
  DiscCollision hit;
  for (auto _ : state) {
    engine.NextCollision(hit);
    benchmark::DoNotOptimize(hit);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RescanDiscsCollision)->Args({1000, 50});

}  // namespace
