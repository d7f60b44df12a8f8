/*
 * Tests a file's name and then its size, stopping at the first obstacle, which comes back as a
 * sentence for the user.
 */
#include "io/folder_files.h"

#include "io/config_file.h"
#include "io/data_file.h"
#include "io/save_load.h"

namespace {

// A size for people: whole MiB when it is one.
std::string Size(uint64_t bytes) {
  // 2097152 gives "2 MiB", 1572864 gives "1572864 bytes".
  if (bytes % (uint64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string FolderFileRefusal(std::string_view name, uint64_t bytes) {
  if (name.empty()) return "The file has no name.";
  for (const char ch : name) {
    // Where char is signed, a UTF-8 byte above 127 would be negative and pass for a control
    // character.
    const unsigned char code = static_cast<unsigned char>(ch);
    if (code < 32 || code == 127) return "The file's name holds a control character.";
  }
  // Both outcomes return here, so the configuration has its own limit and never meets the Load
  // rules below.
  if (name == ConfigFileName) {
    if (bytes > MaxConfigBytes) {
      return std::string(ConfigFileName) + " is read only up to " + Size(MaxConfigBytes) + "; this one has " +
             std::to_string(bytes) + " bytes.";
    }
    return std::string();
  }
  if (!LoadReaches(name)) {
    return "Load cannot open this name: it takes at most " + std::to_string(FileNameFieldLength) +
           " characters before .mol (or a name of at most " + std::to_string(FileNameFieldLength) +
           " characters with its own extension), letters, digits and signs without blanks; or the file is " +
           ConfigFileName + ".";
  }
  // A file of exactly the limit passes.
  if (bytes > MaxDataFileBytes) {
    return "Load reads an experiment only up to " + Size(MaxDataFileBytes) + "; this one has " +
           std::to_string(bytes) + " bytes.";
  }
  return std::string();
}
