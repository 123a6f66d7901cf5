#include "platform/linux/replacement_linux.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "platform/native.h"
#include "support/scratch_directory.h"

namespace vorlux {
namespace {

namespace fs = std::filesystem;

// The POSIX primitives under the common policy, on real files.
using LinuxReplacement = ScratchDirectory;

constexpr uid_t otherUser = 1234;
constexpr uid_t thirdUser = 1235;
constexpr gid_t sharedGroup = 100;

std::set<std::string> entriesOf(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

struct stat statusOf(const char* path) {
  struct stat status {};
  EXPECT_EQ(lstat(path, &status), 0) << path;
  return status;
}

Replaced replace(const char* path, std::string_view content) {
  PathWalker walker;
  std::optional<Place> place = walker.findForWriting(path, Spelling::exact);
  if (!place) return Replaced::failed;
  const InputGuard<FileIdentity> inputs;
  return replaceWhole(*linuxPrimitives(std::move(*place), inputs), content);
}

bool runningAsRoot() { return geteuid() == 0; }

// Runs `body` in a child process as `user` in `group`; true if it returned
// true there.
template <typename Body>
bool runAs(uid_t user, gid_t group, Body body) {
  const pid_t child = fork();
  if (child == 0) {
    const bool ok = setgroups(1, &group) == 0 && setresgid(group, group, group) == 0 &&
                    setresuid(user, user, user) == 0 && body();
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#define SKIP_UNLESS_ROOT() \
  if (!runningAsRoot()) GTEST_SKIP() << "needs root to hand files to other users"

// What /proc/sys/fs/protected_hardlinks says; "1" where the kernel lets a
// user link only files they own or may read and write.
std::string hardLinkGuard() {
  std::ifstream setting("/proc/sys/fs/protected_hardlinks");
  std::string value = "(unreadable)";
  setting >> value;
  return value;
}

#define SKIP_UNLESS_HARD_LINKS_GUARDED()                          \
  if (const std::string guard = hardLinkGuard(); guard != "1")    \
  GTEST_SKIP() << "/proc/sys/fs/protected_hardlinks is " << guard \
               << ", so a screen with other names is never written here"

// While it lives, a test that root runs runs as another user, whose the
// scratch directory becomes: a root run writes no file with other names.
class NotAsRoot {
 public:
  NotAsRoot() {
    if (!runningAsRoot()) return;
    dropped_ =
        chown(".", otherUser, otherUser) == 0 && setegid(otherUser) == 0 && seteuid(otherUser) == 0;
    EXPECT_TRUE(dropped_) << std::strerror(errno);
  }
  ~NotAsRoot() {
    if (dropped_) {
      EXPECT_TRUE(seteuid(0) == 0 && setegid(0) == 0);
    }
  }

 private:
  bool dropped_ = false;
};

TEST_F(LinuxReplacement, RootHandsOverTheGroupAndKeepsEveryModeBit) {
  SKIP_UNLESS_ROOT();
  // (mode, owner, group)
  const struct {
    mode_t mode;
    uid_t owner;
    gid_t group;
  } cases[] = {
      {0640, 0, sharedGroup},           // only the group differs
      {02664, otherUser, sharedGroup},  // set-group-ID
      {04755, otherUser, 0},
      {01644, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.mode);
    makeFile("NUMBER.BBS", "old");
    ASSERT_EQ(chown("NUMBER.BBS", c.owner, c.group), 0);
    ASSERT_EQ(chmod("NUMBER.BBS", c.mode), 0);
    const ino_t before = statusOf("NUMBER.BBS").st_ino;
    EXPECT_EQ(replace("NUMBER.BBS", "new"), Replaced::renamed);
    const struct stat after = statusOf("NUMBER.BBS");
    EXPECT_NE(after.st_ino, before);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(after.st_uid, c.owner);
    EXPECT_EQ(after.st_gid, c.group);
    EXPECT_EQ(read("NUMBER.BBS"), "new");
    fs::remove("NUMBER.BBS");
  }
}

// The access ACL as the kernel stores it: user::rw- user:1234:PERM
// group::GROUP mask::PERM other::---.
std::string accessAcl(std::uint32_t perm = 4, std::uint32_t group = 0) {
  std::string acl;
  auto add = [&acl](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) acl += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  add(2, 4);  // version
  const std::uint32_t noId = 0xFFFFFFFF;
  const std::uint32_t entries[][3] = {{0x01, 6, noId},
                                      {0x02, perm, otherUser},
                                      {0x04, group, noId},
                                      {0x10, perm, noId},
                                      {0x20, 0, noId}};
  for (const auto& entry : entries) {
    add(entry[0], 2);
    add(entry[1], 2);
    add(entry[2], 4);
  }
  return acl;
}

std::string attribute(const char* path, const char* name) {
  char value[256];
  const ssize_t size = getxattr(path, name, value, sizeof value);
  return size < 0 ? std::string("(none)") : std::string(value, static_cast<std::size_t>(size));
}

TEST_F(LinuxReplacement, AclsAndUserAttributesTravelWithTheScreen) {
  makeFile("NUMBER.BBS", "old");
  ASSERT_EQ(chmod("NUMBER.BBS", 0640), 0);
  const std::string acl = accessAcl();
  if (setxattr("NUMBER.BBS", "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
      setxattr("NUMBER.BBS", "user.note", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "this file system takes no ACLs or user attributes";
  }
  EXPECT_EQ(replace("NUMBER.BBS", "new"), Replaced::renamed);
  EXPECT_EQ(read("NUMBER.BBS"), "new");
  EXPECT_EQ(attribute("NUMBER.BBS", "system.posix_acl_access"), acl);
  EXPECT_EQ(attribute("NUMBER.BBS", "user.note"), "kept");
  EXPECT_EQ(statusOf("NUMBER.BBS").st_mode & 07777, 0640u);
}

TEST_F(LinuxReplacement, NodesSharingAGroupReplaceEachOthersScreen) {
  SKIP_UNLESS_ROOT();
  // A setgid DISPLAY of the nodes' group; the screen is the third node's.
  fs::create_directory("DISPLAY");
  ASSERT_EQ(chown("DISPLAY", 0, sharedGroup), 0);
  ASSERT_EQ(chmod("DISPLAY", 02775), 0);
  ASSERT_EQ(chmod(".", 0755), 0);
  makeFile("DISPLAY/NUMBER.BBS", "old");
  ASSERT_EQ(chown("DISPLAY/NUMBER.BBS", thirdUser, sharedGroup), 0);
  ASSERT_EQ(chmod("DISPLAY/NUMBER.BBS", 0664), 0);
  EXPECT_TRUE(runAs(otherUser, sharedGroup,
                    [] { return replace("DISPLAY/NUMBER.BBS", "new") == Replaced::renamed; }));
  const struct stat after = statusOf("DISPLAY/NUMBER.BBS");
  EXPECT_EQ(after.st_uid, otherUser) << "the owner becomes the running user";
  EXPECT_EQ(after.st_gid, sharedGroup);
  EXPECT_EQ(after.st_mode & 07777, 0664u);
  EXPECT_EQ(read("DISPLAY/NUMBER.BBS"), "new");
  EXPECT_EQ(entriesOf("DISPLAY"), std::set<std::string>{"NUMBER.BBS"});
}

TEST_F(LinuxReplacement, WhatTheGroupAloneReadsIsWrittenInPlace) {
  SKIP_UNLESS_ROOT();
  // The running user is not in the file's group and writes it through an
  // ACL; only the group reads it. A copy in the user's own group would lock
  // the group's readers out.
  fs::create_directory("DISPLAY");
  ASSERT_EQ(chmod("DISPLAY", 0777), 0);
  ASSERT_EQ(chmod(".", 0755), 0);
  makeFile("DISPLAY/NUMBER.BBS", "the old screen");
  ASSERT_EQ(chown("DISPLAY/NUMBER.BBS", thirdUser, sharedGroup), 0);
  const std::string acl = accessAcl(6, 4);
  if (setxattr("DISPLAY/NUMBER.BBS", "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "this file system takes no ACLs";
  }
  const ino_t before = statusOf("DISPLAY/NUMBER.BBS").st_ino;
  EXPECT_TRUE(runAs(otherUser, otherUser,
                    [] { return replace("DISPLAY/NUMBER.BBS", "new") == Replaced::inPlace; }));
  const struct stat after = statusOf("DISPLAY/NUMBER.BBS");
  EXPECT_EQ(after.st_ino, before);
  EXPECT_EQ(after.st_uid, thirdUser);
  EXPECT_EQ(after.st_gid, sharedGroup);
  EXPECT_EQ(read("DISPLAY/NUMBER.BBS"), "new");
  EXPECT_EQ(entriesOf("DISPLAY"), std::set<std::string>{"NUMBER.BBS"});
}

TEST_F(LinuxReplacement, AStrangersSymbolicLinkIsNotFollowed) {
  SKIP_UNLESS_ROOT();
  makeFile("etc/some.conf", "root's file");
  fs::create_directory("DISPLAY");
  ASSERT_EQ(chmod("DISPLAY", 0777), 0);
  fs::create_symlink("../etc/some.conf", "DISPLAY/NUMBER.BBS");
  ASSERT_EQ(lchown("DISPLAY/NUMBER.BBS", otherUser, otherUser), 0);
  EXPECT_FALSE(succeeded(replace("DISPLAY/NUMBER.BBS", "screen")));
  EXPECT_EQ(read("etc/some.conf"), "root's file");
  // The directory's owner, who alone may write it, may place one, but it
  // leads to her own files only.
  ASSERT_EQ(chown("DISPLAY", otherUser, otherUser), 0);
  ASSERT_EQ(chmod("DISPLAY", 0755), 0);
  EXPECT_FALSE(succeeded(replace("DISPLAY/NUMBER.BBS", "screen")));
  EXPECT_EQ(read("etc/some.conf"), "root's file");
  fs::remove("DISPLAY/NUMBER.BBS");
  fs::create_symlink("OWN.BBS", "DISPLAY/NUMBER.BBS");
  ASSERT_EQ(lchown("DISPLAY/NUMBER.BBS", otherUser, otherUser), 0);
  EXPECT_EQ(replace("DISPLAY/NUMBER.BBS", "screen"), Replaced::renamed);
  EXPECT_EQ(read("DISPLAY/OWN.BBS"), "screen");
}

// Only what the running user's own killed run could have left is swept.
TEST_F(LinuxReplacement, StaleTemporariesAreRemovedAndFreshOnesKept) {
  makeFile("NUMBER.BBS", "old");
  makeFile("VLX0A1B2.TMP", "a killed run's");
  makeFile("VLX0A1B3.TMP", "a run writing now");
  makeFile("VLXNOTME.TMP", "not a temporary's name");
  makeFile("VLX0A1B4.TMP", "a file with another name");
  fs::create_hard_link("VLX0A1B4.TMP", "KEPT.TMP");
  fs::create_symlink("NUMBER.BBS", "VLX0A1B5.TMP");
  makeFile("VLX0A1B6.TMP", "a stranger's");
  const bool stranger = runningAsRoot() && chown("VLX0A1B6.TMP", otherUser, otherUser) == 0;
  const timeval hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  for (const char* name :
       {"VLX0A1B2.TMP", "VLXNOTME.TMP", "VLX0A1B4.TMP", "VLX0A1B5.TMP", "VLX0A1B6.TMP"}) {
    ASSERT_EQ(lutimes(name, hourAgo), 0) << name;
  }
  EXPECT_EQ(replace("NUMBER.BBS", "new"), Replaced::renamed);
  std::set<std::string> kept{"NUMBER.BBS", "VLX0A1B3.TMP", "VLXNOTME.TMP", "VLX0A1B4.TMP",
                             "KEPT.TMP",   "VLX0A1B5.TMP", "VLX0A1B6.TMP"};
  if (!stranger) kept.erase("VLX0A1B6.TMP");
  EXPECT_EQ(entriesOf("."), kept);
}

// Another run that replaced the screen after the walk found it leaves a
// regular file there all the same: that one is looked at afresh and written.
TEST_F(LinuxReplacement, AScreenReplacedAfterItWasFoundIsWritten) {
  makeFile("NUMBER.BBS", "the old screen");
  PathWalker walker;
  std::optional<Place> place = walker.findForWriting("NUMBER.BBS", Spelling::exact);
  ASSERT_TRUE(place);
  makeFile("ANOTHER.BBS", "another run's screen");
  fs::rename("ANOTHER.BBS", "NUMBER.BBS");
  const InputGuard<FileIdentity> inputs;
  EXPECT_EQ(replaceWhole(*linuxPrimitives(std::move(*place), inputs), "new"), Replaced::renamed);
  EXPECT_EQ(read("NUMBER.BBS"), "new");
  EXPECT_EQ(entriesOf("."), std::set<std::string>{"NUMBER.BBS"});
}

// What is swapped in for the screen after the walk found it is looked at
// before anything opens it: a FIFO or device is never opened for writing.
TEST_F(LinuxReplacement, WhatIsSwappedInIsLookedAtBeforeItIsOpened) {
  makeFile("NUMBER.BBS", "the old screen");
  PathWalker walker;
  std::optional<Place> place = walker.findForWriting("NUMBER.BBS", Spelling::exact);
  ASSERT_TRUE(place);
  ASSERT_EQ(mkfifo("FIFO", 0666), 0);
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, "FIFO", IN_OPEN), 0);
  fs::rename("FIFO", "NUMBER.BBS");
  const InputGuard<FileIdentity> inputs;
  EXPECT_EQ(replaceWhole(*linuxPrimitives(std::move(*place), inputs), "new"), Replaced::refused);
  char events[4096];
  EXPECT_EQ(::read(watch, events, sizeof events), -1) << "the FIFO was opened";
  close(watch);
}

// A caller's judge decides on the file that is replaced. The file the walk
// found passes it; another swapped in after the primitives were made is
// judged afresh: refused when the judge refuses it, written when it passes.
TEST_F(LinuxReplacement, TheJudgeDecidesOnTheFileThatStandsThereWhenReplaced) {
  const TargetJudge judge = [](int file, const struct stat& status) -> std::optional<std::string> {
    if (status.st_uid != geteuid()) return "another user's";
    std::string head;
    if (!readAt(file, 0, 3, head) || head != "PNG") return "not a picture";
    return std::nullopt;
  };
  struct Case {
    const char* swappedIn;
    uid_t owner;
    const char* refusal;  // none: the swapped-in file is written
  };
  const Case cases[] = {
      {"PNG of another user's", otherUser, "another user's"},
      {"text of the runner's", geteuid(), "not a picture"},
      {"PNG of the runner's", geteuid(), nullptr},
  };
  bool skipped = false;
  for (const Case& swap : cases) {
    SCOPED_TRACE(swap.swappedIn);
    if (swap.owner != geteuid() && !runningAsRoot()) {
      skipped = true;
      continue;
    }
    fs::remove("PICTURE.PNG");
    makeFile("PICTURE.PNG", "PNG, the old picture");
    PathWalker walker;
    std::optional<Place> place = walker.findForWriting("PICTURE.PNG", Spelling::exact);
    ASSERT_TRUE(place);
    const InputGuard<FileIdentity> inputs;
    const auto primitives = linuxPrimitives(std::move(*place), inputs, judge);
    makeFile("SWAPPED.PNG", swap.swappedIn);
    ASSERT_EQ(chown("SWAPPED.PNG", swap.owner, getegid()), 0);
    fs::rename("SWAPPED.PNG", "PICTURE.PNG");
    const Replaced replaced = replaceWhole(*primitives, "PNG, the new picture");
    if (swap.refusal) {
      EXPECT_EQ(replaced, Replaced::refused);
      EXPECT_EQ(primitives->failureReason(), std::string_view(swap.refusal));
      EXPECT_EQ(read("PICTURE.PNG"), swap.swappedIn);
    } else {
      EXPECT_EQ(replaced, Replaced::renamed) << primitives->failureReason();
      EXPECT_EQ(read("PICTURE.PNG"), "PNG, the new picture");
    }
    EXPECT_EQ(statusOf("PICTURE.PNG").st_uid, swap.owner);
    EXPECT_EQ(entriesOf("."), std::set<std::string>{"PICTURE.PNG"});
  }
  if (skipped) GTEST_SKIP() << "needs root to swap in another user's file";
}

// A root run gives its temporary the screen's owner, group and mode before
// the rename; killed then, it leaves a file of another user's, which root's
// next run removes all the same. Another user's file that no root run would
// have made is kept.
TEST_F(LinuxReplacement, RootSweepsWhatAKilledRootRunGaveTheScreensOwner) {
  SKIP_UNLESS_ROOT();
  makeFile("NUMBER.BBS", "old");
  ASSERT_EQ(chown("NUMBER.BBS", otherUser, sharedGroup), 0);
  ASSERT_EQ(chmod("NUMBER.BBS", 0664), 0);
  // (name, owner, group, mode, removed)
  const struct {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool removed;
  } left[] = {
      {"VLX0A1B1.TMP", otherUser, sharedGroup, 0664, true},
      {"VLX0A1B2.TMP", otherUser, sharedGroup, 0600, false},
      {"VLX0A1B3.TMP", otherUser, otherUser, 0664, false},
      {"VLX0A1B4.TMP", thirdUser, sharedGroup, 0664, false},
  };
  const timeval hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  std::set<std::string> kept{"NUMBER.BBS"};
  for (const auto& file : left) {
    makeFile(file.name, "a killed run's");
    ASSERT_EQ(chown(file.name, file.owner, file.group), 0);
    ASSERT_EQ(chmod(file.name, file.mode), 0);
    ASSERT_EQ(lutimes(file.name, hourAgo), 0);
    if (!file.removed) kept.insert(file.name);
  }
  EXPECT_EQ(replace("NUMBER.BBS", "new"), Replaced::renamed);
  EXPECT_EQ(entriesOf("."), kept);
}

TEST_F(LinuxReplacement, ALongNameIsStillRenamedOver) {
  const std::string longName(250, 'L');
  makeFile(longName, "old");
  const ino_t before = statusOf(longName.c_str()).st_ino;
  EXPECT_EQ(replace(longName.c_str(), "new"), Replaced::renamed);
  EXPECT_NE(statusOf(longName.c_str()).st_ino, before);
  EXPECT_EQ(entriesOf("."), std::set<std::string>{longName});
}

// Streams its content in two halves, looking at the directory and raising
// SIGTERM between them.
struct Observer : ContentProducer {
  bool produce(ByteSink& sink) override {
    if (!sink.write("the new ")) return false;
    entriesMeanwhile = entriesOf(".");
    raise(SIGTERM);
    return sink.write("picture");
  }
  std::set<std::string> entriesMeanwhile;
};

volatile sig_atomic_t terminated = 0;
volatile sig_atomic_t oldWhenTerminated = 0;

// A picture takes long to stream, so it is not made to wait for: a killed
// run leaves no unnamed temporary.
TEST_F(LinuxReplacement, AStreamedTemporaryHasNoNameAndInterruptsComeAtOnce) {
  makeFile("PICTURE.PNG", "old");
  struct sigaction action {};
  action.sa_handler = [](int) {
    terminated = 1;
    oldWhenTerminated = access("PICTURE.PNG", F_OK) == 0 && fs::file_size("PICTURE.PNG") == 3;
  };
  struct sigaction previous {};
  sigaction(SIGTERM, &action, &previous);
  Observer content;
  std::string reason;
  const Replaced replaced = replaceNativeFile("PICTURE.PNG", content, reason);
  sigaction(SIGTERM, &previous, nullptr);
  EXPECT_EQ(replaced, Replaced::renamed) << reason;
  EXPECT_EQ(read("PICTURE.PNG"), "the new picture");
  EXPECT_EQ(content.entriesMeanwhile, std::set<std::string>{"PICTURE.PNG"})
      << "the temporary had a name while it was written";
  EXPECT_TRUE(terminated);
  EXPECT_TRUE(oldWhenTerminated) << "SIGTERM waited while the picture was streamed";
}

struct NewPicture : ContentProducer {
  bool produce(ByteSink& sink) override { return sink.write("the new picture"); }
};

// Streamed content is never written in place, so where only that would do,
// the failure names the reason.
TEST_F(LinuxReplacement, StreamedContentWithOtherNamesFailsWithAReason) {
  SKIP_UNLESS_HARD_LINKS_GUARDED();
  const NotAsRoot user;
  makeFile("PICTURE.PNG", "old");
  fs::create_hard_link("PICTURE.PNG", "OTHER.PNG");
  NewPicture content;
  std::string reason;
  EXPECT_EQ(replaceNativeFile("PICTURE.PNG", content, reason), Replaced::failed);
  EXPECT_EQ(reason, std::strerror(EMLINK));
  EXPECT_EQ(read("PICTURE.PNG"), "old");
}

TEST_F(LinuxReplacement, StreamedContentThatNeedsWritingInPlaceFailsWithAReason) {
  makeFile("PICTURE.PNG", "old");
  fs::create_hard_link("PICTURE.PNG", "OTHER.PNG");
  NewPicture content;
  std::string reason;
  ASSERT_EQ(chmod("PICTURE.PNG", 0444), 0);
  EXPECT_EQ(replaceNativeFile("PICTURE.PNG", content, reason), Replaced::refused);
  EXPECT_EQ(reason, std::strerror(EACCES)) << "a read-only file with another name";
  ASSERT_EQ(chmod("PICTURE.PNG", 0644), 0);
  fs::remove("OTHER.PNG");

  if (!runningAsRoot()) GTEST_SKIP() << "needs root to hand files to other users";
  // Only its group reads it, and the run may not hand a copy to that group.
  ASSERT_EQ(chmod(".", 0777), 0);
  ASSERT_EQ(chown("PICTURE.PNG", thirdUser, sharedGroup), 0);
  const std::string acl = accessAcl(6, 4);
  if (setxattr("PICTURE.PNG", "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "this file system takes no ACLs";
  }
  EXPECT_TRUE(runAs(otherUser, otherUser, [] {
    NewPicture content;
    std::string reason;
    return replaceNativeFile("PICTURE.PNG", content, reason) == Replaced::failed &&
           reason == std::strerror(EPERM);
  })) << "a copy in the run's own group";
  EXPECT_EQ(read("PICTURE.PNG"), "old");
  EXPECT_EQ(entriesOf("."), std::set<std::string>{"PICTURE.PNG"});
}

TEST_F(LinuxReplacement, WithoutProcTheTemporaryIsCopiedUnderAName) {
  SKIP_UNLESS_ROOT();
  makeFile("NUMBER.BBS", "old");
  ASSERT_EQ(chown("NUMBER.BBS", otherUser, sharedGroup), 0);
  ASSERT_EQ(chmod("NUMBER.BBS", 02664), 0);
  // A child with /proc hidden under an empty file system of its own.
  const pid_t child = fork();
  if (child == 0) {
    // Making / private keeps the tmpfs from showing through to other namespaces.
    if (unshare(CLONE_NEWNS) != 0) _exit(2);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(3);
    if (mount("tmpfs", "/proc", "tmpfs", 0, nullptr) != 0 || access("/proc/self/fd", F_OK) == 0)
      _exit(4);
    _exit(replace("NUMBER.BBS", "new") == Replaced::renamed ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2)
    GTEST_SKIP() << "needs a mount namespace of its own: run it where root has CAP_SYS_ADMIN "
                    "(a container started with --privileged, say)";
  if (WEXITSTATUS(status) == 3)
    GTEST_SKIP() << "needs / to be a mount point, which a plain chroot's is not: bind-mount the "
                    "chroot's directory onto itself before entering it "
                    "(mount --bind DIR DIR; chroot DIR)";
  if (WEXITSTATUS(status) == 4)
    GTEST_SKIP() << "needs an empty tmpfs mounted over /proc, which this system refuses";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read("NUMBER.BBS"), "new");
  const struct stat after = statusOf("NUMBER.BBS");
  EXPECT_EQ(after.st_mode & 07777, 02664u);
  EXPECT_EQ(after.st_uid, otherUser);
  EXPECT_EQ(after.st_gid, sharedGroup);
  EXPECT_EQ(entriesOf("."), std::set<std::string>{"NUMBER.BBS"});
}

TEST_F(LinuxReplacement, InPlaceReservesFirstAndKeepsOtherNames) {
  SKIP_UNLESS_HARD_LINKS_GUARDED();
  const NotAsRoot user;
  // A second name makes the file be written in place.
  makeFile("NUMBER.BBS", "the old screen");
  fs::create_hard_link("NUMBER.BBS", "OTHER.BBS");
  const Replaced tooLong =
      underFileSizeLimit(100, [] { return replace("NUMBER.BBS", std::string(1000, 'x')); });
  EXPECT_EQ(tooLong, Replaced::failed);
  EXPECT_EQ(read("NUMBER.BBS"), "the old screen");

  EXPECT_EQ(replace("NUMBER.BBS", "new"), Replaced::inPlace);
  EXPECT_EQ(read("OTHER.BBS"), "new");
  EXPECT_EQ(entriesOf("."), (std::set<std::string>{"NUMBER.BBS", "OTHER.BBS"}));
}

// A second name for the screen is written in place, so through every name:
// only a file of the user's own, only where nobody could have linked
// someone else's file there, and never by root, whose own file may have
// been linked before the guard was on.
TEST_F(LinuxReplacement, AScreenWithOtherNamesIsWrittenOnlyWhenItIsTheUsersOwn) {
  SKIP_UNLESS_HARD_LINKS_GUARDED();
  {
    const NotAsRoot user;
    makeFile("NUMBER.BBS", "the old screen");
    fs::create_hard_link("NUMBER.BBS", "OTHER.BBS");
    EXPECT_EQ(replace("NUMBER.BBS", "new"), Replaced::inPlace);
    EXPECT_EQ(read("OTHER.BBS"), "new");
  }
  if (!runningAsRoot()) GTEST_SKIP() << "needs root to hand files to other users";
  EXPECT_EQ(replace("NUMBER.BBS", "root's"), Replaced::refused) << "as root";
  ASSERT_EQ(chown("NUMBER.BBS", 0, 0), 0);
  EXPECT_EQ(replace("NUMBER.BBS", "root's"), Replaced::refused) << "root's own file, as root";
  ASSERT_EQ(chown("NUMBER.BBS", thirdUser, thirdUser), 0);
  ASSERT_EQ(chmod("NUMBER.BBS", 0666), 0);
  const NotAsRoot user;
  EXPECT_EQ(replace("NUMBER.BBS", "newer"), Replaced::refused) << "a stranger's file";
  EXPECT_EQ(read("OTHER.BBS"), "new");
}

// Two runs writing in place take turns, so their screens never mix. Each
// takes the lock alone: even a shared hold of it keeps the next one waiting.
TEST_F(LinuxReplacement, AWriterInPlaceWaitsForTheOneBefore) {
  SKIP_UNLESS_HARD_LINKS_GUARDED();
  const NotAsRoot user;
  makeFile("NUMBER.BBS", "the old screen");
  fs::create_hard_link("NUMBER.BBS", "OTHER.BBS");
  const int otherWriter = open("NUMBER.BBS", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(otherWriter, 0);
  ASSERT_EQ(flock(otherWriter, LOCK_SH), 0);
  Replaced replaced = Replaced::failed;
  std::thread writer([&replaced] { replaced = replace("NUMBER.BBS", "new"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(read("NUMBER.BBS"), "the old screen") << "written while another writer held it";
  ASSERT_EQ(flock(otherWriter, LOCK_UN), 0);
  writer.join();
  close(otherWriter);
  EXPECT_EQ(replaced, Replaced::inPlace);
  EXPECT_EQ(read("OTHER.BBS"), "new");
}

}  // namespace
}  // namespace vorlux
