#include "run/command_line.h"

#include "console/report.h"

namespace vorlux {

Request requestOf(int argc, const char* const* argv, bool slashQuestionAsksHelp) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h" || (slashQuestionAsksHelp && argument == "/?"))
      return Request::help;
    if (argument == "--version") return Request::version;
  }
  return Request::run;
}

int answerRequest(std::string_view answer, Terminal& terminal) {
  Console console(terminal);
  for (const char& byte : answer) addComposedByte(console, byte);
  finishConsole(console);
  return 0;
}

}  // namespace vorlux
