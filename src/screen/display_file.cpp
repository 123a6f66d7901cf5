#include "screen/display_file.h"

#include <algorithm>

#include "screen/digit_font.h"

namespace vorlux {
namespace {

constexpr std::string_view aliasGreeting =
    "@X0B@CLS@H@X03ello, @X0B@ALIAS@, Y@X03ou @X0BA@X03re @X0BC@X03aller @X0BN@X03umber@X0B:";
constexpr std::string_view firstNameGreeting =
    "@X0B@CLS@H@X03ello, @X0B@FIRST@, Y@X03ou @X0BA@X03re @X0BC@X03aller @X0BN@X03umber@X0B:";

constexpr int screenWidth = 80;
constexpr int cellWidth = 11;  // two blanks and a nine-column glyph

}  // namespace

DisplayPath displayFilePath(std::string_view hostDirectory, std::string_view screenName) {
  DisplayPath path;
  path.append(hostDirectory).append("\\DISPLAY\\").append(screenName).append(".BBS");
  return path;
}

std::string_view greetingLine(std::string_view greetingChoice) {
  return greetingChoice == "A" ? aliasGreeting : firstNameGreeting;
}

int rowIndent(std::size_t length) {
  return screenWidth / 2 - static_cast<int>(cellWidth * length / 2);
}

DigitRowText digitRow(std::string_view callerNumber, std::int16_t row) {
  const DigitFont font;
  DigitRowText line;
  line.append(static_cast<std::size_t>(std::max(rowIndent(callerNumber.size()), 0)), ' ');
  for (std::size_t i = 0; i < callerNumber.size(); ++i) {
    line.append("  ").append(font.glyphRow(callerNumber.substr(i, 1), row));
  }
  return line;
}

DisplayFileText displayFileContent(std::string_view greetingChoice, std::string_view callerNumber,
                                   const ScreenTail& tail) {
  DisplayFileText content;
  // The greeting and two empty lines.
  content.append(greetingLine(greetingChoice)).append("\r\n\r\n\r\n");
  for (std::int16_t row = 1; row <= DigitFont::rows; ++row) {
    content.append(digitRow(callerNumber, row).view()).append("\r\n");
  }
  content.append(tail.view());
  return content;
}

}  // namespace vorlux
