// The free flight of a molecule and the periodic wrap that follows it: the second half of
// every step, after the collision search has fixed the flight time.
#pragma once

#include "core/vector_kernels.h"

/// Free flight of molecule i (1-based) for time t [time], then the periodic wrap.
void AdvanceMolecule(int i, double t);

/// Wraps molecule i around the joined edges; x and y are the coordinates just stored.
void WrapPosition(double x, double y, int i);

/// AdvanceMolecule(i, t) for every molecule, with the widest vector set up to `level`: the
/// same bits, as each molecule's flight depends on nothing but its own values.
void AdvanceAllMolecules(double t, VectorLevel level = BestVectorLevel());
