#include "run/command_line.h"

#include "console/messages.h"
#include "console/report.h"

namespace vorlux {

Request requestOf(int argc, const char* const* argv, bool slashQuestionAsksHelp) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || (slashQuestionAsksHelp && argument == "/?")) return Request::help;
    if (argument == "--version") return Request::version;
  }
  return Request::run;
}

int answerRequest(Request request, const ProgramName& program, const EditionProfile& edition,
                  bool slashQuestionAsksHelp, Terminal& terminal) {
  Console console(terminal);
  showText(console, request == Request::help
                        ? usageMessage(program.command, edition.banner, slashQuestionAsksHelp)
                        : versionMessage(program.command, program.release, edition.banner));
  finishConsole(console);
  return 0;
}

}  // namespace vorlux
