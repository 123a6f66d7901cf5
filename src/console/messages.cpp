#include "console/messages.h"

namespace vorlux {

Message configMissingMessage() {
  return {{"ERROR: VORLUX.CFG is missing. Check your setup and make sure this file is"},
          {"       in your current directory when VorLUX loads."}};
}

Message configTooShortMessage() {
  return {{"ERROR: VORLUX.CFG does not have enough lines. Check your setup and make"},
          {"       sure this file is set up correctly."}};
}

Message hostDataMissingMessage(std::string_view hostDirectory) {
  return {{"ERROR: ", hostDirectory, "\\SYSDAT1.DAT does not exist. Check line 1 in your"},
          {"       VORLUX.CFG file."}};
}

Message hostRecordUnreadableMessage(std::string_view hostDirectory) {
  return {{"ERROR: ", hostDirectory, "\\SYSDAT1.DAT could not be read. Check line 1 in your"},
          {"       VORLUX.CFG file."}};
}

Message displayNotWrittenMessage(std::string_view displayPath) {
  return {{"ERROR: ", displayPath, " could not be written. Check lines 1 and 2"},
          {"       in your VORLUX.CFG file."}};
}

Message usageHeading(std::string_view command, std::string_view hosts, bool slashQuestionAsksHelp) {
  return {
      {"Usage: ", command,
       slashQuestionAsksHelp ? " [-h | --help | --version | /?]" : " [-h | --help | --version]"},
      {"Writes the caller number screen of a ", hosts, " host. It reads VORLUX.CFG"}};
}

std::span<const std::string_view> usageLines(bool slashQuestionAsksHelp) {
  static constexpr std::string_view lines[] = {
      "in the current directory, three lines of DOS text:",
      "  1. the host's directory, which holds SYSDAT1.DAT",
      "  2. the screen's name: the file written is <line 1>\\DISPLAY\\<line 2>.BBS",
      "  3. A to greet the caller by alias, anything else by first name",
      "Any other argument is ignored, so a batch file may pass anything.",
      "",
      "  -h, --help  show this help and exit",
      "  --version   show the version and exit",
      "  /?          the same as -h",  // last: left off where "/?" asks nothing
  };
  return std::span(lines).first(std::size(lines) - (slashQuestionAsksHelp ? 0 : 1));
}

Message versionMessage(std::string_view command, std::string_view release, std::string_view label) {
  return {{command, " ", release}, {label}};
}

}  // namespace vorlux
