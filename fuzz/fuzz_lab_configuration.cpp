// Fuzzes the lab's configuration file and the engine state of a checkpoint: any bytes read as
// a configuration, with the checksum line mended (so that the fuzzer reaches the checks
// behind it, as a file made by hand with a right checksum would). What is read must write
// back to a text that reads as the same, and an engine taken up from a checkpoint read must
// run without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/lab/event_discs.h"
#include "io/lab/configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const size_t checksum = text.find("\nchecksum ");
  if (checksum != std::string::npos) {
    const std::string before = text.substr(0, checksum + 1);
    const size_t end = text.find('\n', checksum + 1);
    text = before + "checksum " + std::to_string(ConfigurationChecksum(before)) + "\n" +
           (end == std::string::npos ? "" : text.substr(end + 1));
  }
  LabConfiguration c;
  std::string error;
  if (!ReadConfiguration(text, c, error)) return 0;
  const std::string written = ConfigurationText(c);
  LabConfiguration back;
  if (!ReadConfiguration(written, back, error) || ConfigurationText(back) != written) std::abort();
  if (c.Run) {
    EventDiscs engine(c.Run->Engine);  // the reader has taken it, so it must be one
    DiscCollision hit;
    for (int k = 0; k < 200 && engine.NextCollision(hit, engine.Time() + 100.0); ++k) {
    }
  }
  return 0;
}
