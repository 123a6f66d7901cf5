// VORLUX, the edition for ZelDOR/Pro 10.x hosts.
#include "platform/native.h"
#include "run/run_sequence.h"

int main() {
  vorlux::prepareProcess();
  const auto files = vorlux::nativeFileSystem();
  return vorlux::runSequence(vorlux::vorluxProfile, *files, vorlux::nativeTerminal());
}
