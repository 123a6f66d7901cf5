/*
 * Checks the display screen as it is composed in memory, first piece by piece and then whole. The
 * indent, digit row, greeting, credit line and path are compared with spelled-out expectations.
 * The whole-file test then takes digitRow, greetingLine and creditLine as its expected lines, so
 * it proves where each piece lands and leaves their wording to the earlier tests. fileFor builds
 * one edition's tail and passes it to displayFileContent, and linesOf splits the result at CR LF.
 */
#include "screen/display_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "screen/display_file_detail.h"

namespace vorlux {
namespace {

using detail::digitRow;
using detail::greetingLine;
using detail::rowIndent;

// The credit versions of the two editions.
constexpr CreditVersions proCredit = {{"10", "0c"}, {"10", "0"}};
constexpr CreditVersions classicCredit = {{"5", "11"}, {"5", "11"}};

std::string fileFor(std::string_view greetingChoice, std::string_view callerNumber,
                    const CreditVersions& credit) {
  auto content = std::make_unique<DisplayFileText>();
  // Composed over an earlier screen: none of it may remain.
  content->append(std::string(5000, 'x'));
  displayFileContent(greetingChoice, callerNumber, composeScreenTail(credit), *content);
  return std::string(content->view());
}

// Text after the last CR LF is not returned as a line, so the closing check is what catches a last
// line without its ending. An empty file passes it and gives no lines.
std::vector<std::string> linesOf(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(file.substr(start, end - start));
  }
  EXPECT_EQ(start, file.size()) << "bytes after the last CR LF";
  return lines;
}

TEST(RowIndent, CentresElevenColumnCellsOnEighty) {
  // These equal 40 - 11 * length / 2 in integer division: length 7 gives 40 - 38 = 2, length 9
  // gives 40 - 49 = -9. Halving 80 - 11 * length instead would give 34, not 35, for length 1.
  const int indents[] = {40, 35, 29, 24, 18, 13, 7, 2, -4, -9, -15, -20};
  for (std::size_t length = 0; length < std::size(indents); ++length) {
    EXPECT_EQ(rowIndent(length), indents[length]) << length;
  }
}

TEST(DigitRow, IndentThenTwoBlanksAndAGlyphRowPerCharacter) {
  EXPECT_EQ(digitRow("10", 1), std::string(29, ' ') + "  " + "   @X07\xDF\xDB\xDF\xDB  " + "  " +
                                   "@X07\xDC\xDF\xDB\xDF\xDF\xDB\xDF\xDC ");
  // "-" has no glyph: its cell is the two blanks alone.
  EXPECT_EQ(digitRow("-4", 5),
            std::string(29, ' ') + "    " + "@X0F    @X08\xDB@X18\xDC@X08\xDB  ");
  // From eight characters on the rows start with the first cell.
  EXPECT_EQ(digitRow("12345678", 1).view().substr(0, 5), "     ");
  // The indent of -4 adds no blanks: the first five are two of the cell and three that open the
  // glyph row of "1". That row ends in two blanks, and two more open the cell of "2".
  EXPECT_EQ(digitRow("12345678", 1).view().substr(0, 21), "     @X07\xDF\xDB\xDF\xDB    @X07");
}

TEST(GreetingLine, OnlyAnExactAChoosesTheAlias) {
  EXPECT_NE(greetingLine("A").find("@ALIAS@"), std::string_view::npos);
  for (const char* choice : {"B", "AA", "", "ALIAS", "a"}) {
    EXPECT_NE(greetingLine(choice).find("@FIRST@"), std::string_view::npos) << choice;
    EXPECT_EQ(greetingLine(choice).size(), 87u);
  }
}

TEST(CreditLine, CarriesEachEditionsVersions) {
  // The program's "0c" and the host's "0" differ, so swapping the two versions would show here;
  // the classic pair is equal and could not show it.
  EXPECT_EQ(creditLine(proCredit),
            "@X0FT@X07his @X0FS@X07creen @X0FG@X07enerated @X0FB@X07y @X0FV@X07or@X0FLUX "
            "@X0B10@X09.@X0B0c @X0FF@X07or @X0FZ@X07el@X0FDOR @X0B10@X09.@X0B0");
  EXPECT_EQ(creditLine(classicCredit),
            "@X0FT@X07his @X0FS@X07creen @X0FG@X07enerated @X0FB@X07y @X0FV@X07or@X0FLUX "
            "@X0B5@X09.@X0B11 @X0FF@X07or @X0FZ@X07el@X0FDOR @X0B5@X09.@X0B11");
}

std::string displayFilePathOf(std::string_view hostDirectory, std::string_view screenName) {
  auto path = std::make_unique<DisplayPath>();
  path->append("an earlier path");
  displayFilePath(hostDirectory, screenName, *path);
  return std::string(path->view());
}

TEST(DisplayFilePath, JoinsWithoutCheckingSeparators) {
  EXPECT_EQ(displayFilePathOf("C:\\ZELDOR", "NUMBER"), "C:\\ZELDOR\\DISPLAY\\NUMBER.BBS");
  EXPECT_EQ(displayFilePathOf("C:\\ZELDOR\\", "N"), "C:\\ZELDOR\\\\DISPLAY\\N.BBS");
  // With both names empty, the 13 fixed characters remain that DisplayPath allows for beside its
  // two config values.
  EXPECT_EQ(displayFilePathOf("", ""), "\\DISPLAY\\.BBS");
}

TEST(DisplayFileContent, SixteenCrLfLines) {
  const std::string file = fileFor("A", "10", proCredit);
  EXPECT_EQ(file.size(), 1260u);
  const std::vector<std::string> lines = linesOf(file);
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], greetingLine("A"));
  for (int empty : {1, 2, 8, 12, 14}) EXPECT_EQ(lines[empty], "") << empty;
  for (int row = 1; row <= 5; ++row)
    EXPECT_EQ(lines[2 + row], digitRow("10", static_cast<std::int16_t>(row)));
  // 29 blanks of indent and two cells of 2 + 13 bytes: 29 + 2 * 15 = 59. A glyph row of 13 bytes
  // covers 9 columns, since its @X07 is markup.
  EXPECT_EQ(lines[3].size(), 59u);
  EXPECT_EQ(lines[9].size(), 137u);
  EXPECT_EQ(lines[10].size(), 206u);
  EXPECT_EQ(lines[11].size(), 187u);
  EXPECT_EQ(lines[13], creditLine(proCredit));
  EXPECT_EQ(lines[15], "@X09@PAUSE@");
}

TEST(DisplayFileContent, EditionsDifferOnlyInTheCreditLine) {
  const std::vector<std::string> pro = linesOf(fileFor("", "-2147483648", proCredit));
  const std::vector<std::string> classic = linesOf(fileFor("", "-2147483648", classicCredit));
  ASSERT_EQ(pro.size(), classic.size());
  for (std::size_t i = 0; i < pro.size(); ++i) {
    if (i == 13) {
      EXPECT_NE(pro[i], classic[i]);
    } else {
      EXPECT_EQ(pro[i], classic[i]) << "line " << i + 1;
    }
  }
  // One byte less than the pro file's 1260: "10", "0c", "10", "0" have seven characters together,
  // "5", "11", "5", "11" have six.
  EXPECT_EQ(fileFor("A", "10", classicCredit).size(), 1259u);
}

}  // namespace
}  // namespace vorlux
