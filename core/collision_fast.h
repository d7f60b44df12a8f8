// The forms of the step's collision search. Every form leaves exactly what CollisionStep
// leaves (the same CollTime entries, the same collision pair, velocities and MinCollTime,
// bit for bit); the fast ones examine only the pairs that can meet within the step.
#pragma once

/// Which form of the collision search a step uses.
enum class CollisionSearch {
  Reference,       ///< CollisionStep itself: every pair, in loop order
  Auto,            ///< the quickest of the fast forms for the state at hand
  NeighbourList,   ///< pairs near each other, kept over steps (the grid if it cannot apply)
  Grid,            ///< a cell grid over the actual coordinates (all pairs if it cannot apply)
  AllPairsScalar,  ///< every pair, one at a time (portable)
  AllPairsAvx2,    ///< every pair, four at a time (scalar if the processor lacks AVX2)
  AllPairsAvx512,  ///< every pair, eight at a time (scalar if the processor lacks AVX-512F)
};

/// Every form, Reference first: for tables of the benchmarks and the tests.
inline constexpr CollisionSearch AllCollisionSearches[] = {
    CollisionSearch::Reference,      CollisionSearch::Auto,
    CollisionSearch::NeighbourList,  CollisionSearch::Grid,
    CollisionSearch::AllPairsScalar, CollisionSearch::AllPairsAvx2,
    CollisionSearch::AllPairsAvx512,
};

/// The collision search of one step with the given form (Reference calls CollisionStep).
void CollisionStepWith(CollisionSearch search);

/// CollisionStepWith(Auto): CollisionStep with the same results, many times faster.
void CollisionStepFast();

/// The form that the last CollisionStepWith actually used (never Auto; a form the
/// processor lacks shows as the one taken instead).
CollisionSearch LastCollisionSearch();

/// Short name of a form, such as "grid" or "all pairs, AVX2".
const char* CollisionSearchName(CollisionSearch search);

/// Widest vector set the all-pairs search can use here: "avx512", "avx2" or "scalar".
const char* FastVectorLevel();
