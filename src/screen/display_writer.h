// The display file the host shows its callers: a greeting, the caller number
// in big digits, today's statistics, a credit line and a pause, as sixteen
// CR LF lines of CP437 text in the host's markup.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/file_system.h"
#include "run/edition_profile.h"
#include "run/error_trap.h"

namespace vorlux {

std::string displayFilePath(std::string_view hostDirectory, std::string_view screenName);

std::string_view greetingLine(std::string_view greetingChoice);

// Blanks before a digit row, centring `length` eleven-column cells on 80
// columns; negative when they do not fit.
int rowIndent(std::size_t length);

// Digit row 1-5 of `callerNumber`, without its line end.
std::string digitRow(std::string_view callerNumber, std::int16_t row);

std::string creditLine(const EditionProfile& edition);

std::vector<MessageLine> displayNotWrittenMessage(std::string_view path);

// Writes one display file. The content is composed in memory and written
// with one write when it is complete.
class DisplayWriter {
 public:
  DisplayWriter(FileSystem& files, ErrorTrap& trap) : files_(files), trap_(trap) {}

  // Opens the file and composes the greeting block.
  void begin(std::string_view hostDirectory, std::string_view screenName,
             std::string_view greetingChoice);

  // Composes the rest, writes the whole file and closes it.
  void finish(std::string_view callerNumber, const EditionProfile& edition);

 private:
  void addLine(std::string_view line);

  FileSystem& files_;
  ErrorTrap& trap_;
  FileHandle file_;
  bool open_ = false;
  std::string content_;
};

}  // namespace vorlux
