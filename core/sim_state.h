// The one global record of the simulation and the program's random generator.
#pragma once

#include <cassert>
#include <cstdint>

/// Capacities of the record.
inline constexpr int MaxMolecules = 1000;  ///< molecules
inline constexpr int MaxSamples = 1000;    ///< history samples, one per 100 steps
inline constexpr int DensitySlots = 80;    ///< pressure-against-density slots
/// The most steps a run can make: sample k is taken at step 100k, so the 1000 samples last
/// until step 100099 [steps].
inline constexpr int32_t MaxSteps = MaxSamples * 100 + 99;

/// Fixed array counted from 1, as the model counts molecules (1..N), samples (1..1000)
/// and density slots (1..80). This is the only place where that count is turned into
/// a storage offset: index i lives in Item[i - 1]. Index 0 and indices above N are not
/// part of the array; debug builds stop on them with an assertion. Code that wants a
/// plain 0-based pointer (vectorised loops) takes Data() and says so.
template <class T, int N>
struct Array1 {
  T Item[N]{};

  T& operator[](int i) {
    assert(i >= 1 && i <= N);
    return Item[i - 1];
  }
  const T& operator[](int i) const {
    assert(i >= 1 && i <= N);
    return Item[i - 1];
  }
  /// 0-based storage: Data()[0] is entry 1.
  T* Data() { return Item; }
  const T* Data() const { return Item; }
  static constexpr int Size = N;
};

/// Type of the record; the program has exactly one instance, SimState.
/// Reals are 64-bit floats; MinCollTime is a 32-bit float as the step rounds it.
struct SimStateRecord {
  int16_t NumMolecules = 0;                  ///< number of molecules N, 1..1000
  Array1<double, MaxMolecules> X;            ///< x of each centre [length]
  Array1<double, MaxMolecules> Y;            ///< y of each centre [length]
  Array1<double, MaxMolecules> Vx;           ///< x velocity [length/time]
  Array1<double, MaxMolecules> Vy;           ///< y velocity [length/time]
  Array1<double, MaxMolecules> Vx0;          ///< x velocity as placed [length/time]
  Array1<double, MaxMolecules> Vy0;          ///< y velocity as placed [length/time]
  int32_t StepNumber = 0;                    ///< steps made since placement, 0..NumSteps
  int32_t NumSteps = 0;                      ///< steps a run is to make
  int32_t CollisionCount = 0;                ///< collisions performed since placement
  Array1<double, MaxSamples> GkxHistory;     ///< sample k: sum of Vx at step 100k [momentum]
  Array1<double, MaxSamples> GkyHistory;     ///< sample k: sum of Vy at step 100k [momentum]
  Array1<double, MaxSamples> WkHistory;      ///< sample k: sum of speed^2/2 at step 100k [energy]
  Array1<double, DensitySlots> PressureCurve;///< pressure x 10000 measured in density slot s
  Array1<double, DensitySlots> DensityGrid;  ///< density of slot s: s/100 [1/area]
  double RoomDensity = 0;                    ///< requested number density [1/area]
  double Diameter = 0;                       ///< diameter of every molecule [length]
  double RoomSize = 0;                       ///< side of the square room [length]
  double StepTimeMax = 0;                    ///< longest flight of one step [time], 0.01..20
  float MinCollTime = 0;                     ///< flight time of the current step [time]
};

/// The simulation state, read and written directly by every part of the program.
inline SimStateRecord SimState;

/// Seed of RandomReal: 0 at program start and never seeded from anything else, so every
/// start of the program draws the same sequence.
inline uint32_t RandomSeed = 0;

/// The generator's number for a seed, in [0, 1]: the seed read as a signed 32-bit number,
/// its magnitude (taken in 64 bits, so that -2^31 gives 1.0 instead of overflowing) over
/// 2^31.
inline double RandomRealOf(uint32_t seed) {
  const int64_t s = static_cast<int32_t>(seed);
  const int64_t magnitude = s < 0 ? -s : s;
  return static_cast<double>(magnitude) * (1.0 / 2147483648.0);
}

/// One step of the generator: unsigned arithmetic wraps modulo 2^32, its modulus.
inline constexpr uint32_t RandomMultiplier = 134775813u;
inline constexpr uint32_t RandomIncrement = 1u;

/// The generator's jumps for k = 0..kDraws draws ahead of a seed: seed_k = a[k] * seed + c[k]
/// (mod 2^32), so that the draws of a block are worked out without waiting on each other.
template <int kDraws>
struct RandomJumps {
  uint32_t a[kDraws + 1], c[kDraws + 1];
  constexpr RandomJumps() : a{1u}, c{0u} {
    for (int k = 1; k <= kDraws; ++k) {
      a[k] = a[k - 1] * RandomMultiplier;
      c[k] = c[k - 1] * RandomMultiplier + RandomIncrement;
    }
  }
};

/// Next number of the program's linear congruential generator, in [0, 1]. Inline, as
/// placement draws it hundreds of times for every molecule.
inline double RandomReal() {
  RandomSeed = RandomSeed * RandomMultiplier + RandomIncrement;
  return RandomRealOf(RandomSeed);
}
