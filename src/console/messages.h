// Every message a run can show, each as its lines of items, and the usage
// and version texts. The items of a line are placed one by one by the
// line-fitting rule, so a long path moves to a line of its own. The usage
// and the version are composed when the program is compiled.
#pragma once

#include <string_view>

#include "base/fixed_text.h"
#include "console/console.h"

namespace vorlux {

Message configMissingMessage();
Message configTooShortMessage();
Message hostDataMissingMessage(std::string_view hostDirectory);
Message hostRecordUnreadableMessage(std::string_view hostDirectory);
Message displayNotWrittenMessage(std::string_view displayPath);

// The usage or the version as lines of plain text, each ended by "\n":
// room for the longest, to be copied into a constant of its own size.
using AnswerText = FixedText<1024>;

// What --help shows: two lines that name the command and the hosts it serves
// ("ZelDOR/Pro 10.x"), then what a run reads and the options. "/?" is named
// where `slashQuestionAsksHelp`.
constexpr AnswerText composeUsage(std::string_view command, std::string_view hosts,
                                  bool slashQuestionAsksHelp) {
  AnswerText text{};
  text.append("Usage: ").append(command);
  text.append(slashQuestionAsksHelp ? " [-h | --help | --version | /?]\n"
                                    : " [-h | --help | --version]\n");
  text.append("Writes the caller number screen of a ").append(hosts);
  text.append(
      " host. It reads VORLUX.CFG\n"
      "in the current directory, three lines of DOS text:\n"
      "  1. the host's directory, which holds SYSDAT1.DAT\n"
      "  2. the screen's name: the file written is <line 1>\\DISPLAY\\<line 2>.BBS\n"
      "  3. A to greet the caller by alias, anything else by first name\n"
      "Any other argument is ignored, so a batch file may pass anything.\n"
      "\n"
      "  -h, --help  show this help and exit\n"
      "  --version   show the version and exit\n");
  if (slashQuestionAsksHelp) text.append("  /?          show this help and exit\n");
  return text;
}

// What --version shows: the command and the release ("vorlux 1.0.0"), then
// the edition as its banner names it.
constexpr AnswerText composeVersion(std::string_view command, std::string_view release,
                                    std::string_view label) {
  AnswerText text{};
  text.append(command).append(" ").append(release).append("\n").append(label).append("\n");
  return text;
}

}  // namespace vorlux
