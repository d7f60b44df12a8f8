/*
 * Makes a step as search, count, flight, then sampling; StepRun passes the token each fused flight
 * returns to the next step's search.
 */
#include "core/step.h"

#include "core/measurements.h"
#include "core/sim_state.h"

void BeginStep(CollisionSearch search, uint64_t scan) {
  CollisionStepWith(search, scan);
  SimState.StepNumber = SimState.StepNumber + 1;
}

int FinishStep() {
  SimStateRecord& s = SimState;
  if (s.StepNumber > s.NumSteps) s.StepNumber = s.NumSteps;
  // Integer division truncates towards zero, as Trunc does; 100 * k cannot overflow
  // because k is at most StepNumber / 100.
  const int32_t k = s.StepNumber / 100;
  const int32_t lastSlot = s.NumSteps / 100;
  // With NumSteps 250, step 200 samples slot 2; step 250 also gives k = 2 but fails the equality
  // and returns 0.
  if (k >= 1 && k <= lastSlot && k <= MaxSamples && s.StepNumber == 100 * k) {
    SampleHistory();
    return k;
  }
  return 0;
}

int SimulationStep(CollisionSearch search) {
  BeginStep(search);
  AdvanceAllMolecules(SimState.MinCollTime, VectorLevelOf(search));
  return FinishStep();
}

int StepRun::Step() {
  if (search_ == CollisionSearch::Reference || SimState.NumMolecules < fusedFrom_) {
    // The plain step's flight yields no token, so an older one is dropped here.
    scan_ = 0;
    return SimulationStep(search_);
  }
  BeginStep(search_, scan_);
  scan_ = AdvanceAndScan(search_, SimState.MinCollTime);
  return FinishStep();
}
