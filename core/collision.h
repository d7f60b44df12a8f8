// The collision half of a step: the search for the collision that is due, and its impulse.
#pragma once

/// Reference form of the step's collision search: every pair, in loop order. Performs the
/// collision due within 0.001 (if any) and leaves the step's flight time in MinCollTime.
void CollisionStep();

/// End of the collision search: MinCollTime := the earliest CollTime (never above
/// StepTimeMax as a 32-bit float); returns the lowest molecule index that has it, or 0.
int EarliestMolecule();

/// Performs the collision of molecules I and J at their current positions (CollisionCount
/// + 1, the impulse with the divisor Diameter squared) and sets MinCollTime to StepTimeMax.
void CollidePair(int I, int J);
