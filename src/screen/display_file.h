// The display file the host shows its callers: a greeting, the caller number
// in big digits, today's statistics, a credit line and a pause, as sixteen
// CR LF lines of CP437 text in the host's markup. What does not depend on the
// run is composed when the program is compiled.
#pragma once

#include <iterator>
#include <string_view>

#include "base/fixed_names.h"
#include "base/fixed_text.h"
#include "base/limits.h"
#include "base/version.h"

namespace vorlux {

// What the credit line names: this program's version and the host's.
struct CreditVersions {
  Version programVersion;
  Version hostVersion;
};

// The cells of the longest number with the longest glyph row, and the indent.
constexpr std::size_t digitRowCapacity = 40 + callerNumberCapacity * (2 + 45);
// The greeting, the five digit rows of the longest number and the last lines.
constexpr std::size_t displayFileCapacity = screenLimit;

using CreditLineText = FixedText<160>;
using ScreenTailText = FixedText<704>;
// The last lines as an edition keeps them, their colour codes packed.
using ScreenTail = FixedText<420>;
using DisplayFileText = FixedText<displayFileCapacity>;

// Screen text as the program keeps it: each colour code "@Xhh" that
// `packedColours` lists, two digits each, is one byte, 1 + its place there,
// and becomes "@Xhh" again as the screen is composed. No screen text holds
// such a byte: it is ASCII and CP437 characters, blanks and CR LF
// (display_file.cpp checks that every packed text comes back as it was).
inline constexpr std::string_view packedColours = "070F081018780B0309";
constexpr std::size_t packedColourCount = packedColours.size() / 2;
static_assert(packedColourCount < '\n', "the packed codes are bytes below a line feed");

// The two digits of packed colour `colour`.
constexpr std::string_view packedColour(std::size_t colour) {
  return packedColours.substr(2 * colour, 2);
}

// Calls `add` with each byte of `text` packed.
template <typename Add>
constexpr void packColourCodes(std::string_view text, Add add) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::size_t colour = 0;
    while (colour < packedColourCount &&
           (text.substr(at, 2) != "@X" || text.substr(at + 2, 2) != packedColour(colour))) {
      ++colour;
    }
    if (colour < packedColourCount) {
      add(static_cast<char>(1 + colour));
      at += 3;
    } else {
      add(text[at]);
    }
  }
}

// Adds packed text to `text` as the host reads it.
template <std::size_t capacity>
constexpr void appendUnpacked(FixedText<capacity>& text, std::string_view packed) {
  for (const char byte : packed) {
    const std::size_t colour = static_cast<unsigned char>(byte) - std::size_t{1};
    if (colour < packedColourCount) {
      text.append("@X").append(packedColour(colour));
    } else {
      text.push_back(byte);
    }
  }
}

// The path and the content are composed into storage of the caller's:
// where a config value may be long, they are too large for a small stack.
void displayFilePath(std::string_view hostDirectory, std::string_view screenName,
                     DisplayPath& path);

constexpr CreditLineText creditLine(const CreditVersions& credit) {
  const auto versionForm = [](CreditLineText& line, const Version& version) {
    line.append("@X0B").append(version.major).append("@X09.@X0B").append(version.minor);
  };
  CreditLineText line{};
  line.append("@X0FT@X07his @X0FS@X07creen @X0FG@X07enerated @X0FB@X07y @X0FV@X07or@X0FLUX ");
  versionForm(line, credit.programVersion);
  line.append(" @X0FF@X07or @X0FZ@X07el@X0FDOR ");
  versionForm(line, credit.hostVersion);
  return line;
}

// Lines 9 to 16, after the digit rows: the same on every run of an edition.
constexpr ScreenTailText composeScreenTailText(const CreditVersions& credit) {
  constexpr std::string_view lineEnd = "\r\n";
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
  ScreenTailText tail{};
  tail.append(lineEnd);
  for (std::string_view line : statisticsLines) tail.append(line).append(lineEnd);
  tail.append(lineEnd).append(creditLine(credit).view()).append(lineEnd);
  tail.append(lineEnd).append("@X09@PAUSE@").append(lineEnd);
  return tail;
}

// The same, packed, as an edition keeps it.
constexpr ScreenTail composeScreenTail(const CreditVersions& credit) {
  ScreenTail tail{};
  packColourCodes(composeScreenTailText(credit).view(), [&](char byte) { tail.push_back(byte); });
  return tail;
}

// The whole file, every line ended by CR LF; `tail` is the edition's,
// packed.
void displayFileContent(std::string_view greetingChoice, std::string_view callerNumber,
                        const ScreenTail& tail, DisplayFileText& content);

}  // namespace vorlux
