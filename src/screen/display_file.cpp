#include "screen/display_file.h"

#include <algorithm>
#include <array>

#include "screen/digit_font.h"
#include "screen/display_file_detail.h"

namespace vorlux {
namespace {

constexpr std::string_view aliasGreeting =
    "@X0B@CLS@H@X03ello, @X0B@ALIAS@, Y@X03ou @X0BA@X03re @X0BC@X03aller @X0BN@X03umber@X0B:";
constexpr std::string_view firstNameGreeting =
    "@X0B@CLS@H@X03ello, @X0B@FIRST@, Y@X03ou @X0BA@X03re @X0BC@X03aller @X0BN@X03umber@X0B:";

constexpr int screenWidth = 80;
constexpr int cellWidth = 11;  // two blanks and a nine-column glyph

}  // namespace

void displayFilePath(std::string_view hostDirectory, std::string_view screenName,
                     DisplayPath& path) {
  path.size = 0;
  path.append(hostDirectory).append(displayFolderInHost).append(screenName).append(screenExtension);
}

namespace detail {

std::string_view greetingLine(std::string_view greetingChoice) {
  return greetingChoice == "A" ? aliasGreeting : firstNameGreeting;
}

int rowIndent(std::size_t length) {
  return screenWidth / 2 - static_cast<int>(cellWidth * length / 2);
}

}  // namespace detail

namespace {

// A character's place in a digit row: two blanks, then its glyph row.
constexpr std::string_view cellGap = "  ";
constexpr std::string_view digits = "0123456789";
constexpr std::size_t glyphCount = DigitFont::rows * digits.size();

constexpr std::string_view glyphRowOf(std::size_t glyph) {
  return DigitFont().glyphRow(digits.substr(glyph % digits.size(), 1),
                              static_cast<std::int16_t>(glyph / digits.size() + 1));
}

// Calls `add` with each byte of glyph `glyph`, packed.
template <typename Add>
constexpr void packGlyphRow(std::size_t glyph, Add add) {
  packColourCodes(glyphRowOf(glyph), add);
}

// Each glyph row packed, after a byte that holds its packed length.
constexpr std::size_t packedLength = [] {
  std::size_t length = 0;
  for (std::size_t glyph = 0; glyph < glyphCount; ++glyph) {
    ++length;
    packGlyphRow(glyph, [&](char) { ++length; });
  }
  return length;
}();

// Every glyph row end to end, each after its length, packed from the font
// when the program is compiled: row `row` of `digit` is glyph
// (row - 1) * 10 + digit.
constexpr std::array<char, packedLength> glyphs = [] {
  std::array<char, packedLength> packed{};
  std::size_t at = 0;
  for (std::size_t glyph = 0; glyph < glyphCount; ++glyph) {
    const std::size_t lengthAt = at++;
    packGlyphRow(glyph, [&](char byte) { packed[at++] = byte; });
    packed[lengthAt] = static_cast<char>(at - lengthAt - 1);
  }
  return packed;
}();

// Each digit row of the longest caller number, its sign a cell of two blanks
// and each of its digits in its row's longest glyph, and the line end: a
// shorter number is indented by less than the cells it lacks.
constexpr std::size_t longestDigitRows = [] {
  std::size_t length = 0;
  for (std::size_t row = 0; row < DigitFont::rows; ++row) {
    std::size_t longest = 0;
    for (std::size_t digit = 0; digit < digits.size(); ++digit) {
      longest = std::max(longest, glyphRowOf(row * digits.size() + digit).size());
    }
    length += cellGap.size() + (callerNumberCapacity - 1) * (cellGap.size() + longest) + 2;
  }
  return length;
}();
// The greeting and its two empty lines, the digit rows and the last lines.
static_assert(aliasGreeting.size() + 6 + longestDigitRows + ScreenTailText().bytes.size() <=
              displayFileCapacity);

// Adds glyph `glyph` to `text` as the host reads it.
template <std::size_t capacity>
constexpr void appendGlyph(FixedText<capacity>& text, std::size_t glyph) {
  std::size_t at = 0;
  for (std::size_t skipped = 0; skipped < glyph; ++skipped) {
    at += 1 + static_cast<unsigned char>(glyphs[at]);
  }
  appendUnpacked(text, {glyphs.data() + at + 1, static_cast<unsigned char>(glyphs[at])});
}

// Packing loses nothing: each glyph row is written as the font has it, and
// the last lines as they were composed, whatever versions they name.
static_assert([] {
  for (std::size_t glyph = 0; glyph < glyphCount; ++glyph) {
    FixedText<64> row{};
    appendGlyph(row, glyph);
    if (row.view() != glyphRowOf(glyph)) return false;
  }
  return true;
}());
static_assert([] {
  constexpr CreditVersions credit = {{"10", "0c"}, {"5", "11"}};
  ScreenTailText tail{};
  appendUnpacked(tail, composeScreenTail(credit).view());
  return tail.view() == composeScreenTailText(credit).view();
}());

// Adds digit row `row` (1-5) of `callerNumber` to `text`. A character
// without a glyph ("-") is the two blanks alone.
template <std::size_t capacity>
void appendDigitRow(FixedText<capacity>& text, std::string_view callerNumber, std::int16_t row) {
  text.append(static_cast<std::size_t>(std::max(detail::rowIndent(callerNumber.size()), 0)), ' ');
  const bool drawnRow = row >= 1 && row <= DigitFont::rows;
  for (char character : callerNumber) {
    text.append(cellGap);
    if (character >= '0' && character <= '9' && drawnRow) {
      appendGlyph(text, static_cast<std::size_t>(row - 1) * digits.size() + (character - '0'));
    }
  }
}

}  // namespace

namespace detail {

DigitRowText digitRow(std::string_view callerNumber, std::int16_t row) {
  DigitRowText line;
  appendDigitRow(line, callerNumber, row);
  return line;
}

}  // namespace detail

void displayFileContent(std::string_view greetingChoice, std::string_view callerNumber,
                        const ScreenTail& tail, DisplayFileText& content) {
  content.size = 0;
  // The greeting and two empty lines.
  content.append(detail::greetingLine(greetingChoice)).append("\r\n\r\n\r\n");
  for (std::int16_t row = 1; row <= DigitFont::rows; ++row) {
    appendDigitRow(content, callerNumber, row);
    content.append("\r\n");
  }
  appendUnpacked(content, tail.view());
}

}  // namespace vorlux
