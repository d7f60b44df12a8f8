// The collision half of a step: the search for the collision that is due, and its impulse.
#pragma once

struct EarliestPair;

/// Reference form of the step's collision search: every pair, in loop order. Performs the
/// collision due within 0.001 (if any) and leaves the step's flight time in MinCollTime.
void CollisionStep();

/// Performs the collision of molecules I and J at their current positions (CollisionCount
/// + 1, the impulse with the divisor Diameter squared) and sets MinCollTime to StepTimeMax.
void CollidePair(int I, int J);

/// End of a fast search that found the earliest pair of the step (or that none is earlier
/// than StepTimeMax): performs its collision if it is due within 0.001, otherwise sets
/// MinCollTime to its time, never above StepTimeMax as a 32-bit float. Leaves exactly what
/// CollisionStep leaves: the molecule CollisionStep's scan picks is the pair's lower one,
/// and its partner the pair's higher one (see EarliestPair).
void FinishCollisionSearch(const EarliestPair& earliest);
