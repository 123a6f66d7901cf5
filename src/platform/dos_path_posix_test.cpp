/*
 * Checks path splitting, name matching and lookup, then the native file system on top of them,
 * against real files. The fixture makes a new temporary directory the current one, so tests use
 * short relative paths; the current directory belongs to the whole process, so these tests cannot
 * share a process in parallel. Most create files in one spelling and ask for them in another,
 * which needs a case-sensitive file system.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_path.h"
#include "platform/native.h"

namespace vorlux {
namespace {

namespace fs = std::filesystem;

// A scratch directory that is the current directory for the test.
class ScratchDirectory : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because `mkdtemp` puts the generated name in place of the X's.
    char name[] = "/tmp/vorlux-test-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root_ = name;
    previous_ = fs::current_path();
    fs::current_path(root_);
  }
  void TearDown() override {
    // Leaves the directory before deleting it, so the process is not left in one that no longer
    // exists.
    fs::current_path(previous_);
    fs::remove_all(root_);
  }

  static void makeFile(const fs::path& path, const std::string& content = "") {
    // A bare file name has an empty parent path, which names no directory to create.
    fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

  // A missing file also reads as "", so compare with non-empty content to prove that a file
  // exists.
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path root_;
  fs::path previous_;
};

// Starts with an empty record on each call, so no result depends on an earlier lookup.
std::optional<std::string> resolve(std::string_view formed, bool lastMayBeMissing) {
  ResolvedDirectories found;
  return resolveDosPath(formed, lastMayBeMissing, found);
}

TEST(SplitDosPath, SeparatorsAndEmptyComponents) {
  const DosPath split = splitDosPath("\\\\A/B\\\\C\\");
  EXPECT_TRUE(split.fromRoot);
  EXPECT_EQ(split.components, (std::vector<std::string_view>{"A", "B", "C"}));
  // A drive is an ordinary component, "C:", and does not make the path start from the root.
  EXPECT_FALSE(splitDosPath("C:\\X").fromRoot);
  EXPECT_EQ(splitDosPath("C:\\X").components, (std::vector<std::string_view>{"C:", "X"}));
  EXPECT_TRUE(splitDosPath("").components.empty());
}

TEST(NamesMatch, AsciiCaseAndCp437AsUtf8) {
  EXPECT_TRUE(namesMatch("SYSDAT1.DAT", "sysdat1.dat"));
  // 0x81 is u-umlaut in CP437 and C3 BC is the same letter in UTF-8. A hex escape takes in all hex
  // digits after it, so a following letter from A to F would need a split literal.
  EXPECT_TRUE(namesMatch("M\x81LL", "m\xC3\xBCll"));
  EXPECT_TRUE(namesMatch("M\x81LL", "m\x81ll"));
  EXPECT_FALSE(namesMatch("M\x81LL", "m\xC3\x9Cll")) << "only ASCII letters ignore case";
  EXPECT_FALSE(namesMatch("SYSDAT1.DAT", "SYSDAT1.DA"));
  EXPECT_FALSE(namesMatch("A", "B"));
}

TEST_F(ScratchDirectory, ResolvesEachComponentExactlyThenWithoutCase) {
  makeFile("host/sysdat1.dat");
  makeFile("host/Display/x");
  makeFile("host/display/x");
  // Sorts before "Display" in byte order but is longer than the name asked for, so it must not be
  // picked.
  makeFile("host/DISPLAY.OLD/x");
  makeFile("Exact/A");
  makeFile("EXACT/A");
  makeFile("m\xC3\xBCll/F");
  const struct {
    const char* formed;
    const char* resolved;
  } cases[] = {
      {"HOST\\SYSDAT1.DAT", "host/sysdat1.dat"},
      {"host\\sysdat1.dat", "host/sysdat1.dat"},
      {"HOST\\\\SYSDAT1.DAT", "host/sysdat1.dat"},
      {"HOST/SYSDAT1.DAT", "host/sysdat1.dat"},
      {"HOST\\..\\HOST\\.\\SYSDAT1.DAT", "host/../host/./sysdat1.dat"},
      {"HOST\\DISPLAY\\X", "host/Display/x"},  // first of several in byte order
      {"host\\display\\X", "host/display/x"},  // an exact spelling wins
      {"EXACT\\A", "EXACT/A"},
      {"M\x81LL\\F", "m\xC3\xBCll/F"},
      {"HOST", "host"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolve(c.formed, false), std::optional<std::string>(c.resolved)) << c.formed;
  }
  // Directories found by earlier lookups lead to the same results.
  ResolvedDirectories found;
  // The first pass fills the record while using it; the second starts with the directories already
  // found.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& c : cases) {
      EXPECT_EQ(resolveDosPath(c.formed, false, found), std::optional<std::string>(c.resolved))
          << c.formed << " in pass " << pass;
    }
  }
}

TEST_F(ScratchDirectory, ALastComponentThatMatchesNothingKeepsItsSpelling) {
  makeFile("host/display/old.bbs");
  EXPECT_EQ(resolve("HOST\\DISPLAY\\NUMBER.BBS", true), "host/display/NUMBER.BBS");
  EXPECT_EQ(resolve("HOST\\DISPLAY\\OLD.BBS", true), "host/display/old.bbs");
  EXPECT_EQ(resolve("HOST\\DISPLAY\\NUMBER.BBS", false), std::nullopt);
  // Only the last component may be missing; a missing directory fails even with the flag set.
  EXPECT_EQ(resolve("HOST\\MISSING\\NUMBER.BBS", true), std::nullopt);
  // "C:" is looked up like any directory, and the scratch directory has none.
  EXPECT_EQ(resolve("C:\\HOST\\DISPLAY\\OLD.BBS", true), std::nullopt);
}

TEST_F(ScratchDirectory, PathsFromTheRoot) {
  makeFile("Host/SYSDAT1.DAT");
  std::string formed;
  // Upper-cases the scratch directory's own path too, so the lookup has to find the real spelling
  // from the root down.
  for (char byte : (root_ / "HOST" / "SYSDAT1.DAT").string()) {
    formed +=
        byte == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
  }
  EXPECT_EQ(resolve(formed, false), (root_ / "Host" / "SYSDAT1.DAT").string());
}

TEST_F(ScratchDirectory, NativeFilesRewriteAnExistingSpellingInPlace) {
  makeFile("host/display/number.bbs", "an older and longer screen");
  const auto files = nativeFileSystem();
  FileHandle file;
  ASSERT_TRUE(files->openForWriting("HOST\\DISPLAY\\NUMBER.BBS", file));
  ASSERT_TRUE(files->write(file, "new"));
  ASSERT_TRUE(files->close(file));
  // The new text is shorter than the old, so any bytes left over from the old content would show.
  EXPECT_EQ(read("host/display/number.bbs"), "new");
  EXPECT_FALSE(fs::exists("host/display/NUMBER.BBS"));

  ASSERT_TRUE(files->openForWriting("HOST\\DISPLAY\\NEW.BBS", file));
  ASSERT_TRUE(files->close(file));
  EXPECT_TRUE(fs::exists("host/display/NEW.BBS"));
  EXPECT_FALSE(files->openForWriting("HOST\\NOWHERE\\NEW.BBS", file));
  // The failed open must not have created the directory as formed, beside the existing "host".
  EXPECT_FALSE(fs::exists("HOST"));
}

TEST_F(ScratchDirectory, NativeFilesReadOnlyRegularFiles) {
  makeFile("vorlux.cfg", "line\r\n");
  fs::create_directory("SYSDAT1.DAT");
  ASSERT_EQ(mkfifo("FIFO", 0600), 0);
  const auto files = nativeFileSystem();
  FileHandle file;
  ASSERT_TRUE(files->openForReading("VORLUX.CFG", file));
  char buffer[16];
  std::size_t count = 0;
  ASSERT_TRUE(files->read(file, buffer, count));
  EXPECT_EQ(std::string(buffer, count), "line\r\n");
  // The first read took all 6 bytes, so this one succeeds with a count of 0, which marks the end.
  ASSERT_TRUE(files->read(file, buffer, count));
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(files->close(file));
  // POSIX lets a directory be opened read-only, so the refusal has to come from a check of the
  // file type.
  EXPECT_FALSE(files->openForReading("SYSDAT1.DAT", file)) << "a directory";
  // A blocking open would wait here for a writer and hang the test instead of failing it.
  EXPECT_FALSE(files->openForReading("FIFO", file)) << "a FIFO, without blocking";
  EXPECT_FALSE(files->openForReading("MISSING", file));
  EXPECT_FALSE(files->openForWriting("FIFO", file)) << "a FIFO without a reader";
}

}  // namespace
}  // namespace vorlux
