/*
 * Checks PathWalker on real directories, links and owners. The helpers turn a walk into a value
 * that can be compared: a file's identity for reading, a directory's identity with a name for
 * writing, and nullopt for missing and refused alike. Overloads that take a walker let its known
 * directories and kept listing carry over between paths, while the others start afresh, and
 * several tests depend on that difference. Paths are relative to the scratch directory, and the
 * ownership test runs only as root.
 */
#include "platform/linux/path_walk.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "support/scratch_directory.h"

namespace vorlux {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Plain numbers are enough, since chown needs no account behind an id. Two ids other than root's
// tell the user a walk stands under from yet another one.
constexpr uid_t stranger = 1234;
constexpr uid_t thirdUser = 1235;

using PathWalk = ScratchDirectory;

FileIdentity identityOfPath(const fs::path& path) {
  struct stat status {};
  // Follows links, so expected values name the file that is finally reached.
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return identityOf(status);
}

// Which file the walker opens for `formed`, if any.
std::optional<FileIdentity> opened(PathWalker& walker, std::string_view formed,
                                   Spelling spelling = Spelling::dos) {
  const Descriptor file = walker.openForReading(formed, spelling, Opening::neverBlocks);
  struct stat status {};
  // Directories can be opened read-only too, which is why cases such as "HOST" have an identity to
  // compare.
  if (!file.valid() || fstat(file.get(), &status) != 0) return std::nullopt;
  return identityOf(status);
}

std::optional<FileIdentity> opened(std::string_view formed, Spelling spelling = Spelling::dos) {
  PathWalker walker;
  return opened(walker, formed, spelling);
}

// Where the walker would write `formed`: the directory's identity and the name.
std::optional<std::pair<FileIdentity, std::string>> placeOf(PathWalker& walker,
                                                            std::string_view formed) {
  // The directory is compared by identity, so a renamed one still counts as itself. Whether the
  // name exists is not part of the value: a new file and an existing one with the same name
  // compare equal.
  const std::optional<Place> place = walker.findForWriting(formed, Spelling::dos);
  struct stat status {};
  if (!place || !statusOf(place->directory->get(), status)) return std::nullopt;
  return std::pair(identityOf(status), place->name);
}

std::optional<std::pair<FileIdentity, std::string>> placeOf(std::string_view formed) {
  PathWalker walker;
  return placeOf(walker, formed);
}

std::pair<FileIdentity, std::string> in(const fs::path& directory, std::string name) {
  return {identityOfPath(directory), std::move(name)};
}

TEST(NamesMatch, AsciiCaseAndCp437AsUtf8) {
  EXPECT_TRUE(namesMatch("SYSDAT1.DAT", "sysdat1.dat"));
  // Byte 0x81 in CP437 is the small u with diaeresis, U+00FC, which UTF-8 stores as C3 BC. An
  // entry may hold either form.
  EXPECT_TRUE(namesMatch("M\x81LL", "m\xC3\xBCll"));
  EXPECT_TRUE(namesMatch("M\x81LL", "m\x81ll"));
  // C3 9C is the capital letter, U+00DC. Its second byte differs from BC, and ASCII folding leaves
  // both alone.
  EXPECT_FALSE(namesMatch("M\x81LL", "m\xC3\x9Cll")) << "only ASCII letters ignore case";
  EXPECT_FALSE(namesMatch("SYSDAT1.DAT", "SYSDAT1.DA"));
  EXPECT_FALSE(namesMatch("A", "B"));
}

TEST_F(PathWalk, EachComponentIsFoundExactlyThenWithoutCase) {
  makeFile("host/sysdat1.dat");
  makeFile("host/Display/x");
  makeFile("host/display/x");
  // Sorts before "Display", since 'I' is below 'i', so a match on the first letters alone would
  // wrongly pick it.
  makeFile("host/DISPLAY.OLD/x");
  makeFile("Exact/A");
  makeFile("EXACT/A");
  makeFile("m\xC3\xBCll/F");
  const struct {
    const char* formed;
    const char* found;
  } cases[] = {
      {"HOST\\SYSDAT1.DAT", "host/sysdat1.dat"},
      {"host\\sysdat1.dat", "host/sysdat1.dat"},
      {"HOST\\\\SYSDAT1.DAT", "host/sysdat1.dat"},
      {"HOST\\", "host"},
      {".\\HOST\\SYSDAT1.DAT", "host/sysdat1.dat"},
      {"HOST/SYSDAT1.DAT", "host/sysdat1.dat"},
      {"HOST\\..\\HOST\\.\\SYSDAT1.DAT", "host/sysdat1.dat"},
      {"HOST\\DISPLAY\\X", "host/Display/x"},  // first of several in byte order
      {"host\\display\\X", "host/display/x"},  // an exact spelling wins
      {"EXACT\\A", "EXACT/A"},
      {"M\x81LL\\F", "m\xC3\xBCll/F"},
      {"HOST", "host"},
  };
  // Directories kept from earlier walks lead to the same files.
  PathWalker walker;
  // Once a path has led through HOST, the walker knows that directory by this spelling. The path
  // "HOST" is then used up at the start, and the walk ends at "." in the kept directory, which has
  // the same identity.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& c : cases) {
      EXPECT_EQ(opened(walker, c.formed), identityOfPath(c.found))
          << c.formed << " in pass " << pass;
      EXPECT_EQ(opened(c.formed), identityOfPath(c.found)) << c.formed << " by a new walker";
    }
  }
  // The backslash is no separator here either: the whole text is a single name.
  EXPECT_EQ(opened("HOST\\SYSDAT1.DAT", Spelling::exact), std::nullopt)
      << "an exact path is taken as spelled";
  EXPECT_EQ(opened("host/sysdat1.dat", Spelling::exact), identityOfPath("host/sysdat1.dat"));
  EXPECT_EQ(opened("HOST\\MISSING"), std::nullopt);
  // SYSDAT1.DAT is not the last component, so it must be entered as a directory, and it is neither
  // that nor a link.
  EXPECT_EQ(opened("HOST\\SYSDAT1.DAT\\X"), std::nullopt);
  // The system would read a name only up to a NUL: "host" is not meant.
  EXPECT_EQ(opened("HOST\0X\\SYSDAT1.DAT"s), std::nullopt);
  // The s suffix keeps the NUL in the text. A plain literal would end there and ask for the valid
  // new name X.
  EXPECT_EQ(placeOf("HOST\\DISPLAY\\X\0Y"s), std::nullopt);
}

