// Ready-made experiments: the settings of a room and a fresh placement in it, without any
// window. Shared by the program's readers, the tests and the benchmarks.
#pragma once

#include <cstdint>

#include "core/placement.h"
#include "core/sim_state.h"

/// RoomSize := sqrt(NumMolecules / RoomDensity), the count divided as a real.
void DeriveRoomSize();

/// Sets the four settings, StepNumber 0 and the derived RoomSize; StepTimeMax becomes 0.01
/// if it is still 0.
void SetUpRoom(int16_t molecules, double density, double diameter, int32_t steps);

/// SetUpRoom, ResetExperiment and PlaceInRoom(mode): a fresh experiment.
PlacementResult SetUpExperiment(int16_t molecules, double density, double diameter,
                                int32_t steps, PlacementMode mode);

/// Steps of the standard gas: the largest count whose every hundredth step has a history
/// slot, so that a long run never stops early.
inline constexpr int32_t StandardGasSteps = MaxSteps;

/// The standard gas of the benchmarks and the long tests, as the program would have it
/// just after start: a zeroed record and generator, then `molecules` molecules placed
/// Accidental at density 0.5 with diameter 0.1, room for `steps` steps, StepTimeMax 0.01.
PlacementResult SetUpStandardGas(int16_t molecules, int32_t steps = StandardGasSteps);
