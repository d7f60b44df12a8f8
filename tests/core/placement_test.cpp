/*
 * Checks molecule placement by replaying it: ReplayedRoom draws from its own copy of the generator
 * with a plain search over all molecules, and ExpectSameMolecules compares the outcome with
 * SimState, including the final seed. A replay therefore has to start from the seed the program
 * started from and add its molecules in the same order. Other tests check the placed rooms
 * directly, the reset of an earlier experiment, the bounded failure when nothing fits, and the
 * room size.
 */
#include <cmath>
#include <string>
#include <vector>

#include "core/placement.h"
#include "core/scenario.h"
#include "core_fixture.h"

namespace {

// Placement replayed from the generator with plain vectors (index 0 is molecule 1), to
// compare the program's result with draw by draw.
struct ReplayedRoom {
  // Its seed has to equal RandomSeed as it was before the placement, or every later comparison
  // fails.
  ReplayGenerator gen;
  double size = 0;
  double diameter = 0;
  std::vector<double> x, y, vx, vy;
  int rejectedPositions = 0;

  // A distance equal to the diameter is refused, and an empty room accepts any position.
  bool Free(double cx, double cy) const {
    for (size_t j = 0; j < x.size(); ++j) {
      const double dx = cx - x[j];
      const double dy = cy - y[j];
      if (std::sqrt(dx * dx + dy * dy) <= diameter) return false;
    }
    return true;
  }
  // Both limits are exclusive: (0.9995, 0) passes, while (1, 0) is refused.
  static bool GoodSpeed(double a, double b) {
    const double s = std::sqrt(a * a + b * b);
    return s > 0.999 && s < 1.0;
  }
  // A refused position costs two draws and a refused velocity two more; the velocity is drawn only
  // once the position is settled. The search has no bound, so it may be used only where a free
  // position can be found.
  void AddScattered() {
    // Each draw has its own statement, since C++ leaves the order of evaluation of function
    // arguments open and a swap would exchange X and Y.
    double cx = gen.Next() * size;
    double cy = gen.Next() * size;
    while (!Free(cx, cy)) {
      ++rejectedPositions;
      cx = gen.Next() * size;
      cy = gen.Next() * size;
    }
    double a = gen.Next() * 2.0 - 1.0;
    double b = gen.Next() * 2.0 - 1.0;
    while (!GoodSpeed(a, b)) {
      a = gen.Next() * 2.0 - 1.0;
      b = gen.Next() * 2.0 - 1.0;
    }
    x.push_back(cx), y.push_back(cy), vx.push_back(a), vy.push_back(b);
  }
  // X is fixed by the side and takes no draw, so a refused candidate costs one draw. The speed is
  // also a single draw, folded to positive and then signed to point into the room: a draw of
  // 0.0002 gives -0.9996, folded to 0.9996, and a molecule on the right gets -0.9996.
  void AddOnLine(bool left) {
    const double cx = left ? 0.0 : size;
    double cy = gen.Next() * size;
    while (!Free(cx, cy)) {
      ++rejectedPositions;
      cy = gen.Next() * size;
    }
    double a = std::fabs(gen.Next() * 2.0 - 1.0);
    while (!GoodSpeed(a, 0)) a = std::fabs(gen.Next() * 2.0 - 1.0);
    x.push_back(cx), y.push_back(cy), vx.push_back(left ? a : -a), vy.push_back(0);
  }
};

// Values must match exactly, not nearly, because both sides are meant to do the same arithmetic on
// the same draws. The count is asserted first, as the loop indexes the replay's vectors by it. The
// seed at the end also reveals surplus draws that left the molecules unchanged.
void ExpectSameMolecules(const ReplayedRoom& r) {
  ASSERT_EQ(static_cast<size_t>(SimState.NumMolecules), r.x.size());
  for (int i = 1; i <= SimState.NumMolecules; ++i) {
    SCOPED_TRACE("molecule " + std::to_string(i));
    EXPECT_EQ(SimState.X[i], r.x[i - 1]);
    EXPECT_EQ(SimState.Y[i], r.y[i - 1]);
    EXPECT_EQ(SimState.Vx[i], r.vx[i - 1]);
    EXPECT_EQ(SimState.Vy[i], r.vy[i - 1]);
  }
  EXPECT_EQ(RandomSeed, r.gen.seed) << "number of draws differs";
}

using PlacementTest = CoreTest;

TEST_F(PlacementTest, AccidentalDrawsInOrderAndContinuesTheSequence) {
  ReplayedRoom r;
  for (int round = 0; round < 2; ++round) {  // the second placement goes on drawing
    ASSERT_EQ(SetUpExperiment(40, 0.8, 0.5, 1000, PlacementMode::Accidental),
              PlacementResult::Placed);
    r.size = SimState.RoomSize;
    r.diameter = 0.5;
    // Only the molecules are cleared; the generator is kept, so the second round matches only if
    // the program also carries its seed on from the first placement.
    r.x.clear(), r.y.clear(), r.vx.clear(), r.vy.clear();
    for (int i = 0; i < 40; ++i) r.AddScattered();
    ExpectSameMolecules(r);
  }
  EXPECT_GT(r.rejectedPositions, 10) << "the case should exercise the redraw of positions";
}

TEST_F(PlacementTest, AccidentalIsTheSameDrawForDrawAtEverySizeAndDiameter) {
  // The placement looks only at the molecules in the cells around a candidate; the replay
  // looks at every molecule. Full and dense rooms, a diameter of a few cells across the room
  // and one far below any cell the room would need.
  struct Case {
    int molecules;
    double density, diameter;
  };
  // The side is sqrt(molecules / density), giving about 44.7, 17.3, 6.3, 20 and 10, so in the last
  // case the diameter is nearly a third of the side.
  for (const Case c : {Case{1000, 0.5, 0.1}, Case{300, 1.0, 0.6}, Case{12, 0.3, 1.2}, Case{200, 0.5, 1e-9},
                       Case{2, 0.02, 3.0}}) {
    SCOPED_TRACE(std::to_string(c.molecules) + " at " + std::to_string(c.diameter));
    RandomSeed = 7;
    ASSERT_EQ(SetUpExperiment(static_cast<int16_t>(c.molecules), c.density, c.diameter, 1000,
                              PlacementMode::Accidental),
              PlacementResult::Placed);
    ReplayedRoom r;
    r.gen.seed = 7;
    r.size = SimState.RoomSize;
    r.diameter = c.diameter;
    for (int i = 0; i < c.molecules; ++i) r.AddScattered();
    ExpectSameMolecules(r);
    // Only the dense case has to show redraws; with a diameter of 1e-9, for example, a refusal is
    // hardly to be expected.
    if (c.density >= 1.0) {
      EXPECT_GT(r.rejectedPositions, 10) << "the case should exercise the redraw of positions";
    }
  }
}

TEST_F(PlacementTest, EdgeLineDrawsInOrder) {
  for (int n : {1, 2, 5, 41}) {
    SCOPED_TRACE("molecules " + std::to_string(n));
    RandomSeed = 0;
    ASSERT_EQ(SetUpExperiment(static_cast<int16_t>(n), 0.5, 0.1, 1000, PlacementMode::EdgeLine),
              PlacementResult::Placed);
    ReplayedRoom r;
    r.size = SimState.RoomSize;
    r.diameter = 0.1;
    // Integer division puts the smaller half on the left: for 5 molecules, 1 and 2 go left and 3
    // to 5 go right; a single molecule goes right.
    for (int i = 1; i <= n; ++i) r.AddOnLine(i <= n / 2);
    ExpectSameMolecules(r);
  }
}

TEST_F(PlacementTest, CandidateExactlyOneDiameterAwayIsRefused) {
  // Three molecules on edge lines of a room of side 10: molecule 3's first candidate lies on
  // the right line with molecule 2. The diameter is made exactly their distance, which the
  // draws before that candidate do not depend on (the lines are 10 apart).
  ReplayedRoom probe;
  // Written as count over density, so that the side comes out bit for bit as the program's, which
  // is asserted below.
  probe.size = std::sqrt(3 / 0.03);
  probe.diameter = 1e-9;
  probe.AddOnLine(true);
  probe.AddOnLine(false);
  // Copying the generator allows a look at the next draw without advancing the probe.
  ReplayGenerator peek = probe.gen;
  const double candidate = peek.Next() * probe.size;
  // Molecule 2 is at index 1. Both lie on the same line, so their distance is just the difference
  // in Y.
  const double diameter = std::fabs(candidate - probe.y[1]);
  ASSERT_GT(diameter, 0.01);
  // Below half the side, the stretch blocked around molecule 2 is shorter than the line, so
  // molecule 3 still finds a free place.
  ASSERT_LT(diameter, probe.size / 2);

  RandomSeed = 0;
  ASSERT_EQ(SetUpExperiment(3, 0.03, diameter, 1000, PlacementMode::EdgeLine),
            PlacementResult::Placed);
  ASSERT_EQ(SimState.RoomSize, probe.size);
  EXPECT_NE(SimState.Y[3], candidate) << "a distance equal to the diameter is not free";
  ReplayedRoom r;
  r.size = probe.size;
  r.diameter = diameter;
  for (int i = 1; i <= 3; ++i) r.AddOnLine(i <= 1);
  ExpectSameMolecules(r);
  EXPECT_GE(r.rejectedPositions, 1);
}

TEST_F(PlacementTest, EdgeLineSplitsOddCountsWithOneMoreOnTheRight) {
  struct Split {
    int molecules;
    int onLeft;
  };
  for (const Split c : {Split{1, 0}, Split{5, 2}, Split{6, 3}}) {
    SCOPED_TRACE("molecules " + std::to_string(c.molecules));
    ASSERT_EQ(SetUpExperiment(static_cast<int16_t>(c.molecules), 0.5, 0.1, 1000,
                              PlacementMode::EdgeLine),
              PlacementResult::Placed);
    for (int i = 1; i <= c.molecules; ++i) {
      const bool left = i <= c.onLeft;
      EXPECT_EQ(SimState.X[i], left ? 0.0 : SimState.RoomSize) << i;
      EXPECT_EQ(SimState.Vy[i], 0.0) << i;
      if (left) {
        EXPECT_GT(SimState.Vx[i], 0.999) << i;
      } else {
        EXPECT_LT(SimState.Vx[i], -0.999) << i;
      }
    }
  }
}

struct ValidCase {
  std::string name;
  PlacementMode mode;
  int molecules;
  double density;
  double diameter;
};

class ValidPlacementTest : public CoreTest, public ::testing::WithParamInterface<ValidCase> {};

TEST_P(ValidPlacementTest, FreePositionsStartingSpeedsAndARecordedStart) {
  // Checks properties that hold for either mode without replaying draws: positions within the
  // walls, speeds strictly between 0.999 and 1, starting velocities recorded in Vx0 and Vy0, and
  // each pair, visited once through j < i, more than a diameter apart.
  const ValidCase& c = GetParam();
  ASSERT_EQ(SetUpExperiment(static_cast<int16_t>(c.molecules), c.density, c.diameter, 500,
                            c.mode),
            PlacementResult::Placed);
  const double L = SimState.RoomSize;
  for (int i = 1; i <= c.molecules; ++i) {
    SCOPED_TRACE("molecule " + std::to_string(i));
    EXPECT_GE(SimState.X[i], 0.0);
    EXPECT_LE(SimState.X[i], L);
    EXPECT_GE(SimState.Y[i], 0.0);
    EXPECT_LE(SimState.Y[i], L);
    const double speed = std::hypot(SimState.Vx[i], SimState.Vy[i]);
    EXPECT_GT(speed, 0.999);
    EXPECT_LT(speed, 1.0);
    EXPECT_EQ(SimState.Vx0[i], SimState.Vx[i]);
    EXPECT_EQ(SimState.Vy0[i], SimState.Vy[i]);
    for (int j = 1; j < i; ++j) {
      ASSERT_GT(std::hypot(SimState.X[i] - SimState.X[j], SimState.Y[i] - SimState.Y[j]),
                c.diameter)
          << "overlaps molecule " << j;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, ValidPlacementTest,
    ::testing::Values(ValidCase{"AccidentalFull", PlacementMode::Accidental, 1000, 0.5, 0.1},
                      ValidCase{"AccidentalDense", PlacementMode::Accidental, 200, 1.0, 0.6},
                      ValidCase{"EdgeLine", PlacementMode::EdgeLine, 100, 0.5, 0.1},
                      ValidCase{"EdgeLineOne", PlacementMode::EdgeLine, 1, 0.5, 0.1}),
    [](const auto& info) { return info.param.name; });

TEST_F(PlacementTest, ResetClearsThePreviousExperiment) {
  SimState.StepNumber = 1234;
  SimState.CollisionCount = 99;
  // Every slot gets a nonzero value first, so a slot the reset skipped would show.
  for (int k = 1; k <= MaxSamples; ++k) {
    SimState.GkxHistory[k] = 1, SimState.GkyHistory[k] = 2, SimState.WkHistory[k] = 3;
  }
  for (int s = 1; s <= DensitySlots; ++s) {
    SimState.PressureCurve[s] = 5, SimState.DensityGrid[s] = 6;
  }
  ResetExperiment();
  EXPECT_EQ(SimState.StepNumber, 0);
  EXPECT_EQ(SimState.CollisionCount, 0);
  for (int k = 1; k <= MaxSamples; ++k) {
    ASSERT_EQ(SimState.GkxHistory[k], 0) << k;
    ASSERT_EQ(SimState.GkyHistory[k], 0) << k;
    ASSERT_EQ(SimState.WkHistory[k], 0) << k;
  }
  for (int s = 1; s <= DensitySlots; ++s) {
    EXPECT_EQ(SimState.PressureCurve[s], 0.0) << s;
    // This allows a few units of rounding, whereas the first and last slots are compared exactly
    // below.
    EXPECT_DOUBLE_EQ(SimState.DensityGrid[s], s * 0.01) << s;
  }
  EXPECT_EQ(SimState.DensityGrid[1], 0.01);
  EXPECT_EQ(SimState.DensityGrid[80], 0.8);
}

// Settings whose second molecule can never be placed: the room side is 0.5 and the
// diameter 1, so no two molecules are ever more than a diameter apart.
struct NoRoomCase {
  std::string name;
  PlacementMode mode;
  int molecules;
  double density;
  // Two for a scattered candidate (X and Y), one on an edge line (Y only).
  int drawsPerCandidate;
};

class NoRoomTest : public CoreTest, public ::testing::WithParamInterface<NoRoomCase> {};

// Compares the seed after the failure with a replay, which pins down both the number of candidates
// tried and that no velocity is drawn for the molecule that found no place.
TEST_P(NoRoomTest, GivesUpAfterTheBoundOfCandidates) {
  const NoRoomCase& c = GetParam();
  EXPECT_EQ(SetUpExperiment(static_cast<int16_t>(c.molecules), c.density, 1.0, 1000, c.mode),
            PlacementResult::NoRoom);
  ASSERT_DOUBLE_EQ(SimState.RoomSize, 0.5);

  // Molecule 1 is placed as usual; molecule 2 then burns exactly the bound of candidates.
  ReplayedRoom r;
  r.size = 0.5;
  r.diameter = 1.0;
  if (c.mode == PlacementMode::Accidental) {
    r.AddScattered();
  } else {
    // True for both edge-line cases: 4 / 2 = 2 and 3 / 2 = 1, so molecule 1 is on the left in
    // each.
    r.AddOnLine(c.molecules / 2 >= 1);
  }
  for (long n = 0; n < MaxPositionAttempts * c.drawsPerCandidate; ++n) r.gen.Next();
  EXPECT_EQ(RandomSeed, r.gen.seed);
}

INSTANTIATE_TEST_SUITE_P(
    TooSmall, NoRoomTest,
    ::testing::Values(NoRoomCase{"Accidental", PlacementMode::Accidental, 2, 8.0, 2},
                      NoRoomCase{"EdgeLineLeft", PlacementMode::EdgeLine, 4, 16.0, 1},
                      NoRoomCase{"EdgeLineRight", PlacementMode::EdgeLine, 3, 12.0, 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(PlacementTest, RoomSizeFollowsCountAndDensity) {
  SetUpRoom(200, 0.5, 0.1, 1000);
  // 200 / 0.5 = 400 has an exact root, so equality can be demanded; 3 / 0.7 below is compared with
  // a rounding allowance.
  EXPECT_EQ(SimState.RoomSize, 20.0);
  EXPECT_EQ(SimState.StepTimeMax, 0.01);
  EXPECT_EQ(SimState.StepNumber, 0);
  SimState.StepTimeMax = 3;
  SetUpRoom(3, 0.7, 0.1, 1000);
  EXPECT_DOUBLE_EQ(SimState.RoomSize, std::sqrt(3 / 0.7));
  EXPECT_EQ(SimState.StepTimeMax, 3) << "a step time already set is kept";
}

}  // namespace
