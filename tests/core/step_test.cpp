/*
 * Drives the end of a step first alone, then through whole steps. FinishStep is called on a
 * prepared StepNumber and must clamp it to NumSteps before it decides whether to sample, and it
 * returns the history slot it filled or 0. The later tests set up a gas and let SimulationStep do
 * the counting, the sampling and the flight.
 */
#include <string>

#include "core/scenario.h"
#include "core/step.h"
#include "core_fixture.h"

namespace {

struct FinishCase {
  std::string name;
  int numSteps;
  int stepBefore;  // StepNumber as the step's first half left it
  int stepAfter;
  int slot;  // slot sampled, 0 for none
};

// The slot is the clamped step over 100: 101 of 100 steps becomes 100 and fills slot 1, while 151
// of 150 becomes 150 and fills none. Step 100000 fills slot 1000, and 100100 would need slot 1001,
// so it is dropped.
const FinishCase kFinishCases[] = {
    {"FirstHundred", 150, 100, 100, 1},
    {"NotAHundred", 150, 149, 149, 0},
    {"LastStepNotAHundred", 150, 150, 150, 0},
    {"ClampedPastTheEnd", 150, 151, 150, 0},
    {"ClampedOntoAHundred", 100, 101, 100, 1},
    {"LastHundred", 300, 300, 300, 3},
    {"LastSlotOfTheHistories", 100099, 100000, 100000, 1000},
    {"TooFewStepsForASlot", 99, 99, 99, 0},
    {"BeyondTheHistories", 500000, 100100, 100100, 0},
    {"FarBeyondTheHistories", 2000000000, 1999999900, 1999999900, 0},
};

class FinishStepTest : public CoreTest, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(FinishStepTest, ClampsAndSamplesAtEveryHundredthStep) {
  const FinishCase& c = GetParam();
  SimState.NumMolecules = 2;
  PutMolecule(1, 0, 0, 0.5, 0.25);
  PutMolecule(2, 1, 1, 0.5, 0.5);
  // The two x velocities sum to 1.0, so -1 marks a slot that was not written.
  for (int k = 1; k <= MaxSamples; ++k) SimState.GkxHistory[k] = -1;
  SimState.NumSteps = c.numSteps;
  SimState.StepNumber = c.stepBefore;

  EXPECT_EQ(FinishStep(), c.slot);
  EXPECT_EQ(SimState.StepNumber, c.stepAfter);
  for (int k = 1; k <= MaxSamples; ++k) {
    ASSERT_EQ(SimState.GkxHistory[k], k == c.slot ? 1.0 : -1.0) << "slot " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, FinishStepTest, ::testing::ValuesIn(kFinishCases),
                         [](const auto& info) { return info.param.name; });

using StepTest = CoreTest;

TEST_F(StepTest, RunOfOneHundredFiftyStepsSamplesOnceAndStopsCounting) {
  ASSERT_EQ(SetUpExperiment(20, 0.5, 0.1, 150, PlacementMode::Accidental),
            PlacementResult::Placed);
  int sampled = 0;
  for (int n = 1; n <= 160; ++n) {
    const int slot = SimulationStep();
    // Steps 151 to 160 stay clamped at 150, which is no multiple of 100, so they add no sample.
    EXPECT_EQ(SimState.StepNumber, n < 150 ? n : 150);
    if (slot != 0) {
      EXPECT_EQ(n, 100);
      EXPECT_EQ(slot, 1);
      ++sampled;
    }
  }
  EXPECT_EQ(sampled, 1);
  EXPECT_NE(SimState.WkHistory[1], 0);
  EXPECT_EQ(SimState.WkHistory[2], 0);
}

TEST_F(StepTest, EveryMoleculeFliesForTheStepsTime) {
  SimState.StepTimeMax = 0.5;
  SetUpRoom(3, 0.01, 0.1, 1000);  // room side 17.3, no pair close enough to meet
  PutMolecule(1, 2, 2, 1, 0);
  PutMolecule(2, 8, 8, 0, -1);
  PutMolecule(3, 14, 2, -0.5, 0.5);
  SimulationStep();
  // With no meeting found, the step lasts StepTimeMax. All the numbers here are exact in binary,
  // so plain equality holds, as in 14 - 0.5 * 0.5 = 13.75.
  EXPECT_EQ(SimState.MinCollTime, 0.5f);
  EXPECT_EQ(SimState.StepNumber, 1);
  EXPECT_EQ(SimState.X[1], 2.5);
  EXPECT_EQ(SimState.Y[2], 7.5);
  EXPECT_EQ(SimState.X[3], 13.75);
  EXPECT_EQ(SimState.Y[3], 2.25);
}

}  // namespace
