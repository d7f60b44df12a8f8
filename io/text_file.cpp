#include "io/text_file.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace textfile {

namespace {

/// Exact decimal digits of a positive finite double: value = digits × 10^(-shift).
/// Works on the exact binary value (mantissa × 2^e), so no digit comes from a library's
/// own rounding. Big number in base 10^9, least significant limb first.
void ExactDigits(double value, std::string& digits, int& shift) {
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
    for (int left = e; left > 0; left -= 31) multiply(uint64_t{1} << (left < 31 ? left : 31));
  } else {
    // m × 2^e = m × 5^(-e) / 10^(-e).
    shift = -e;
    for (int left = -e; left > 0; left -= 13) {
      uint64_t factor = 1;
      for (int k = 0; k < (left < 13 ? left : 13); ++k) factor *= 5;
      multiply(factor);
    }
  }

  digits = std::to_string(limbs.back());
  for (size_t i = limbs.size() - 1; i-- > 0;) {
    const std::string part = std::to_string(limbs[i]);
    digits.append(9 - part.size(), '0');
    digits += part;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string FormatInteger(int64_t value) { return std::to_string(value); }

bool IsWritable(double value) { return std::isfinite(value); }

std::string FormatReal(double value) {
  if (value == 0 || !std::isfinite(value)) return " 0.00000000000000E+0000";
  const bool negative = value < 0;
  std::string digits;
  int shift = 0;
  ExactDigits(std::fabs(value), digits, shift);
  // Decimal exponent of the leading digit.
  int exponent10 = static_cast<int>(digits.size()) - 1 - shift;

  std::string kept = digits.substr(0, 15);
  kept.append(15 - kept.size(), '0');
  // Exact digits: a 16th digit of 5 or more means the rest is at least half a unit, and a
  // half goes away from zero.
  if (digits.size() > 15 && digits[15] >= '5') {
    int i = 14;
    while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++kept[static_cast<size_t>(i)];
    } else {
      kept.assign(15, '0');  // all nines rounded up: 1 followed by zeros
      kept[0] = '1';
      ++exponent10;
    }
  }

  std::string out;
  out.reserve(RealWidth);
  out += negative ? '-' : ' ';
  out += kept[0];
  out += '.';
  out.append(kept, 1, 14);
  out += 'E';
  out += exponent10 < 0 ? '-' : '+';
  const std::string exponentDigits = std::to_string(exponent10 < 0 ? -exponent10 : exponent10);
  out.append(4 - exponentDigits.size(), '0');
  out += exponentDigits;
  return out;
}

bool ParseInteger(std::string_view text, int32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i >= text.size()) return false;
  // Magnitude with a cap just above the 32-bit range, so long digit runs cannot overflow.
  constexpr int64_t kLimit = int64_t{1} << 31;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int d = hex ? HexValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
    if (d < 0) return false;
    magnitude = magnitude * (hex ? 16 : 10) + d;
    if (magnitude > kLimit) return false;
  }
  const int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > INT32_MAX) return false;
  value = static_cast<int32_t>(signedValue);
  return true;
}

bool ParseReal(std::string_view text, double& value) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t mantissaDigits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (IsDigit(text[i])) {
      ++mantissaDigits;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (mantissaDigits == 0 && !point) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponentDigits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  if (i != text.size()) return false;

  if (mantissaDigits == 0) {  // a lone point: no digit says anything but zero
    value = 0;
    return true;
  }
  // The text now has strtod's decimal form exactly, so strtod reads all of it.
  const std::string copy(text);
  errno = 0;
  char* end = nullptr;
  const double result = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || std::isinf(result)) return false;
  value = result;  // an underflow gives the nearest subnormal or zero, as the file means
  return true;
}

bool TextReader::SkipToValue() {
  while (!AtEnd()) {
    const char c = text_[pos_];
    if (static_cast<unsigned char>(c) > 32) break;
    ++pos_;
    if (c == '\r') {
      ++line_;
      if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    } else if (c == '\n') {
      ++line_;
    }
  }
  valueLine_ = line_;
  return !AtEnd();
}

std::string_view TextReader::TakeToken() {
  const size_t start = pos_;
  while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) > 32) ++pos_;
  return text_.substr(start, pos_ - start);
}

void TextReader::SkipRestOfLine() {
  while (!AtEnd()) {
    const char c = text_[pos_++];
    if (c == '\r') {
      ++line_;
      if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
      return;
    }
    if (c == '\n') {
      ++line_;
      return;
    }
  }
}

ReadStatus TextReader::ReadInteger(int32_t& value) {
  if (!SkipToValue()) {
    value = 0;
    return ReadStatus::Missing;
  }
  const std::string_view token = TakeToken();
  SkipRestOfLine();
  return ParseInteger(token, value) ? ReadStatus::Value : ReadStatus::Malformed;
}

ReadStatus TextReader::ReadReal(double& value) {
  if (!SkipToValue()) {
    value = 0;
    return ReadStatus::Missing;
  }
  const std::string_view token = TakeToken();
  SkipRestOfLine();
  return ParseReal(token, value) ? ReadStatus::Value : ReadStatus::Malformed;
}

}  // namespace textfile
