/*
 * Steps a crowded room 5000 times and checks what a collision may change: total momentum must stay
 * at its starting value, and the energy must shift by an amount predicted from the state just
 * before the step. Both tests work on the global SimState that SetUpCrowdedRoom fills, whose
 * molecule arrays are used from index 1.
 */
#include <cmath>

#include "core/scenario.h"
#include "core/step.h"
#include "core_fixture.h"

namespace {

using PhysicsTest = CoreTest;

// Momentum and energy are summed as for unit mass, so energy is half the squared speed.
struct Totals {
  double px = 0, py = 0, energy = 0;
};

Totals TotalsNow() {
  Totals t;
  for (int i = 1; i <= SimState.NumMolecules; ++i) {
    t.px += SimState.Vx[i];
    t.py += SimState.Vy[i];
    t.energy += (SimState.Vx[i] * SimState.Vx[i] + SimState.Vy[i] * SimState.Vy[i]) / 2;
  }
  return t;
}

// A crowded room, so that thousands of steps give hundreds of collisions.
void SetUpCrowdedRoom() {
  ASSERT_EQ(SetUpExperiment(60, 0.5, 0.5, StandardGasSteps, PlacementMode::Accidental),
            PlacementResult::Placed);
}

TEST_F(PhysicsTest, TotalMomentumStaysConstant) {
  SetUpCrowdedRoom();
  const Totals start = TotalsNow();
  for (int n = 0; n < 5000; ++n) {
    SimulationStep();
    const Totals now = TotalsNow();
    // The comparison is with the start and not with the previous step, so small errors that add up
    // over the run are caught too.
    ASSERT_NEAR(now.px, start.px, 1e-12) << "step " << n;
    ASSERT_NEAR(now.py, start.py, 1e-12) << "step " << n;
  }
  EXPECT_GT(SimState.CollisionCount, 200);
}

TEST_F(PhysicsTest, EachCollisionChangesEnergyByTheContactDefect) {
  // With the impulse -(b/d^2) r the energy changes by (b^2/d^2)(|r|^2/d^2 - 1): zero only
  // for discs exactly in contact, positive for a gap, negative for an overlap.
  SetUpCrowdedRoom();
  const double d = SimState.Diameter;
  const double L = SimState.RoomSize;
  int checked = 0, withGap = 0;
  for (int n = 0; n < 5000; ++n) {
    // A full copy is needed because the prediction uses the positions and velocities the step
    // started from.
    const SimStateRecord before = SimState;
    SimulationStep();
    for (int i = 1; i <= SimState.NumMolecules; ++i) {
      ASSERT_GE(SimState.X[i], -d / 2) << i;
      ASSERT_LE(SimState.X[i], L + d / 2) << i;
      ASSERT_GE(SimState.Y[i], -d / 2) << i;
      ASSERT_LE(SimState.Y[i], L + d / 2) << i;
    }
    if (SimState.CollisionCount == before.CollisionCount) continue;
    ASSERT_EQ(SimState.CollisionCount, before.CollisionCount + 1);
    int I = 0, J = 0, changed = 0;
    for (int i = 1; i <= SimState.NumMolecules; ++i) {
      if (SimState.Vx[i] != before.Vx[i] || SimState.Vy[i] != before.Vy[i]) {
        (I == 0 ? I : J) = i;
        ++changed;
      }
    }
    // A third changed molecule would overwrite J, so the pair is usable only when the count is
    // exactly two.
    ASSERT_EQ(changed, 2) << "step " << n;
    const double rx = before.X[I] - before.X[J], ry = before.Y[I] - before.Y[J];
    const double wx = before.Vx[I] - before.Vx[J], wy = before.Vy[I] - before.Vy[J];
    const double b = rx * wx + ry * wy;
    const double r2 = rx * rx + ry * ry;
    // With d = 0.5, b = -0.5 and r2 = 0.2401 (distance 0.49) this is 1 * (0.9604 - 1) = -0.0396.
    const double expected = (b * b / (d * d)) * (r2 / (d * d) - 1);
    auto energy = [](const SimStateRecord& s, int k) {
      return (s.Vx[k] * s.Vx[k] + s.Vy[k] * s.Vy[k]) / 2;
    };
    const double actual =
        energy(SimState, I) + energy(SimState, J) - energy(before, I) - energy(before, J);
    // The impulse is rounded to a float: allow a few float roundings of its size.
    const double impulse = std::fabs(b) / (d * d) * std::sqrt(r2);
    const double tolerance = 1e-6 * impulse * (impulse + std::hypot(wx, wy) + 1);
    ASSERT_NEAR(actual, expected, tolerance) << "collision at step " << n;
    ++checked;
    // The absolute value lets overlaps count here as well as gaps.
    if (std::fabs(expected) > 100 * tolerance) ++withGap;
  }
  EXPECT_GT(checked, 200);
  EXPECT_GT(withGap, 10) << "too few collisions tell the contact defect from rounding";
}

}  // namespace
