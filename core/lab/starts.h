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

/// A start without the order of a lattice: the square lattice at packing fraction
/// min(eta, 0.3), melted for 50 collisions per disc, then compressed to eta by steps of the
/// room as far as the closest pair allows, the gas running half a collision per disc between
/// them (LiveGas::CompressToward). A fluid squeezed faster than it can order, as the
/// Lubachevsky-Stillinger compression gives (which grows the discs during the motion
/// instead). The speeds are scaled back to those of the lattice start of the seed (kinetic
/// energy N, zero momentum). Returns false, leaving `start` untouched, for eta above 0.8
/// (a fluid squeezed so fast jams near 0.84), where the room would be narrower than
/// EventDiscs::SmallestSide(1) or wider than LargestSide(1), or where the compression stalls.
/// Diameter 1.
bool CompressedStart(int n, double eta, uint64_t seed, DiscStart& start);
