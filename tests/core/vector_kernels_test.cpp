// Every vector set's scan of the bounds, and its flight that scans in the same pass, against
// the scalar code one molecule at a time: on gases of every size around a block's width, with
// each of the values that make a state one the fast search must not trust (or that lie just
// inside its limits) planted at every place of a block and of the scalar rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/flight.h"
#include "core/sim_state.h"
#include "core/vector_kernels.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Planted {
  const char* name;
  int field;  // 0 X, 1 Y, 2 Vx, 3 Vy; -1 nothing planted
  double value;
};

const Planted kPlanted[] = {
    {"nothing", -1, 0},
    {"NaN x", 0, kNaN},
    {"NaN vy", 3, kNaN},
    {"+inf y", 1, kInf},
    {"-inf vx", 2, -kInf},
    {"x beyond 1e30", 0, 2e30},
    {"y below -1e30", 1, -1.5e30},
    {"vx at 1e30", 2, 1e30},
    {"vy just beyond -1e30", 3, -1.0000001e30},
    {"vx below 1e-30", 2, 5e-31},
    {"vy of -1e-31", 3, -1e-31},
    {"vx at 1e-30", 2, 1e-30},
    {"vx zero", 2, 0.0},
    {"vy minus zero", 3, -0.0},
    {"x minus zero", 0, -0.0},
    {"y far out but sane", 1, -9e29},
    {"x subnormal", 0, 4.9e-324},
};

// A gas of n molecules in a room of side 10 with velocities up to 2 (a fixed sequence of
// values), and the value planted into molecule `at`.
void MakeGas(int n, const Planted& planted, int at) {
  SimState = SimStateRecord{};
  SimState.NumMolecules = static_cast<int16_t>(n);
  SimState.RoomSize = 10.0;
  SimState.Diameter = 0.1;
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / 16777216.0;
  };
  for (int k = 1; k <= n; ++k) {
    SimState.X[k] = next() * 10.0;
    SimState.Y[k] = next() * 10.0;
    SimState.Vx[k] = next() * 4.0 - 2.0;
    SimState.Vy[k] = next() * 4.0 - 2.0;
  }
  // Some molecules on the wrap bounds, so that the flight wraps them.
  SimState.X[1] = 10.04;
  SimState.Vx[1] = 2.0;
  if (n >= 3) SimState.Y[3] = -0.049, SimState.Vy[3] = -1.5;
  if (planted.field < 0) return;
  Array1<double, MaxMolecules>* fields[] = {&SimState.X, &SimState.Y, &SimState.Vx,
                                            &SimState.Vy};
  (*fields[planted.field])[at] = planted.value;
}

MoleculeBounds Empty() { return {kInf, -kInf, kInf, -kInf, 0, 0, true}; }

// The same verdict, and where it is sane, the same box to the bit.
std::string BoundsDifference(const MoleculeBounds& a, const MoleculeBounds& b) {
  if (a.sane != b.sane) return std::string("sane ") + (a.sane ? "true" : "false");
  if (!a.sane) return "";
  const double av[] = {a.minX, a.maxX, a.minY, a.maxY, a.maxAbsVx, a.maxAbsVy};
  const double bv[] = {b.minX, b.maxX, b.minY, b.maxY, b.maxAbsVx, b.maxAbsVy};
  const char* names[] = {"minX", "maxX", "minY", "maxY", "maxAbsVx", "maxAbsVy"};
  for (int f = 0; f < 6; ++f)
    if (std::memcmp(&av[f], &bv[f], sizeof(double)) != 0)
      return std::string(names[f]) + " " + std::to_string(av[f]) + " against " +
             std::to_string(bv[f]);
  return "";
}

// The levels this processor has, each once.
std::vector<VectorLevel> Levels() {
  std::vector<VectorLevel> levels;
  for (const VectorLevel level :
       {VectorLevel::Scalar, VectorLevel::Sse2, VectorLevel::Avx2, VectorLevel::Avx512})
    if (KernelsAt(level).level == level) levels.push_back(level);
  return levels;
}

// Molecule counts around every block width, and where to plant in each.
struct Size {
  int n;
  std::vector<int> places;
};
std::vector<Size> Sizes() {
  std::vector<Size> sizes;
  for (const int n : {1, 3, 8, 13, 17}) {
    Size size{n, {}};
    for (int k = 1; k <= n; ++k) size.places.push_back(k);
    sizes.push_back(size);
  }
  sizes.push_back({1000, {1, 2, 8, 9, 500, 993, 999, 1000}});
  return sizes;
}

