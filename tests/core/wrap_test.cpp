/*
 * Checks how a molecule that leaves the room comes back in on the opposite side. The wrap bounds
 * lie half a diameter outside the walls, and a coordinate beyond one moves by one period, room
 * side plus diameter. The same table of cases goes through WrapPosition, one axis at a time, and
 * through AdvanceMolecule, both axes at once. The remaining tests cover the flight itself and a
 * room that shrinks between two advances.
 */
#include <string>

#include "core/flight.h"
#include "core_fixture.h"

namespace {

// Room of side 10, discs of diameter 0.1: the wrap bounds are -0.05 and 10.05.
struct WrapCase {
  std::string name;
  double before;
  double after;
};

// The period is 10 + 0.1 = 10.1. A coordinate exactly on a bound stays, so the comparison is
// strict, and one far out moves a single period even if it is still outside: 25.0 becomes 14.9.
const WrapCase kWrapCases[] = {
    {"PastUpperBound", 10.06, 10.06 - 10.1},
    {"PastLowerBound", -0.06, -0.06 + 10.1},
    {"OnUpperBound", 10 + 0.1 / 2.0, 10 + 0.1 / 2.0},
    {"OnLowerBound", 0 - 0.1 / 2.0, 0 - 0.1 / 2.0},
    {"OnLowerEdge", 0, 0},
    {"OnUpperEdge", 10, 10},
    {"Inside", 4.2, 4.2},
    {"FarOutsideMovesOnePeriod", 25.0, 25.0 - 10.1},
    {"FarBelowMovesOnePeriod", -25.0, -25.0 + 10.1},
};

class WrapTest : public CoreTest, public ::testing::WithParamInterface<WrapCase> {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    SimState.NumMolecules = 1;
    SimState.RoomSize = 10;
    SimState.Diameter = 0.1;
  }
};

TEST_P(WrapTest, EachAxisOnItsOwn) {
  const WrapCase& c = GetParam();
  PutMolecule(1, c.before, 3, 0, 0);
  // The stored value equals the argument here, so a case that does not wrap still finds c.after in
  // the array.
  WrapPosition(c.before, 3, 1);
  EXPECT_DOUBLE_EQ(SimState.X[1], c.after);
  EXPECT_EQ(SimState.Y[1], 3);

  PutMolecule(1, 3, c.before, 0, 0);
  WrapPosition(3, c.before, 1);
  EXPECT_EQ(SimState.X[1], 3);
  EXPECT_DOUBLE_EQ(SimState.Y[1], c.after);
}

TEST_P(WrapTest, AdvanceMoleculeWrapsWhereItLands) {
  const WrapCase& c = GetParam();
  // A flight of length zero lands exactly on the case's coordinate, on both axes at once.
  PutMolecule(1, c.before, c.before, 7, -7);
  AdvanceMolecule(1, 0.0);
  EXPECT_DOUBLE_EQ(SimState.X[1], c.after);
  EXPECT_DOUBLE_EQ(SimState.Y[1], c.after);
}

INSTANTIATE_TEST_SUITE_P(Room10, WrapTest, ::testing::ValuesIn(kWrapCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(CoreTest, WrapLeavesStoredValueWhenArgumentIsInside) {
  // The tests look at the arguments; only a wrapped coordinate is written.
  SimState.NumMolecules = 1;
  SimState.RoomSize = 10;
  SimState.Diameter = 0.1;
  PutMolecule(1, 77, 88, 0, 0);
  WrapPosition(5, 5, 1);
  EXPECT_EQ(SimState.X[1], 77);
  EXPECT_EQ(SimState.Y[1], 88);
}

TEST_F(CoreTest, AdvanceMoleculeFliesByVelocityTimesTime) {
  SimState.NumMolecules = 2;
  SimState.RoomSize = 10;
  SimState.Diameter = 0.1;
  PutMolecule(1, 1, 2, 2, -4);
  PutMolecule(2, 10, 0, 1, -1);  // flies out over the corner
  AdvanceMolecule(1, 0.25);
  AdvanceMolecule(2, 0.25);
  EXPECT_EQ(SimState.X[1], 1.5);
  EXPECT_EQ(SimState.Y[1], 1.0);
  EXPECT_EQ(SimState.Vx[1], 2);
  // 10.25 is beyond 10.05 and becomes 0.15; -0.25 is below -0.05 and becomes 9.85.
  EXPECT_DOUBLE_EQ(SimState.X[2], 10.25 - 10.1);
  EXPECT_DOUBLE_EQ(SimState.Y[2], -0.25 + 10.1);
}

TEST_F(CoreTest, SmallerRoomWrapsAtTheNextAdvance) {
  SimState.NumMolecules = 1;
  SimState.RoomSize = 10;
  SimState.Diameter = 0.1;
  PutMolecule(1, 9.5, 2, 0, 0);
  AdvanceMolecule(1, 0.01);
  EXPECT_EQ(SimState.X[1], 9.5);
  // The bounds follow the current RoomSize: at side 9 the upper one is 9.05 and the period 9.1, so
  // 9.5 lands at 0.4.
  SimState.RoomSize = 9;
  AdvanceMolecule(1, 0.01);
  EXPECT_DOUBLE_EQ(SimState.X[1], 9.5 - 9.1);
  EXPECT_EQ(SimState.Y[1], 2);
}

}  // namespace
