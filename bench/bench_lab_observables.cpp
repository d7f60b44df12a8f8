// Google Benchmark: what the lab measures in one sampled configuration (4096 discs of a fluid
// at eta 0.7, the configuration of a collision), beside the collisions between two samples
// (ten per disc): the bond orders, the pair distribution near contact and out to 5 d, and the
// snapshot's drawing.
#include <benchmark/benchmark.h>

#include "core/lab/event_discs.h"
#include "core/lab/observables.h"
#include "views/lab/snapshot.h"

namespace {

const DiscStart& Sample() {
  static const DiscStart sample = [] {
    DiscStart lattice;
    LatticeStart(4096, 0.7, 1.0, 1, lattice);
    EventDiscs settle(lattice);
    DiscCollision hit;
    for (long c = 0; c < 50L * 4096; ++c) settle.NextCollision(hit);
    return settle.State();
  }();
  return sample;
}

void BM_LabSampleCollisions(benchmark::State& state) {
  EventDiscs engine(Sample());
  DiscCollision hit;
  for (auto _ : state) {
    for (long c = 0; c < 5L * 4096; ++c) engine.NextCollision(hit);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_LabSampleCollisions)->Unit(benchmark::kMillisecond);

void BM_LabBondOrder(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(LocalBondOrder(Sample(), 6, BondCutoff(Sample())));
}
BENCHMARK(BM_LabBondOrder)->Unit(benchmark::kMillisecond);

// range in hundredths of a diameter, classes
void BM_LabPairDistribution(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        PairCorrelationAtCollision(Sample(), state.range(0) / 100.0, static_cast<int>(state.range(1))));
  }
}
BENCHMARK(BM_LabPairDistribution)->Args({120, 240})->Args({500, 250})->Unit(benchmark::kMillisecond);

void BM_LabSnapshot(benchmark::State& state) {
  const auto psi6 = LocalBondOrder(Sample(), 6, BondCutoff(Sample()));
  for (auto _ : state) benchmark::DoNotOptimize(PhaseSnapshot(Sample(), psi6, "seed 1"));
}
BENCHMARK(BM_LabSnapshot)->Unit(benchmark::kMillisecond);

}  // namespace
