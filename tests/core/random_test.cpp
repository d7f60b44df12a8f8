/*
 * Checks RandomReal against its known first draws, against ReplayGenerator over 200000 draws, and
 * at the seed that yields exactly 1.0.
 */
#include <cstdint>

#include "core_fixture.h"

using RandomTest = CoreTest;

TEST_F(RandomTest, FirstDrawsAfterStart) {
  // State 1 over 2^31; the next state, 134775813 + 1, over 2^31 gives 0.06275988.
  EXPECT_EQ(RandomReal(), 1.0 / 2147483648.0);
  EXPECT_NEAR(RandomReal(), 0.0627598790, 1e-10);
  EXPECT_NEAR(RandomReal(), 0.2779030655, 1e-10);
  EXPECT_NEAR(RandomReal(), 0.4051619302, 1e-10);
}

TEST_F(RandomTest, FollowsTheGeneratorAndStaysInUnitRange) {
  ReplayGenerator replay;
  for (int n = 0; n < 200000; ++n) {
    const double r = RandomReal();
    ASSERT_EQ(r, replay.Next()) << "draw " << n;
    ASSERT_GE(r, 0.0);
    ASSERT_LE(r, 1.0);
  }
}

TEST_F(RandomTest, MostNegativeSeedGivesExactlyOne) {
  // Seed s0 whose successor is 2^31: s0 = (2^31 - 1) * inverse(134775813) mod 2^32.
  uint32_t inverse = 134775813u;  // Newton iteration for the inverse modulo 2^32
  // Any odd number is its own inverse modulo 8, so 3 bits start right and each round doubles them:
  // 6, 12, 24, 48.
  for (int n = 0; n < 5; ++n) inverse *= 2u - 134775813u * inverse;
  ASSERT_EQ(134775813u * inverse, 1u);
  RandomSeed = (2147483648u - 1u) * inverse;
  EXPECT_EQ(RandomReal(), 1.0);
  EXPECT_EQ(RandomSeed, 2147483648u);
}
