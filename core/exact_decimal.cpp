/*
 * Converts a positive double to its exact decimal digits with integer arithmetic alone. An odd
 * mantissa is held in limbs, and its power of two is multiplied in directly or, when negative, as
 * powers of 5 with a decimal shift: 0.375 = 3 × 2^-3 gives 3 × 125 = 375 with shift 3.
 */
#include "core/exact_decimal.h"

#include <cmath>
#include <cstdint>
#include <vector>

void ExactDecimalDigits(double value, std::string& digits, int& shift) {
  int exponent2 = 0;
  const double fraction = std::frexp(value, &exponent2);  // value = fraction × 2^exponent2
  // 53-bit integer mantissa: value = mantissa × 2^(exponent2 - 53).
  uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  int e = exponent2 - 53;
  while (mantissa != 0 && (mantissa & 1u) == 0) {  // smaller numbers, fewer limbs
    mantissa >>= 1;
    ++e;
  }
  constexpr uint64_t kBase = 1000000000;
  std::vector<uint64_t> limbs;
  for (uint64_t m = mantissa; m != 0; m /= kBase) limbs.push_back(m % kBase);

  auto multiply = [&limbs](uint64_t factor) {  // factor below 2^32, so no product overflows
    uint64_t carry = 0;
    for (uint64_t& limb : limbs) {
      const uint64_t product = limb * factor + carry;
      limb = product % kBase;
      carry = product / kBase;
    }
    while (carry != 0) {
      limbs.push_back(carry % kBase);
      carry /= kBase;
    }
  };

  shift = 0;
  if (e >= 0) {
    // At most 31 bits at a time keep the factor below 2^32: e = 70 takes 2^31, 2^31 and 2^8.
    for (int left = e; left > 0; left -= 31) multiply(uint64_t{1} << (left < 31 ? left : 31));
  } else {
    // m × 2^e = m × 5^(-e) / 10^(-e).
    shift = -e;
    // 5^13 = 1220703125 is the largest power of 5 below 2^32.
    for (int left = -e; left > 0; left -= 13) {
      uint64_t factor = 1;
      for (int k = 0; k < (left < 13 ? left : 13); ++k) factor *= 5;
      multiply(factor);
    }
  }

  // Only the top limb goes unpadded: limbs {5, 12} print as 12000000005. Zero would leave no limb
  // to read here.
  digits = std::to_string(limbs.back());
  for (size_t i = limbs.size() - 1; i-- > 0;) {
    const std::string part = std::to_string(limbs[i]);
    digits.append(9 - part.size(), '0');
    digits += part;
  }
}
