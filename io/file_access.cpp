#include "io/file_access.h"

#include "core/regular_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <filesystem>
#include <random>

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
    case ELOOP:
      return PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case ENXIO:
      return AccessDenied;
    default:
      return fallback;
  }
}

/// A file descriptor that is closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  /// Closes it; the errno of a failed close, else 0 (Linux closes even when interrupted).
  int Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd >= 0 && ::close(fd) != 0 && errno != EINTR ? errno : 0;
  }

 private:
  int fd_;
};

/// Writes all bytes, going on after partial writes and interruptions; errno or 0.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (put == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return 0;
}

}  // namespace

int ReadWholeFile(const std::string& name, std::string& bytes, size_t maxBytes) {
  bytes.clear();
  regularfile::Opened opened = regularfile::OpenForReading(name);
  if (opened.notRegular) return AccessDenied;
  if (opened.fd < 0) return ErrorNumber(opened.error, FileNotFound, name);
  Descriptor file(opened.fd);
  const struct stat& info = opened.info;
  if (static_cast<uint64_t>(info.st_size) > maxBytes) return DiskReadError;

  std::string text;
  text.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return ErrorNumber(errno, DiskReadError, name);
    }
    if (got == 0) break;
    // A file that grows while it is read is held to the same limit.
    if (text.size() + static_cast<size_t>(got) > maxBytes) return DiskReadError;
    text.append(buffer, static_cast<size_t>(got));
  }
  if (file.Close() != 0) return DiskReadError;
  bytes = std::move(text);
  return 0;
}

