// Ready-made experiments: the settings of a room and a fresh placement in it, without any
// window. Shared by the program's readers, the tests and the benchmarks.
#pragma once

#include <cstdint>

#include "core/placement.h"

/// RoomSize := sqrt(NumMolecules / RoomDensity), the count divided as a real.
void DeriveRoomSize();

/// Sets the four settings, StepNumber 0 and the derived RoomSize; StepTimeMax becomes 0.01
/// if it is still 0.
void SetUpRoom(int16_t molecules, double density, double diameter, int32_t steps);

/// SetUpRoom, ResetExperiment and PlaceInRoom(mode): a fresh experiment.
PlacementResult SetUpExperiment(int16_t molecules, double density, double diameter,
                                int32_t steps, PlacementMode mode);
