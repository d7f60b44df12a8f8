#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/measurements.h"
#include "core/scenario.h"
#include "core/step.h"
#include "core_fixture.h"

namespace {

using MeasurementsTest = CoreTest;

void FillHistories(double value) {
  for (int k = 1; k <= MaxSamples; ++k) {
    SimState.GkxHistory[k] = value, SimState.GkyHistory[k] = value, SimState.WkHistory[k] = value;
  }
}

TEST_F(MeasurementsTest, SampleSumsMomentumAndEnergyIntoTheStepsSlot) {
  SimState.NumMolecules = 3;
  PutMolecule(1, 0, 0, 0, 0);
  PutMolecule(2, 0, 0, 3, 4);
  PutMolecule(3, 0, 0, 0, 0);
  SimState.Vx[4] = 100;  // beyond NumMolecules: stale, never counted
  FillHistories(-1);
  struct Slot {
    int step;
    int slot;
  };
  for (const Slot c : {Slot{100, 1}, Slot{700, 7}, Slot{100000, 1000}}) {
    SimState.StepNumber = c.step;
    SampleHistory();
    EXPECT_EQ(SimState.GkxHistory[c.slot], 3) << c.step;
    EXPECT_EQ(SimState.GkyHistory[c.slot], 4) << c.step;
    EXPECT_EQ(SimState.WkHistory[c.slot], 12.5) << c.step;
  }
  EXPECT_EQ(SimState.GkxHistory[2], -1);
  EXPECT_EQ(SimState.GkxHistory[999], -1);
}

TEST_F(MeasurementsTest, SampleOutsideTheHistoriesWritesNothing) {
  SimState.NumMolecules = 1;
  PutMolecule(1, 0, 0, 0.6, 0.8);
  FillHistories(-1);
  for (int step : {0, 50, 99, 100100, 250000}) {
    SimState.StepNumber = step;
    SampleHistory();
  }
  for (int k = 1; k <= MaxSamples; ++k) {
    ASSERT_EQ(SimState.GkxHistory[k], -1) << k;
    ASSERT_EQ(SimState.GkyHistory[k], -1) << k;
    ASSERT_EQ(SimState.WkHistory[k], -1) << k;
  }
}

// Two molecules placed at rest-frame velocities; molecule 1 then reversed from (1,0).
void SetUpPressureRoom(double density, int steps) {
  SimState.NumMolecules = 2;
  SimState.RoomSize = 10;
  SimState.RoomDensity = density;
  SimState.StepNumber = steps;
  SimState.Vx0[1] = 1, SimState.Vy0[1] = 0;
  SimState.Vx[1] = -1, SimState.Vy[1] = 0;
  SimState.Vx0[2] = 0.3, SimState.Vy0[2] = -0.4;
  SimState.Vx[2] = 0.3, SimState.Vy[2] = -0.4;
}

TEST_F(MeasurementsTest, PressureFromTheVelocityChangePerStep) {
  SetUpPressureRoom(0.5, 4);
  // sum 2 over 4 steps, 1 / (3 * 100): 2/4/300 = 0.0016667, plus the tiny first term.
  EXPECT_NEAR(ComputePressure(), 2.0 / 4.0 / 300.0, 1e-15);
  EXPECT_NEAR(ComputePressure(), 0.0016667, 5e-8);
  SimState.RoomSize = 5;
  SimState.StepNumber = 1;
  EXPECT_NEAR(ComputePressure(), 2.0 / 75.0, 1e-15);
}

// A run's samples with the memo of the changes' sum are those taken afresh every step,
// through steps with and without a collision.
TEST_F(MeasurementsTest, RunsPressureMemoSamplesAsAFreshSum) {
  ASSERT_EQ(SetUpStandardGas(300), PlacementResult::Placed);
  StepRun run(CollisionSearch::Auto, 1);
  PressureMemo memo;
  int collisionSteps = 0;
  for (int step = 1; step <= 400; ++step) {
    const int32_t collisions = SimState.CollisionCount;
    run.Step();
    collisionSteps += SimState.CollisionCount != collisions;
    SamplePressureCurve(memo);
    const Array1<double, DensitySlots> withMemo = SimState.PressureCurve;
    SamplePressureCurve();
    ASSERT_EQ(std::memcmp(&withMemo, &SimState.PressureCurve, sizeof withMemo), 0)
        << "step " << step;
  }
  EXPECT_GT(collisionSteps, 20);
  EXPECT_LT(collisionSteps, 380);
}

TEST_F(MeasurementsTest, PressureWithoutVelocityChangeIsTheFirstTermOnly) {
  struct Case {
    int steps;
    bool reversed;
  };
  // Unchanged velocities after one step, and any velocities before the first step.
  for (const Case c : {Case{1, false}, Case{0, false}, Case{0, true}}) {
    SetUpPressureRoom(0.7, c.steps);
    if (!c.reversed) SimState.Vx[1] = 1;
    const double p = ComputePressure();
    EXPECT_EQ(p, 0.7 * 1.6e-22 * 274.0) << c.steps;
    EXPECT_NEAR(p, 0.7 * 4.384e-20, 1e-30);
  }
}

// The sum of the velocity changes adds the molecules' terms one by one in order (the square
// roots are taken a block at a time with the vector set): the same bits as the plain loop,
// for counts that fill the blocks and counts that leave some over. Terms of very different sizes
// make any other order of the additions round differently.
TEST_F(MeasurementsTest, PressureSumsTheTermsInMoleculeOrder) {
  for (const int n : {1, 2, 3, 8, 999, 1000}) {
    SetUpPressureRoom(0.5, 7);
    SimState.NumMolecules = static_cast<int16_t>(n);
    double sum = 0;
    for (int i = 1; i <= n; ++i) {
      const double scale = std::ldexp(1.0, (i * 37) % 61 - 30);
      SimState.Vx0[i] = scale * std::sin(i), SimState.Vy0[i] = scale * std::cos(3.0 * i);
      SimState.Vx[i] = -scale * std::cos(i), SimState.Vy[i] = scale / (i + 0.5);
      const double ddx = SimState.Vx0[i] - SimState.Vx[i];
      const double ddy = SimState.Vy0[i] - SimState.Vy[i];
      sum = sum + std::sqrt(ddx * ddx + ddy * ddy);
    }
    const double area2 = SimState.RoomSize * SimState.RoomSize;
    const double expected = 0.5 * 1.6e-22 * 274.0 + (1.0 / (3.0 * area2)) * (sum / 7);
    EXPECT_EQ(ComputePressure(), expected) << n << " molecules";
  }
}

struct WindowCase {
  std::string name;
  double density;
  int firstRequired, lastRequired;  // slots that must be written (none if first > last)
  int firstAllowed, lastAllowed;    // slots that may be written, by rounding at 0.01
};

const WindowCase kWindowCases[] = {
    {"TopSlot", 0.80, 80, 80, 79, 80},
    {"BelowFirstSlot", 0.005, 1, 1, 1, 1},
    {"BetweenFirstTwo", 0.019, 1, 2, 1, 2},
    {"OnSlotFifty", 0.50, 50, 50, 49, 51},
    {"BetweenSlots", 0.555, 55, 56, 55, 56},
    {"AboveTopSlot", 0.805, 80, 80, 80, 80},
    {"BeyondTheTable", 0.82, 1, 0, 1, 0},
    {"FarBeyond", 3.0, 1, 0, 1, 0},
};

class PressureCurveTest : public CoreTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(PressureCurveTest, WritesTheSlotsWithinOneHundredth) {
  const WindowCase& c = GetParam();
  SetUpPressureRoom(c.density, 4);
  for (int s = 1; s <= DensitySlots; ++s) {
    SimState.DensityGrid[s] = s / 100.0;
    SimState.PressureCurve[s] = -7;
  }
  const double expected = ComputePressure() * 10000.0;
  ASSERT_GT(expected, 10.0);
  SamplePressureCurve();
  for (int s = 1; s <= DensitySlots; ++s) {
    SCOPED_TRACE("slot " + std::to_string(s));
    const double value = SimState.PressureCurve[s];
    if (s >= c.firstRequired && s <= c.lastRequired) {
      EXPECT_EQ(value, expected);
    } else if (s >= c.firstAllowed && s <= c.lastAllowed) {
      EXPECT_TRUE(value == expected || value == -7);
    } else {
      EXPECT_EQ(value, -7);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Densities, PressureCurveTest, ::testing::ValuesIn(kWindowCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(MeasurementsTest, PressureCurveEveryDensityBelowTwoHundredthsWritesSlotOne) {
  SetUpPressureRoom(0.001, 4);
  for (int s = 1; s <= DensitySlots; ++s) SimState.DensityGrid[s] = s / 100.0;
  for (double rho = 0.0005; rho < 0.02; rho += 0.0005) {
    SimState.RoomDensity = rho;
    SimState.PressureCurve[1] = -7;
    SamplePressureCurve();
    EXPECT_NE(SimState.PressureCurve[1], -7) << rho;
  }
}

}  // namespace