// A run finds the names it needs in one directory in the directory it
// opened first: renaming the directory meanwhile changes nothing, and one
// listing serves every name looked up without case.
TEST_F(PathWalk, NamesUnderOneDirectoryAreFoundInTheDirectoryOpenedFirst) {
  makeFile("host/sysdat1.dat");
  makeFile("host/display/number.bbs");
  PathWalker walker;
  // This walk records HOST with its open descriptor, which stays with the directory through the
  // rename.
  ASSERT_EQ(opened(walker, "HOST\\SYSDAT1.DAT"), identityOfPath("host/sysdat1.dat"));
  fs::rename("host", "moved");
  // A decoy at the old path: looking the path up afresh would lead here.
  makeFile("host/display/number.bbs");
  EXPECT_EQ(placeOf(walker, "HOST\\DISPLAY\\NUMBER.BBS"), in("moved/display", "number.bbs"));
  EXPECT_EQ(placeOf("HOST\\DISPLAY\\NUMBER.BBS"), in("host/display", "number.bbs"))
      << "a new walker sees the new directory";
}

TEST_F(PathWalk, ALastComponentThatMatchesNothingKeepsItsSpelling) {
  makeFile("host/display/old.bbs");
  // No entry matches, so the name stays as formed, while the directories before it take their
  // spelling from the disk.
  EXPECT_EQ(placeOf("HOST\\DISPLAY\\NUMBER.BBS"), in("host/display", "NUMBER.BBS"));
  EXPECT_EQ(placeOf("HOST\\DISPLAY\\OLD.BBS"), in("host/display", "old.bbs"));
  EXPECT_EQ(opened("HOST\\DISPLAY\\NUMBER.BBS"), std::nullopt);
  EXPECT_EQ(placeOf("HOST\\MISSING\\NUMBER.BBS"), std::nullopt);
  // "C:" is looked up like any other name, and the scratch directory has no such entry.
  EXPECT_EQ(placeOf("C:\\HOST\\DISPLAY\\OLD.BBS"), std::nullopt);
}

