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

// The greeting lines, five of the longest digit rows and the last lines.
static_assert(aliasGreeting.size() + 6 + DigitFont::rows * (digitRowCapacity + 2) +
                  ScreenTail().bytes.size() <=
              displayFileCapacity);

constexpr int screenWidth = 80;
constexpr int cellWidth = 11;  // two blanks and a nine-column glyph

}  // namespace

void displayFilePath(std::string_view hostDirectory, std::string_view screenName,
                     DisplayPath& path) {
  path.size = 0;
  path.append(hostDirectory).append("\\DISPLAY\\").append(screenName).append(".BBS");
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
using Cell = FixedText<2 + 45>;
constexpr std::string_view digits = "0123456789";

// cells[row - 1][digit], composed from the font when the program is compiled.
constexpr auto cells = [] {
  std::array<std::array<Cell, 10>, DigitFont::rows> table{};
  const DigitFont font;
  for (std::int16_t row = 1; row <= DigitFont::rows; ++row) {
    for (std::size_t digit = 0; digit < digits.size(); ++digit) {
      table[row - 1][digit].append("  ").append(font.glyphRow(digits.substr(digit, 1), row));
    }
  }
  return table;
}();

// Adds digit row `row` (1-5) of `callerNumber` to `text`. A character
// without a glyph ("-") is the two blanks alone.
template <std::size_t capacity>
void appendDigitRow(FixedText<capacity>& text, std::string_view callerNumber, std::int16_t row) {
  text.append(static_cast<std::size_t>(std::max(detail::rowIndent(callerNumber.size()), 0)), ' ');
  const bool drawnRow = row >= 1 && row <= DigitFont::rows;
  for (char character : callerNumber) {
    const bool digit = character >= '0' && character <= '9';
    text.append(digit && drawnRow ? cells[row - 1][character - '0'].view() : "  ");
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
  content.append(tail.view());
}

}  // namespace vorlux
