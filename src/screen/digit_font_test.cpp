/*
 * Guards the hand-drawn glyph table against slips in editing. The tests measure every cell with
 * and without its colour codes, compare the digits with one another row by row, and pin a few
 * cells whose edges are unusual. The last test covers the requests that must give the empty text.
 */
#include "screen/digit_font.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <tuple>

namespace vorlux {
namespace {

// Works for 0 to 9 only; a larger number would give a character that is no digit.
std::string digit(int d) { return std::string(1, static_cast<char>('0' + d)); }

// What the caller sees: the cell with its "@Xhh" colour codes left out.
std::string withoutColourCodes(const std::string& cell) {
  // Only codes with upper-case hex digits are removed, so a mistyped code stays in the text and
  // upsets the column count.
  return std::regex_replace(cell, std::regex("@X[0-9A-F]{2}"), "");
}

TEST(DigitFont, EveryCellIsNineColumnsWideWithItsByteLength) {
  // Each length is nine columns plus four bytes per colour code: 41 means eight codes, since 9 + 8
  // * 4 = 41.
  constexpr std::size_t byteLengths[10][5] = {
      {13, 41, 41, 41, 33}, {13, 29, 29, 29, 25}, {13, 29, 29, 29, 29}, {13, 29, 25, 29, 21},
      {13, 41, 41, 29, 25}, {13, 29, 33, 29, 29}, {17, 29, 25, 41, 29}, {13, 29, 33, 29, 25},
      {17, 45, 25, 41, 29}, {13, 41, 33, 29, 25},
  };
  const DigitFont font;
  for (int d = 0; d < 10; ++d) {
    for (std::int16_t row = 1; row <= 5; ++row) {
      const std::string cell(font.glyphRow(digit(d), row));
      SCOPED_TRACE(digit(d) + " row " + std::to_string(row));
      EXPECT_EQ(cell.size(), byteLengths[d][row - 1]);
      EXPECT_EQ(withoutColourCodes(cell).size(), 9u);
      // A colour with a black background is left in effect after every cell.
      const auto lastCode = cell.rfind("@X");
      // The blanks that start the next cell take over this colour, so a background left on would
      // show as a bar between the digits.
      EXPECT_TRUE(cell.compare(lastCode, 4, "@X07") == 0 || cell.compare(lastCode, 4, "@X08") == 0);
    }
  }
}

// A cell copied into the wrong place of the table shows as a further pair.
TEST(DigitFont, ExactlyFiveCellPairsAreIdentical) {
  const DigitFont font;
  // Each entry is the lower digit, the higher digit and the row: {2, 9, 1} says that 2 and 9 look
  // alike in row 1.
  const std::set<std::tuple<int, int, int>> identical = {
      {2, 9, 1}, {5, 7, 1}, {4, 9, 2}, {3, 4, 4}, {5, 6, 5}};
  for (std::int16_t row = 1; row <= 5; ++row) {
    for (int first = 0; first < 10; ++first) {
      for (int second = first + 1; second < 10; ++second) {
        // Checks both ways: a listed pair must match, and a pair not listed must differ.
        EXPECT_EQ(font.glyphRow(digit(first), row) == font.glyphRow(digit(second), row),
                  identical.contains({first, second, row}))
            << first << " and " << second << " in row " << row;
      }
    }
  }
  EXPECT_EQ(font.glyphRow("5", 1), "@X07\xDB\xDF\xDB\xDF\xDB\xDF\xDB  ");
}

TEST(DigitFont, CellsThatStartOrEndWithoutAColourCode) {
  const DigitFont font;
  for (std::int16_t row = 1; row <= 5; ++row)
    EXPECT_EQ(font.glyphRow("1", row).substr(0, 3), "   ");
  // This cell begins with drawn characters and no code, so it appears in the colour that the cell
  // before it left.
  EXPECT_EQ(font.glyphRow("8", 3).substr(0, 2), "\xDC\xDF");
  EXPECT_TRUE(font.glyphRow("8", 4).ends_with("\xB2@X07"));
  EXPECT_TRUE(font.glyphRow("8", 5).ends_with("@X08\xDF"));
}

TEST(DigitFont, AnythingButADigitAndRowOneToFiveIsEmpty) {
  const DigitFont font;
  // The rows 0 and 6 lie just outside the valid range, and "1 " shows that a padded digit isn't
  // trimmed.
  const std::pair<const char*, std::int16_t> cases[] = {
      {"-", 1}, {"", 3}, {"12", 2}, {"1 ", 1}, {" 1", 1}, {"3", 0}, {"3", 6}, {"3", -1}, {"a", 1},
  };
  for (const auto& [character, row] : cases) {
    EXPECT_EQ(font.glyphRow(character, row), "") << '"' << character << "\" row " << row;
  }
}

}  // namespace
}  // namespace vorlux
