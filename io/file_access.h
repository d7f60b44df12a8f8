// Whole-file reads and replacing writes, with failures as the program's run-time error
// numbers (2 file not found, 3 path not found, 5 access denied, 100 read, 101 write).
//
// Only regular files are read or replaced (after following links): a named pipe, a device
// or a folder under the name is refused at once instead of blocking the program. A save
// never leaves a mixed file: the bytes go into a temporary file in the target's folder,
// which is flushed to disk and then renamed over the target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fileaccess {

/// Error numbers of file operations.
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int AccessDenied = 5;
inline constexpr int DiskReadError = 100;
inline constexpr int DiskWriteError = 101;

/// Reads the whole file into bytes; 0 on success, else an error number. A name that is not
/// a regular file (a folder, a named pipe, a device) gives AccessDenied without waiting for
/// any data. A file longer than maxBytes is not read and gives DiskReadError (no file of
/// the program comes near it).
int ReadWholeFile(const std::string& name, std::string& bytes, size_t maxBytes);

/// Size of the regular file name (after links) [bytes]; -1 when there is none.
int64_t RegularFileSize(const std::string& name);

/// True when something other than a regular file stands at name (after links): a folder, a
/// named pipe, a device. Tools check their output names with it before they write any, since
/// a named pipe would block a plain write for ever.
bool HeldByNonFile(const std::string& name);

/// How ReplaceFile makes its temporary file.
enum class TemporaryKind {
  /// An unnamed file (Linux O_TMPFILE) that a kill cannot leave behind, given a name only
  /// for the rename at the end; a named one where the file system has no unnamed files.
  Unnamed,
  /// Always a named file, created exclusively (what Unnamed falls back to).
  Named,
};

/// Writes bytes over name, which keeps its permission bits (and owner and group where the
/// process may set them); a new file gets the bits the process's umask allows. A name that
/// is a link is followed and the file it points to is replaced, so the link stays a link.
/// The temporary file is created exclusively under an unpredictable name in the target's
/// folder, never through a link, and removed on every failure; the file and its folder are
/// flushed to disk before success is reported. A target that exists but is not writable for
/// the user, or is no regular file, is refused and left as it was. When the folder cannot
/// be written but the file can, or the folder lets nobody replace another user's file (the
/// sticky bit), the file is rewritten in place. Leftover temporary files of
/// ended processes in the folder are removed first. 0 on success, else an error number;
/// on failure a file that stood under name is left as it was.
int ReplaceFile(const std::string& name, std::string_view bytes,
                TemporaryKind kind = TemporaryKind::Unnamed);

/// True when a file name in a folder has the form of a temporary file of a save
/// (".NAME.PID.RANDOM.hstmp"); pid receives the number of the process that made it.
bool IsTemporaryName(std::string_view fileName, int64_t& pid);

}  // namespace fileaccess
