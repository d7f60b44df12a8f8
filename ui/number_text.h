// Numbers as the screen shows them: integers in plain decimal, reals in fixed point.
#pragma once

#include <cstdint>
#include <string>

/// Fixed-point text of value with the given number of decimals (0..20, clamped), no exponent.
///
/// Rounding works on the exact binary value of the double, halves away from zero, so
/// FixedText(0.125, 2) is "0.13" and FixedText(-0.125, 2) is "-0.13" (0.125 is exact in
/// binary), while FixedText(0.285, 2) is "0.28" because the stored double lies below 0.285.
/// A minus sign is written whenever the value is below zero, even when all shown digits are
/// zero ("-0.000" for -0.0001 at 3 decimals); negative zero is written without a sign.
/// Not-a-number gives "NaN", infinities "Inf" and "-Inf".
std::string FixedText(double value, int decimals);

/// FixedText padded with leading blanks to at least minWidth characters.
std::string FixedText(double value, int decimals, int minWidth);

/// Plain decimal text of an integer.
std::string IntText(int64_t value);
