/*
 * Runs the file system that nativeFileSystem() returns against real files, both for reading at
 * offsets and for replacing a file's whole content. Paths are relative, so the fixture's scratch
 * directory has to be the current one while a test runs. Many names are asked for in another case
 * than the disk holds. The replacing tests look at the result, then at content through the
 * fixture, and mostly at entriesOf, where a stray temporary or a second spelling would show.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/native.h"
#include "support/read_at_checks.h"
#include "support/scratch_directory.h"

namespace vorlux {
namespace {

namespace fs = std::filesystem;

// The native file system as the editions use it.
using LinuxFiles = ScratchDirectory;

std::set<std::string> entriesOf(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Masks off the file type and keeps the permission, setuid, setgid and sticky bits: 0100640 gives
// 0640. A link is followed, so the mode is its target's.
mode_t modeOf(const fs::path& path) {
  struct stat status;
  EXPECT_EQ(stat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

TEST_F(LinuxFiles, NativeFilesReadOnlyRegularFiles) {
  makeFile("vorlux.cfg", "line\r\n");
  fs::create_directory("SYSDAT1.DAT");
  ASSERT_EQ(mkfifo("FIFO", 0600), 0);
  const auto files = nativeFileSystem();
  FileHandle file;
  ASSERT_TRUE(files->openForReading("VORLUX.CFG", file));
  char buffer[16];
  std::size_t count = 0;
  // The file holds 6 bytes and the buffer 16, so the comparison holds only if count comes back as
  // 6 and the CR LF is untranslated.
  ASSERT_TRUE(files->readAt(file, 0, buffer, count));
  EXPECT_EQ(std::string(buffer, count), "line\r\n");
  EXPECT_TRUE(files->close(file));
  EXPECT_FALSE(files->openForReading("SYSDAT1.DAT", file)) << "a directory";
  EXPECT_FALSE(files->openForReading("FIFO", file)) << "a FIFO, without blocking";
  EXPECT_FALSE(files->openForReading("MISSING", file));
}

TEST_F(LinuxFiles, NativeFilesReadAtAnOffset) {
  // Each byte is the digit of its own offset, so a byte read from the wrong place shows.
  makeFile("SYSDAT1.DAT", "0123456789");
  const auto files = nativeFileSystem();
  FileHandle file;
  ASSERT_TRUE(files->openForReading("SYSDAT1.DAT", file));
  expectReadsAtAnOffset(*files, file);
}

TEST_F(LinuxFiles, ReplacingKeepsTheExistingNameAndMode) {
  // Longer than the new text, so an overwrite without truncation would leave a tail behind.
  makeFile("host/display/number.bbs", "an older and longer screen");
  // Neither the 0644 of a new file under umask 022 nor mkstemp's 0600, so the mode must come from
  // the old file.
  ASSERT_EQ(chmod("host/display/number.bbs", 0640), 0);
  const auto files = nativeFileSystem();
  ASSERT_TRUE(files->replaceFile("HOST\\DISPLAY\\NUMBER.BBS", "new"));
  EXPECT_EQ(read("host/display/number.bbs"), "new");
  EXPECT_EQ(modeOf("host/display/number.bbs"), 0640u);
  EXPECT_EQ(entriesOf("host/display"), std::set<std::string>{"number.bbs"})
      << "no second spelling and no temporary left";
}

TEST_F(LinuxFiles, ReplacingCreatesAMissingFileButNoDirectory) {
  fs::create_directories("host/display");
  const auto files = nativeFileSystem();
  ASSERT_TRUE(files->replaceFile("HOST\\DISPLAY\\NEW.BBS", "screen"));
  EXPECT_EQ(read("host/display/NEW.BBS"), "screen");
  EXPECT_EQ(entriesOf("host/display"), std::set<std::string>{"NEW.BBS"});
  EXPECT_FALSE(files->replaceFile("HOST\\NOWHERE\\NEW.BBS", "screen"));
  // HOST matches host, so a directory made by mistake would stand here.
  EXPECT_FALSE(fs::exists("host/NOWHERE"));
}

TEST_F(LinuxFiles, ReplacingFollowsASymbolicLink) {
  makeFile("screens/real.bbs", "old");
  fs::create_directories("host/display");
  fs::create_symlink("../../screens/real.bbs", "host/display/NUMBER.BBS");
  const auto files = nativeFileSystem();
  ASSERT_TRUE(files->replaceFile("HOST\\DISPLAY\\NUMBER.BBS", "new"));
  // Renaming a new file onto the link's own name would have turned it into a regular file.
  EXPECT_TRUE(fs::is_symlink("host/display/NUMBER.BBS"));
  EXPECT_EQ(read("screens/real.bbs"), "new");
  EXPECT_EQ(entriesOf("screens"), std::set<std::string>{"real.bbs"});
}

TEST_F(LinuxFiles, ReplacingRefusesProtectedFiles) {
  makeFile("host/SYSDAT1.DAT", "host data");
  makeFile("host/display/READONLY.BBS", "kept");
  ASSERT_EQ(chmod("host/display/READONLY.BBS", 0444), 0);
  fs::create_symlink("../SYSDAT1.DAT", "host/display/LINKED.BBS");
  // Shares the inode of SYSDAT1.DAT under another name, so comparing paths or resolving links
  // would not reveal it.
  fs::create_hard_link("host/SYSDAT1.DAT", "host/display/HARD.BBS");
  const auto files = nativeFileSystem();
  FileHandle input;
  ASSERT_TRUE(files->openForReading("HOST\\SYSDAT1.DAT", input));
  ASSERT_TRUE(files->close(input));
  // Refused for root too: a file without any write bit is read-only to all.
  EXPECT_FALSE(files->replaceFile("HOST\\DISPLAY\\READONLY.BBS", "new"));
  EXPECT_FALSE(files->replaceFile("HOST\\DISPLAY\\LINKED.BBS", "new"));
  EXPECT_FALSE(files->replaceFile("HOST\\DISPLAY\\HARD.BBS", "new"));
  EXPECT_EQ(read("host/display/READONLY.BBS"), "kept");
  EXPECT_EQ(read("host/SYSDAT1.DAT"), "host data");
  EXPECT_EQ(entriesOf("host/display"),
            (std::set<std::string>{"READONLY.BBS", "LINKED.BBS", "HARD.BBS"}));
}

TEST_F(LinuxFiles, OnlyARegularFileIsReplaced) {
  fs::create_symlink("/dev/null", "NULL.BBS");
  ASSERT_EQ(mkfifo("FIFO.BBS", 0600), 0);
  fs::create_directory("DIR.BBS");
  const auto files = nativeFileSystem();
  // A reader on the FIFO would otherwise be handed the screen.
  const int reader = open("FIFO.BBS", O_RDONLY | O_NONBLOCK);
  // With a reader present, opening the FIFO for writing succeeds even without blocking, so a
  // refusal cannot come from the open alone.
  ASSERT_GE(reader, 0);
  EXPECT_FALSE(files->replaceFile("NULL.BBS", "new")) << "a device";
  EXPECT_FALSE(files->replaceFile("FIFO.BBS", "new")) << "a FIFO with a reader";
  EXPECT_FALSE(files->replaceFile("DIR.BBS", "new"));
  char byte;
  // Zero means end of file: nothing is buffered and no writer holds the FIFO. A screen written to
  // it would give 1.
  EXPECT_EQ(::read(reader, &byte, 1), 0) << "nothing reached the FIFO's reader";
  close(reader);
  EXPECT_EQ(entriesOf("."), (std::set<std::string>{"NULL.BBS", "FIFO.BBS", "DIR.BBS"}));
}

TEST_F(LinuxFiles, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  makeFile("NUMBER.BBS", "old");
  const bool replaced = underFileSizeLimit(
      100, [] { return nativeFileSystem()->replaceFile("NUMBER.BBS", std::string(1000, 'x')); });
  EXPECT_FALSE(replaced);
  // Truncating the file before writing would have lost these three bytes.
  EXPECT_EQ(read("NUMBER.BBS"), "old");
  EXPECT_EQ(entriesOf("."), std::set<std::string>{"NUMBER.BBS"});
}

}  // namespace
}  // namespace vorlux
