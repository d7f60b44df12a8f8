/*
 * Runs test bodies in a forked child that can give up root, and prepares files and folders so that
 * the unprivileged user can get at them. The child collects its complaints as text and sends them
 * through a pipe, and an empty result means that nothing was found wrong. The reachability check
 * is itself such a child body, and the work folder and program helpers use its answer to choose
 * between the given path and a place under the system's temporary folder. When the tests do not
 * run as root, no user is changed and paths are returned as they came.
 */
#include "tests/support/child.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace support {

namespace {

/// Seconds a child body may take before it counts as blocked [s].
constexpr unsigned kWatchdogSeconds = 30;

/// Ids of the unprivileged user and group.
bool UnprivilegedIds(uid_t& uid, gid_t& gid) {
  // Both lookups come before either assignment, so on failure the caller's ids keep their values;
  // UnprivilegedUid relies on this for its fallback.
  const passwd* user = ::getpwnam("nobody");
  const group* grp = ::getgrnam("nogroup");
  if (user == nullptr || grp == nullptr) return false;
  uid = user->pw_uid;
  gid = grp->gr_gid;
  return true;
}

}  // namespace

bool Complaints::Check(bool ok, const std::string& what) {
  if (!ok) text_ += what + "\n";
  return ok;
}

void LimitFileSize(size_t bytes) {
  ::signal(SIGXFSZ, SIG_IGN);
  // Soft and hard limit are equal, so a process without root's rights cannot raise it again; with
  // SIGXFSZ ignored, the write fails with EFBIG.
  const rlimit limit = {bytes, bytes};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

bool RunningAsRoot() { return ::geteuid() == 0; }

void GiveToUnprivileged(const std::string& path) {
  uid_t uid = 0;
  gid_t gid = 0;
  if (!RunningAsRoot() || !UnprivilegedIds(uid, gid)) return;
  namespace fs = std::filesystem;
  // lchown changes a symbolic link itself, never its target, so files outside the tree keep their
  // owner.
  if (::lchown(path.c_str(), uid, gid) != 0) std::perror(path.c_str());
  if (!fs::is_directory(fs::symlink_status(path))) return;
  for (const auto& entry : fs::recursive_directory_iterator(path)) {
    if (::lchown(entry.path().c_str(), uid, gid) != 0) std::perror(entry.path().c_str());
  }
}

unsigned UnprivilegedUid() {
  uid_t uid = ::geteuid();
  gid_t gid = 0;
  if (RunningAsRoot()) UnprivilegedIds(uid, gid);
  return uid;
}

bool UnprivilegedReaches(const std::string& path) {
  if (!RunningAsRoot()) return true;
  // access judges by the real user id, which the child has changed too. A failed fork or a timeout
  // also gives text and so counts as unreachable.
  return RunInChild(RunAs::Unprivileged, [&](Complaints& c) {
           c.Check(::access(path.c_str(), X_OK) == 0, "cannot reach " + path);
         }).empty();
}

std::string ReachableWorkFolder(const std::string& work) {
  if (UnprivilegedReaches(work)) return work;
  namespace fs = std::filesystem;
  char hash[32];
  std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(work));
  const fs::path shared = fs::temp_directory_path() / (std::string("hardspheres-tests-") + hash);
  // Made by root, open to others for reading only; anything else under that name (another
  // user's folder or link planted in the shared temporary folder) is not used.
  if (::mkdir(shared.c_str(), 0755) != 0 && errno != EEXIST) {
    std::perror(shared.c_str());
    std::abort();
  }
  // An existing folder passes the mkdir above, so its owner and mode are checked here; lstat does
  // not follow a link.
  struct stat info;
  if (::lstat(shared.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != 0 ||
      (info.st_mode & 022) != 0) {
    std::fprintf(stderr, "%s is not root's own folder\n", shared.c_str());
    std::abort();
  }
  return (shared / "work").string();
}

std::string ReachableProgram(const std::string& path) {
  if (UnprivilegedReaches(path)) return path;
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(ReachableWorkFolder(HS_TEST_WORK_DIR)) / "programs";
  fs::create_directories(folder);
  const fs::path copy = folder / fs::path(path).filename();
  // Copied under a name of this process and renamed into place, so that tests running at the
  // same time never run a half-copied program.
  const fs::path partial = copy.string() + "." + std::to_string(::getpid());
  fs::copy_file(path, partial, fs::copy_options::overwrite_existing);
  // The mode is set before the rename, so the final name never shows a program that others cannot
  // execute.
  fs::permissions(partial, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  fs::rename(partial, copy);
  return copy.string();
}

std::string UnprivilegedCommandPrefix() {
  return RunningAsRoot() ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
}

std::string RunInChild(RunAs as, const std::function<void(Complaints&)>& body) {
  int channel[2];
  if (::pipe(channel) != 0) return "no pipe to the child\n";
  // Unflushed output would be copied into the child and could be printed twice.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return "no child process\n";
  if (child == 0) {
    ::close(channel[0]);
    Complaints complaints;
    bool ready = true;
    if (as == RunAs::Unprivileged && RunningAsRoot()) {
      uid_t uid = 0;
      gid_t gid = 0;
      // The user id goes last, because without root the groups could no longer be changed.
      ready = complaints.Check(UnprivilegedIds(uid, gid), "no user nobody or group nogroup") &&
              complaints.Check(::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 &&
                                   ::setresuid(uid, uid, uid) == 0,
                               "cannot become nobody");
    }
    ::alarm(kWatchdogSeconds);
    if (ready) body(complaints);
    const std::string& text = complaints.Text();
    size_t sent = 0;
    while (sent < text.size()) {
      // A write may take only part of the text, so the loop resumes at sent.
      const ssize_t put = ::write(channel[1], text.data() + sent, text.size() - sent);
      if (put <= 0) break;
      sent += static_cast<size_t>(put);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  // Reading to the end before waitpid keeps a child with more text than the pipe holds from
  // blocking.
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(channel[0], buffer, sizeof buffer)) > 0) text.append(buffer, got);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) {
    text += WTERMSIG(status) == SIGALRM ? "the body blocked and was ended by its watchdog\n"
                                        : "the body ended on signal " +
                                              std::to_string(WTERMSIG(status)) + "\n";
  }
  return text;
}

}  // namespace support
