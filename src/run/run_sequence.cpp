#include "run/run_sequence.h"

#include <string>

#include "console/report.h"
#include "input/config_file.h"
#include "input/host_record.h"
#include "run/error_trap.h"
#include "screen/display_writer.h"

namespace vorlux {
namespace {

// Everything a run holds from the step that produces it to the exit.
struct Run {
  Run(const EditionProfile& profile, FileSystem& fileSystem, Terminal& terminal)
      : edition(profile), files(fileSystem), console(terminal) {}

  const EditionProfile& edition;
  FileSystem& files;
  Console console;
  ErrorTrap trap;
  FileHandle config;
  bool configOpen = false;
};

void closeConfig(Run& run) {
  if (!run.configOpen) return;
  run.configOpen = false;
  if (!run.files.close(run.config)) run.trap.recordFailure();
}

int commonExit(Run& run) {
  showExit(run.console);
  closeConfig(run);
  run.console.terminal.finish();
  return 0;
}

int stopWith(Run& run, const std::vector<MessageLine>& message) {
  showError(run.console, message);
  return commonExit(run);
}

void writeDisplayFile(Run& run, const RunConfig& settings, std::string_view caller) {
  DisplayWriter display(run.files, run.trap);
  display.begin(settings.hostDirectory, settings.screenName, settings.greetingChoice);
  showProgress(run.console, settings.hostDirectory, settings.screenName, caller);
  run.console.terminal.flush();
  display.finish(caller, run.edition);
  // Nothing after the host record check sets the trap but the display file.
  if (run.trap.isSet()) {
    showFailed(run.console);
    showError(run.console, displayNotWrittenMessage(
                               displayFilePath(settings.hostDirectory, settings.screenName)));
  } else {
    showDone(run.console);
  }
}

}  // namespace

int runSequence(const EditionProfile& edition, FileSystem& files, Terminal& terminal) {
  Run run(edition, files, terminal);
  run.trap.arm();
  showBanner(run.console, edition);

  run.config = openConfig(files, run.trap);
  if (run.trap.isSet()) return stopWith(run, configMissingMessage());
  run.configOpen = true;

  const RunConfig settings = readConfig(files, run.config, run.trap);
  if (run.trap.isSet()) return stopWith(run, configTooShortMessage());
  closeConfig(run);

  const std::string hostData = hostDataPath(settings.hostDirectory);
  probeHostData(files, run.trap, hostData);
  if (run.trap.isSet()) return stopWith(run, hostDataMissingMessage(settings.hostDirectory));

  HostRecord record(edition.hostRecordLength, 0);
  readHostRecord(files, run.trap, hostData, record);
  if (run.trap.isSet()) return stopWith(run, hostRecordUnreadableMessage(settings.hostDirectory));

  writeDisplayFile(run, settings, callerNumber(totalCalls(record, edition.totalCallsOffset)));
  return commonExit(run);
}

}  // namespace vorlux
