// Reads and saves that never betray the user: no waiting on named pipes, temporary files
// that cannot be hijacked or left behind, kept permission bits, owners and links, and saves
// into folders the user cannot write. Each case runs with both kinds of temporary file.
//
// The tests of permissions run their bodies as the user nobody (tests/support/child.h):
// the tests run as root in CI, and permission bits do not stop root's writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "io/file_access.h"
#include "tests/support/test_files.h"
#include "tests/support/child.h"

namespace {

namespace fs = std::filesystem;
using fileaccess::TemporaryKind;
using support::Complaints;
using support::RunAs;

const TemporaryKind kKinds[] = {TemporaryKind::Unnamed, TemporaryKind::Named};

std::string KindName(TemporaryKind kind) {
  return kind == TemporaryKind::Unnamed ? "unnamed temporary" : "named temporary";
}

/// Names in a folder.
std::set<std::string> Listing(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

/// Permission bits of a file (not following a link).
unsigned Bits(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0xFFFF;
}

bool IsPipe(const std::string& path) { return fs::is_fifo(fs::symlink_status(path)); }

/// A folder of its own for each kind, under the test's fresh folder.
std::string KindFolder(const std::string& dir, TemporaryKind kind) {
  const std::string folder = dir + (kind == TemporaryKind::Unnamed ? "/unnamed" : "/named");
  fs::create_directory(folder);
  return folder;
}

TEST(FileSafety, NamedPipesAndDevicesAreRefusedWithoutWaiting) {
  const std::string dir = harness::FreshDir();
  // Each body runs in a child with a watchdog: a read or save that waited on the pipe
  // would be ended and reported, not hang the test.
  for (const TemporaryKind kind : kKinds) {
    const std::string d = KindFolder(dir, kind);
    ASSERT_EQ(::mkfifo((d + "/pipe.mol").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((d + "/x.mol.tmp").c_str(), 0644), 0);  // the old temporary name
    fs::create_symlink("pipe.mol", d + "/link.mol");
    fs::create_symlink("/dev/zero", d + "/zero.mol");
    const std::string complaints = support::RunInChild(RunAs::Self, [&](Complaints& c) {
      std::string bytes;
      for (const char* name : {"/pipe.mol", "/link.mol", "/zero.mol"}) {
        c.Check(fileaccess::ReadWholeFile(d + name, bytes, 1000) == fileaccess::AccessDenied,
                std::string("read of ") + name + " is refused");
        c.Check(fileaccess::RegularFileSize(d + name) == -1, std::string("no size of ") + name);
        c.Check(fileaccess::ReplaceFile(d + name, "new", kind) == fileaccess::AccessDenied,
                std::string("save over ") + name + " is refused");
      }
      c.Check(fileaccess::ReadWholeFile("/dev/zero", bytes, size_t{1} << 20) ==
                  fileaccess::AccessDenied,
              "an endless device is refused");
      c.Check(fileaccess::ReplaceFile(d + "/x.mol", "new", kind) == 0,
              "a pipe at the old temporary name does not stop a save");
    });
    EXPECT_EQ(complaints, "") << KindName(kind);
    EXPECT_TRUE(IsPipe(d + "/pipe.mol")) << KindName(kind);
    EXPECT_TRUE(IsPipe(d + "/x.mol.tmp")) << KindName(kind);
    EXPECT_TRUE(fs::is_symlink(d + "/link.mol")) << KindName(kind);
    EXPECT_EQ(harness::ReadFile(d + "/x.mol"), "new") << KindName(kind);
    EXPECT_EQ(Listing(d), (std::set<std::string>{"pipe.mol", "x.mol.tmp", "link.mol",
                                                 "zero.mol", "x.mol"}))
        << KindName(kind);
  }
}

TEST(FileSafety, TemporaryFilesCannotBeHijackedOrLeftBehind) {
  const std::string dir = harness::FreshDir();
  for (const TemporaryKind kind : kKinds) {
    SCOPED_TRACE(KindName(kind));
    const std::string d = KindFolder(dir, kind);
    // A link planted at the old fixed temporary name, pointing at a private file.
    harness::WriteFile(d + "/private", "secret");
    fs::permissions(d + "/private", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("private", d + "/t.mol.tmp");
    // Leftovers of saves killed before they ended: of a process that is gone (a number
    // above any process number), of this process, and a planted link of that form; beside
    // them a file of a running process (1 is always running) and names of another form.
    const std::string gone = ".t.mol.4194305.k3j9x0qa.hstmp";
    const std::string mine = ".old.mol." + std::to_string(::getpid()) + ".aaaaaaaa.hstmp";
    const std::string goneLink = ".t.mol.4194306.bbbbbbbb.hstmp";
    const std::string running = ".t.mol.1.cccccccc.hstmp";
    const std::string others[] = {".t.mol.4194305.short.hstmp", "t.mol.4194305.dddddddd.hstmp",
                                  ".t.mol.4194305.DDDDDDDD.hstmp", ".t.mol.x.eeeeeeee.hstmp"};
    harness::WriteFile(d + "/" + gone, "partial");
    harness::WriteFile(d + "/" + mine, "partial");
    fs::create_symlink("private", d + "/" + goneLink);
    harness::WriteFile(d + "/" + running, "in progress");
    for (const std::string& other : others) harness::WriteFile(d + "/" + other, "not ours");

    ASSERT_EQ(fileaccess::ReplaceFile(d + "/t.mol", "experiment", kind), 0);
    EXPECT_EQ(harness::ReadFile(d + "/t.mol"), "experiment");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(d + "/t.mol")));
    EXPECT_EQ(harness::ReadFile(d + "/private"), "secret");
    EXPECT_EQ(Bits(d + "/private"), 0600u);
    EXPECT_TRUE(fs::is_symlink(d + "/t.mol.tmp"));
    std::set<std::string> expected = {"private", "t.mol.tmp", "t.mol", running};
    expected.insert(std::begin(others), std::end(others));
    EXPECT_EQ(Listing(d), expected);

    // A second save, and failed saves, leave nothing behind either: a folder in the place
    // of the file, and a write that fails half-way (files limited to 100 bytes, as on a
    // full disk).
    ASSERT_EQ(fileaccess::ReplaceFile(d + "/t.mol", "again", kind), 0);
    fs::create_directory(d + "/folder.mol");
    EXPECT_EQ(fileaccess::ReplaceFile(d + "/folder.mol", "x", kind), fileaccess::AccessDenied);
    EXPECT_EQ(support::RunInChild(RunAs::Self,
                                  [&](Complaints& c) {
                                    support::LimitFileSize(100);
                                    c.Check(fileaccess::ReplaceFile(d + "/t.mol",
                                                                    std::string(5000, 'x'), kind) ==
                                                fileaccess::DiskWriteError,
                                            "a write beyond the limit fails");
                                  }),
              "");
    EXPECT_EQ(harness::ReadFile(d + "/t.mol"), "again");
    expected.insert("folder.mol");
    EXPECT_EQ(Listing(d), expected);
    EXPECT_TRUE(fs::is_empty(d + "/folder.mol"));
  }
}

TEST(FileSafety, TemporaryNamesAreRecognisedExactly) {
  const struct {
    const char* name;
    bool temporary;
    int64_t pid;
  } cases[] = {
      {".run1.mol.123.abcdefgh.hstmp", true, 123},
      {".a.b.c.9.0123456z.hstmp", true, 9},
      {"..7.abcdefgh.hstmp", false, 0},             // no name
      {".run1.mol.123.abcdefg.hstmp", false, 0},    // random part too short
      {".run1.mol.123.abcdefghi.hstmp", false, 0},  // too long
      {".run1.mol.123.abcDefgh.hstmp", false, 0},   // capital
      {".run1.mol.0.abcdefgh.hstmp", false, 0},     // no process 0
      {".run1.mol.012.abcdefgh.hstmp", false, 0},   // leading zero
      {".run1.mol..abcdefgh.hstmp", false, 0},      // no number
      {".123.abcdefgh.hstmp", false, 0},            // no name
      {"run1.mol.123.abcdefgh.hstmp", false, 0},    // no leading point
      {".run1.mol.123.abcdefgh.tmp", false, 0},     // other ending
      {"run1.mol.tmp", false, 0},
      {".hstmp", false, 0},
  };
  for (const auto& c : cases) {
    int64_t pid = 0;
    EXPECT_EQ(fileaccess::IsTemporaryName(c.name, pid), c.temporary) << c.name;
    if (c.temporary) {
      EXPECT_EQ(pid, c.pid) << c.name;
    }
  }
}

TEST(FileSafety, SavesKeepPermissionBitsAndLinks) {
  const std::string dir = harness::FreshDir();
  const mode_t oldMask = ::umask(022);
  for (const TemporaryKind kind : kKinds) {
    SCOPED_TRACE(KindName(kind));
    const std::string d = KindFolder(dir, kind);
    // Existing files keep their bits; new ones get what the umask allows.
    for (const unsigned bits : {0600u, 0640u, 0604u, 0755u, 0666u}) {
      const std::string name = d + "/bits" + std::to_string(bits);
      harness::WriteFile(name, "old");
      ASSERT_EQ(::chmod(name.c_str(), bits), 0);
      ASSERT_EQ(fileaccess::ReplaceFile(name, "new", kind), 0);
      EXPECT_EQ(harness::ReadFile(name), "new");
      EXPECT_EQ(Bits(name), bits) << std::oct << bits;
    }
    for (const mode_t mask : {022u, 077u, 002u}) {
      ::umask(mask);
      const std::string name = d + "/new" + std::to_string(mask);
      ASSERT_EQ(fileaccess::ReplaceFile(name, "new", kind), 0);
      EXPECT_EQ(Bits(name), 0666u & ~mask) << std::oct << mask;
    }
    ::umask(022);

    // Links are followed to the file they point to, which is replaced in its own folder;
    // the links stay links.
    fs::create_directory(d + "/real");
    harness::WriteFile(d + "/real/r.mol", "old");
    ASSERT_EQ(::chmod((d + "/real/r.mol").c_str(), 0600), 0);
    fs::create_symlink("real/r.mol", d + "/relative.mol");
    fs::create_symlink(d + "/real/r.mol", d + "/absolute.mol");
    fs::create_symlink("relative.mol", d + "/chain.mol");
    fs::create_symlink("real/fresh.mol", d + "/dangling.mol");
    const struct {
      const char* link;
      const char* points;
      const char* file;
    } links[] = {
        {"/relative.mol", "real/r.mol", "/real/r.mol"},
        {"/absolute.mol", nullptr, "/real/r.mol"},
        {"/chain.mol", "relative.mol", "/real/r.mol"},
        {"/dangling.mol", "real/fresh.mol", "/real/fresh.mol"},
    };
    for (const auto& l : links) {
      const std::string text = std::string("through ") + l.link;
      ASSERT_EQ(fileaccess::ReplaceFile(d + l.link, text, kind), 0) << l.link;
      EXPECT_TRUE(fs::is_symlink(d + l.link)) << l.link;
      EXPECT_EQ(fs::read_symlink(d + l.link).string(),
                l.points != nullptr ? std::string(l.points) : d + "/real/r.mol")
          << l.link;
      EXPECT_EQ(harness::ReadFile(d + l.file), text) << l.link;
    }
    EXPECT_EQ(Bits(d + "/real/r.mol"), 0600u);
    EXPECT_EQ(Listing(d + "/real"), (std::set<std::string>{"r.mol", "fresh.mol"}));

    // A loop of links is no file to save into.
    fs::create_symlink("loop2.mol", d + "/loop1.mol");
    fs::create_symlink("loop1.mol", d + "/loop2.mol");
    EXPECT_EQ(fileaccess::ReplaceFile(d + "/loop1.mol", "x", kind), fileaccess::PathNotFound);
    EXPECT_TRUE(fs::is_symlink(d + "/loop1.mol"));
  }
  ::umask(oldMask);
}

TEST(FileSafety, SavesByRootKeepTheOwnerAndGroup) {
  if (!support::RunningAsRoot()) GTEST_SKIP() << "only root may keep another user's owner";
  const std::string dir = harness::FreshDir();
  for (const TemporaryKind kind : kKinds) {
    const std::string name = KindFolder(dir, kind) + "/theirs.mol";
    harness::WriteFile(name, "old");
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    support::GiveToUnprivileged(name);
    struct stat before;
    ASSERT_EQ(::stat(name.c_str(), &before), 0);
    ASSERT_NE(before.st_uid, 0u);
    ASSERT_EQ(fileaccess::ReplaceFile(name, "new", kind), 0) << KindName(kind);
    struct stat after;
    ASSERT_EQ(::stat(name.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid) << KindName(kind);
    EXPECT_EQ(after.st_gid, before.st_gid) << KindName(kind);
    EXPECT_EQ(after.st_mode & 07777, 0640u) << KindName(kind);
    EXPECT_EQ(harness::ReadFile(name), "new") << KindName(kind);
  }
}

// Run as nobody (see the top of the file): root would write through the bits.
TEST(FileSafety, PermissionsAreHonouredForAnUnprivilegedUser) {
  const std::string dir = harness::FreshDir();
  for (const TemporaryKind kind : kKinds) {
    SCOPED_TRACE(KindName(kind));
    const std::string d = KindFolder(dir, kind);
    harness::WriteFile(d + "/readonly.mol", "keep me");
    harness::WriteFile(d + "/private.mol", "old");
    // A folder the user cannot write to, holding a file the user can write, one the user
    // cannot, and no file of a third name.
    fs::create_directory(d + "/closed");
    harness::WriteFile(d + "/closed/open.mol", "old");
    harness::WriteFile(d + "/closed/shut.mol", "keep me too");
    // A folder the user may write to but not list.
    fs::create_directory(d + "/unlisted");
    harness::WriteFile(d + "/unlisted/u.mol", "old");
    support::GiveToUnprivileged(d);
    // A shared folder with the sticky bit, holding a writable file of another user: it may
    // not be replaced, only written.
    fs::create_directory(d + "/shared");
    harness::WriteFile(d + "/shared/theirs.mol", "old");
    if (support::RunningAsRoot()) {
      ASSERT_EQ(::chown((d + "/shared").c_str(), 0, 0), 0);
      ASSERT_EQ(::chown((d + "/shared/theirs.mol").c_str(), 0, 0), 0);
    }
    ASSERT_EQ(::chmod((d + "/shared").c_str(), 01777), 0);
    ASSERT_EQ(::chmod((d + "/shared/theirs.mol").c_str(), 0666), 0);
    ASSERT_EQ(::chmod((d + "/unlisted").c_str(), 0333), 0);
    ASSERT_EQ(::chmod((d + "/readonly.mol").c_str(), 0444), 0);
    ASSERT_EQ(::chmod((d + "/private.mol").c_str(), 0600), 0);
    ASSERT_EQ(::chmod((d + "/closed/open.mol").c_str(), 0640), 0);
    ASSERT_EQ(::chmod((d + "/closed/shut.mol").c_str(), 0444), 0);
    ASSERT_EQ(::chmod((d + "/closed").c_str(), 0555), 0);
    struct stat openBefore;
    ASSERT_EQ(::stat((d + "/closed/open.mol").c_str(), &openBefore), 0);

    const std::string complaints = support::RunInChild(RunAs::Unprivileged, [&](Complaints& c) {
      c.Check(fileaccess::ReplaceFile(d + "/readonly.mol", "new", kind) ==
                  fileaccess::AccessDenied,
              "a read-only file is refused");
      c.Check(fileaccess::ReplaceFile(d + "/private.mol", "new", kind) == 0,
              "a private file is saved");
      c.Check(fileaccess::ReplaceFile(d + "/closed/open.mol", "new", kind) == 0,
              "a writable file in a closed folder is saved in place");
      c.Check(fileaccess::ReplaceFile(d + "/closed/shut.mol", "new", kind) ==
                  fileaccess::AccessDenied,
              "a read-only file in a closed folder is refused");
      c.Check(fileaccess::ReplaceFile(d + "/closed/none.mol", "new", kind) ==
                  fileaccess::AccessDenied,
              "no new file in a closed folder");
      c.Check(fileaccess::ReplaceFile(d + "/unlisted/u.mol", "new", kind) == 0,
              "a file in a folder that cannot be listed is saved");
      c.Check(fileaccess::ReplaceFile(d + "/shared/theirs.mol", "new", kind) == 0,
              "another user's writable file in a sticky folder is saved in place");
    });
    EXPECT_EQ(complaints, "");
    EXPECT_EQ(harness::ReadFile(d + "/readonly.mol"), "keep me");
    EXPECT_EQ(Bits(d + "/readonly.mol"), 0444u);
    EXPECT_EQ(harness::ReadFile(d + "/private.mol"), "new");
    EXPECT_EQ(Bits(d + "/private.mol"), 0600u);
    EXPECT_EQ(harness::ReadFile(d + "/closed/open.mol"), "new");
    struct stat openAfter;
    ASSERT_EQ(::stat((d + "/closed/open.mol").c_str(), &openAfter), 0);
    EXPECT_EQ(openAfter.st_ino, openBefore.st_ino) << "written in place";
    EXPECT_EQ(openAfter.st_mode & 07777, 0640u);
    EXPECT_EQ(harness::ReadFile(d + "/closed/shut.mol"), "keep me too");
    EXPECT_EQ(harness::ReadFile(d + "/unlisted/u.mol"), "new");
    EXPECT_EQ(harness::ReadFile(d + "/shared/theirs.mol"), "new");
    struct stat theirs;
    ASSERT_EQ(::stat((d + "/shared/theirs.mol").c_str(), &theirs), 0);
    if (support::RunningAsRoot()) {
      EXPECT_EQ(theirs.st_uid, 0u) << "still the other user's file";
    }
    EXPECT_EQ(theirs.st_mode & 07777, 0666u);
    ::chmod((d + "/closed").c_str(), 0755);
    ::chmod((d + "/unlisted").c_str(), 0755);
    EXPECT_EQ(Listing(d),
              (std::set<std::string>{"readonly.mol", "private.mol", "closed", "unlisted", "shared"}));
    EXPECT_EQ(Listing(d + "/closed"), (std::set<std::string>{"open.mol", "shut.mol"}));
    EXPECT_EQ(Listing(d + "/unlisted"), (std::set<std::string>{"u.mol"}));
    EXPECT_EQ(Listing(d + "/shared"), (std::set<std::string>{"theirs.mol"}));
  }
}

}  // namespace
