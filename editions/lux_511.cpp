// LUX-511, the edition for ZelDOR 5.x hosts.
#include "platform/native.h"
#include "run/run_sequence.h"

int main() {
  vorlux::prepareProcess();
  const auto files = vorlux::nativeFileSystem();
  return vorlux::runSequence(vorlux::lux511Profile, *files, vorlux::nativeTerminal());
}