// As the kernel has it: a name that a separator follows is a directory, in
// the path and in a link's target alike, and an empty path names nothing.
TEST_F(PathWalk, ANameBeforeASeparatorIsADirectory) {
  makeFile("host/sysdat1.dat");
  makeFile("host/other");
  makeFile("host/display/x");
  // With the slash left over, "other" is not the last component, so the walk tries to enter it and
  // fails because it is a file.
  fs::create_symlink("other/", "host/screen");
  // The walk enters "display", finds only a slash after it and ends at ".". That is why the
  // expected place is "." in host/display and not "display" in host.
  fs::create_symlink("display/", "host/shown");
  const struct {
    const char* formed;
    std::optional<FileIdentity> read;
    std::optional<std::pair<FileIdentity, std::string>> written;
  } cases[] = {
      {"HOST\\SYSDAT1.DAT\\", std::nullopt, std::nullopt},
      {"HOST\\SYSDAT1.DAT\\\\", std::nullopt, std::nullopt},
      {"HOST\\SCREEN", std::nullopt, std::nullopt},
      {"HOST\\SCREEN\\", std::nullopt, std::nullopt},
      {"HOST\\SHOWN", identityOfPath("host/display"), in("host/display", ".")},
      {"HOST\\SHOWN\\X", identityOfPath("host/display/x"), in("host/display", "x")},
      {"HOST\\", identityOfPath("host"), in("host", ".")},
      {"\\", identityOfPath("/"), in("/", ".")},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(opened(c.formed), c.read) << c.formed;
    EXPECT_EQ(placeOf(c.formed), c.written) << c.formed;
  }
  EXPECT_EQ(opened("", Spelling::exact), std::nullopt);
  EXPECT_EQ(opened("host/other/", Spelling::exact), std::nullopt);
  EXPECT_EQ(opened("host/other", Spelling::exact), identityOfPath("host/other"));
}

// The host directory's listing takes several batches: none of them is kept
// as though it were the whole, so every name in it is found in the later
// walks too.
TEST_F(PathWalk, AListingThatDoesNotFitIsReadAgainForTheNextName) {
  makeFile("host/sysdat1.dat");
  makeFile("host/display/number.bbs");
  std::vector<std::string> others;
  for (int i = 0; i < 1000; ++i) {
    others.push_back("other" + std::to_string(1000 + i) + ".txt");
    makeFile("host/" + others.back());
  }
  PathWalker walker;
  EXPECT_EQ(opened(walker, "HOST\\SYSDAT1.DAT"), identityOfPath("host/sysdat1.dat"));
  // HOST is known by now, but DISPLAY needs the listing of host again. The small listing of
  // host/display is then the one that can be kept, so the next lookup in host must not be answered
  // from it.
  EXPECT_EQ(placeOf(walker, "HOST\\DISPLAY\\NUMBER.BBS"), in("host/display", "number.bbs"));
  EXPECT_EQ(opened(walker, "HOST\\SYSDAT1.DAT"), identityOfPath("host/sysdat1.dat"));
  // Whatever order the file system lists them in, most are outside any one batch.
  std::vector<std::string> missed;
  for (const std::string& other : others) {
    std::string formed = "HOST\\" + other;
    for (char& byte : formed) byte = asciiUpper(byte);
    // Misses are collected and not reported one by one, so a broken lookup gives one message and
    // not a thousand.
    if (placeOf(walker, formed) != in("host", other)) missed.push_back(other);
  }
  EXPECT_EQ(missed.size(), 0u) << "first missed: " << (missed.empty() ? "" : missed.front());
}

// A directory known from an earlier path serves only paths that pass it:
// "A\\BC" does not pass "A\\B".
TEST_F(PathWalk, AKnownDirectoryServesOnlyPathsThroughIt) {
  makeFile("a/b/f");
  makeFile("a/b/c/g");
  makeFile("a/bc/g");
  PathWalker walker;
  // Leaves "A" and "A\\B" known to the walker.
  ASSERT_EQ(opened(walker, "A\\B\\F"), identityOfPath("a/b/f"));
  // "A\\B" is a prefix of this path, but the byte after it is 'C' and not a separator, so the walk
  // starts from "A".
  EXPECT_EQ(opened(walker, "A\\BC\\G"), identityOfPath("a/bc/g"));
  EXPECT_EQ(placeOf(walker, "A\\BC\\G"), in("a/bc", "g"));
  // Here a separator follows "A\\B", the longest known directory that fits, so only C and G are
  // left to find.
  EXPECT_EQ(placeOf(walker, "A\\B\\C\\G"), in("a/b/c", "g"));
}

