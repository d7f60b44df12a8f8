// Steps per second of the reference collision search and of every fast form, measured side
// by side in the same run from the same states, as ratios against the reference; with the
// floor, a step that only advances the molecules. Then a whole calculation run of 1000
// molecules over 1000 steps, placement included, with the reference step and the fast one.
// Every measured stretch of a fast form is replayed against the reference to confirm that
// both end in the same state; the exit code is 2 if any does not.
//
// Usage: step_ratio [seconds per measurement, default 0.3]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/collision_fast.h"
#include "core/flight.h"
#include "core/measurements.h"
#include "core/scenario.h"
#include "core/sim_state.h"
#include "core/step.h"

namespace {

using Clock = std::chrono::steady_clock;

double MeasureSeconds = 0.3;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// The floor: a step without any collision search, flying every molecule for the step's
// longest time.
void FloorStep() {
  SimState.StepNumber = SimState.StepNumber + 1;
  AdvanceAllMolecules(SimState.StepTimeMax);
  FinishStep();
}

// Steps made per second from the current state for about MeasureSeconds; steps in count.
template <class Step>
double StepsPerSecond(Step step, long& count) {
  count = 0;
  const Clock::time_point start = Clock::now();
  double elapsed = 0;
  do {
    for (int k = 0; k < 10; ++k) step();
    count += 10;
    elapsed = Seconds(start);
  } while (elapsed < MeasureSeconds);
  return count / elapsed;
}

bool SameState(const SimStateRecord& a, const SimStateRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool Place(int molecules) {
  if (SetUpStandardGas(static_cast<int16_t>(molecules)) != PlacementResult::Placed) {
    std::printf("placement of %d molecules failed\n", molecules);
    return false;
  }
  return true;
}

// The columns after the reference: the automatic choice, then each forced form.
const CollisionSearch kColumns[] = {
    CollisionSearch::Auto,           CollisionSearch::NeighbourList,
    CollisionSearch::Grid,           CollisionSearch::Rings,
    CollisionSearch::AllPairsScalar, CollisionSearch::AllPairsSse2,
    CollisionSearch::AllPairsAvx2,   CollisionSearch::AllPairsAvx512,
};
const char* const kColumnNames[] = {"auto", "list", "grid", "rings",
                                    "scalar", "sse2", "avx2", "avx512"};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) MeasureSeconds = std::atof(argv[1]);
  std::printf("vector level: %s; standard gas (density 0.5, diameter 0.1, Accidental), 2000 "
              "warm-up steps at StepTimeMax 0.01; %.2f s per measurement\n",
              FastVectorLevel(), MeasureSeconds);
  std::printf("ratios against the reference; floor: steps/s of advancing alone, and the "
              "automatic step's cost in floors\n\n");
  std::printf("%5s %6s %9s %9s %6s", "N", "tmax", "ref st/s", "floor", "/floor");
  for (const char* name : kColumnNames) std::printf(" %7s", name);
  std::printf("  %-18s %s\n", "auto chose", "same");

  const auto warmed = std::make_unique<SimStateRecord>();
  const auto afterReference = std::make_unique<SimStateRecord>();
  bool allSame = true;
  for (const int n : {100, 500, 1000}) {
    if (!Place(n)) return 1;
    for (int k = 0; k < 2000; ++k) SimulationStep();
    *warmed = SimState;
    for (const double stepTime : {0.01, 2.01, 20.0}) {
      auto start = [&] {
        SimState = *warmed;
        SimState.StepTimeMax = stepTime;
      };
      start();
      long referenceSteps = 0, steps = 0;
      const double reference =
          StepsPerSecond([] { SimulationStep(CollisionSearch::Reference); }, referenceSteps);
      *afterReference = SimState;
      start();
      const double floor = StepsPerSecond(FloorStep, steps);

      double rates[sizeof kColumns / sizeof kColumns[0]];
      bool same = true;
      CollisionSearch chosen = CollisionSearch::Auto;
      for (size_t c = 0; c < sizeof kColumns / sizeof kColumns[0]; ++c) {
        const CollisionSearch search = kColumns[c];
        // As the calculation run makes its steps: one after another, each flight measuring
        // for the next search.
        start();
        StepRun replay(search);
        for (long k = 0; k < referenceSteps; ++k) replay.Step();
        same = same && SameState(SimState, *afterReference);
        start();
        StepRun run(search);
        rates[c] = StepsPerSecond([&run] { run.Step(); }, steps);
        if (search == CollisionSearch::Auto) chosen = LastCollisionSearch();
      }
      allSame = allSame && same;
      std::printf("%5d %6.2f %9.0f %9.0f %6.2f", n, stepTime, reference, floor,
                  floor / rates[0]);
      for (const double rate : rates) std::printf(" %6.1fx", rate / reference);
      std::printf("  %-18s %s\n", CollisionSearchName(chosen), same ? "yes" : "NO");
    }
  }

  // A whole calculation run: placement, then 1000 steps each followed by the pressure sample.
  double runSeconds[2] = {0, 0};
  const CollisionSearch forms[2] = {CollisionSearch::Reference, CollisionSearch::Auto};
  const auto afterRun = std::make_unique<SimStateRecord>();
  for (int f = 0; f < 2; ++f) {
    const Clock::time_point start = Clock::now();
    if (!Place(1000)) return 1;
    StepRun run(forms[f]);
    PressureMemo pressure;
    for (int k = 0; k < 1000; ++k) {
      run.Step();
      SamplePressureCurve(pressure);
    }
    runSeconds[f] = Seconds(start);
    if (f == 0) *afterRun = SimState;
  }
  const bool runSame = SameState(SimState, *afterRun);
  allSame = allSame && runSame;
  const Clock::time_point placeStart = Clock::now();
  Place(1000);
  const double placeSeconds = Seconds(placeStart);
  std::printf("\ncalculation run, 1000 molecules, 1000 steps, placement included: reference "
              "%.3f s, fast %.4f s (placement %.4f s), ratio %.1fx, same state: %s\n",
              runSeconds[0], runSeconds[1], placeSeconds, runSeconds[0] / runSeconds[1],
              runSame ? "yes" : "NO");
  return allSame ? 0 : 2;
}
