#include "screen/display_file.h"

#include <algorithm>

#include "screen/digit_font.h"

namespace vorlux {
namespace {

constexpr std::string_view lineEnd = "\r\n";
constexpr std::string_view pauseLine = "@X09@PAUSE@";

constexpr std::string_view aliasGreeting =
    "@X0B@CLS@H@X03ello, @X0B@ALIAS@, Y@X03ou @X0BA@X03re @X0BC@X03aller @X0BN@X03umber@X0B:";
constexpr std::string_view firstNameGreeting =
    "@X0B@CLS@H@X03ello, @X0B@FIRST@, Y@X03ou @X0BA@X03re @X0BC@X03aller @X0BN@X03umber@X0B:";

constexpr std::string_view statisticsLines[] = {
    "                           @X0FT@X0Bher@X03e @X0Fh@X0Bav@X03e @X0Fb@X0Bee@X03n "
    "@X09@SYSTEMCALLSTODAY@ @X0Fc@X0Ball@X03s @X0Ft@X0Boda@X03y",
    "         @X0FT@X0Bher@X03e @X0Fh@X0Bav@X03e @X0Fb@X0Bee@X03n @X09@MESSAGESTODAY@ "
    "@X0Fm@X0Bessage@X03s @X0Fw@X0Britte@X03n @X0Fo@X03r @X0Fr@X0Becive@X03d @X0Fv@X0Bi@X03a "
    "@X0Fn@X0Betwor@X03k @X0Ft@X0Boda@X03y",
    "                @X0FT@X0Bher@X03e @X0Fh@X0Bav@X03e @X0Fb@X0Bee@X03n @X09@DOWNLOADSTODAY@ "
    "@X0Fd@X0Bownload@X03s @X0Fa@X0Bn@X03d @X09@UPLOADSTODAY@ @X0Fu@X0Bpload@X03s "
    "@X0Ft@X0Boda@X03y@X07",
};

constexpr int screenWidth = 80;
constexpr int cellWidth = 11;  // two blanks and a nine-column glyph
// Room for the longest file: eleven characters of the longest cells.
constexpr std::size_t longestFile = 4096;

void appendVersionForm(std::string& line, const CreditVersion& version) {
  line += "@X0B";
  line += version.major;
  line += "@X09.@X0B";
  line += version.minor;
}

}  // namespace

std::string displayFilePath(std::string_view hostDirectory, std::string_view screenName) {
  return std::string(hostDirectory) + "\\DISPLAY\\" + std::string(screenName) + ".BBS";
}

std::string_view greetingLine(std::string_view greetingChoice) {
  return greetingChoice == "A" ? aliasGreeting : firstNameGreeting;
}

int rowIndent(std::size_t length) {
  return screenWidth / 2 - static_cast<int>(cellWidth * length / 2);
}

namespace {

// The file is composed in one string; these add their line to it.
void appendDigitRow(std::string& text, std::string_view callerNumber, std::int16_t row) {
  const DigitFont font;
  text.append(static_cast<std::size_t>(std::max(rowIndent(callerNumber.size()), 0)), ' ');
  for (std::size_t i = 0; i < callerNumber.size(); ++i) {
    text += "  ";
    text += font.glyphRow(callerNumber.substr(i, 1), row);
  }
}

void appendCreditLine(std::string& text, const CreditVersions& credit) {
  text += "@X0FT@X07his @X0FS@X07creen @X0FG@X07enerated @X0FB@X07y @X0FV@X07or@X0FLUX ";
  appendVersionForm(text, credit.creditProgramVersion);
  text += " @X0FF@X07or @X0FZ@X07el@X0FDOR ";
  appendVersionForm(text, credit.creditHostVersion);
}

}  // namespace

std::string digitRow(std::string_view callerNumber, std::int16_t row) {
  std::string line;
  appendDigitRow(line, callerNumber, row);
  return line;
}

std::string creditLine(const CreditVersions& credit) {
  std::string line;
  appendCreditLine(line, credit);
  return line;
}

std::string displayFileContent(std::string_view greetingChoice, std::string_view callerNumber,
                               const CreditVersions& credit) {
  std::string content;
  content.reserve(longestFile);
  const auto addLine = [&content](std::string_view line) {
    content += line;
    content += lineEnd;
  };
  addLine(greetingLine(greetingChoice));
  addLine("");
  addLine("");
  for (std::int16_t row = 1; row <= DigitFont::rows; ++row) {
    appendDigitRow(content, callerNumber, row);
    content += lineEnd;
  }
  addLine("");
  for (std::string_view line : statisticsLines) addLine(line);
  addLine("");
  appendCreditLine(content, credit);
  content += lineEnd;
  addLine("");
  addLine(pauseLine);
  return content;
}

}  // namespace vorlux