TEST_F(PathWalk, PathsFromTheRoot) {
  makeFile("Host/SYSDAT1.DAT");
  std::string formed;
  // Upper-cases the absolute path of the scratch directory as well, so directories above it are
  // also looked up without case.
  for (char byte : (root_ / "HOST" / "SYSDAT1.DAT").string()) {
    formed +=
        byte == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
  }
  EXPECT_EQ(opened(formed), identityOfPath("Host/SYSDAT1.DAT"));
  // Begins with two separators. The first sends the walk to the root, and the whole run is then
  // skipped.
  EXPECT_EQ(opened("\\" + formed), identityOfPath("Host/SYSDAT1.DAT"));
  EXPECT_EQ(opened((root_ / "Host/SYSDAT1.DAT").string(), Spelling::exact),
            identityOfPath("Host/SYSDAT1.DAT"));
}

TEST_F(PathWalk, LinksOfTheUsersOwnAreFollowedAnywhereOnTheWay) {
  makeFile("real/display/number.bbs");
  makeFile("real/sysdat1.dat");
  fs::create_symlink("real", "host");
  // An absolute target sends the walk back to the root, while the relative ones below go on from
  // the directory that holds the link.
  fs::create_symlink((root_ / "real/display").string(), "real/shown");
  fs::create_symlink("../sysdat1.dat", "real/display/data");
  fs::create_symlink("number.bbs", "real/display/screen");
  EXPECT_EQ(opened("HOST\\SYSDAT1.DAT"), identityOfPath("real/sysdat1.dat"));
  // HOST leads to real, SHOWN through the root to real/display, and DATA by "../sysdat1.dat" back
  // up to real/sysdat1.dat.
  EXPECT_EQ(opened("HOST\\SHOWN\\DATA"), identityOfPath("real/sysdat1.dat"));
  EXPECT_EQ(placeOf("HOST\\SHOWN\\SCREEN"), in("real/display", "number.bbs"))
      << "the file a link names is the one written";
  EXPECT_EQ(placeOf("HOST\\SHOWN\\NEW.BBS"), in("real/display", "NEW.BBS"));
  // Its target is its own name, so each step meets the link again until the 41st exceeds maxLinks
  // and the walk fails.
  fs::create_symlink("loop", "loop");
  EXPECT_EQ(opened("loop", Spelling::exact), std::nullopt);
  EXPECT_EQ(placeOf("LOOP"), std::nullopt);
}

// Directories, files and links handed to their owners, for the trust rule.
void makeDirectory(const char* path, uid_t owner, mode_t mode) {
  ASSERT_TRUE(fs::create_directory(path)) << path;
  ASSERT_EQ(chown(path, owner, owner), 0) << path;
  // Set explicitly because the umask cuts the mode at creation: under 022 a directory asked for as
  // 0777 comes out as 0755, and the cases need exact group, other and sticky bits.
  ASSERT_EQ(chmod(path, mode), 0) << path;
}

void makeOwnedFile(const char* path, uid_t owner) {
  // The temporary stream is closed at the end of this statement, so the content is written before
  // the file changes hands.
  std::ofstream(path) << path;
  ASSERT_EQ(chown(path, owner, owner), 0) << path;
}

void makeLink(const char* target, const char* path, uid_t owner) {
  fs::create_symlink(target, path);
  // Changes the owner of the link itself. With chown the target would be handed over instead, and
  // the victims would no longer belong to whom the cases say.
  ASSERT_EQ(lchown(path, owner, owner), 0) << path;
}

