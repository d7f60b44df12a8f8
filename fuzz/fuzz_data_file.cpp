// Fuzzes the data-file reader: any bytes either are refused or load, and what loads is
// saved and loaded again unchanged (a saved file always loads).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/sim_state.h"
#include "io/data_file.h"

// Checks the shape of whatever parses, then takes it through SimState twice. The two saved texts
// are compared, not the parsed values.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  DataFileContents contents;
  const DataFileStatus status = ParseDataFile(text, contents);
  if (!status.Ok()) {
    if (status.Line < 1) std::abort();
    return 0;
  }
  // A step number of -250 gives -2 samples, which would become a huge size_t, so negative counts
  // are taken as 0.
  const size_t k = static_cast<size_t>(SampleCount(contents.StepNumber) > 0 ? SampleCount(contents.StepNumber) : 0);
  const size_t n = static_cast<size_t>(contents.NumMolecules);
  if (n < 1 || n > MaxMolecules || k > MaxSamples) std::abort();
  if (contents.GkxHistory.size() != k || contents.GkyHistory.size() != k ||
      contents.WkHistory.size() != k || contents.Vx.size() != n || contents.Vy.size() != n ||
      contents.X.size() != n || contents.Y.size() != n) {
    std::abort();
  }
  // CommitDataFile indexes fixed limits by these vector sizes, so the checks above must come
  // first.
  CommitDataFile(contents);
  std::string saved;
  if (FormatDataFile(saved) != DataFileError::None) std::abort();
  DataFileContents again;
  if (!ParseDataFile(saved, again).Ok()) std::abort();
  CommitDataFile(again);
  std::string savedAgain;
  if (FormatDataFile(savedAgain) != DataFileError::None || savedAgain != saved) std::abort();
  return 0;
}
