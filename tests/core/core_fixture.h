// Shared set-up of the core tests: every test starts from a zeroed record and a fresh
// generator, as the program does at start.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "core/sim_state.h"

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SimState = SimStateRecord{};
    RandomSeed = 0;
  }
};

/// The generator written out again, apart from the program's own, so tests can replay the
/// draws an operation should have made.
struct ReplayGenerator {
  uint32_t seed = 0;
  double Next() {
    seed = static_cast<uint32_t>((uint64_t{seed} * 134775813u + 1u) % 4294967296u);
    const int64_t asSigned = seed >= 2147483648u ? int64_t{seed} - 4294967296 : int64_t{seed};
    return std::fabs(static_cast<double>(asSigned)) / 2147483648.0;
  }
};

/// Puts molecule i at (x, y) with velocity (vx, vy).
inline void PutMolecule(int i, double x, double y, double vx, double vy) {
  SimState.X[i] = x;
  SimState.Y[i] = y;
  SimState.Vx[i] = vx;
  SimState.Vy[i] = vy;
}
