// Test support: bodies run in a child process, optionally as an unprivileged user, with a
// watchdog for bodies that would block for ever.
//
// The tests run as root in CI, and root writes through any permission bits; a test of
// permissions therefore runs its body (or the program) as the user nobody of group
// nogroup, on a folder handed to that user. Run by anyone else the bodies run as that user,
// whom the bits stop just the same.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace support {

/// Whose rights a child body runs with.
enum class RunAs {
  Self,          ///< the user running the tests
  Unprivileged,  ///< nobody/nogroup when the tests run as root, else the user running them
};

/// What a body found wrong, line by line; empty when it found nothing.
class Complaints {
 public:
  /// Adds what when ok is false; returns ok.
  bool Check(bool ok, const std::string& what);
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

/// Runs body in a forked child with the given rights and returns its complaints, plus a
/// line when the child did not end on its own within 30 seconds (it is then killed: a body
/// that blocks on a named pipe shows up as a complaint, not as a hung test).
std::string RunInChild(RunAs as, const std::function<void(Complaints&)>& body);

/// Inside a child body: files may not grow beyond bytes, and a write past that fails (as on
/// a full disk) instead of ending the process. Works for root too.
void LimitFileSize(size_t bytes);

/// True when the tests run as root, so that RunAs::Unprivileged changes the user.
bool RunningAsRoot();
/// Hands path and everything under it to the user RunAs::Unprivileged runs as (a no-op
/// when that is the current user).
void GiveToUnprivileged(const std::string& path);
/// The user id RunAs::Unprivileged runs as (the current one when not root).
unsigned UnprivilegedUid();
/// True when the unprivileged user may enter path (every folder on the way can be searched).
bool UnprivilegedReaches(const std::string& path);
/// A folder for the tests' fresh folders that the unprivileged user can reach: work itself
/// when it can, else (root's tests in a checkout under a folder closed to others, such as
/// root's home or a folder of mode 0700) one of root's in the system's temporary folder,
/// named after work, so that every test process of the build shares it.
std::string ReachableWorkFolder(const std::string& work);
/// The program at path, or a copy of it in the reachable work folder when the unprivileged
/// user cannot reach path.
std::string ReachableProgram(const std::string& path);
/// Shell words that run a command as that user ("setpriv ... " as root, else empty).
std::string UnprivilegedCommandPrefix();

}  // namespace support
