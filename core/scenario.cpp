/*
 * Prepares SimState for a fresh experiment in a fixed order: settings and room side, then cleared
 * counters and histories, then placement, which draws positions within that side.
 */
#include "core/scenario.h"

#include <cmath>

#include "core/sim_state.h"

void DeriveRoomSize() {
  SimStateRecord& s = SimState;
  // 100 molecules at density 0.5 give sqrt(200), a side of about 14.14.
  s.RoomSize = std::sqrt(static_cast<double>(s.NumMolecules) / s.RoomDensity);
}

void SetUpRoom(int16_t molecules, double density, double diameter, int32_t steps) {
  SimStateRecord& s = SimState;
  s.NumMolecules = molecules;
  s.RoomDensity = density;
  s.Diameter = diameter;
  s.NumSteps = steps;
  s.StepNumber = 0;
  DeriveRoomSize();
  // The program sets the step time at start; a record that never had one gets the same.
  if (s.StepTimeMax == 0) s.StepTimeMax = 0.01;
}

PlacementResult SetUpExperiment(int16_t molecules, double density, double diameter,
                                int32_t steps, PlacementMode mode) {
  SetUpRoom(molecules, density, diameter, steps);
  ResetExperiment();
  return PlaceInRoom(mode);
}

PlacementResult SetUpStandardGas(int16_t molecules, int32_t steps) {
  // Clearing record and seed first makes the placement repeat exactly for the same count, whatever
  // ran before.
  SimState = SimStateRecord{};
  RandomSeed = 0;
  return SetUpExperiment(molecules, 0.5, 0.1, steps, PlacementMode::Accidental);
}