// check(kernels, n, where) for every set, size, planted value and place, with the gas made.
template <class Check>
void ForEveryCase(Check check) {
  for (const VectorLevel level : Levels()) {
    for (const Size& size : Sizes()) {
      for (const Planted& planted : kPlanted) {
        for (const int at : size.places) {
          MakeGas(size.n, planted, at);
          check(KernelsAt(level), size.n,
                std::string(VectorLevelName(level)) + ", " + std::to_string(size.n) +
                    " molecules, " + planted.name + " at " + std::to_string(at));
        }
      }
    }
  }
}

TEST(VectorKernels, EverySetScansTheBoundsAsTheScalarFold) {
  ForEveryCase([](const VectorKernels& kernels, int n, const std::string& where) {
    MoleculeBounds scalar = Empty();
    for (int k = 1; k <= n; ++k) FoldBounds(SimState, k, scalar);
    MoleculeBounds vector = Empty();
    const int done = kernels.bounds(SimState, vector);
    for (int k = done + 1; k <= n; ++k) FoldBounds(SimState, k, vector);
    EXPECT_EQ(BoundsDifference(vector, scalar), "") << where;
  });
}

// Whether every velocity passes FoldBounds's tests (the fold of velocities alone).
bool VelocitiesSane(int n) {
  MoleculeBounds b = Empty();
  for (int k = 1; k <= n; ++k) {
    const double ax = std::fabs(SimState.Vx[k]), ay = std::fabs(SimState.Vy[k]);
    b.sane = b.sane && ax <= kSaneHuge && ay <= kSaneHuge && !(0 < ax && ax < kSaneTiny) &&
             !(0 < ay && ay < kSaneTiny);
  }
  return b.sane;
}

// The fused flight against the advance, then the bounds and the anchors' check one molecule
// at a time: the same centres, the same bounds, the same molecules watched (the first four
// kept, every one counted). The flight that leaves the velocities to its caller (who starts
// the box with their largest components, and calls it only while every velocity is sane)
// must give the same box.
TEST(VectorKernels, EverySetsFlightScansAsTheThreePassesOneAfterAnother) {
  constexpr int kCapacity = 4;
  const auto before = std::make_unique<SimStateRecord>();
  const auto expected = std::make_unique<SimStateRecord>();
  ForEveryCase([&](const VectorKernels& kernels, int n, const std::string& where) {
    // Anchors a little behind each molecule, some of them beyond the watch's 0.01.
    std::vector<double> x0(MaxMolecules), y0(MaxMolecules);
    for (int k = 1; k <= n; ++k) {
      x0[k - 1] = SimState.X[k] - 0.0003 * (k % 7) * SimState.Vx[k];
      y0[k - 1] = SimState.Y[k] + 0.05 * (k % 5 == 2);
    }
    const double t = 0.01;
    *before = SimState;

    for (int k = 1; k <= n; ++k) AdvanceMolecule(k, t);
    MoleculeBounds box = Empty();
    for (int k = 1; k <= n; ++k) FoldBounds(SimState, k, box);
    std::vector<int> watched;
    std::vector<double> watchedD2;
    for (int k = 1; k <= n; ++k) {
      const double dx = SimState.X[k] - x0[k - 1], dy = SimState.Y[k] - y0[k - 1];
      const double q = dx * dx + dy * dy;
      if (!(q <= 1e-4)) watched.push_back(k), watchedD2.push_back(q);
    }
    *expected = SimState;

    for (const bool centres : {false, true}) {
      if (centres && !VelocitiesSane(n)) continue;
      const std::string form = where + (centres ? ", centres only" : "");
      SimState = *before;
      int at[kCapacity];
      double d2[kCapacity];
      AnchorWatch watch;
      watch.x0 = x0.data();
      watch.y0 = y0.data();
      watch.within2 = 1e-4;
      watch.at = at;
      watch.d2 = d2;
      watch.capacity = kCapacity;
      MoleculeBounds fused = Empty();
      if (centres) fused.maxAbsVx = box.maxAbsVx, fused.maxAbsVy = box.maxAbsVy;
      const int done = centres ? kernels.advanceScanCentres(SimState, t, fused, watch)
                               : kernels.advanceScan(SimState, t, fused, watch);
      AdvanceScanFrom(SimState, done + 1, t, fused, watch);

      EXPECT_EQ(std::memcmp(SimState.X.Data(), expected->X.Data(), sizeof(double) * n), 0) << form;
      EXPECT_EQ(std::memcmp(SimState.Y.Data(), expected->Y.Data(), sizeof(double) * n), 0) << form;
      EXPECT_EQ(BoundsDifference(fused, box), "") << form;
      ASSERT_EQ(watch.count, static_cast<int>(watched.size())) << form;
      for (int e = 0; e < std::min(watch.count, kCapacity); ++e) {
        EXPECT_EQ(at[e], watched[e]) << form << ", entry " << e;
        EXPECT_EQ(std::memcmp(&d2[e], &watchedD2[e], sizeof(double)), 0) << form << ", entry " << e;
      }
    }
  });
}

}  // namespace
