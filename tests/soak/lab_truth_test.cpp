// The lab's goals at full length: at 256 discs and 200000 measured collisions per point the
// exact model's Z lies within 0.5 % and three error bars of the reference at eta = 0.1, 0.3
// and 0.5, and within 1 % of 6.46 at 0.6; over a million collisions the energy, the momentum
// and the distances hold.

#include <gtest/gtest.h>

#include <cmath>

#include "core/event_discs.h"
#include "core/lab_eos.h"
#include "core/lab_stats.h"

namespace {

TEST(LabSoak, EquationOfStateAgreesWithTheReferences) {
  for (double eta : {0.1, 0.3, 0.5, 0.6}) {
    SCOPED_TRACE(eta);
    EosSettings s;
    s.Packing = eta;  // the defaults: 256 discs, 200000 collisions, 500 per disc first
    const EosResult r = RunEosPoint(LabModel::Exact, s, {});
    ReferenceZ reference;
    if (FindReferenceZ(eta, s.Discs, reference)) {
      EXPECT_LT(std::fabs(r.Z - reference.Z), 0.005 * reference.Z);
      EXPECT_LT(std::fabs(r.Z - reference.Z), 3 * r.ZError);
    } else {
      EXPECT_LT(std::fabs(r.Z - 6.46), 0.01 * 6.46);
    }
  }
}

TEST(LabSoak, AMillionCollisionsKeepEnergyMomentumAndDistance) {
  DiscStart start;
  ASSERT_TRUE(LatticeStart(1000, 0.5, 1.0, 1, start));
  EventDiscs engine(start);
  const double e0 = engine.KineticEnergy();
  double px0, py0;
  engine.Momentum(px0, py0);
  double smallest = 2;
  DiscCollision hit;
  for (int c = 0; c < 1000000; ++c) {
    ASSERT_TRUE(engine.NextCollision(hit));
    smallest = std::fmin(smallest, hit.Separation);
  }
  double px, py;
  engine.Momentum(px, py);
  EXPECT_LT(std::fabs(engine.KineticEnergy() - e0) / e0, 1e-10);
  EXPECT_LT(std::hypot(px - px0, py - py0), 1e-12);
  EXPECT_GE(std::fmin(smallest, engine.SmallestSeparation()), 1 - 1e-9);
}

}  // namespace
