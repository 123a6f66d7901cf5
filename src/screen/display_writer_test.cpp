/*
 * Runs DisplayWriter against a fake file system and checks the bytes it leaves, the number of
 * writes and the outcome when a file call fails. A run calls begin, which opens the file, and then
 * finish, which writes and closes it. Neither returns a status, so failures are read from the
 * ErrorTrap given to the writer. The free functions for the indent, digit rows, greeting, credit
 * line and path are tested first, and some of them then supply the expected lines of the whole
 * file.
 */
#include "screen/display_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake_file_system.h"

namespace vorlux {
namespace {

constexpr char displayPath[] = "C:\\ZELDOR\\DISPLAY\\NUMBER.BBS";

// Each search resumes two characters past the last match, so two CR LF pairs in a row yield an
// empty string. The check of the blank lines depends on that.
std::vector<std::string> linesOf(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(file.substr(start, end - start));
  }
  EXPECT_EQ(start, file.size()) << "bytes after the last CR LF";
  return lines;
}

// finish is called whatever happened in begin, so the failure tests also cover finishing after a
// failed open. The directory and screen name are fixed because the result is read back from
// displayPath, which they must join to.
std::string writeDisplayFile(FakeFileSystem& files, ErrorTrap& trap, std::string_view greeting,
                             std::string_view caller, const EditionProfile& edition) {
  DisplayWriter writer(files, trap);
  writer.begin("C:\\ZELDOR", "NUMBER", greeting);
  writer.finish(caller, edition);
  return files.files[displayPath];
}

TEST(RowIndent, CentresElevenColumnCellsOnEighty) {
  // From length 8 on the cells need more than 80 columns (8 * 11 = 88) and the indent turns
  // negative, down to -20 for the eleven characters of "-2147483648".
  const int indents[] = {40, 35, 29, 24, 18, 13, 7, 2, -4, -9, -15, -20};
  for (std::size_t length = 0; length < std::size(indents); ++length) {
    EXPECT_EQ(rowIndent(length), indents[length]) << length;
  }
}

TEST(DigitRow, IndentThenTwoBlanksAndAGlyphRowPerCharacter) {
  // The 29 blanks are rowIndent(2), which depends on the length alone: "-4" below gets the same
  // 29, although its "-" fills two of the eleven columns counted for it.
  EXPECT_EQ(digitRow("10", 1), std::string(29, ' ') + "  " + "   @X07\xDF\xDB\xDF\xDB  " + "  " +
                                   "@X07\xDC\xDF\xDB\xDF\xDF\xDB\xDF\xDC ");
  // "-" has no glyph: its cell is the two blanks alone.
  EXPECT_EQ(digitRow("-4", 5),
            std::string(29, ' ') + "    " + "@X0F    @X08\xDB@X18\xDC@X08\xDB  ");
  // From eight characters on the rows start with the first cell.
  EXPECT_EQ(digitRow("12345678", 1).substr(0, 5), "     ");
  EXPECT_EQ(digitRow("12345678", 1).substr(0, 21), "     @X07\xDF\xDB\xDF\xDB    @X07");
}

TEST(GreetingLine, OnlyAnExactAChoosesTheAlias) {
  EXPECT_NE(greetingLine("A").find("@ALIAS@"), std::string_view::npos);
  // The choice is compared whole and by case, so a longer word that starts with A, a small a and
  // an empty value all fall to the first name.
  for (const char* choice : {"B", "AA", "", "ALIAS", "a"}) {
    EXPECT_NE(greetingLine(choice).find("@FIRST@"), std::string_view::npos) << choice;
    EXPECT_EQ(greetingLine(choice).size(), 87u);
  }
}

TEST(CreditLine, CarriesEachEditionsVersions) {
  EXPECT_EQ(creditLine(vorluxProfile),
            "@X0FT@X07his @X0FS@X07creen @X0FG@X07enerated @X0FB@X07y @X0FV@X07or@X0FLUX "
            "@X0B10@X09.@X0B0c @X0FF@X07or @X0FZ@X07el@X0FDOR @X0B10@X09.@X0B0");
  EXPECT_EQ(creditLine(lux511Profile),
            "@X0FT@X07his @X0FS@X07creen @X0FG@X07enerated @X0FB@X07y @X0FV@X07or@X0FLUX "
            "@X0B5@X09.@X0B11 @X0FF@X07or @X0FZ@X07el@X0FDOR @X0B5@X09.@X0B11");
}

TEST(DisplayFilePath, JoinsWithoutCheckingSeparators) {
  EXPECT_EQ(displayFilePath("C:\\ZELDOR", "NUMBER"), displayPath);
  // A directory that already ends in a backslash keeps it, which leaves two in a row in the path.
  EXPECT_EQ(displayFilePath("C:\\ZELDOR\\", "N"), "C:\\ZELDOR\\\\DISPLAY\\N.BBS");
  EXPECT_EQ(displayFilePath("", ""), "\\DISPLAY\\.BBS");
}

TEST(DisplayWriter, WritesSixteenLinesInOneWrite) {
  FakeFileSystem files;
  ErrorTrap trap;
  const std::string file = writeDisplayFile(files, trap, "A", "10", vorluxProfile);
  EXPECT_FALSE(trap.isSet());
  EXPECT_EQ(files.writes, 1u);
  EXPECT_EQ(files.openCount(), 0u);
  EXPECT_EQ(file.size(), 1260u);
  const std::vector<std::string> lines = linesOf(file);
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], greetingLine("A"));
  // Indexes 1 and 2 separate the greeting from the digit rows at 3 to 7; 8, 12 and 14 set off the
  // statistics, the credit line and the pause.
  for (int empty : {1, 2, 8, 12, 14}) EXPECT_EQ(lines[empty], "") << empty;
  for (int row = 1; row <= 5; ++row)
    EXPECT_EQ(lines[2 + row], digitRow("10", static_cast<std::int16_t>(row)));
  EXPECT_EQ(lines[3].size(), 59u);
  EXPECT_EQ(lines[9].size(), 137u);
  EXPECT_EQ(lines[10].size(), 206u);
  EXPECT_EQ(lines[11].size(), 187u);
  EXPECT_EQ(lines[13], creditLine(vorluxProfile));
  EXPECT_EQ(lines[15], "@X09@PAUSE@");
}

