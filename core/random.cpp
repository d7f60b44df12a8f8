#include <cstdint>

#include "core/sim_state.h"

double RandomReal() {
  // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
  RandomSeed = RandomSeed * 134775813u + 1u;
  // The seed read as a signed 32-bit number; its magnitude is taken in 64 bits so that
  // -2^31 (seed 2^31) gives 1.0 instead of overflowing.
  const int64_t s = static_cast<int32_t>(RandomSeed);
  const int64_t magnitude = s < 0 ? -s : s;
  return static_cast<double>(magnitude) * (1.0 / 2147483648.0);
}
