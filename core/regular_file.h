// Opening a file for reading only when it is a regular file (after links), without ever
// waiting: the one such check of the program, shared by the device layer's FileExists and
// the files library's reads. A named pipe would otherwise block the open until a writer
// came, and a device such as /dev/zero would give data for ever.
#pragma once

#include <sys/stat.h>

#include <string>

namespace regularfile {

/// What OpenForReading found.
struct Opened {
  int fd = -1;              ///< the open file (the caller closes it), or -1
  int error = 0;            ///< errno of a failed look or open; 0 when it opened or was no file
  bool notRegular = false;  ///< something other than a regular file stands under the name
  struct stat info {};      ///< the open file's state (size, type) when fd >= 0
};

/// Opens name read-only when it names a regular file (after links). The type is looked at
/// before the open, so a named pipe or a device is never opened; the open does not block,
/// and a second look at the open file catches a swap in between.
Opened OpenForReading(const std::string& name);

}  // namespace regularfile
