// The forms of the step's collision search. Every form leaves what CollisionStep leaves
// (the same collision pair, velocities, CollisionCount and MinCollTime, bit for bit); the
// fast ones look for the earliest pair only and examine only the pairs that can matter.
#pragma once

#include <cstdint>

#include "core/vector_kernels.h"

/// Which form of the collision search a step uses.
enum class CollisionSearch {
  Reference,       ///< CollisionStep itself: every pair, in loop order
  Auto,            ///< the quickest of the fast forms for the state at hand
  NeighbourList,   ///< pairs near each other, kept over steps (the grid if it cannot apply)
  Grid,            ///< a cell grid over the actual coordinates (all pairs if it cannot apply)
  Rings,           ///< pairs in widening rings, from those that can be due now outwards
                   ///< (all pairs if no grid can be laid)
  AllPairsScalar,  ///< every pair, one at a time (portable)
  AllPairsSse2,    ///< every pair, two at a time (scalar where the processor lacks SSE2)
  AllPairsAvx2,    ///< every pair, four at a time (narrower where the processor lacks AVX2)
  AllPairsAvx512,  ///< every pair, eight at a time (narrower without AVX-512F)
};

/// Every form, Reference first: for tables of the benchmarks and the tests.
inline constexpr CollisionSearch AllCollisionSearches[] = {
    CollisionSearch::Reference,      CollisionSearch::Auto,
    CollisionSearch::NeighbourList,  CollisionSearch::Grid,
    CollisionSearch::Rings,          CollisionSearch::AllPairsScalar,
    CollisionSearch::AllPairsSse2,   CollisionSearch::AllPairsAvx2,
    CollisionSearch::AllPairsAvx512,
};

/// The collision search of one step with the given form (Reference calls CollisionStep).
/// `scan`: the token AdvanceAndScan returned for the flight just before, whose measures then
/// replace the search's own scan of the molecules (0: none). Only a caller that changes
/// nothing of the molecules between the two may pass it; the search also checks that no
/// other step came between and that the counts are those the flight left.
void CollisionStepWith(CollisionSearch search, uint64_t scan = 0);

/// AdvanceAllMolecules(t, VectorLevelOf(search)), which also takes in the same pass the
/// measures the next search with this form needs (the box and the speeds, the molecules that
/// moved far from the neighbour list's anchors): the same bits, one pass instead of three.
/// Returns the token for that search.
uint64_t AdvanceAndScan(CollisionSearch search, double t);

/// For the tests: whether the measures the last AdvanceAndScan (with this form) left are
/// those the search's own passes take from the record now. listChecked tells whether the
/// molecules beyond the list's allowance were among them (the list serves and its check
/// would use them).
bool CarriedScanIsFresh(CollisionSearch search, bool& listChecked);

/// CollisionStepWith(Auto): CollisionStep with the same results, many times faster.
void CollisionStepFast();

/// The form that the last CollisionStepWith actually used (never Auto; a form the
/// processor lacks shows as the one taken instead).
CollisionSearch LastCollisionSearch();

/// Short name of a form, such as "grid" or "all pairs, AVX2".
const char* CollisionSearchName(CollisionSearch search);

/// The vector set the rest of a step with this form uses: the one a forced all-pairs form
/// names (as a processor with no wider set would run it), scalar for the reference, the
/// widest the processor has otherwise.
VectorLevel VectorLevelOf(CollisionSearch search);

/// The form the calculation run steps with: the automatic choice, or the reference where the
/// environment variable HS_SEARCH is "reference" (read once), so that a bench command can time
/// the whole program with either (bench/calc_ratio); any other value names nothing.
CollisionSearch RunSearch();

/// Widest vector set the all-pairs search can use here: "avx512", "avx2", "sse2" or "scalar".
const char* FastVectorLevel();