int64_t RegularFileSize(const std::string& name) {
  struct stat info;
  if (::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<int64_t>(info.st_size);
}

bool HeldByNonFile(const std::string& name) {
  struct stat info;
  return ::stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

// ---- Replacing a file -------------------------------------------------------------------

namespace {

/// Ending of every temporary file name of a save.
constexpr std::string_view kTemporaryEnding = ".hstmp";
/// Characters and length of the random part of a temporary name.
constexpr std::string_view kRandomLetters = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr size_t kRandomLength = 8;
/// At most this much of the target's name goes into a temporary name, so it stays within
/// the file system's limit of a name.
constexpr size_t kNameInTemporary = 100;
/// ReplaceFile's result when an unnamed file was written but could not be given a name;
/// the save then starts again with a named one.
constexpr int kUnnamedUnusable = -1;

/// A fresh temporary name for a save of base: ".BASE.PID.RANDOM.hstmp".
std::string TemporaryName(const std::string& base) {
  std::random_device random;
  std::uniform_int_distribution<size_t> letter(0, kRandomLetters.size() - 1);
  std::string name(1, '.');
  name.append(base, 0, kNameInTemporary).append(1, '.').append(std::to_string(::getpid()));
  name += '.';
  for (size_t i = 0; i < kRandomLength; ++i) name += kRandomLetters[letter(random)];
  return name += kTemporaryEnding;
}

/// True for a folder that everyone may write to but where only a file's owner (and the
/// folder's) may remove or replace it: a shared folder such as /tmp.
bool SharedFolder(const struct stat& folder) {
  return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

/// State of the folder that holds path.
bool FolderOf(const std::string& path, struct stat& folder) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return ::stat(parent.empty() ? "." : parent.c_str(), &folder) == 0;
}

/// True when the link at path (whose own state is link) may be followed: it lies outside a
/// shared folder, or belongs to the user or to the folder's owner.
bool MayFollowLink(const std::string& path, const struct stat& link) {
  struct stat folder;
  if (!FolderOf(path, folder)) return false;
  return !SharedFolder(folder) || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

/// Follows name through links to the file a save must replace, which need not exist yet
/// (a link may point to a new file); errno or 0.
int ResolveLinks(const std::string& name, std::string& target) {
  std::string path = name;
  // The same bound the system puts on links followed in one lookup.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno != ENOENT) return errno;
      target = path;
      return 0;
    }
    if (!S_ISLNK(info.st_mode)) {
      target = path;
      return 0;
    }
    // The program follows links itself, so it keeps the rule the kernel keeps for the links
    // it follows (protected_symlinks): in a shared folder, only the user's own links and the
    // folder owner's are followed; another user's link could aim the save at any file of ours.
    if (!MayFollowLink(path, info)) return EACCES;
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (length < 0) return errno;
    if (static_cast<size_t>(length) >= sizeof buffer) return ENAMETOOLONG;
    const std::filesystem::path link(std::string(buffer, static_cast<size_t>(length)));
    // A relative link counts from the folder that holds it.
    path = link.is_absolute() ? link.string()
                              : (std::filesystem::path(path).parent_path() / link).string();
  }
  return ELOOP;
}

/// A folder that takes more than this on disk [bytes], a few thousand names, is listed for
/// leftovers only on one save in kRareListing, since a listing costs time in proportion to
/// its names (a tenth of a second for 200,000) and leftovers are rare: only a kill during a
/// save on a file system without unnamed files leaves one.
constexpr off_t kSmallFolderBytes = 64 * 1024;
constexpr unsigned kRareListing = 32;
/// Where no other process can be asked after, a leftover unchanged for this long [s] is of
/// an ended save; a live save changes its file within moments.
constexpr time_t kLeftoverAge = 3600;

/// True when this save looks for leftovers in the folder: always in a small one, rarely in a
/// large one.
bool TimeToClear(int folder) {
  struct stat info;
  if (::fstat(folder, &info) != 0) return false;
  if (info.st_size <= kSmallFolderBytes) return true;
  std::random_device random;
  return random() % kRareListing == 0;
}

/// True when the leftover entry in the folder named folderName, made by process pid, is of
/// an ended save.
bool SaveEnded(const std::string& folderName, const char* entry, int64_t pid) {
#if defined(__EMSCRIPTEN__)
  // The browser build cannot ask after another process, and every instance of it (each
  // headless program under node, each page) calls itself process 42: only the file's age
  // tells that its save has ended.
  (void)pid;
  struct stat info;
  return ::lstat((folderName + "/" + entry).c_str(), &info) == 0 &&
         ::time(nullptr) - info.st_mtime > kLeftoverAge;
#else
  (void)folderName;
  (void)entry;
  return pid == ::getpid() || pid > INT_MAX ||
         (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
#endif
}

/// Removes temporary files of saves whose process has ended (a kill during a save leaves
/// one when the file system has no unnamed files). Files of running processes stay.
void RemoveLeftovers(int folder, const std::string& folderName) {
  if (!TimeToClear(folder)) return;
  DIR* listing = ::fdopendir(::dup(folder));
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) {
    int64_t pid = 0;
    // Unlinking never follows a link: a planted link is removed, not what it points to.
    if (IsTemporaryName(entry->d_name, pid) && SaveEnded(folderName, entry->d_name, pid)) {
      ::unlinkat(folder, entry->d_name, 0);
    }
  }
  ::closedir(listing);
}

/// Creates the temporary file in the folder: unnamed where the file system allows it
/// (name left empty), else exclusively under a fresh name, never through a link; errno or 0.
int CreateTemporary(int folder, const std::string& base, TemporaryKind kind, Descriptor& file,
                    std::string& name) {
  name.clear();
  if (kind == TemporaryKind::Unnamed) {
    file.Reset(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (file.Valid()) return 0;
    // A folder the user may not write to refuses named files just as well.
    if (errno == EACCES || errno == EPERM || errno == EROFS) return errno;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TemporaryName(base);
    file.Reset(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0600));
    if (file.Valid()) return 0;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  name.clear();
  return error;
}

/// Gives the written file the owner, group and permission bits of the file it replaces
/// (owner and group only where the process may), or the umask's bits for a new file.
void TakeOverAttributes(int fd, const struct stat* old) {
  if (old == nullptr) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    return;
  }
  struct stat now;
  if (::fstat(fd, &now) == 0 && (now.st_uid != old->st_uid || now.st_gid != old->st_gid)) {
    // Only a privileged process may give a file away; a user may still set a group of its own.
    if (::fchown(fd, old->st_uid, old->st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0) {
      // The file then belongs to the user who saved it.
    }
  }
  // Set after the owner, since a change of owner clears the set-id bits.
  ::fchmod(fd, old->st_mode & 07777);
}

/// Renames the temporary file over the target, removing it when that fails; errno or 0.
int RenameOver(int folder, const std::string& temporary, const std::string& base) {
  if (::renameat(folder, temporary.c_str(), folder, base.c_str()) == 0) return 0;
  const int error = errno;
  ::unlinkat(folder, temporary.c_str(), 0);
  return error;
}

/// Puts a written unnamed file in place of base: linked straight under the name when no
/// file stands there, else linked under a temporary name and renamed over it. errno, 0, or
/// kUnnamedUnusable when the file cannot be linked at all.
int LinkUnnamed(int folder, int fd, const std::string& base, bool exists) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (!exists) {
    if (::linkat(AT_FDCWD, self.c_str(), folder, base.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != EEXIST) return kUnnamedUnusable;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = TemporaryName(base);
    if (::linkat(AT_FDCWD, self.c_str(), folder, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return RenameOver(folder, temporary, base);
    }
    if (errno != EEXIST) return kUnnamedUnusable;
  }
  return EEXIST;
}

/// Makes sure that the file can take bytes [bytes] before anything of it changes: the blocks
/// are reserved past its end without changing its length or content, so a full disk or a
/// quota refuses the save while the old file is still whole; a limit on the size of the
/// process's files is looked at too. errno or 0.
int ReserveSpace(int fd, const struct stat& info, size_t bytes) {
  rlimit limit;
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      bytes > limit.rlim_cur) {
    return EFBIG;
  }
  if (bytes == 0) return 0;
#if defined(FALLOC_FL_KEEP_SIZE) && !defined(__EMSCRIPTEN__)
  if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes)) == 0) return 0;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return errno;
#endif
  // Where the file system reserves nothing, its free space is the best that can be known.
  struct statvfs space;
  if (::fstatvfs(fd, &space) != 0) return 0;
  const uint64_t held = static_cast<uint64_t>(info.st_blocks) * 512;
  const uint64_t available = static_cast<uint64_t>(space.f_bavail) * space.f_frsize;
  return bytes > held + available ? ENOSPC : 0;
}

