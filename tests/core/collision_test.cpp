#include <string>

#include "core/collision.h"
#include "core/flight.h"
#include "core_fixture.h"

namespace {

// Two discs of diameter 0.1; molecule 1 always starts at the origin.
struct PairCase {
  std::string name;
  double x2, y2;
  double vx1, vy1, vx2, vy2;
  double stepTimeMax;
  bool collides;
  double vx1After, vx2After;  // x velocities after the step (y is unchanged in every case)
  float minCollTime;          // expected flight time, compared to within 4 float ulps
};

float F(double v) { return static_cast<float>(v); }

// 1 + fx with fx rounded to a float, as the impulse is stored.
double PlusImpulse(double v, double fx) { return v + static_cast<double>(F(fx)); }

const PairCase kPairCases[] = {
    {"Contact", 0.1, 0, 1, 0, -1, 0, 0.01, true, -1.0, 1.0, F(0.01)},
    {"JustShortOfContact", 0.1005, 0, 1, 0, -1, 0, 0.01, true, PlusImpulse(1, -2.02005),
     PlusImpulse(-1, 2.02005), F(0.01)},
    {"FarWithShortStep", 0.2, 0, 1, 0, -1, 0, 0.01, false, 1, -1, F(0.01)},
    {"FarWithLongStep", 0.2, 0, 1, 0, -1, 0, 2.01, false, 1, -1, F(0.05)},
    {"DueAtExactlyOneThousandth", 0.102, 0, 1, 0, -1, 0, 0.01, false, 1, -1, F(0.001)},
    {"RecedingOverlap", 0.05, 0, -1, 0, 1, 0, 0.01, false, -1, 1, F(0.01)},
    {"ParallelOverlap", 0.05, 0, 1, 0.5, 1, 0.5, 0.01, false, 1, 1, F(0.01)},
    {"ApproachingOverlap", 0.05, 0, 1, 0, -1, 0, 0.01, true, PlusImpulse(1, -(0.1 / 0.01) * 0.05),
     PlusImpulse(-1, (0.1 / 0.01) * 0.05), F(0.01)},
    {"MissingSideways", 0.1, 0.2, 1, 0, -1, 0, 0.01, false, 1, -1, F(0.01)},
    // Moving across the line of centres (b = 0) is not approaching, overlapping or not.
    {"OverlapMovingAcross", 0.05, 0, 0, 1, 0, -1, 0.01, false, 0, 0, F(0.01)},
    {"ContactMovingAcross", 0.1, 0, 0, 1, 0, -1, 0.01, false, 0, 0, F(0.01)},
    // A pass that just grazes (discriminant exactly 0) touches at x 0.2 later: the time counts.
    {"GrazingPass", 0.2, 0.1, 0, 0, -1, 0, 2.01, false, 0, -1, F(0.2)},
};

class PairCollisionTest : public CoreTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairCollisionTest, PerformsOnlyTheDueCollision) {
  const PairCase& c = GetParam();
  SimState.NumMolecules = 2;
  SimState.Diameter = 0.1;
  SimState.RoomSize = 10;
  SimState.StepTimeMax = c.stepTimeMax;
  PutMolecule(1, 0, 0, c.vx1, c.vy1);
  PutMolecule(2, c.x2, c.y2, c.vx2, c.vy2);

  CollisionStep();

  EXPECT_EQ(SimState.CollisionCount, c.collides ? 1 : 0);
  EXPECT_EQ(SimState.Vx[1], c.vx1After);
  EXPECT_EQ(SimState.Vx[2], c.vx2After);
  EXPECT_EQ(SimState.Vy[1], c.vy1);
  EXPECT_EQ(SimState.Vy[2], c.vy2);
  EXPECT_FLOAT_EQ(SimState.MinCollTime, c.minCollTime);
  if (c.collides) {
    EXPECT_EQ(SimState.MinCollTime, F(c.stepTimeMax));
  }
  // Positions are the flight's business, never the collision's.
  EXPECT_EQ(SimState.X[2], c.x2);
  EXPECT_EQ(SimState.Y[2], c.y2);
}

INSTANTIATE_TEST_SUITE_P(TwoDiscs, PairCollisionTest, ::testing::ValuesIn(kPairCases),
                         [](const auto& info) { return info.param.name; });

using CollisionTest = CoreTest;

void SetUpRoom10(int molecules) {
  SimState.NumMolecules = static_cast<int16_t>(molecules);
  SimState.Diameter = 0.1;
  SimState.RoomSize = 10;
  SimState.StepTimeMax = 0.01;
}

