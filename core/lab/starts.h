// Starts of the lab's discs besides the square lattice of LatticeStart (core/lab/event_discs.h).
#pragma once

#include <cstdint>

#include "core/lab/event_discs.h"

/// Triangular-lattice start of n discs of diameter d at packing fraction eta in the square
/// room of that fraction: an even number of rows (so the lattice closes across the joined
/// edges), odd rows shifted by half a spacing, the rows and columns chosen so that the
/// lattice is as near to equilateral as the square room lets it be, and the first n sites
/// filled from the bottom (the last row may have holes). The velocities are those that
/// LatticeStart draws for the seed (kT = 1, zero total momentum). Returns false, leaving
/// `start` untouched, when neighbours would touch (eta near close packing, 0.9069), or the
/// room is narrower than EventDiscs::SmallestSide(d) or wider than LargestSide(d).
bool TriangularStart(int n, double eta, double diameter, uint64_t seed, DiscStart& start);
