#include "io/text_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/exact_decimal.h"

namespace textfile {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// The shortest significant digits (no trailing zero) that read back as the positive finite
/// value, and the decimal exponent of the first: value = d.ddd × 10^exponent10.
void ShortestDigits(double value, std::string& digits, int& exponent10) {
  char text[48];
  for (int precision = 1;; ++precision) {
    // The nearest decimal of this many digits, "d.ddde±xx" (17 digits always read back).
    std::snprintf(text, sizeof text, "%.*e", precision - 1, value);
    const char* e = std::strchr(text, 'e');
    const int exponent = std::atoi(e + 1);
    std::string nearest;
    for (const char* c = text; c < e; ++c) {
      if (*c != '.') nearest += *c;
    }
    bool found = std::strtod(text, nullptr) == value;
    if (found) {
      digits = nearest;
      exponent10 = exponent;
    } else {
      // Below a power of two the doubles lie twice as close as above it, so the nearest
      // decimal can miss while its upper or lower neighbour still reads back (at most one
      // of them can, since the nearest lies between them).
      const unsigned long long middle = std::strtoull(nearest.c_str(), nullptr, 10);
      const int scale = exponent - (precision - 1);  // value of the last digit: 10^scale
      for (const unsigned long long neighbour : {middle - 1, middle + 1}) {
        std::snprintf(text, sizeof text, "%llue%d", neighbour, scale);
        if (neighbour != 0 && std::strtod(text, nullptr) == value) {
          digits = std::to_string(neighbour);
          exponent10 = scale + static_cast<int>(digits.size()) - 1;
          found = true;
          break;
        }
      }
    }
    if (found) break;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

}  // namespace

std::string FormatInteger(int64_t value) { return std::to_string(value); }

bool IsWritable(double value) { return std::isfinite(value); }

std::string FormatReal(double value) {
  if (value == 0 || !std::isfinite(value)) return " 0.00000000000000E+0000";
  const bool negative = value < 0;
  std::string digits;
  int shift = 0;
  ExactDecimalDigits(std::fabs(value), digits, shift);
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

std::string ShortestReal(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const std::string sign = std::signbit(value) ? "-" : "";
  if (value == 0) return sign + "0";
  std::string digits;
  int exponent10 = 0;
  ShortestDigits(std::fabs(value), digits, exponent10);
  const int count = static_cast<int>(digits.size());

  std::string scientific = digits.substr(0, 1);
  if (count > 1) {
    scientific += '.';
    scientific.append(digits, 1);
  }
  scientific += exponent10 < 0 ? "e-" : "e+";
  const int magnitude = exponent10 < 0 ? -exponent10 : exponent10;
  if (magnitude < 10) scientific += '0';
  scientific += std::to_string(magnitude);

  std::string fixed;
  if (exponent10 >= count - 1) {
    // A whole number in fixed form shows all its exact digits, not the shortest ones and
    // zeros (the length is the same).
    char whole[320];
    std::snprintf(whole, sizeof whole, "%.0f", std::fabs(value));
    fixed = whole;
  } else if (exponent10 >= 0) {
    fixed = digits.substr(0, static_cast<size_t>(exponent10) + 1);
    fixed += '.';
    fixed.append(digits, static_cast<size_t>(exponent10) + 1);
  } else {
    fixed = "0.";
    fixed.append(static_cast<size_t>(-exponent10 - 1), '0');
    fixed += digits;
  }
  return sign + (scientific.size() < fixed.size() ? scientific : fixed);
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

bool ParseCount(std::string_view text, uint64_t largest, uint64_t& value) {
  if (text.empty()) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (largest - digit) / 10) return false;
    value = value * 10 + digit;
  }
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
