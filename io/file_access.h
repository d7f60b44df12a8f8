// Whole-file reads and replacing writes, with failures as the program's run-time error
// numbers (2 file not found, 3 path not found, 5 access denied, 100 read, 101 write).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fileaccess {

/// Error numbers of file operations.
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int AccessDenied = 5;
inline constexpr int DiskReadError = 100;
inline constexpr int DiskWriteError = 101;

/// Reads the whole file into bytes; 0 on success, else an error number. A file longer than
/// maxBytes is not read and gives DiskReadError (no file of the program comes near it).
int ReadWholeFile(const std::string& name, std::string& bytes, size_t maxBytes);

/// Writes bytes into a temporary file beside name and, once it is completely written and
/// closed, renames it over name; 0 on success, else an error number. On failure the
/// temporary file is removed and a file that stood under name is left as it was.
int ReplaceFile(const std::string& name, std::string_view bytes);

}  // namespace fileaccess
