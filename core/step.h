// The one simulation step shared by the calculation run and the animation view.
#pragma once

#include "core/collision_fast.h"
#include "core/flight.h"

/// First half of a step: the collision search (the fast one unless told otherwise) and the
/// step count. The caller then advances every molecule with AdvanceMolecule(i,
/// SimState.MinCollTime), in ascending order (the animation draws around each advance),
/// and calls FinishStep. `scan`: as for CollisionStepWith.
void BeginStep(CollisionSearch search = CollisionSearch::Auto, uint64_t scan = 0);

/// Second half of a step: StepNumber clamped to NumSteps and, at every hundredth step that
/// has a history slot (1..min(NumSteps / 100, 1000)), SampleHistory. Returns the slot just
/// sampled, or 0.
int FinishStep();

/// A whole step without pictures: BeginStep(search), every AdvanceMolecule (with the vector
/// set of the search, the same bits), FinishStep.
int SimulationStep(CollisionSearch search = CollisionSearch::Auto);

/// Steps made one after another with nothing else changing the molecules in between (the
/// calculation run): each step's flight also takes the measures the next step's search needs,
/// so that a step passes over the molecules once instead of three times. Every Step leaves
/// exactly what SimulationStep(search) leaves. A caller that changes the molecules between
/// two steps (placement, a loaded file, the positions themselves) starts a new StepRun.
class StepRun {
 public:
  /// Molecules from which the flight measures for the next search: below, the arrays the
  /// three passes read fit the first-level cache and the one pass gains nothing (measured
  /// with bench/step_ratio: 10 to 20 % slower at 100 molecules, level at 500, 10 % faster at
  /// 1000 at step time 0.01), so the steps are SimulationStep's.
  static constexpr int kFusedFrom = 768;
  /// fusedFrom: the count from which to fuse (the tests fuse at every count).
  explicit StepRun(CollisionSearch search = CollisionSearch::Auto, int fusedFrom = kFusedFrom)
      : search_(search), fusedFrom_(fusedFrom) {}
  /// SimulationStep(search): the slot sampled, or 0.
  int Step();

 private:
  CollisionSearch search_;
  int fusedFrom_;
  uint64_t scan_ = 0;  // token of the last step's flight (0: none yet)
};
