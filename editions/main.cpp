// An edition's program: CMake builds this file once per edition, naming its
// profile (VORLUX_PROFILE) and names (VORLUX_NAMES), its command
// (VORLUX_COMMAND), the release (VORLUX_RELEASE) and whether "/?" asks for
// help (VORLUX_SLASH_QUESTION_ASKS_HELP).
#include "platform/native.h"
#include "run/command_line.h"
#include "run/run_sequence.h"

namespace {

using vorlux::Request;

constexpr bool slashQuestionAsksHelp = VORLUX_SLASH_QUESTION_ASKS_HELP;
constexpr vorlux::ProgramName program = {VORLUX_COMMAND, VORLUX_RELEASE};

// The usage and the version, each kept in a constant of its own size.
constexpr vorlux::AnswerText usageDraft =
    vorlux::composeAnswer(Request::help, program, vorlux::VORLUX_NAMES, slashQuestionAsksHelp);
constexpr vorlux::AnswerText versionDraft =
    vorlux::composeAnswer(Request::version, program, vorlux::VORLUX_NAMES, slashQuestionAsksHelp);
static_assert(vorlux::fitsTheConsole(usageDraft) && vorlux::fitsTheConsole(versionDraft));
constexpr auto usage = vorlux::exactly<usageDraft.size>(usageDraft);
constexpr auto version = vorlux::exactly<versionDraft.size>(versionDraft);

}  // namespace

int main(int argc, char** argv) {
  vorlux::prepareProcess();
  const Request request = vorlux::requestOf(argc, argv, slashQuestionAsksHelp);
  if (request != Request::run) {
    return vorlux::answerRequest(request == Request::help ? usage.view() : version.view(),
                                 vorlux::nativeTerminal());
  }
  const auto files = vorlux::nativeFileSystem();
  return vorlux::runSequence(vorlux::VORLUX_PROFILE, *files, vorlux::nativeTerminal());
}
