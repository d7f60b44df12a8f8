// Fuzzes the reading rules: any bytes, read as a mix of integers and reals chosen by the
// first byte. Every value read must be finite and must survive a write and a read back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "io/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t pattern = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  textfile::TextReader reader(text);
  int lastLine = 1;
  for (int i = 0; i < 64; ++i) {
    textfile::ReadStatus status;
    if (pattern & (1u << (i % 8))) {
      double value = 0;
      status = reader.ReadReal(value);
      if (status == textfile::ReadStatus::Value) {
        if (!std::isfinite(value)) std::abort();
        const std::string written = textfile::FormatReal(value);
        if (written.size() != 23) std::abort();
        double back = 0;
        textfile::TextReader again(written);
        if (again.ReadReal(back) != textfile::ReadStatus::Value) std::abort();
        if (textfile::FormatReal(back) != written) std::abort();
      }
    } else {
      int32_t value = 0;
      status = reader.ReadInteger(value);
      if (status == textfile::ReadStatus::Value) {
        int32_t back = 0;
        if (!textfile::ParseInteger(textfile::FormatInteger(value), back) || back != value) {
          std::abort();
        }
      }
    }
    if (reader.ValueLine() < lastLine) std::abort();
    lastLine = reader.ValueLine();
    if (status == textfile::ReadStatus::Missing) break;
  }
  return 0;
}
