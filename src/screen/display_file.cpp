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
constexpr std::size_t longestCell = 45;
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

std::string digitRow(std::string_view callerNumber, std::int16_t row) {
  const DigitFont font;
  const auto indent = static_cast<std::size_t>(std::max(rowIndent(callerNumber.size()), 0));
  std::string line;
  line.reserve(indent + callerNumber.size() * (2 + longestCell));
  line.assign(indent, ' ');
  for (std::size_t i = 0; i < callerNumber.size(); ++i) {
    line += "  ";
    line += font.glyphRow(callerNumber.substr(i, 1), row);
  }
  return line;
}

std::string creditLine(const CreditVersions& credit) {
  std::string line = "@X0FT@X07his @X0FS@X07creen @X0FG@X07enerated @X0FB@X07y @X0FV@X07or@X0FLUX ";
  appendVersionForm(line, credit.creditProgramVersion);
  line += " @X0FF@X07or @X0FZ@X07el@X0FDOR ";
  appendVersionForm(line, credit.creditHostVersion);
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
  for (std::int16_t row = 1; row <= DigitFont::rows; ++row) addLine(digitRow(callerNumber, row));
  addLine("");
  for (std::string_view line : statisticsLines) addLine(line);
  addLine("");
  addLine(creditLine(credit));
  addLine("");
  addLine(pauseLine);
  return content;
}

}  // namespace vorlux