TEST_F(CollisionTest, SingleMoleculeOnlyFlies) {
  SetUpRoom10(1);
  PutMolecule(1, 5, 5, 0.6, 0.7);
  CollisionStep();
  EXPECT_EQ(SimState.CollisionCount, 0);
  EXPECT_EQ(SimState.MinCollTime, F(0.01));
  EXPECT_EQ(SimState.Vx[1], 0.6);
}

TEST_F(CollisionTest, DiscsAcrossTheJoinedEdgeDoNotMeet) {
  SetUpRoom10(2);
  SimState.StepTimeMax = 20;
  // Through the joined edge they are 0.02 + 0.1 apart and closing at speed 2.
  PutMolecule(1, 0.01, 3, -1, 0);
  PutMolecule(2, 9.99 + 0.1, 3, 1, 0);
  CollisionStep();
  EXPECT_EQ(SimState.CollisionCount, 0);
  EXPECT_EQ(SimState.MinCollTime, F(20));
}

TEST_F(CollisionTest, EarliestOfSeveralDuePairsIsTheOnlyOnePerformed) {
  SetUpRoom10(4);
  // Pair (1,2) is due in 0.00025, pair (3,4) touches now.
  PutMolecule(1, 0, 0, 1, 0);
  PutMolecule(2, 0.1005, 0, -1, 0);
  PutMolecule(3, 0, 5, 1, 0);
  PutMolecule(4, 0.1, 5, -1, 0);
  CollisionStep();
  EXPECT_EQ(SimState.CollisionCount, 1);
  EXPECT_EQ(SimState.Vx[1], 1);
  EXPECT_EQ(SimState.Vx[2], -1);
  EXPECT_EQ(SimState.Vx[3], -1);
  EXPECT_EQ(SimState.Vx[4], 1);
}

TEST_F(CollisionTest, EqualTimesGoToTheLowestIndex) {
  SetUpRoom10(4);
  // Two identical contacts, translated in y by an exact amount.
  PutMolecule(1, 0, 0, 1, 0);
  PutMolecule(2, 0.1, 0, -1, 0);
  PutMolecule(3, 0, 4, 1, 0);
  PutMolecule(4, 0.1, 4, -1, 0);
  CollisionStep();
  EXPECT_EQ(SimState.CollisionCount, 1);
  EXPECT_EQ(SimState.Vx[1], -1);
  EXPECT_EQ(SimState.Vx[2], 1);
  EXPECT_EQ(SimState.Vx[3], 1);
  EXPECT_EQ(SimState.Vx[4], -1);
}

TEST_F(CollisionTest, EqualTimesOfOneMoleculeGoToThePairMetFirst) {
  SetUpRoom10(3);
  // Molecule 1 at rest is touched now from both sides; pair (1,2) is examined first.
  PutMolecule(1, 0, 0, 0, 0);
  PutMolecule(2, 0.1, 0, -1, 0);
  PutMolecule(3, -0.1, 0, 1, 0);
  CollisionStep();
  EXPECT_EQ(SimState.CollisionCount, 1);
  EXPECT_EQ(SimState.Vx[1], -1);
  EXPECT_EQ(SimState.Vx[2], 0);
  EXPECT_EQ(SimState.Vx[3], 1);
}

TEST_F(CollisionTest, CollidesWithTheEarliestPartnerNotTheLastExamined) {
  SetUpRoom10(3);
  // Molecule 1 at rest: 2 reaches it in 0.1, 3 touches it now from above.
  PutMolecule(1, 0, 0, 0, 0);
  PutMolecule(2, 0.2, 0, -1, 0);
  PutMolecule(3, 0, 0.1, 0, -1);
  CollisionStep();
  EXPECT_EQ(SimState.CollisionCount, 1);
  EXPECT_EQ(SimState.Vy[1], -1);
  EXPECT_EQ(SimState.Vy[3], 0);
  EXPECT_EQ(SimState.Vx[2], -1);
  EXPECT_EQ(SimState.Vx[1], 0);
}

TEST_F(CollisionTest, StepEndsAtTheNextPredictedCollision) {
  SetUpRoom10(2);
  SimState.StepTimeMax = 20;
  PutMolecule(1, 0, 0, 1, 0);
  PutMolecule(2, 0.2, 0, -1, 0);
  CollisionStep();
  ASSERT_EQ(SimState.CollisionCount, 0);
  for (int i = 1; i <= 2; ++i) AdvanceMolecule(i, SimState.MinCollTime);
  // Now in contact (to float rounding of the flight time): the next step collides them.
  CollisionStep();
  EXPECT_EQ(SimState.CollisionCount, 1);
  EXPECT_NEAR(SimState.Vx[1], -1, 1e-6);
  EXPECT_NEAR(SimState.Vx[2], 1, 1e-6);
  EXPECT_EQ(SimState.MinCollTime, F(20));
}

}  // namespace