/// Rewrites a file in place whose folder cannot be written (or, in a shared folder, cannot
/// be renamed over): the room for the new bytes is reserved, then the file is truncated,
/// written and flushed. A save refused for want of room leaves the file untouched; a kill
/// between the truncation and the end leaves a short file, which the readers refuse as
/// ending early (only a replacing save can survive a kill).
int WriteInPlace(int folder, const std::string& target, std::string_view bytes) {
  Descriptor file(::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.Valid()) return ErrorNumber(errno, DiskWriteError, target);
  struct stat info;
  if (::fstat(file.Get(), &info) != 0) return ErrorNumber(errno, DiskWriteError, target);
  if (!S_ISREG(info.st_mode)) return AccessDenied;
  // In a shared folder another user may have put a writable file under the name in advance,
  // to keep the data (the kernel's protected_regular rule for files opened there): only the
  // user's own file is written in place.
  struct stat holder;
  if (::fstat(folder, &holder) != 0) return ErrorNumber(errno, DiskWriteError, target);
  if (SharedFolder(holder) && info.st_uid != ::geteuid()) return AccessDenied;
  int error = ReserveSpace(file.Get(), info, bytes.size());
  if (error == 0 && ::ftruncate(file.Get(), 0) != 0) error = errno;
  if (error == 0) error = WriteAll(file.Get(), bytes);
  if (error == 0 && ::fsync(file.Get()) != 0) error = errno;
  if (error == 0) error = file.Close();
  return error == 0 ? 0 : ErrorNumber(error, DiskWriteError, target);
}

