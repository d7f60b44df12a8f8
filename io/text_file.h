// The text-file conventions shared by the configuration file and the data files: one value
// per line, CR LF line ends, integers in plain decimal, reals in a fixed 23-character
// scientific form, and one set of reading rules for both kinds of file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace textfile {

/// Line end written after every value.
inline constexpr std::string_view LineEnd = "\r\n";
/// Width of a written real [characters].
inline constexpr int RealWidth = 23;

/// Decimal text of an integer: digits, "-" first when negative, no blanks.
std::string FormatInteger(int64_t value);

/// 23-character scientific text of a finite real: sign (blank or "-"), one digit, ".",
/// 14 digits, "E", exponent sign, four exponent digits. The 15 significant digits come from
/// the exact binary value rounded half away from zero. Zero (also -0) is
/// " 0.00000000000000E+0000". Not defined for infinities and NaN (callers check IsWritable).
std::string FormatReal(double value);

/// The shortest text that reads back as the same double, as std::to_chars writes it without
/// a format ("0.5", "-1e-07", "123456789"): the fewest significant digits (of those, the
/// nearest to the value), in fixed or scientific form, whichever is shorter (fixed on a tie);
/// "inf", "-inf", "nan" for the rest. Made without to_chars, which not every build's library has.
std::string ShortestReal(double value);

/// True when FormatReal can write the value (it is finite).
bool IsWritable(double value);

/// Whole-text integer syntax: optional "+" or "-", then decimal digits or "$" and hex digits;
/// false when the text does not match or lies outside the 32-bit range.
bool ParseInteger(std::string_view text, int32_t& value);

/// Whole-text count: decimal digits only (no sign, base prefix or blank), at most `largest`;
/// false otherwise. The lab's command line and configuration files take their counts so.
bool ParseCount(std::string_view text, uint64_t largest, uint64_t& value);

/// Whole-text real syntax: optional sign, digits with an optional point (a digit or the
/// point must be there), optional exponent ("E"/"e", optional sign, digits); false when
/// the text does not match or its value overflows a 64-bit float.
bool ParseReal(std::string_view text, double& value);

/// What one read found.
enum class ReadStatus {
  Value,      ///< a well-formed value was read
  Missing,    ///< the file ended (physical end or code 26) before the value; it reads as 0
  Malformed,  ///< the value does not match its syntax in full (the program's error 106)
};

/// Reads values from a text held in memory by the reading rules: codes 0..32 before a value
/// are skipped, the value runs to the next code <= 32 or the end, then the rest of its line
/// is skipped up to and including a CR (and an LF right after it) or a bare LF. Code 26
/// stands for the end of the file. The reader never reads outside the text it was given.
class TextReader {
 public:
  /// The text must outlive the reader.
  explicit TextReader(std::string_view text) : text_(text) {}

  /// Next integer into value (0 when Missing; unchanged when Malformed).
  ReadStatus ReadInteger(int32_t& value);
  /// Next real into value (0 when Missing; unchanged when Malformed).
  ReadStatus ReadReal(double& value);

  /// Line (counted from 1) on which the last value began, or where the file ended.
  int ValueLine() const { return valueLine_; }

 private:
  /// Skips to the next value; false at the end of the file. Sets valueLine_.
  bool SkipToValue();
  /// The value's characters; the position is left behind them.
  std::string_view TakeToken();
  /// Skips the rest of the current line including its line end.
  void SkipRestOfLine();
  bool AtEnd() const { return pos_ >= text_.size() || text_[pos_] == 26; }

  std::string_view text_;
  size_t pos_ = 0;     ///< next character [index into text_]
  int line_ = 1;       ///< line of pos_, counted from 1
  int valueLine_ = 1;  ///< line of the last value
};

}  // namespace textfile
