#include "run/run_sequence.h"

#include "console/messages.h"
#include "console/report.h"
#include "input/config_file.h"
#include "input/host_record.h"
#include "run/error_trap.h"
#include "screen/display_file.h"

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
  // The config's values, on the stack like everything else a run holds.
  ConfigLines configLines;
};

// A step that did not succeed sets the trap; the run looks only at its
// checkpoints.
void step(Run& run, bool succeeded) {
  if (!succeeded) run.trap.recordFailure();
}

void closeConfig(Run& run) {
  if (!run.configOpen) return;
  run.configOpen = false;
  step(run, run.files.close(run.config));
}

int commonExit(Run& run) {
  showExit(run.console);
  closeConfig(run);
  finishConsole(run.console);
  return 0;
}

int stopWith(Run& run, const Message& message) {
  showError(run.console, message);
  return commonExit(run);
}

void writeDisplayFile(Run& run, const RunConfig& settings, std::string_view caller) {
  const DisplayPath path = displayFilePath(settings.hostDirectory, settings.screenName);
  const DisplayFileText content =
      displayFileContent(settings.greetingChoice, caller, run.edition.screenTail);
  showProgress(run.console, settings.hostDirectory, settings.screenName, caller);
  // The progress line is on the console before the file is touched.
  flushConsole(run.console);
  step(run, run.files.replaceFile(path.view(), content.view()));
  // Nothing after the host record check sets the trap but the display file.
  if (run.trap.isSet()) {
    showFailed(run.console);
    showError(run.console, displayNotWrittenMessage(path.view()));
  } else {
    showDone(run.console);
  }
}

}  // namespace

int runSequence(const EditionProfile& edition, FileSystem& files, Terminal& terminal) {
  Run run(edition, files, terminal);
  run.trap.arm();
  showBanner(run.console, edition.banner);

  run.configOpen = openConfig(files, run.config);
  step(run, run.configOpen);
  if (run.trap.isSet()) return stopWith(run, configMissingMessage());

  const ConfigRead config = readConfig(files, run.config, run.configLines);
  step(run, config.complete);
  if (run.trap.isSet()) return stopWith(run, configTooShortMessage());
  closeConfig(run);
  const RunConfig& settings = config.values;

  const HostDataPath hostData = hostDataPath(settings.hostDirectory);
  step(run, probeHostData(files, hostData.view()));
  if (run.trap.isSet()) return stopWith(run, hostDataMissingMessage(settings.hostDirectory));

  HostRecord record(edition.hostRecord.hostRecordLength);
  step(run, readHostRecord(files, hostData.view(), record));
  if (run.trap.isSet()) return stopWith(run, hostRecordUnreadableMessage(settings.hostDirectory));

  const CallerNumber caller = callerNumber(totalCalls(record, edition.hostRecord.totalCallsOffset));
  writeDisplayFile(run, settings, caller.view());
  return commonExit(run);
}

}  // namespace vorlux