// Each case lays out "host" in the scratch directory (root's, 0755) and says
// whether "HOST\\DATA" is read and "HOST\\SCREEN" written. A victim of
// root's and one of the third user's lie beside it.
TEST_F(PathWalk, ALinkIsFollowedOnlyWhereNobodyElseCouldHavePlacedItOrWhereItLeads) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand links to other users";
  ASSERT_EQ(chmod(".", 0755), 0);
  makeFile("victim", "root's");
  makeDirectory("third", thirdUser, 0755);
  makeOwnedFile("third/victim", thirdUser);
  struct Case {
    const char* name;
    // A plain function pointer: the lambdas capture nothing and find their paths through the
    // current directory.
    void (*layOut)();
    bool read;
    bool written;
  };
  const Case cases[] = {
      {"root's links in a directory of root's alone",
       [] {
         makeDirectory("host", 0, 0755);
         makeLink("../victim", "host/DATA", 0);
         makeLink("../victim", "host/SCREEN", 0);
       },
       true, true},
      {"root's links in a directory the group may write",
       [] {
         // Group write without the sticky bit lets group members rename or replace the links, so
         // even root's own are refused.
         makeDirectory("host", 0, 0775);
         makeLink("../victim", "host/DATA", 0);
         makeLink("../victim", "host/SCREEN", 0);
       },
       false, false},
      {"root's links in a directory anyone may write, sticky",
       [] {
         // The sticky bit lets only an entry's owner, the directory's owner or root move the
         // entry, so world write does no harm to the links.
         makeDirectory("host", 0, 01777);
         makeLink("../victim", "host/DATA", 0);
         makeLink("../victim", "host/SCREEN", 0);
       },
       true, true},
      {"root's link with a second name",
       [] {
         makeDirectory("host", 0, 0755);
         makeLink("../victim", "host/DATA", 0);
         // On Linux this gives the symbolic link itself a second name. Its link count becomes 2,
         // so DATA is refused as well as SCREEN.
         ASSERT_EQ(link("host/DATA", "host/SCREEN"), 0);
       },
       false, false},
      {"a stranger's links in root's directory",
       [] {
         makeDirectory("host", 0, 0755);
         // The owner is neither the running user, root nor the owner of the directory, so the
         // links fail before their target matters.
         makeLink("../victim", "host/DATA", stranger);
         makeLink("../victim", "host/SCREEN", stranger);
       },
       false, false},
      {"a stranger's directory: her links to root's file",
       [] {
         makeDirectory("host", stranger, 0755);
         // The link passes, as its owner also owns the directory, but entering host put the walk
         // under the stranger. The victim is root's file, so reading is refused.
         makeLink("../victim", "host/DATA", stranger);
         // The detour through /etc passes only directories and does not lift the stranger from the
         // walk. The place would be in the scratch directory, which is not hers, so writing is
         // refused.
         makeLink(("/etc/.." + fs::current_path().string() + "/victim").c_str(), "host/SCREEN",
                  stranger);
       },
       false, false},
      {"a stranger's directory: her links to another user's file",
       [] {
         makeDirectory("host", stranger, 0755);
         // Refused on entering "third", whose owner is neither root nor the stranger.
         makeLink("../third/victim", "host/DATA", stranger);
         makeLink("../third/victim", "host/SCREEN", stranger);
       },
       false, false},
      {"a stranger's directory: root's links out of it",
       [] {
         makeDirectory("host", stranger, 0755);
         // Root's link is passed but leaves the walk under the stranger, so her directory cannot
         // borrow root's reach.
         makeLink("../victim", "host/DATA", 0);
         makeLink("../victim", "host/SCREEN", 0);
       },
       false, false},
      {"a stranger's directory: her files, and her links through root's directories to them",
       [] {
         makeDirectory("host", stranger, 0755);
         makeDirectory("host/own", stranger, 0755);
         makeOwnedFile("host/own/data", stranger);
         makeLink((fs::current_path() / "host/own/data").c_str(), "host/DATA", stranger);
         // Nothing is named "screen" yet, but the place is in a directory of the stranger's, and
         // that is what counts for writing.
         makeLink("own/screen", "host/SCREEN", stranger);
       },
       true, true},
      {"a stranger's directory: a file of root's in it, which may be written, not read",
       [] {
         makeDirectory("host", stranger, 0755);
         // Under a user, a file opened for reading must be that user's. For writing only the
         // directory's owner is compared, hence false for DATA and true for SCREEN.
         makeOwnedFile("host/DATA", 0);
         makeOwnedFile("host/SCREEN", 0);
       },
       false, true},
      {"a stranger's directory that holds another user's",
       [] {
         makeDirectory("host", stranger, 0755);
         makeDirectory("host/theirs", thirdUser, 0755);
         makeOwnedFile("host/theirs/data", thirdUser);
         makeLink("theirs/data", "host/DATA", stranger);
         makeLink("theirs/screen", "host/SCREEN", stranger);
       },
       false, false},
      {"root's directory on the way under the stranger's",
       [] {
         makeDirectory("host", stranger, 0755);
         // Root's directory may be passed, and the data in it is the stranger's, so it is read. A
         // new screen would go into a directory that is not hers, so writing is refused.
         makeDirectory("host/roots", 0, 0755);
         makeOwnedFile("host/roots/data", stranger);
         makeLink("roots/data", "host/DATA", stranger);
         makeLink("roots/screen", "host/SCREEN", stranger);
       },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.layOut();
    // An ASSERT inside layOut returns only from the function it stands in, so the loop has to look
    // for the failure itself.
    if (testing::Test::HasFatalFailure()) return;
    // A new walker each time: one kept from the case before would still hold that case's removed
    // host directory.
    EXPECT_EQ(opened("HOST\\DATA").has_value(), c.read);
    EXPECT_EQ(placeOf("HOST\\SCREEN").has_value(), c.written);
    // Removes links without following them, so the victims outlive each case.
    fs::remove_all("host");
  }
}

