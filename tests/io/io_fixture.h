// Helpers of the io tests: a filled simulation state and its comparison; folders and files
// come from tests/support/test_files.h.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "core/scenario.h"
#include "core/sim_state.h"
#include "tests/support/test_files.h"

namespace iotest {

/// Sets the working folder to dir for as long as it lives, as the program reads and writes
/// "tirvak.cfg" and the typed data-file names there.
class InFolder {
 public:
  explicit InFolder(const std::string& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InFolder() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

/// Fills every field of SimState with values of many magnitudes and both signs.
inline void FillState(int molecules, int32_t stepNumber, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  std::uniform_int_distribution<int> exponent(-30, 30);
  auto value = [&] { return std::ldexp(mantissa(random), exponent(random)); };
  SimStateRecord& s = SimState;
  s.NumMolecules = static_cast<int16_t>(molecules);
  s.NumSteps = StandardGasSteps;  // the largest count with history slots
  s.StepNumber = stepNumber;
  s.CollisionCount = 4321;
  s.RoomDensity = 0.3;
  s.Diameter = value();
  s.RoomSize = value();
  s.StepTimeMax = 0.5;
  for (int i = 1; i <= MaxMolecules; ++i) {
    s.X[i] = value();
    s.Y[i] = value();
    s.Vx[i] = value();
    s.Vy[i] = value();
    s.Vx0[i] = value();
    s.Vy0[i] = value();
  }
  for (int k = 1; k <= MaxSamples; ++k) {
    s.GkxHistory[k] = value();
    s.GkyHistory[k] = value();
    s.WkHistory[k] = value();
  }
  for (int d = 1; d <= DensitySlots; ++d) s.PressureCurve[d] = value();
}

/// Field-by-field equality of two records (exact).
inline bool SameState(const SimStateRecord& a, const SimStateRecord& b) {
  auto same = [](const auto& x, const auto& y) {
    for (int i = 1; i <= x.Size; ++i) {
      if (!(x[i] == y[i])) return false;
    }
    return true;
  };
  return a.NumMolecules == b.NumMolecules && a.StepNumber == b.StepNumber &&
         a.NumSteps == b.NumSteps && a.CollisionCount == b.CollisionCount &&
         a.RoomDensity == b.RoomDensity && a.Diameter == b.Diameter &&
         a.RoomSize == b.RoomSize && a.StepTimeMax == b.StepTimeMax && same(a.X, b.X) &&
         same(a.Y, b.Y) && same(a.Vx, b.Vx) && same(a.Vy, b.Vy) && same(a.Vx0, b.Vx0) &&
         same(a.Vy0, b.Vy0) && same(a.GkxHistory, b.GkxHistory) &&
         same(a.GkyHistory, b.GkyHistory) && same(a.WkHistory, b.WkHistory) &&
         same(a.PressureCurve, b.PressureCurve) && same(a.DensityGrid, b.DensityGrid);
}

}  // namespace iotest
