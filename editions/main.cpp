// An edition's program: CMake builds this file once per edition, naming its
// profile (VORLUX_PROFILE), its command (VORLUX_COMMAND) and the release
// (VORLUX_RELEASE).
#include "platform/native.h"
#include "run/command_line.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  vorlux::prepareProcess();
  const vorlux::Request request = vorlux::requestOf(argc, argv, vorlux::slashQuestionAsksHelp);
  if (request != vorlux::Request::run) {
    return vorlux::answerRequest(request, {VORLUX_COMMAND, VORLUX_RELEASE}, vorlux::VORLUX_PROFILE,
                                 vorlux::slashQuestionAsksHelp, vorlux::nativeTerminal());
  }
  const auto files = vorlux::nativeFileSystem();
  return vorlux::runSequence(vorlux::VORLUX_PROFILE, *files, vorlux::nativeTerminal());
}
