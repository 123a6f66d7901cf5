// The editions' command line. A host's batch file may call them with any
// arguments, and they ignore them all but the usual requests for help and
// the version, which a sysop types by hand and which touch no file.
#pragma once

#include <string_view>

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

// Shows the usage or the version, in the terminal's own colours, for a
// request other than a run. Returns the exit status, 0.
int answerRequest(Request request, const ProgramName& program, const EditionProfile& edition,
                  bool slashQuestionAsksHelp, Terminal& terminal);

}  // namespace vorlux
