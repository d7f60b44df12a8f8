/*
 * Looks up, opens and looks again, returning at the first failure with fd still -1, so a caller
 * owns a descriptor only on success.
 */
#include "core/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace regularfile {

Opened OpenForReading(const std::string& name) {
  Opened result;
  if (::stat(name.c_str(), &result.info) != 0) {
    result.error = errno;
    return result;
  }
  if (!S_ISREG(result.info.st_mode)) {
    result.notRegular = true;
    return result;
  }
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  // Replaces the info from stat, so size and type belong to the file held open.
  if (::fstat(fd, &result.info) != 0) {
    result.error = errno;
    ::close(fd);
    return result;
  }
  if (!S_ISREG(result.info.st_mode)) {
    result.notRegular = true;
    ::close(fd);
    return result;
  }
  result.fd = fd;
  return result;
}

}  // namespace regularfile
