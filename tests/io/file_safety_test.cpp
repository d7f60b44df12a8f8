// Reads and saves that never betray the user: no waiting on named pipes, temporary files
// that cannot be hijacked or left behind, kept permission bits, owners and links, and saves
// into folders the user cannot write. Each case runs with both kinds of temporary file.
//
// The tests of permissions run their bodies as the user nobody (tests/support/child.h):
// the tests run as root in CI, and permission bits do not stop root's writes.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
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
    ::chmod((d + "/closed").c_str(), 0755);
    ::chmod((d + "/unlisted").c_str(), 0755);
    EXPECT_EQ(Listing(d),
              (std::set<std::string>{"readonly.mol", "private.mol", "closed", "unlisted"}));
    EXPECT_EQ(Listing(d + "/closed"), (std::set<std::string>{"open.mol", "shut.mol"}));
    EXPECT_EQ(Listing(d + "/unlisted"), (std::set<std::string>{"u.mol"}));
  }
}

}  // namespace

namespace {

/// Whose a link or a file in a shared folder is.
enum class Owner { User, FolderOwner, Stranger };

/// A user id of nobody on this machine: the other user who plants links and files.
constexpr uid_t kStranger = 4242;

}  // namespace

// In a shared folder (written by everyone, with the sticky bit, like /tmp) another user can
// put a link or a writable file under the name a user saves to. The save keeps the kernel's
// rules for such folders: it follows only the user's own links and the folder owner's, and
// writes in place only into the user's own file. The folders are root's, the saves nobody's.
TEST(FileSafety, SharedFoldersRefuseOtherUsersLinksAndFiles) {
  if (!support::RunningAsRoot()) GTEST_SKIP() << "only root can give links and files to others";
  const uid_t user = support::UnprivilegedUid();
  const struct {
    const char* what;
    mode_t folder;
    bool link;  // a link to the user's own file, else a writable file
    Owner owner;
    bool saved;
  } cases[] = {
      {"another user's link in a shared folder", 01777, true, Owner::Stranger, false},
      {"the user's own link in a shared folder", 01777, true, Owner::User, true},
      {"the folder owner's link in a shared folder", 01777, true, Owner::FolderOwner, true},
      {"another user's link in a folder without the sticky bit", 0777, true, Owner::Stranger,
       true},
      {"another user's link in a sticky folder only its owner writes", 01755, true,
       Owner::Stranger, true},
      {"another user's writable file in a shared folder", 01777, false, Owner::Stranger, false},
      {"the folder owner's writable file in a shared folder", 01777, false, Owner::FolderOwner,
       false},
      {"the user's own file in a shared folder", 01777, false, Owner::User, true},
      {"another user's writable file in a folder without the sticky bit", 0777, false,
       Owner::Stranger, true},
  };
  const std::string dir = harness::FreshDir();
  int index = 0;
  for (const auto& c : cases) {
    for (const TemporaryKind kind : kKinds) {
      SCOPED_TRACE(std::string(c.what) + ", " + KindName(kind));
      const std::string base = dir + "/" + std::to_string(index++);
      const std::string shared = base + "/shared";
      const std::string home = base + "/home";
      fs::create_directories(shared);
      fs::create_directories(home);
      const std::string own = home + "/own.mol";
      harness::WriteFile(own, "the user's experiment");
      ASSERT_EQ(::chmod(own.c_str(), 0600), 0);
      support::GiveToUnprivileged(home);
      const uid_t owner = c.owner == Owner::User          ? user
                          : c.owner == Owner::FolderOwner ? 0
                                                          : kStranger;
      const std::string name = shared + "/data.mol";
      if (c.link) {
        fs::create_symlink(own, name);
      } else {
        harness::WriteFile(name, "planted");
        ASSERT_EQ(::chmod(name.c_str(), 0666), 0);
      }
      ASSERT_EQ(::lchown(name.c_str(), owner, static_cast<gid_t>(-1)), 0);
      ASSERT_EQ(::chmod(shared.c_str(), c.folder), 0);

      const std::string complaints = support::RunInChild(RunAs::Unprivileged, [&](Complaints& k) {
        const int result = fileaccess::ReplaceFile(name, "experiment", kind);
        k.Check(result == (c.saved ? 0 : fileaccess::AccessDenied),
                "save gave " + std::to_string(result));
      });
      EXPECT_EQ(complaints, "");
      struct stat after;
      ASSERT_EQ(::lstat(name.c_str(), &after), 0);
      if (c.link) {
        EXPECT_TRUE(S_ISLNK(after.st_mode)) << "the link stays a link";
        EXPECT_EQ(harness::ReadFile(own), c.saved ? "experiment" : "the user's experiment");
      } else if (c.saved) {
        EXPECT_EQ(harness::ReadFile(name), "experiment");
      } else {
        EXPECT_EQ(harness::ReadFile(name), "planted");
        EXPECT_EQ(after.st_uid, owner) << "still the other user's file";
      }
      EXPECT_EQ(Listing(shared), (std::set<std::string>{"data.mol"}));
      EXPECT_EQ(Listing(home), (std::set<std::string>{"own.mol"}));
    }
  }
}

