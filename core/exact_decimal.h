// The exact decimal value of a double, for the program's number texts (the screen's fixed
// point and the data files' reals), which round it themselves, half away from zero.
#pragma once

#include <string>

/// Exact decimal digits of a positive finite double: value = digits × 10^(-shift), digits
/// without leading zeros. Works on the exact binary value (mantissa × 2^e), so no digit
/// comes from a library's own rounding and every build prints the same. Big number in
/// base 10^9, least significant limb first.
void ExactDecimalDigits(double value, std::string& digits, int& shift);
