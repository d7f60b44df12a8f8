// Fast form of the step's collision search. It leaves exactly what CollisionStep leaves (the
// same CollTime entries, the same collision pair, velocities and MinCollTime, bit for bit)
// but examines only the pairs that can meet within the step.
#pragma once

#include "core/collision.h"  // AdvanceMolecule and the reference CollisionStep

/// How the fast search finds the candidate pairs.
enum class FastSearch {
  Auto,            ///< the quickest of the others for the state at hand
  NeighbourList,   ///< pairs near each other, kept over steps (the grid if it cannot apply)
  Grid,            ///< a cell grid over the actual coordinates (all pairs if it cannot apply)
  AllPairsScalar,  ///< every pair, one at a time (portable)
  AllPairsAvx2,    ///< every pair, four at a time (scalar if the processor lacks AVX2)
  AllPairsAvx512,  ///< every pair, eight at a time (scalar if the processor lacks AVX-512F)
};

/// CollisionStep with the same results, many times faster; the run loops call this one.
void CollisionStepFast();

/// CollisionStepFast with the given search (the exactness tests drive each one).
void CollisionStepFastWith(FastSearch search);

/// The search that CollisionStepFast chose in its last call (never Auto).
FastSearch LastFastSearch();

/// Widest vector set the all-pairs search can use here: "avx512", "avx2" or "scalar".
const char* FastVectorLevel();
