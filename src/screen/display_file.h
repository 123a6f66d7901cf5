// The display file the host shows its callers: a greeting, the caller number
// in big digits, today's statistics, a credit line and a pause, as sixteen
// CR LF lines of CP437 text in the host's markup.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlux {

// A version shown as major, ".", minor.
struct CreditVersion {
  std::string_view major;
  std::string_view minor;
};

// What the credit line names: this program's version and the host's.
struct CreditVersions {
  CreditVersion creditProgramVersion;
  CreditVersion creditHostVersion;
};

std::string displayFilePath(std::string_view hostDirectory, std::string_view screenName);

std::string_view greetingLine(std::string_view greetingChoice);

// Blanks before a digit row, centring `length` eleven-column cells on 80
// columns; negative when they do not fit.
int rowIndent(std::size_t length);

// Digit row 1-5 of `callerNumber`, without its line end.
std::string digitRow(std::string_view callerNumber, std::int16_t row);

std::string creditLine(const CreditVersions& credit);

// The whole file, every line ended by CR LF.
std::string displayFileContent(std::string_view greetingChoice, std::string_view callerNumber,
                               const CreditVersions& credit);

}  // namespace vorlux
