// Placement of molecules: the start of a fresh experiment, without any window.
#pragma once

/// How the molecules start.
enum class PlacementMode { Accidental, EdgeLine };

/// Outcome of a placement.
enum class PlacementResult {
  Placed,     ///< every molecule has a free position and a speed in (0.999, 1.0)
  NoRoom,     ///< one molecule was redrawn MaxPositionAttempts times without a free place
};

/// Draws of one molecule's position before placement gives up (see placement.cpp for why).
inline constexpr long MaxPositionAttempts = 1000000;

/// Clears the counters, histories and pressure table of the previous experiment and sets
/// the density grid.
void ResetExperiment();

/// Places NumMolecules molecules in the room of side RoomSize in the given mode and records
/// the starting velocities; on NoRoom the caller must not use the positions.
PlacementResult PlaceInRoom(PlacementMode mode);
