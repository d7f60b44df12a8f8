// The one simulation step shared by the calculation run and the animation view.
#pragma once

/// First half of a step: the collision search and the step count. The caller then advances
/// every molecule with AdvanceMolecule(i, SimState.MinCollTime), in ascending order (the
/// animation draws around each advance), and calls FinishStep.
void BeginStep();

/// Second half of a step: StepNumber clamped to NumSteps and, at every hundredth step that
/// has a history slot (1..min(NumSteps / 100, 1000)), SampleHistory. Returns the slot just
/// sampled, or 0.
int FinishStep();

/// A whole step without pictures: BeginStep, every AdvanceMolecule, FinishStep.
int SimulationStep();