TEST(DisplayWriter, EditionsDifferOnlyInTheCreditLine) {
  FakeFileSystem files;
  ErrorTrap trap;
  const std::vector<std::string> vorlux =
      linesOf(writeDisplayFile(files, trap, "", "-2147483648", vorluxProfile));
  // This run replaces the first edition's file at the same path; the first result has already been
  // split into strings of its own.
  const std::vector<std::string> lux511 =
      linesOf(writeDisplayFile(files, trap, "", "-2147483648", lux511Profile));
  // A mismatch must stop the test here, since the loop indexes both lists by the size of the
  // first.
  ASSERT_EQ(vorlux.size(), lux511.size());
  for (std::size_t i = 0; i < vorlux.size(); ++i) {
    if (i == 13) {
      EXPECT_NE(vorlux[i], lux511[i]);
    } else {
      EXPECT_EQ(vorlux[i], lux511[i]) << "line " << i + 1;
    }
  }
  FakeFileSystem lux;
  EXPECT_EQ(writeDisplayFile(lux, trap, "A", "10", lux511Profile).size(), 1259u);
}

TEST(DisplayWriter, ReplacesALongerFileEntirely) {
  FakeFileSystem files;
  files.files[displayPath] = std::string(5000, 'x');
  ErrorTrap trap;
  // The new content has no small x, as the markup codes use a capital one, so any that is found
  // would be left over from the old 5000 bytes.
  EXPECT_EQ(writeDisplayFile(files, trap, "A", "7", vorluxProfile).find('x'), std::string::npos);
}

TEST(DisplayWriter, RecordsAFailedOpenWriteOrClose) {
  for (FileCall call : {FileCall::openForWriting, FileCall::write, FileCall::close}) {
    FakeFileSystem files;
    files.files[displayPath] = "old";
    files.failCall(call, 1);
    ErrorTrap trap;
    writeDisplayFile(files, trap, "A", "1", vorluxProfile);
    EXPECT_TRUE(trap.isSet()) << static_cast<int>(call);
    // Holds for all three failures: a write or close that fails must not leave the handle open.
    EXPECT_EQ(files.openCount(), 0u);
    // The old content is promised for a failed open alone. When a write or close fails, the file
    // has already been opened for writing, and nothing is claimed here about what it then holds.
    if (call == FileCall::openForWriting) {
      EXPECT_EQ(files.files[displayPath], "old");
      EXPECT_EQ(files.writes, 0u);
    }
  }
}

TEST(DisplayWriter, CreatesNoFileWhereTheDirectoryIsMissing) {
  FakeFileSystem files;
  files.writableDirectories = {"C:\\ZELDOR\\DISPLAY"};
  ErrorTrap trap;
  DisplayWriter writer(files, trap);
  // The writer is driven directly because writeDisplayFile fixes the directory. This path becomes
  // C:\OTHER\DISPLAY\NUMBER.BBS, outside the one directory listed as writable, so the failure must
  // reach the trap and finish must leave no file behind.
  writer.begin("C:\\OTHER", "NUMBER", "A");
  writer.finish("1", vorluxProfile);
  EXPECT_TRUE(trap.isSet());
  EXPECT_TRUE(files.files.empty());
}

}  // namespace
}  // namespace vorlux