// With an ACL, the group bits are the mask: an entry that lets another user
// write the directory shows there.
TEST_F(PathWalk, AnAclEntryThatLetsAnotherUserWriteTheDirectoryStopsItsLinks) {
  makeFile("real/data");
  fs::create_directory("host");
  fs::create_symlink("../real/data", "host/DATA");
  ASSERT_EQ(chmod("host", 0755), 0);
  // Shows that the link is followed under 0755, so that the refusal at the end can only come from
  // the ACL.
  ASSERT_TRUE(opened("HOST\\DATA"));
  // user::rwx user:1234:rwx group::r-x mask::rwx other::r-x
  std::string acl;
  // Appends the value lowest byte first, as the attribute's layout requires: 2 in four bytes
  // becomes 02 00 00 00.
  auto add = [&acl](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) acl += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  add(2, 4);
  const std::uint32_t noId = 0xFFFFFFFF;
  // Each entry is a tag, permissions and an id, in 2, 2 and 4 bytes. With the 4-byte header, five
  // entries make 44 bytes. Entries that name no particular user carry noId.
  const std::uint32_t entries[][3] = {
      {0x01, 7, noId}, {0x02, 7, stranger}, {0x04, 5, noId}, {0x10, 7, noId}, {0x20, 5, noId}};
  for (const auto& entry : entries) {
    add(entry[0], 2);
    add(entry[1], 2);
    add(entry[2], 4);
  }
  if (setxattr("host", "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "this file system takes no ACLs";
  }
  // The mask rwx now stands in the group bits, so stat shows 0775 where it showed 0755, and trusts
  // turns the link down.
  EXPECT_EQ(opened("HOST\\DATA"), std::nullopt);
}

TEST_F(PathWalk, TheKernelsOwnLinksNameOpenFiles) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const std::string readEnd = "/proc/self/fd/" + std::to_string(pipeEnds[0]);
  const std::string writeEnd = "/proc/self/fd/" + std::to_string(pipeEnds[1]);
  PathWalker walker;
  const Descriptor file = walker.openForReading(readEnd, Spelling::exact, Opening::neverBlocks);
  struct stat status {};
  EXPECT_TRUE(file.valid() && fstat(file.get(), &status) == 0 && S_ISFIFO(status.st_mode));
  // The link reads as "pipe:[...]", not as a path from the root, so the goal takes the open pipe
  // itself through the kernel's link.
  const std::optional<Place> place = walker.findForWriting(writeEnd, Spelling::exact);
  ASSERT_TRUE(place);
  EXPECT_TRUE(place->exists && S_ISFIFO(place->status.st_mode)) << "a pipe, not a new file";
  makeFile("picture.png");
  const int picture = open("picture.png", O_RDONLY);
  // This link reads as an absolute path, so it is walked like any other and ends in the scratch
  // directory, not in /proc.
  EXPECT_EQ(placeOf(walker, "/proc/self/fd/" + std::to_string(picture)), in(".", "picture.png"))
      << "a file a descriptor holds is found where it is";
  close(picture);
  // Another process's descriptors are not the run's to follow.
  const pid_t holder = fork();
  if (holder == 0) {
    pause();
    // Leaves without running the test program's exit handlers or the rest of this test in the
    // child.
    _exit(0);
  }
  const std::string othersEnd =
      "/proc/" + std::to_string(holder) + "/fd/" + std::to_string(pipeEnds[0]);
  EXPECT_FALSE(walker.openForReading(othersEnd, Spelling::exact, Opening::neverBlocks).valid());
  // Outside the process's own descriptors the link's text is walked as a relative name, which no
  // entry has. A place for a new file may therefore come back, and only an existing one would mean
  // the pipe was reached.
  const std::optional<Place> others = walker.findForWriting(othersEnd, Spelling::exact);
  EXPECT_FALSE(others && others->exists) << "the other process's pipe";
  // The checks since the fork are EXPECTs, which do not return early, so the child is always
  // killed and reaped here.
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

}  // namespace
}  // namespace vorlux
