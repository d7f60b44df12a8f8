#include "io/file_access.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace fileaccess {

namespace {

/// True when the folder part of name (if any) is missing, which makes it a path not found.
bool FolderMissing(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(name).parent_path();
  std::error_code error;
  return !folder.empty() && !std::filesystem::is_directory(folder, error);
}

/// Error number for errno after a failed operation on name; fallback for other causes.
int ErrorNumber(int error, int fallback, const std::string& name) {
  switch (error) {
    case ENOENT:
      return FolderMissing(name) ? PathNotFound : FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return AccessDenied;
    default:
      return fallback;
  }
}

}  // namespace

int ReadWholeFile(const std::string& name, std::string& bytes, size_t maxBytes) {
  bytes.clear();
  errno = 0;
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return ErrorNumber(errno, FileNotFound, name);
  char buffer[65536];
  int result = 0;
  for (;;) {
    errno = 0;
    const size_t got = std::fread(buffer, 1, sizeof buffer, file);
    if (bytes.size() + got > maxBytes) {
      result = DiskReadError;
      break;
    }
    bytes.append(buffer, got);
    if (got < sizeof buffer) {
      if (std::ferror(file)) result = ErrorNumber(errno, DiskReadError, name);
      break;
    }
  }
  if (std::fclose(file) != 0 && result == 0) result = DiskReadError;
  if (result != 0) bytes.clear();
  return result;
}


namespace {
// Name of the temporary file a replacing write uses beside name.
std::string TemporaryName(const std::string& name) { return name + ".tmp"; }
}  // namespace

int ReplaceFile(const std::string& name, std::string_view bytes) {
  const std::string temporary = TemporaryName(name);
  errno = 0;
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return ErrorNumber(errno, DiskWriteError, temporary);
  int result = 0;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    result = ErrorNumber(errno, DiskWriteError, temporary);
  }
  errno = 0;
  if (std::fflush(file) != 0 && result == 0) result = ErrorNumber(errno, DiskWriteError, temporary);
  errno = 0;
  if (std::fclose(file) != 0 && result == 0) result = ErrorNumber(errno, DiskWriteError, temporary);
  if (result == 0) {
    errno = 0;
    if (std::rename(temporary.c_str(), name.c_str()) != 0) {
      result = ErrorNumber(errno, DiskWriteError, temporary);
    }
  }
  if (result != 0) std::remove(temporary.c_str());
  return result;
}

}  // namespace fileaccess
