// Measurements taken from the state of the molecules.
#pragma once

/// Stores total momentum and kinetic energy in history slot StepNumber / 100.
void SampleHistory();
/// Pressure from the velocity changes since placement; only the first term when
/// StepNumber is 0.
double ComputePressure();
/// Stores ComputePressure x 10000 in the slots whose density lies within 0.01 of RoomDensity.
void SamplePressureCurve();
