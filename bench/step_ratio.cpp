// Steps per second of the reference collision search (CollisionStep) and of the fast one
// (CollisionStepFast), measured side by side in the same run from the same states, with
// their ratio; then a whole calculation run of 1000 molecules over 1000 steps with each.
// Every measured stretch is also replayed with the other form to confirm that both end in
// the same state.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "core/collision.h"
#include "core/collision_fast.h"
#include "core/measurements.h"
#include "core/scenario.h"
#include "core/sim_state.h"
#include "core/step.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long each form is timed per setting [s].
constexpr double kMeasureSeconds = 0.4;

// One step as the run loops make it, with the given collision search.
void Step(CollisionSearch search) { SimulationStep(search); }

// A calculation run's step: the step and the pressure sample after it.
void RunStep(CollisionSearch search) {
  Step(search);
  if (SimState.StepNumber >= 1) SamplePressureCurve();
}

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// Steps made per second from the current state for about kMeasureSeconds; steps in count.
double StepsPerSecond(CollisionSearch collide, long& count) {
  count = 0;
  const Clock::time_point start = Clock::now();
  double elapsed = 0;
  do {
    for (int k = 0; k < 10; ++k) Step(collide);
    count += 10;
    elapsed = Seconds(start);
  } while (elapsed < kMeasureSeconds);
  return count / elapsed;
}

bool SameMolecules(const SimStateRecord& a, const SimStateRecord& b) {
  return std::memcmp(&a.X, &b.X, sizeof a.X) == 0 && std::memcmp(&a.Y, &b.Y, sizeof a.Y) == 0 &&
         std::memcmp(&a.Vx, &b.Vx, sizeof a.Vx) == 0 &&
         std::memcmp(&a.Vy, &b.Vy, sizeof a.Vy) == 0 &&
         std::memcmp(&a.CollTime, &b.CollTime, sizeof a.CollTime) == 0 &&
         a.CollisionCount == b.CollisionCount &&
         std::memcmp(&a.MinCollTime, &b.MinCollTime, sizeof a.MinCollTime) == 0;
}

bool Place(int molecules) {
  if (SetUpStandardGas(static_cast<int16_t>(molecules)) != PlacementResult::Placed) {
    std::printf("placement of %d molecules failed\n", molecules);
    return false;
  }
  return true;
}

}  // namespace

int main() {
  std::printf("hardware threads: %u, vector level of the all-pairs search: %s\n",
              std::thread::hardware_concurrency(), FastVectorLevel());
  std::printf("density 0.5, diameter 0.1, Accidental placement, 2000 warm-up steps at "
              "StepTimeMax 0.01\n\n");
  std::printf("%5s %12s %16s %16s %9s  %-20s %s\n", "N", "StepTimeMax", "reference st/s",
              "fast st/s", "ratio", "search", "same state");
  const auto warmed = std::make_unique<SimStateRecord>();
  const auto afterReference = std::make_unique<SimStateRecord>();
  bool allSame = true;
  const int counts[] = {100, 500, 1000};
  const double stepTimes[] = {0.01, 2.01, 20.0};
  for (const int n : counts) {
    if (!Place(n)) return 1;
    SimState.StepTimeMax = 0.01;
    for (int k = 0; k < 2000; ++k) Step(CollisionSearch::Auto);
    *warmed = SimState;
    for (const double stepTime : stepTimes) {
      SimState = *warmed;
      SimState.StepTimeMax = stepTime;
      long referenceSteps = 0, fastSteps = 0;
      const double reference = StepsPerSecond(CollisionSearch::Reference, referenceSteps);
      *afterReference = SimState;

      SimState = *warmed;
      SimState.StepTimeMax = stepTime;
      for (long k = 0; k < referenceSteps; ++k) Step(CollisionSearch::Auto);
      const bool same = SameMolecules(SimState, *afterReference);
      allSame = allSame && same;

      SimState = *warmed;
      SimState.StepTimeMax = stepTime;
      const double fast = StepsPerSecond(CollisionSearch::Auto, fastSteps);
      std::printf("%5d %12.2f %16.0f %16.0f %8.1fx  %-20s %s\n", n, stepTime, reference, fast,
                  fast / reference, CollisionSearchName(LastCollisionSearch()), same ? "yes" : "NO");
    }
  }

  // The all-pairs forms one by one at N = 1000, as machines without AVX-512 (or without
  // AVX2) would run them.
  const CollisionSearch allPairsForms[] = {CollisionSearch::AllPairsAvx2,
                                           CollisionSearch::AllPairsScalar};
  const char* allPairsNames[] = {"all pairs, AVX2", "all pairs, scalar"};
  std::printf("\nN = 1000, forced search:\n");
  for (const double stepTime : {2.01, 20.0}) {
    SimState = *warmed;
    SimState.StepTimeMax = stepTime;
    long referenceSteps = 0, steps = 0;
    const double reference = StepsPerSecond(CollisionSearch::Reference, referenceSteps);
    for (int f = 0; f < 2; ++f) {
      SimState = *warmed;
      SimState.StepTimeMax = stepTime;
      const double rate = StepsPerSecond(allPairsForms[f], steps);
      std::printf("%5d %12.2f %16.0f %16.0f %8.1fx  %-20s\n", 1000, stepTime, reference, rate,
                  rate / reference, allPairsNames[f]);
    }
  }

  // A whole calculation run: 1000 molecules, 1000 steps from a fresh placement.
  double runSeconds[2] = {0, 0};
  const CollisionSearch forms[2] = {CollisionSearch::Reference, CollisionSearch::Auto};
  const auto afterRun = std::make_unique<SimStateRecord>();
  for (int f = 0; f < 2; ++f) {
    if (!Place(1000)) return 1;
    SimState.StepTimeMax = 0.01;
    const Clock::time_point start = Clock::now();
    for (int k = 0; k < 1000; ++k) RunStep(forms[f]);
    runSeconds[f] = Seconds(start);
    if (f == 0) *afterRun = SimState;
  }
  const bool runSame = SameMolecules(SimState, *afterRun);
  allSame = allSame && runSame;
  std::printf("\ncalculation run, 1000 molecules, 1000 steps: reference %.3f s, fast %.4f s, "
              "ratio %.1fx, same state: %s\n",
              runSeconds[0], runSeconds[1], runSeconds[0] / runSeconds[1], runSame ? "yes" : "NO");
  return allSame ? 0 : 2;
}