// A save in place (into a writable file of a folder the user cannot write) first makes sure
// that the new bytes fit: under a file size limit, or on a full disk, it is refused and the
// old file stays whole.
TEST(FileSafety, SavesInPlaceRefuseWhatDoesNotFitAndKeepTheOldFile) {
  const std::string dir = harness::FreshDir();
  for (const TemporaryKind kind : kKinds) {
    SCOPED_TRACE(KindName(kind));
    const std::string closed = KindFolder(dir, kind) + "/closed";
    fs::create_directory(closed);
    const std::string name = closed + "/open.mol";
    const std::string old(3000, 'o');
    harness::WriteFile(name, old);
    support::GiveToUnprivileged(closed);
    ASSERT_EQ(::chmod(name.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(closed.c_str(), 0555), 0);
    const std::string complaints = support::RunInChild(RunAs::Unprivileged, [&](Complaints& c) {
      support::LimitFileSize(4096);
      c.Check(fileaccess::ReplaceFile(name, std::string(5000, 'n'), kind) ==
                  fileaccess::DiskWriteError,
              "a save past the file size limit is refused");
      c.Check(harness::ReadFile(name) == old, "the refused save left the old file whole");
      c.Check(fileaccess::ReplaceFile(name, std::string(4000, 'n'), kind) == 0,
              "a save within the limit is written");
    });
    EXPECT_EQ(complaints, "");
    EXPECT_EQ(harness::ReadFile(name), std::string(4000, 'n'));
    ::chmod(closed.c_str(), 0755);
  }

  // A full disk: a small file system of its own, mounted in a mount namespace of a child.
  if (!support::RunningAsRoot()) GTEST_SKIP() << "only root can mount a small full disk";
  const std::string disk = dir + "/disk";
  fs::create_directory(disk);
  const std::string none = "no small file system can be mounted here\n";
  const std::string complaints = support::RunInChild(RunAs::Self, [&](Complaints& c) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0) {
      c.Check(false, none.substr(0, none.size() - 1));
      return;
    }
    const std::string folder = disk + "/closed";
    fs::create_directory(folder);
    const std::string name = folder + "/open.mol";
    const std::string old(40000, 'o');
    harness::WriteFile(name, old);
    support::GiveToUnprivileged(name);
    if (!c.Check(::chmod(folder.c_str(), 0555) == 0, "the folder closed")) return;
    // The rest of the disk filled by another file.
    {
      FILE* filler = std::fopen((disk + "/filler").c_str(), "wb");
      const std::string block(4096, 'f');
      while (filler != nullptr && std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
             std::fflush(filler) == 0) {
      }
      if (filler != nullptr) std::fclose(filler);
    }
    for (const TemporaryKind kind : kKinds) {
      c.Check(support::RunInChild(RunAs::Unprivileged,
                                  [&](Complaints& u) {
                                    u.Check(fileaccess::ReplaceFile(name, std::string(100000, 'n'),
                                                                    kind) ==
                                                fileaccess::DiskWriteError,
                                            "a save larger than the room left is refused");
                                    u.Check(harness::ReadFile(name) == old,
                                            "the refused save left the old file whole");
                                  }) == "",
              "full disk, " + KindName(kind));
    }
    // What fits in the room of the old file is written.
    c.Check(support::RunInChild(RunAs::Unprivileged,
                                [&](Complaints& u) {
                                  u.Check(fileaccess::ReplaceFile(name, std::string(30000, 'n')) == 0,
                                          "a save that fits is written");
                                }) == "",
            "full disk, a save that fits");
    c.Check(harness::ReadFile(name) == std::string(30000, 'n'), "the save that fits was written");
  });
  if (complaints == none) GTEST_SKIP() << complaints;
  EXPECT_EQ(complaints, "");
}
