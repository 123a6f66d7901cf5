// The editions' command line. A host's batch file may call them with any
// arguments, and they ignore them all but the usual requests for help and
// the version, which a sysop types by hand and which touch no file. What
// those show is composed when the program is compiled.
#pragma once

#include <string_view>

#include "console/messages.h"
#include "platform/terminal.h"
#include "run/edition_profile.h"

namespace vorlux {

enum class Request { run, help, version };

// What the command line `argv` (`argc` entries, the program's name first)
// asks for: the first "--help" or "--version" decides, "-h" is "--help", and
// so is "/?" where `slashQuestionAsksHelp`. Anything else asks for a run.
Request requestOf(int argc, const char* const* argv, bool slashQuestionAsksHelp);

// How an edition names itself: its command and its release ("1.0.0").
struct ProgramName {
  std::string_view command;
  std::string_view release;
};

// What `request`, help or version, shows for the edition.
constexpr AnswerText composeAnswer(Request request, const ProgramName& program,
                                   const EditionNames& names, bool slashQuestionAsksHelp) {
  return request == Request::help
             ? composeUsage(program.command, names.hosts.view(), slashQuestionAsksHelp)
             : composeVersion(program.command, program.release, names.label.view());
}

// The answer was not cut short, ends its last line, and has no line that a
// console of 80 columns would wrap.
constexpr bool fitsTheConsole(const AnswerText& answer) {
  const std::string_view text = answer.view();
  if (answer.room() == 0 || text.empty() || text.back() != '\n') return false;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string_view::npos;
       end = text.find('\n', start)) {
    if (end - start >= static_cast<std::size_t>(consoleWidth)) return false;
    start = end + 1;
  }
  return true;
}

// Shows an answer that `fitsTheConsole`, each "\n" as the terminal's own
// line end, in the terminal's own colours. Returns the exit status, 0.
int answerRequest(std::string_view answer, Terminal& terminal);

}  // namespace vorlux