/// One attempt of ReplaceFile on the resolved target; old is its state when it exists.
int ReplaceResolved(const std::string& target, std::string_view bytes, const struct stat* old,
                    TemporaryKind kind) {
  const std::filesystem::path path(target);
  const std::string base = path.filename().string();
  const std::string folderName = path.has_parent_path() ? path.parent_path().string() : ".";
  Descriptor folder(::open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A folder the user may enter and write but not list still takes the save; it is then
  // neither cleared of leftovers nor flushed.
  if (!folder.Valid() && errno == EACCES) {
    folder.Reset(::open(folderName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  if (!folder.Valid()) return ErrorNumber(errno, DiskWriteError, target);
  RemoveLeftovers(folder.Get(), folderName);

  Descriptor file;
  std::string temporary;
  int error = CreateTemporary(folder.Get(), base, kind, file, temporary);
  if (error == EACCES || error == EPERM) {
    return old != nullptr ? WriteInPlace(folder.Get(), target, bytes) : AccessDenied;
  }
  if (error != 0) return ErrorNumber(error, DiskWriteError, target);

  error = WriteAll(file.Get(), bytes);
  if (error == 0) {
    TakeOverAttributes(file.Get(), old);
    if (::fsync(file.Get()) != 0) error = errno;
  }
  if (temporary.empty()) {
    if (error == 0) error = LinkUnnamed(folder.Get(), file.Get(), base, old != nullptr);
    if (error == kUnnamedUnusable) return error;
    const int closed = file.Close();
    if (error == 0) error = closed;
  } else {
    if (error == 0) error = file.Close();
    if (error == 0) {
      error = RenameOver(folder.Get(), temporary, base);
    } else {
      ::unlinkat(folder.Get(), temporary.c_str(), 0);
    }
  }
  // A folder that lets the user add files but not replace another user's (a shared folder
  // with the sticky bit) still lets the user write that file itself.
  if ((error == EACCES || error == EPERM) && old != nullptr) {
    return WriteInPlace(folder.Get(), target, bytes);
  }
  if (error != 0) return ErrorNumber(error, DiskWriteError, target);
  // The rename itself is made durable by flushing the folder; file systems that cannot
  // flush a folder say so with an error that is no failure of the save.
  if (::fsync(folder.Get()) != 0 && errno == EIO) return DiskWriteError;
  return 0;
}

}  // namespace

int ReplaceFile(const std::string& name, std::string_view bytes, TemporaryKind kind) {
  std::string target;
  if (const int error = ResolveLinks(name, target); error != 0) {
    return ErrorNumber(error, DiskWriteError, name);
  }
  struct stat old;
  const bool exists = ::lstat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return ErrorNumber(errno, DiskWriteError, target);
  if (exists) {
    if (!S_ISREG(old.st_mode)) return AccessDenied;
    // A file the user may not write is not replaced behind its back.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      return ErrorNumber(errno, AccessDenied, target);
    }
  }
  const int result = ReplaceResolved(target, bytes, exists ? &old : nullptr, kind);
  if (result != kUnnamedUnusable) return result;
  return ReplaceResolved(target, bytes, exists ? &old : nullptr, TemporaryKind::Named);
}

bool IsTemporaryName(std::string_view fileName, int64_t& pid) {
  if (fileName.size() <= kTemporaryEnding.size() || fileName.front() != '.' ||
      !fileName.ends_with(kTemporaryEnding)) {
    return false;
  }
  std::string_view rest = fileName.substr(1, fileName.size() - 1 - kTemporaryEnding.size());
  // BASE.PID.RANDOM: the random part, then the process number, then a base of one or more
  // characters.
  if (rest.size() < kRandomLength + 4 || rest[rest.size() - kRandomLength - 1] != '.') return false;
  const std::string_view random = rest.substr(rest.size() - kRandomLength);
  if (random.find_first_not_of(kRandomLetters) != std::string_view::npos) return false;
  rest.remove_suffix(kRandomLength + 1);
  const size_t point = rest.rfind('.');
  if (point == std::string_view::npos || point == 0) return false;
  const std::string_view digits = rest.substr(point + 1);
  if (digits.empty() || digits.size() > 18 || digits.front() == '0' ||
      digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  pid = 0;
  for (const char digit : digits) pid = pid * 10 + (digit - '0');
  return true;
}

}  // namespace fileaccess
