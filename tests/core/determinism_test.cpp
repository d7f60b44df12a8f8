/*
 * Replays one fixed experiment from the fixture's zeroed record and seed, then compares a hash of
 * the resulting global state with a recorded constant.
 */
#include <cstdint>
#include <cstring>

#include "core/measurements.h"
#include "core/scenario.h"
#include "core/step.h"
#include "core_fixture.h"

namespace {

// FNV-1a over the bit patterns of the values, so that any difference in the last bit shows.
class StateHash {
 public:
  // Hashes raw bytes, so T must be trivially copyable and free of padding; 0.0 and -0.0 count as
  // different, and so does the same number stored in another width.
  template <class T>
  void Add(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char c : bytes) hash_ = (hash_ ^ c) * 1099511628211ull;
  }
  uint64_t Value() const { return hash_; }

 private:
  uint64_t hash_ = 14695981039346656037ull;
};

// The order of the Add calls is part of the result: reordering them changes the hash even when the
// state is the same.
uint64_t HashOfState() {
  const SimStateRecord& s = SimState;
  StateHash h;
  for (int i = 1; i <= s.NumMolecules; ++i) {
    h.Add(s.X[i]), h.Add(s.Y[i]), h.Add(s.Vx[i]), h.Add(s.Vy[i]);
  }
  h.Add(s.StepNumber), h.Add(s.CollisionCount), h.Add(s.MinCollTime), h.Add(RandomSeed);
  for (int k = 1; k <= MaxSamples; ++k) {
    h.Add(s.GkxHistory[k]), h.Add(s.GkyHistory[k]), h.Add(s.WkHistory[k]);
  }
  for (int slot = 1; slot <= DensitySlots; ++slot) h.Add(s.PressureCurve[slot]);
  return h.Value();
}

TEST_F(CoreTest, FixedExperimentEndsInTheRecordedState) {
  ASSERT_EQ(SetUpExperiment(30, 0.5, 0.1, 2000, PlacementMode::Accidental),
            PlacementResult::Placed);
  for (int n = 0; n < 2000; ++n) {
    SimulationStep();
    SamplePressureCurve();
  }
  EXPECT_EQ(SimState.StepNumber, 2000);
  // Without a collision the hash would say nothing about the collision arithmetic.
  EXPECT_GT(SimState.CollisionCount, 0);
  // Recorded once, identical in Release and Debug builds.
  EXPECT_EQ(HashOfState(), 0x1759564ca5180ee0ull) << std::hex << HashOfState();
}

}  // namespace
