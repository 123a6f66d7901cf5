#include "run/run_sequence.h"

#include "base/dos_name.h"
#include "console/messages.h"
#include "console/report.h"
#include "input/config_file.h"
#include "input/host_record.h"
#include "run/error_trap.h"
#include "screen/display_file.h"

namespace vorlux {
namespace {

// The texts a run composes: where a config value may be long they take
// hundreds of kilobytes, more than the stack of a process that a batch file
// starts may have, so they are kept in static storage.
struct RunTexts {
  ConfigLines configLines;
  HostDataPath hostData;
  DisplayPath displayPath;
  DisplayFileText content;
};

RunTexts runTexts;

// Everything a run holds from the step that produces it to the exit.
struct Run {
  Run(const EditionProfile& profile, FileSystem& fileSystem, Terminal& terminal, RunTexts& texts)
      : edition(profile), files(fileSystem), console(terminal), texts(texts) {}

  const EditionProfile& edition;
  FileSystem& files;
  Console console;
  ErrorTrap trap;
  FileHandle configFile;
  bool configOpen = false;
  RunTexts& texts;
};

// A step that did not succeed sets the trap, which the run reads only at its
// checkpoints.
void step(Run& run, bool succeeded) {
  if (!succeeded) run.trap.recordFailure();
}

void closeConfig(Run& run) {
  if (!run.configOpen) return;
  run.configOpen = false;
  step(run, run.files.close(run.configFile));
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

void writeDisplayFile(Run& run, const RunConfig& config, std::string_view caller) {
  DisplayPath& path = run.texts.displayPath;
  displayFilePath(config.hostDirectory, config.screenName, path);
  DisplayFileText& content = run.texts.content;
  displayFileContent(config.greetingChoice, caller, run.edition.screenTail, content);
  showProgress(run.console, config.hostDirectory, config.screenName, caller);
  // The progress line is on the console before the file is touched.
  flushConsole(run.console);
  // The host, a DOS program, could never open a file under a name that DOS
  // cannot hold: such a file is not written at all.
  const bool written =
      dosCanHoldName(config.screenName) && run.files.replaceFile(path.view(), content.view());
  step(run, written);
  if (written) {
    showDone(run.console);
  } else {
    showFailed(run.console);
    showError(run.console, displayNotWrittenMessage(path.view()));
  }
}

}  // namespace

int runSequence(const EditionProfile& edition, FileSystem& files, Terminal& terminal) {
  Run run(edition, files, terminal, runTexts);
  run.trap.arm();
  showBanner(run.console, edition.banner);

  run.configOpen = openConfig(files, run.configFile);
  step(run, run.configOpen);
  if (run.trap.isSet()) return stopWith(run, configMissingMessage());

  const ConfigRead read = readConfig(files, run.configFile, run.texts.configLines);
  step(run, read.complete);
  if (run.trap.isSet()) return stopWith(run, configTooShortMessage());
  closeConfig(run);
  const RunConfig& config = read.values;

  HostDataPath& hostData = run.texts.hostData;
  hostDataPath(config.hostDirectory, hostData);
  step(run, probeHostData(files, hostData.view()));
  if (run.trap.isSet()) return stopWith(run, hostDataMissingMessage(config.hostDirectory));

  HostRecord record(edition.hostRecord);
  step(run, readHostRecord(files, hostData.view(), record));
  if (run.trap.isSet()) return stopWith(run, hostRecordUnreadableMessage(config.hostDirectory));

  const CallerNumber caller = callerNumber(totalCalls(record));
  writeDisplayFile(run, config, caller.view());
  return commonExit(run);
}

}  // namespace vorlux
