// Measurements taken from the state of the molecules.
#pragma once

/// Stores total momentum and kinetic energy in history slot StepNumber / 100.
void SampleHistory();
/// Pressure from the velocity changes since placement; only the first term when
/// StepNumber is 0.
double ComputePressure();
/// Stores ComputePressure x 10000 in the slots whose density lies within 0.01 of RoomDensity.
void SamplePressureCurve();

#include <cstdint>

/// What a calculation run keeps between its pressure samples: the sum of the velocity
/// changes and the collision count it was taken at.
struct PressureMemo {
  bool taken = false;      ///< a sum was taken
  int32_t collisions = 0;  ///< CollisionCount when it was taken
  double changeSum = 0;    ///< [length/time]
};

/// SamplePressureCurve for a run in which nothing but its collisions changes the velocities
/// (a StepRun): the sum of the changes is taken again only after a collision, the same bits.
void SamplePressureCurve(PressureMemo& memo);
