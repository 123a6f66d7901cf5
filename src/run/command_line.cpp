/*
 * Scans the arguments for the first help or version request, then answers it with text shown
 * through a console on the caller's terminal.
 */
#include "run/command_line.h"

#include "console/messages.h"
#include "console/report.h"

namespace vorlux {

Request requestOf(int argc, const char* const* argv, bool slashQuestionAsksHelp) {
  // Starts past the program's name, so an empty command line falls through to a run.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h" || (slashQuestionAsksHelp && argument == "/?"))
      return Request::help;
    if (argument == "--version") return Request::version;
  }
  return Request::run;
}

// Every request but help gets the version text, so a run must be sorted out before this call.
int answerRequest(Request request, const ProgramName& program, const EditionProfile& edition,
                  bool slashQuestionAsksHelp, Terminal& terminal) {
  Console console(terminal);
  if (request == Request::help) {
    showText(console,
             usageHeading(program.command, edition.names.hosts.view(), slashQuestionAsksHelp));
    showText(console, usageLines(slashQuestionAsksHelp));
  } else {
    showText(console, versionMessage(program.command, program.release, edition.names.label.view()));
  }
  finishConsole(console);
  return 0;
}

}  // namespace vorlux
