#include "ui/number_text.h"

#include <cmath>
#include <string>

#include "core/exact_decimal.h"

namespace {

constexpr int kMaxDecimals = 20;

std::string PadLeft(std::string text, int minWidth) {
  if (minWidth > 0 && static_cast<int>(text.size()) < minWidth) {
    text.insert(0, static_cast<size_t>(minWidth) - text.size(), ' ');
  }
  return text;
}

}  // namespace

std::string FixedText(double value, int decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;

  const bool negative = value < 0;
  const double magnitude = std::fabs(value);

  // The exact expansion, so that the rounding below never sees a value already rounded
  // (printf-style output rounds ties to even, which is not what the screen wants).
  std::string integerPart = "0";
  std::string fraction;
  if (magnitude != 0) {
    std::string digits;
    int shift = 0;  // magnitude = digits × 10^(-shift)
    ExactDecimalDigits(magnitude, digits, shift);
    if (shift <= 0) {
      integerPart = digits + std::string(static_cast<size_t>(-shift), '0');
    } else if (static_cast<int>(digits.size()) > shift) {
      integerPart = digits.substr(0, digits.size() - static_cast<size_t>(shift));
      fraction = digits.substr(digits.size() - static_cast<size_t>(shift));
    } else {
      fraction = std::string(static_cast<size_t>(shift) - digits.size(), '0') + digits;
    }
  }
  // One digit past the kept ones decides the rounding; zeros where the value has none.
  if (fraction.size() < static_cast<size_t>(decimals) + 1) {
    fraction.append(static_cast<size_t>(decimals) + 1 - fraction.size(), '0');
  }

  // Every digit past the kept ones is exact, so a first dropped digit of 5 or more means
  // at least half a unit: round the magnitude up (away from zero).
  const bool roundUp = fraction[static_cast<size_t>(decimals)] >= '5';
  std::string kept = integerPart + fraction.substr(0, static_cast<size_t>(decimals));
  if (roundUp) {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[static_cast<size_t>(i)] == '9') {
      kept[static_cast<size_t>(i)] = '0';
      --i;
    }
    if (i >= 0) {
      ++kept[static_cast<size_t>(i)];
    } else {
      kept.insert(0, 1, '1');
    }
  }
  const size_t integerDigits = kept.size() - static_cast<size_t>(decimals);
  std::string text = negative ? "-" : "";
  text += kept.substr(0, integerDigits);
  if (decimals > 0) {
    text += '.';
    text += kept.substr(integerDigits);
  }
  return text;
}

std::string FixedText(double value, int decimals, int minWidth) {
  return PadLeft(FixedText(value, decimals), minWidth);
}

std::string IntText(int64_t value) { return std::to_string(value); }
