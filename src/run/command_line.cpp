/*
 * Scans the arguments for the first word that asks for help or the version, and passes a composed
 * answer to the console byte by byte.
 */
#include "run/command_line.h"

#include "console/report.h"

namespace vorlux {

namespace {

struct RequestWord {
  std::string_view word;
  Request request;
};

// "/?" comes last: it counts only where `slashQuestionAsksHelp`.
constexpr RequestWord requestWords[] = {{"--help", Request::help},
                                        {"-h", Request::help},
                                        {"--version", Request::version},
                                        {"/?", Request::help}};

}  // namespace

Request requestOf(int argc, const char* const* argv, bool slashQuestionAsksHelp) {
  // Dropping "/?" shortens the table from 4 entries to 3, so a new word must go before it.
  const std::size_t words = std::size(requestWords) - (slashQuestionAsksHelp ? 0 : 1);
  // Starts past the program's name; with `argc` 0 or 1 nothing is read.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    for (std::size_t word = 0; word < words; ++word) {
      if (argument == requestWords[word].word) return requestWords[word].request;
    }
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
