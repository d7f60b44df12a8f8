// The cap on the step's vector width: HS_VECTOR names a level, which caps the widest the
// processor has (never widens it), read once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/collision_fast.h"
#include "core/scenario.h"
#include "core/sim_state.h"
#include "core/step.h"
#include "core/vector_kernels.h"

namespace {

TEST(VectorLevel, ANamedLevelCapsTheWidestAndNothingElseDoes) {
  struct Case {
    const char* name;
    VectorLevel widest, expected;
  };
  const Case cases[] = {
      {nullptr, VectorLevel::Avx512, VectorLevel::Avx512},
      {"avx2", VectorLevel::Avx512, VectorLevel::Avx2},
      {"sse2", VectorLevel::Avx512, VectorLevel::Sse2},
      {"scalar", VectorLevel::Avx2, VectorLevel::Scalar},
      {"avx512", VectorLevel::Avx512, VectorLevel::Avx512},
      // A cap never widens.
      {"avx512", VectorLevel::Avx2, VectorLevel::Avx2},
      {"avx2", VectorLevel::Sse2, VectorLevel::Sse2},
      // Unknown names cap nothing.
      {"", VectorLevel::Avx512, VectorLevel::Avx512},
      {"AVX2", VectorLevel::Avx512, VectorLevel::Avx512},
      {"avx", VectorLevel::Avx2, VectorLevel::Avx2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VectorLevelCap(c.name, c.widest), c.expected) << (c.name ? c.name : "(none)");
  }
}

// Run by ctest once per narrower level (CoreAtVectorWidth.*) with HS_VECTOR set; without
// it, only that the processor's widest is taken.
TEST(VectorLevel, TheEnvironmentCapsEveryLoopOfTheStep) {
  const char* cap = std::getenv("HS_VECTOR");
  const VectorLevel best = BestVectorLevel();
  EXPECT_EQ(best, VectorLevelCap(cap, best));
  if (cap != nullptr) {
    EXPECT_EQ(std::string(FastVectorLevel()), VectorLevelName(best));
    EXPECT_LE(best, VectorLevelCap(cap, VectorLevel::Avx512));
    EXPECT_LE(KernelsAt(VectorLevel::Avx512).level, best);
  }
}

// The cost model knows the width: at 100 molecules and step time 2.01 the grid forms beat
// the AVX2 pass over every pair (bench/step_ratio under HS_VECTOR=avx2), so with AVX2 the
// widest the automatic choice takes one of them. Checked where AVX2 is the widest, as in the
// CoreAtVectorWidth.avx2 run.
TEST(VectorLevel, AtAHundredMoleculesAndLongStepsAvx2LeavesAllPairsToTheGrids) {
  if (BestVectorLevel() != VectorLevel::Avx2) GTEST_SKIP() << "AVX2 is not the widest here";
  ASSERT_EQ(SetUpStandardGas(100), PlacementResult::Placed);
  for (int k = 0; k < 2000; ++k) SimulationStep();
  SimState.StepTimeMax = 2.01;
  // Now and then a step goes to all pairs (a form that just failed pauses); most do not.
  int allPairs = 0;
  for (int k = 0; k < 50; ++k) {
    SimulationStep();
    allPairs += LastCollisionSearch() == CollisionSearch::AllPairsAvx2;
  }
  EXPECT_LT(allPairs, 25);
}

}  // namespace
