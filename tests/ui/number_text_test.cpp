// Number texts of the screen: fixed point rounded half away from zero on the exact value.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ui/number_text.h"

namespace {

struct FixedCase {
  double value;
  int decimals;
  const char* expected;
};

TEST(ShellNumberText, FixedPointRoundsTheExactValueHalfAwayFromZero) {
  const FixedCase cases[] = {
      // Exact binary halves go away from zero (printf would give the even neighbour).
      {0.125, 2, "0.13"},
      {-0.125, 2, "-0.13"},
      {0.375, 2, "0.38"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.5, 0, "1"},
      {1.5, 0, "2"},
      // Decimal "halves" that are not exact in binary follow the stored value.
      {0.285, 2, "0.28"},    // stored 0.28499999999999998...
      {1.005, 2, "1.00"},    // stored 1.00499999999999989...
      {0.0005, 3, "0.001"},  // stored 0.00050000000000000001...
      // Carries through every digit, also into a new leading digit.
      {9.9996, 3, "10.000"},
      {-99.95, 1, "-100.0"},  // stored -99.9500000000000028...
      {0.9995, 3, "1.000"},
      // Plain values and padding with zeros.
      {0.5, 3, "0.500"},
      {0.1, 3, "0.100"},
      {123.4565, 2, "123.46"},
      {1000000.0, 3, "1000000.000"},
      {0.0, 3, "0.000"},
      {-0.0, 3, "0.000"},
      {0.0, 0, "0"},
      // A negative value keeps its sign even when no digit is left.
      {-0.0001, 3, "-0.000"},
      {-0.4, 0, "-0"},
      // Tiny and huge magnitudes still come out without an exponent.
      {5e-324, 3, "0.000"},
      {1e20, 1, "100000000000000000000.0"},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(FixedText(c.value, c.decimals), c.expected)
        << "value " << c.value << " decimals " << c.decimals;
  }
}

TEST(ShellNumberText, WidthPadsOnTheLeftAndNeverCuts) {
  EXPECT_EQ(FixedText(0.5, 3, 8), "   0.500");
  EXPECT_EQ(FixedText(12.25, 1, 3), "12.3");  // wider than asked: kept whole
  EXPECT_EQ(FixedText(-1.0, 0, 3), " -1");
  EXPECT_EQ(IntText(0), "0");
  EXPECT_EQ(IntText(-2147483648LL), "-2147483648");
}

TEST(ShellNumberText, OddInputsGiveReadableText) {
  EXPECT_EQ(FixedText(std::nan(""), 3), "NaN");
  EXPECT_EQ(FixedText(INFINITY, 3), "Inf");
  EXPECT_EQ(FixedText(-INFINITY, 3), "-Inf");
  EXPECT_EQ(FixedText(1.25, -2), "1");  // no decimals asked: plain rounding
  // Largest double: 309 digits, and no exponent.
  const std::string big = FixedText(1.7976931348623157e308, 0);
  EXPECT_EQ(big.size(), 309u);
  EXPECT_EQ(big.substr(0, 6), "179769");
}

}  // namespace
