// The text-file conventions: the 23-character real form, the shortest real text, and the
// reading rules.
#include "io/text_file.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using textfile::FormatReal;
using textfile::ReadStatus;
using textfile::TextReader;

namespace {

struct RealCase {
  double value;
  const char* text;
};

// Ties at the 16th digit must go away from zero; the library's printf would round these to
// even (…44, …00), which is why they are here.
const RealCase kRealCases[] = {
    {0.0, " 0.00000000000000E+0000"},
    {-0.0, " 0.00000000000000E+0000"},
    {0.5, " 5.00000000000000E-0001"},
    {-1.5, "-1.50000000000000E+0000"},
    {200.0, " 2.00000000000000E+0002"},
    {1234567890123445.0, " 1.23456789012345E+0015"},
    {-1234567890123445.0, "-1.23456789012345E+0015"},
    {1000000000000005.0, " 1.00000000000001E+0015"},
    {-1000000000000005.0, "-1.00000000000001E+0015"},
    {1234567890123444.0, " 1.23456789012344E+0015"},
    {999999999999999.5, " 1.00000000000000E+0015"},
    {9999999999999995.0, " 1.00000000000000E+0016"},
    {0.1, " 1.00000000000000E-0001"},
    {1e-5, " 1.00000000000000E-0005"},
    {1e100, " 1.00000000000000E+0100"},
    {DBL_MAX, " 1.79769313486232E+0308"},
    {-DBL_MAX, "-1.79769313486232E+0308"},
    {4.9406564584124654e-324, " 4.94065645841247E-0324"},
    {DBL_MIN, " 2.22507385850720E-0308"},
};

TEST(FormatReal, KnownValuesAndTies) {
  for (const RealCase& c : kRealCases) {
    EXPECT_EQ(FormatReal(c.value), c.text) << "value " << c.value;
  }
}

// Away from ties the exact digits agree with the C library's correctly rounded output, an
// independent conversion; the two must also read back to within half a unit in the 15th digit.
TEST(FormatReal, AgreesWithLibraryAwayFromTiesAndReadsBack) {
  std::mt19937_64 random(12345);
  std::uniform_int_distribution<uint64_t> bits;
  int compared = 0;
  for (int i = 0; i < 20000; ++i) {
    uint64_t pattern = bits(random);
    double value = 0;
    std::memcpy(&value, &pattern, sizeof value);
    if (!std::isfinite(value) || value == 0) continue;
    char exact[128];
    std::snprintf(exact, sizeof exact, "%.40e", std::fabs(value));
    // Digits 16.. of the exact expansion: skip a value that lies on a half (…5000…).
    const std::string tail = std::string(exact).substr(16, 20);
    if (tail.rfind("50000000000000000000", 0) == 0) continue;
    char reference[64];
    std::snprintf(reference, sizeof reference, "%.14E", value);
    std::string expected = reference;  // e.g. "-1.23456789012345E+15" or "1.2E-308"
    const size_t e = expected.find('E');
    std::string exponent = expected.substr(e + 2);
    exponent.insert(0, 4 - exponent.size(), '0');
    expected.resize(e + 2);
    expected += exponent;
    if (value > 0) expected.insert(expected.begin(), ' ');
    const std::string text = FormatReal(value);
    ASSERT_EQ(text, expected);
    ASSERT_EQ(text.size(), 23u);
    double back = 0;
    // The blank in front of a positive value is skipped by the reader, not by the syntax.
    ASSERT_TRUE(textfile::ParseReal(std::string_view(text).substr(value > 0 ? 1 : 0), back)) << text;
    // Half a unit in the 15th digit, plus the rounding of the decimal back to a double.
    if (std::fabs(value) >= DBL_MIN) {
      EXPECT_LE(std::fabs(back - value), 5.3e-15 * std::fabs(value)) << text;
    }
    EXPECT_EQ(FormatReal(back), text);
    ++compared;
  }
  EXPECT_GT(compared, 15000);
}

// What std::to_chars writes for these: the choice of fixed or scientific form by length, whole
// numbers with all their exact digits, and the neighbour of the nearest decimal below a
// power of two.
const RealCase kShortestCases[] = {
    {0.5, "0.5"},
    {-1e-7, "-1e-07"},
    {123456789.0, "123456789"},
    {1e20, "1e+20"},
    {1e-4, "1e-04"},
    {0.001, "0.001"},
    {1e15, "1e+15"},
    {0.1, "0.1"},
    {1.0 / 3, "0.3333333333333333"},
    {-0.0, "-0"},
    {0.0, "0"},
    {4.9406564584124654e-324, "5e-324"},
    {DBL_MAX, "1.7976931348623157e+308"},
    {9007199254740992.0, "9007199254740992"},
    {4.35, "4.35"},
    {100.0, "100"},
    {123456.7, "123456.7"},
    {DBL_MIN, "2.2250738585072014e-308"},
    {0x1.1a72dcd442de2p+62, "5088143117563430912"},
    {HUGE_VAL, "inf"},
    {-HUGE_VAL, "-inf"},
};

TEST(ShortestReal, KnownValues) {
  for (const RealCase& c : kShortestCases) {
    EXPECT_EQ(textfile::ShortestReal(c.value), c.text) << "value " << c.value;
  }
}

// Where the library has it, the same text as std::to_chars for random bit patterns and for
// every power of two and the double just below it; each text reads back as its value.
TEST(ShortestReal, AgreesWithToCharsAndReadsBack) {
  std::vector<double> values;
  std::mt19937_64 random(2024);
  while (values.size() < 30000) {
    const uint64_t bits = random();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
  }
  for (int e = -1074; e <= 1023; ++e) {
    values.push_back(std::ldexp(1.0, e));
    values.push_back(-std::nextafter(std::ldexp(1.0, e), 0.0));
  }
  int differ = 0;
  for (const double value : values) {
    const std::string text = textfile::ShortestReal(value);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
#if defined(__cpp_lib_to_chars)
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (std::string(buffer, result.ptr) != text && ++differ <= 5) {
      ADD_FAILURE() << std::hexfloat << value << ": " << std::string(buffer, result.ptr) << " but " << text;
    }
#endif
  }
  EXPECT_EQ(differ, 0);
}

TEST(FormatInteger, PlainDigits) {
  EXPECT_EQ(textfile::FormatInteger(0), "0");
  EXPECT_EQ(textfile::FormatInteger(1000), "1000");
  EXPECT_EQ(textfile::FormatInteger(-42), "-42");
  EXPECT_EQ(textfile::FormatInteger(INT32_MIN), "-2147483648");
}

struct IntegerCase {
  const char* text;
  bool ok;
  int32_t value;
};

TEST(ParseInteger, Syntax) {
  const IntegerCase cases[] = {
      {"100", true, 100},         {"+5", true, 5},
      {"-7", true, -7},           {"$FF", true, 255},
      {"$ff", true, 255},         {"-$10", true, -16},
      {"007", true, 7},           {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},   {"-2147483649", false, 0},
      {"$80000000", false, 0},    {"$7FFFFFFF", true, INT32_MAX},
      {"99999999999999999999999", false, 0},
      {"", false, 0},             {"+", false, 0},
      {"$", false, 0},            {"-$", false, 0},
      {"12a", false, 0},          {"1.0", false, 0},
      {"1e3", false, 0},          {"$G", false, 0},
      {"0x10", false, 0},         {"+-1", false, 0},
  };
  for (const IntegerCase& c : cases) {
    int32_t value = 12345;
    EXPECT_EQ(textfile::ParseInteger(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

struct ParseRealCase {
  const char* text;
  bool ok;
  double value;
};

TEST(ParseCount, DigitsOnlyUpToTheLargest) {
  const struct {
    const char* text;
    uint64_t largest;
    bool ok;
    uint64_t value;
  } cases[] = {
      {"0", 10, true, 0},           {"10", 10, true, 10},        {"11", 10, false, 0},
      {"007", 10, true, 7},         {"", 10, false, 0},          {"+1", 10, false, 0},
      {"-1", 10, false, 0},         {"0x10", 100, false, 0},     {"$10", 100, false, 0},
      {" 1", 10, false, 0},         {"1 ", 10, false, 0},        {"1e3", 10000, false, 0},
      {"18446744073709551615", UINT64_MAX, true, UINT64_MAX},
      {"18446744073709551616", UINT64_MAX, false, 0},
      {"2147483648", INT32_MAX, false, 0},
  };
  for (const auto& c : cases) {
    uint64_t value = 99;
    EXPECT_EQ(textfile::ParseCount(c.text, c.largest, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(ParseReal, Syntax) {
  const ParseRealCase cases[] = {
      {".5", true, 0.5},        {"5e-1", true, 0.5},      {"5E-1", true, 0.5},
      {"0.5", true, 0.5},       {"5.", true, 5.0},        {"-.5", true, -0.5},
      {"+2.5e+2", true, 250.0}, {"1E2", true, 100.0},     {"7", true, 7.0},
      {"1e-400", true, 0.0},    {".", true, 0.0},         {"00012.50", true, 12.5},
      {"0,5", false, 0},        {"1e", false, 0},         {"1e+", false, 0},
      {"1e400", false, 0},      {"e5", false, 0},         {"1.2.3", false, 0},
      {"--1", false, 0},        {"inf", false, 0},        {"nan", false, 0},
      {"0x10", false, 0},       {"1e5.0", false, 0},      {"", false, 0},
      {"+", false, 0},          {"1d5", false, 0},        {"$10", false, 0},
  };
  for (const ParseRealCase& c : cases) {
    double value = 12345;
    EXPECT_EQ(textfile::ParseReal(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// A read of one value: what kind it is and what the reader must give back.
struct Expect {
  bool real;
  ReadStatus status;
  double value;  // for integers, the integer value
  int line;
};

struct ReaderCase {
  const char* name;
  std::string text;
  std::vector<Expect> reads;
};

constexpr ReadStatus V = ReadStatus::Value;
constexpr ReadStatus M = ReadStatus::Missing;
constexpr ReadStatus Bad = ReadStatus::Malformed;

TEST(TextReader, ReadingRules) {
  const ReaderCase cases[] = {
      {"trailing word", "100 molecules here\r\n200\r\n", {{false, V, 100, 1}, {false, V, 200, 2}}},
      {"second value on a line is skipped", "1 2\r\n3\r\n", {{false, V, 1, 1}, {false, V, 3, 2}}},
      {"leading blank lines", "\r\n\r\n5\r\n\r\n6", {{false, V, 5, 3}, {false, V, 6, 5}}},
      {"blanks, tabs and NUL before", std::string("\t  \0\0 7\r\n", 9), {{false, V, 7, 1}}},
      {"bare LF ends a line", "1\n2\n3", {{false, V, 1, 1}, {false, V, 2, 2}, {false, V, 3, 3}}},
      {"bare CR ends a line", "1\r2", {{false, V, 1, 1}, {false, V, 2, 2}}},
      {"CR LF then empty LF line", "1\r\n\n2", {{false, V, 1, 1}, {false, V, 2, 3}}},
      {"end of file gives 0", "5", {{false, V, 5, 1}, {false, M, 0, 1}, {true, M, 0, 1}}},
      {"empty file", "", {{false, M, 0, 1}, {true, M, 0, 1}}},
      {"code 26 before a value", "5\r\n\x1a\r\n6\r\n", {{false, V, 5, 1}, {false, M, 0, 2}, {false, M, 0, 2}}},
      {"code 26 in the rest of a line", "5 abc\x1a\r\n6", {{false, V, 5, 1}, {false, M, 0, 1}}},
      {"code 26 right after a value", "5\x1a" "6", {{false, V, 5, 1}, {false, M, 0, 1}}},
      {"reals and integers", " 5.00000000000000E-0001\r\n-3\r\n.5\r\n5e-1\r\n",
       {{true, V, 0.5, 1}, {false, V, -3, 2}, {true, V, 0.5, 3}, {true, V, 0.5, 4}}},
      {"decimal comma", "200\r\n0,5\r\n", {{false, V, 200, 1}, {true, Bad, 0, 2}}},
      {"malformed after blank lines", "1\r\n\r\nabc\r\n", {{false, V, 1, 1}, {false, Bad, 0, 3}}},
      {"integer read of a real", "1.5\r\n", {{false, Bad, 0, 1}}},
      {"hex and sign", "$FF\r\n+5\r\n", {{false, V, 255, 1}, {false, V, 5, 2}}},
      {"exponent without digits", "1e\r\n", {{true, Bad, 0, 1}}},
  };
  for (const ReaderCase& c : cases) {
    TextReader reader(c.text);
    for (size_t i = 0; i < c.reads.size(); ++i) {
      const Expect& e = c.reads[i];
      ReadStatus status;
      double got = 0;
      if (e.real) {
        got = -999;
        status = reader.ReadReal(got);
      } else {
        int32_t value = -999;
        status = reader.ReadInteger(value);
        got = value;
      }
      EXPECT_EQ(status, e.status) << c.name << ", read " << i + 1;
      if (status != ReadStatus::Malformed) {
        EXPECT_EQ(got, e.value) << c.name << ", read " << i + 1;
      }
      EXPECT_EQ(reader.ValueLine(), e.line) << c.name << ", read " << i + 1;
    }
  }
}

}  // namespace
