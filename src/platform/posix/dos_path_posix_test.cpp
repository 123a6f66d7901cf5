/*
 * Checks name matching and path lookup against small directory trees built for each test. Lookups
 * that must not influence one another go through a helper that starts with an empty resolver. The
 * tests of what a resolver remembers keep one resolver instead, and there the order of calls
 * matters, since each `resolve` sets up what the next call starts from. Relative paths are looked
 * up from the current directory, so that has to be where the files are made.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "platform/posix/dos_path.h"
#include "support/scratch_directory.h"

namespace vorlux {
namespace {

namespace fs = std::filesystem;

// The result is copied because the view points into the resolver, which is gone on return.
std::optional<std::string> resolve(std::string_view formed, bool lastMayBeMissing) {
  DosPathResolver resolver;
  const std::optional<std::string_view> found = resolver.resolve(formed, lastMayBeMissing);
  if (!found) return std::nullopt;
  return std::string(*found);
}

TEST(NamesMatch, AsciiCaseAndCp437AsUtf8) {
  EXPECT_TRUE(namesMatch("SYSDAT1.DAT", "sysdat1.dat"));
  // Byte 0x81 is u with diaeresis in CP437 and C3 BC in UTF-8; C3 9C below is its capital, which
  // ASCII folding leaves alone.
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
      {"HOST\\", "host"},
      {".\\HOST\\SYSDAT1.DAT", "./host/sysdat1.dat"},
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
  // Directories kept from earlier lookups lead to the same results.
  DosPathResolver resolver;
  // Remembered components are compared byte for byte, so "host\display\X" takes nothing from
  // "HOST\DISPLAY\X" before it and still finds its exact spelling. The second pass starts with the
  // state the first one left.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& c : cases) {
      EXPECT_EQ(resolver.resolve(c.formed, false), std::optional<std::string>(c.resolved))
          << c.formed << " in pass " << pass;
    }
  }
}

TEST_F(ScratchDirectory, TheFirstGuessStartsFromTheDirectoriesFound) {
  makeFile("host/display/x");
  DosPathResolver resolver;
  EXPECT_EQ(resolver.firstGuess("HOST\\DISPLAY\\X"), "HOST/DISPLAY/X");
  EXPECT_EQ(resolver.firstGuess("\\HOST\\X"), "/HOST/X");
  ASSERT_EQ(resolver.resolve("HOST\\DISPLAY\\X", false), "host/display/x");
  // The formed paths share 13 bytes, which covers HOST (ends at 4) and DISPLAY (ends at 12) but
  // not X (ends at 14), so the guess is "host/display" plus the rest as formed.
  EXPECT_EQ(resolver.firstGuess("HOST\\DISPLAY\\NEW.BBS"), "host/display/NEW.BBS");
  EXPECT_EQ(resolver.firstGuess("HOST\\OTHER\\Y"), "host/OTHER/Y");
  EXPECT_EQ(resolver.firstGuess("ELSEWHERE\\DISPLAY\\X"), "ELSEWHERE/DISPLAY/X");
}

// A run takes the names it needs in one directory from one listing: what
// changes in the directory after that is not seen.
TEST_F(ScratchDirectory, NamesInOneDirectoryComeFromOneListing) {
  makeFile("host/sysdat1.dat");
  makeFile("host/display/number.bbs");
  DosPathResolver resolver;
  ASSERT_EQ(resolver.resolve("HOST\\SYSDAT1.DAT", false), "host/sysdat1.dat");
  fs::rename("host/display", "host/gone");
  // A fresh listing would lack "display" and give nothing, as only the last component may be
  // missing. NUMBER.BBS keeps its capitals because the renamed directory can no longer be opened.
  EXPECT_EQ(resolver.resolve("HOST\\DISPLAY\\NUMBER.BBS", true), "host/display/NUMBER.BBS")
      << "DISPLAY comes from the listing made for SYSDAT1.DAT";
  // Another directory is listed afresh.
  makeFile("other/x");
  EXPECT_EQ(resolver.resolve("OTHER\\X", false), "other/x");
}

TEST_F(ScratchDirectory, APathFoundBeforeIsGuessedAsFound) {
  makeFile("host/sysdat1.dat");
  DosPathResolver resolver;
  ASSERT_EQ(resolver.resolve("HOST\\SYSDAT1.DAT", false), "host/sysdat1.dat");
  EXPECT_EQ(resolver.firstGuess("HOST\\SYSDAT1.DAT"), "host/sysdat1.dat");
  EXPECT_EQ(resolver.firstGuess("HOST\\SYSDAT1.DAT\\X"), "host/sysdat1.dat/X");
  // The first four bytes agree, but HOST counts as known only if a separator or the end of the
  // path follows, and here an S does.
  EXPECT_EQ(resolver.firstGuess("HOSTS\\SYSDAT1.DAT"), "HOSTS/SYSDAT1.DAT");
}

TEST_F(ScratchDirectory, ALastComponentThatMatchesNothingKeepsItsSpelling) {
  makeFile("host/display/old.bbs");
  EXPECT_EQ(resolve("HOST\\DISPLAY\\NUMBER.BBS", true), "host/display/NUMBER.BBS");
  EXPECT_EQ(resolve("HOST\\DISPLAY\\OLD.BBS", true), "host/display/old.bbs");
  EXPECT_EQ(resolve("HOST\\DISPLAY\\NUMBER.BBS", false), std::nullopt);
  EXPECT_EQ(resolve("HOST\\MISSING\\NUMBER.BBS", true), std::nullopt);
  // A drive letter gets no special treatment: "C:" is looked up as an ordinary directory name.
  EXPECT_EQ(resolve("C:\\HOST\\DISPLAY\\OLD.BBS", true), std::nullopt);
}

TEST_F(ScratchDirectory, PathsFromTheRoot) {
  makeFile("Host/SYSDAT1.DAT");
  std::string formed;
  for (char byte : (root_ / "HOST" / "SYSDAT1.DAT").string()) {
    formed +=
        byte == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
  }
  EXPECT_EQ(resolve(formed, false), (root_ / "Host" / "SYSDAT1.DAT").string());
  // A doubled leading separator still means one root, since empty components are skipped.
  EXPECT_EQ(resolve("\\" + formed, false), (root_ / "Host" / "SYSDAT1.DAT").string());
}

}  // namespace
}  // namespace vorlux
