// The one simulation step shared by the calculation run and the animation view.
#pragma once

#include "core/collision_fast.h"
#include "core/flight.h"

/// First half of a step: the collision search (the fast one unless told otherwise) and the
/// step count. The caller then advances every molecule with AdvanceMolecule(i,
/// SimState.MinCollTime), in ascending order (the animation draws around each advance),
/// and calls FinishStep.
void BeginStep(CollisionSearch search = CollisionSearch::Auto);

/// Second half of a step: StepNumber clamped to NumSteps and, at every hundredth step that
/// has a history slot (1..min(NumSteps / 100, 1000)), SampleHistory. Returns the slot just
/// sampled, or 0.
int FinishStep();

/// A whole step without pictures: BeginStep(search), every AdvanceMolecule (with the vector
/// set of the search, the same bits), FinishStep.
int SimulationStep(CollisionSearch search = CollisionSearch::Auto);
