// A long run of 1000 molecules with the fast collision search: 100,000 steps, checking after
// every step the wrap bounds of every coordinate, the step count and the history slots.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "core/scenario.h"
#include "core/sim_state.h"
#include "core/step.h"

namespace {

constexpr int kMolecules = 1000;
constexpr int32_t kSteps = 100000;

// StepTimeMax for the step about to be made: mostly the program's 0.01, with stretches of
// long flights, as the animation's controls allow.
double StepTimeFor(int32_t step) {
  if (step >= 80000 && step < 90000) return 2.01;
  if (step >= 90000 && step < 95000) return 20.0;
  return 0.01;
}

// Where a coordinate u, just flown to, must be after the wrap: inside [lo, hi] if it was at
// most one period outside, otherwise exactly one period nearer. Returns "" or the fault.
std::string WrapFault(double u, double after, double lo, double hi, double period) {
  const double slack = 1e-9 * (1 + std::fabs(u));
  if (u >= lo - period && u <= hi + period) {
    if (after >= lo - slack && after <= hi + slack) return "";
    return "left the room: " + std::to_string(u) + " became " + std::to_string(after);
  }
  const double expected = u > hi ? u - period : u + period;
  if (std::fabs(after - expected) <= slack) return "";
  return "not moved by one period: " + std::to_string(u) + " became " + std::to_string(after);
}

TEST(FastSoak, ThousandMoleculesStayInTheRoomAndSampleEveryHundredthStep) {
  ASSERT_EQ(SetUpStandardGas(kMolecules, kSteps), PlacementResult::Placed);
  SimStateRecord& s = SimState;
  const double L = s.RoomSize, d = s.Diameter;
  const double lo = 0 - d / 2.0, hi = L + d / 2.0, period = L + d;
  double startX = 0, startY = 0;
  for (int i = 1; i <= kMolecules; ++i) {
    startX += s.Vx[i];
    startY += s.Vy[i];
  }

  int faults = 0;
  int32_t collisions = 0;
  for (int32_t step = 0; step <= kSteps; ++step) {  // one step more than NumSteps
    s.StepTimeMax = StepTimeFor(step);
    const int32_t before = s.StepNumber;
    BeginStep();
    collisions = s.CollisionCount;
    const double t = s.MinCollTime;
    for (int i = 1; i <= kMolecules; ++i) {
      const double ux = s.X[i] + s.Vx[i] * t;
      const double uy = s.Y[i] + s.Vy[i] * t;
      AdvanceMolecule(i, t);
      for (const std::string& fault : {WrapFault(ux, s.X[i], lo, hi, period),
                                       WrapFault(uy, s.Y[i], lo, hi, period)}) {
        if (!fault.empty() && ++faults <= 5)
          ADD_FAILURE() << "step " << step + 1 << ", molecule " << i << ": " << fault;
      }
    }
    const int slot = FinishStep();

    // The count rises by one and stops at NumSteps.
    const int32_t expectedStep = before + 1 > kSteps ? kSteps : before + 1;
    ASSERT_EQ(s.StepNumber, expectedStep);
    const int32_t expectedSlot = s.StepNumber % 100 == 0 ? s.StepNumber / 100 : 0;
    ASSERT_EQ(slot, expectedSlot) << "at step " << s.StepNumber;
    if (slot != 0) {
      double sx = 0, sy = 0, energy = 0;
      for (int i = 1; i <= kMolecules; ++i) {
        sx += s.Vx[i];
        sy += s.Vy[i];
        energy += (s.Vx[i] * s.Vx[i] + s.Vy[i] * s.Vy[i]) / 2.0;
      }
      ASSERT_NEAR(s.GkxHistory[slot], sx, 1e-9) << "slot " << slot;
      ASSERT_NEAR(s.GkyHistory[slot], sy, 1e-9) << "slot " << slot;
      ASSERT_NEAR(s.WkHistory[slot], energy, 1e-9 * energy) << "slot " << slot;
      // The total momentum is conserved up to the rounding of the impulses.
      ASSERT_NEAR(sx, startX, 1e-6) << "slot " << slot;
      ASSERT_NEAR(sy, startY, 1e-6) << "slot " << slot;
      if (slot < MaxSamples) {
        ASSERT_EQ(s.WkHistory[slot + 1], 0.0) << "slot " << slot + 1 << " written early";
      }
    }
  }
  EXPECT_EQ(faults, 0);
  EXPECT_GT(collisions, 1000);
}

}  // namespace
