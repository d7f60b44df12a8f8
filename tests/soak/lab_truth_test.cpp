// The lab's goals at full length: at 256 discs and 200000 measured collisions per point the
// exact model's Z lies within 0.5 % and three error bars of the reference at eta = 0.1, 0.3
// and 0.5, and within 1 % of 6.46 at 0.6; over a million collisions the energy, the momentum
// and the distances hold.

#include <gtest/gtest.h>

#include <cmath>

#include "core/lab/eos.h"
#include "core/lab/stats.h"
#include "tests/support/exact_run.h"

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
  const harness::ExactDrift drift = harness::RunExactFromLattice(1000, 0.5, 1, 1000000);
  ASSERT_TRUE(drift.Ran);
  EXPECT_LT(drift.Energy, 1e-10);
  EXPECT_LT(drift.Momentum, 1e-12);
  EXPECT_GE(drift.Smallest, 1 - 1e-9);
}

}  // namespace
