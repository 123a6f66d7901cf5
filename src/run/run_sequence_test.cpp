/*
 * Runs the whole sequence against a fake file system and a fake terminal, then compares the
 * console text and the files with what each situation should leave behind. Host starts with inputs
 * that lead to success, so a test changes only the input or call it is about before it starts the
 * run. The expected console text is joined from shared pieces: the banner, then a progress line or
 * an error or both, then the exit line.
 */
#include "run/run_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_file_system.h"
#include "support/fake_terminal.h"

namespace vorlux {
namespace {

constexpr char config[] = "VORLUX.CFG";
constexpr char hostData[] = "C:\\ZELDOR\\SYSDAT1.DAT";
// Built from the first two config lines in upper case: "c:\zeldor" and "number" in Host's config
// give this path.
constexpr char display[] = "C:\\ZELDOR\\DISPLAY\\NUMBER.BBS";

const std::string banner =
    "\nVor-LUX (Caller Number Screen Generator) 10.0c For ZelDOR/Pro 10.00\n"
    "By Dorimund And Vestrian Of KovrinLabs\n\n";
const std::string exiting = "\nExiting...\n";
// Has no line end, because the outcome is added to the same line: " - DONE " or " - FAILED". The
// 42 is the stored total of 41 plus one.
const std::string progress = "Creating C:\\ZELDOR\\DISPLAY\\NUMBER.BBS For Caller # 42";
const std::string configMissing =
    "ERROR: VORLUX.CFG is missing. Check your setup and make sure this file is\n"
    "       in your current directory when VorLUX loads.\n";
const std::string configTooShort =
    "ERROR: VORLUX.CFG does not have enough lines. Check your setup and make\n"
    "       sure this file is set up correctly.\n";
const std::string hostDataMissing =
    "ERROR: C:\\ZELDOR\\SYSDAT1.DAT does not exist. Check line 1 in your\n"
    "       VORLUX.CFG file.\n";
const std::string hostRecordUnreadable =
    "ERROR: C:\\ZELDOR\\SYSDAT1.DAT could not be read. Check line 1 in your\n"
    "       VORLUX.CFG file.\n";
const std::string displayNotWritten =
    "ERROR: C:\\ZELDOR\\DISPLAY\\NUMBER.BBS could not be written. Check lines 1 and 2\n"
    "       in your VORLUX.CFG file.\n";

std::string hostRecordWithTotal(char total) {
  // All zero bytes but one, so the total read back is just the byte set at offset 1457.
  std::string record(4096, '\0');
  record[1457] = total;
  return record;
}

struct Host {
  FakeFileSystem files;
  FakeTerminal terminal;

  Host() {
    // Lower case on purpose: the expected paths are in upper case, so each passing run also shows
    // that the values are converted.
    files.files[config] = "c:\\zeldor\r\nnumber\r\na\r\n";
    files.files[hostData] = hostRecordWithTotal(41);
    files.files[display] = "old screen";
  }

  int run() { return runSequence(vorluxProfile, files, terminal); }
};

struct FailureCase {
  const char* step;
  FileCall call;
  // Counts from 1, separately for each kind of call. A run opens the config, then the host data
  // twice, so the third openForReading is the one for the host record.
  int occurrence;
  std::string shown;
};

TEST(RunSequence, AFailingStepDivertsAtTheNextCheckpoint) {
  const std::vector<FailureCase> cases = {
      {"opening the config", FileCall::openForReading, 1, configMissing},
      {"reading the config", FileCall::readAt, 1, configTooShort},
      // The trap keeps no cause: the next checkpoint reports whatever failed.
      {"closing the config", FileCall::close, 1, hostDataMissing},
      {"probing the host data", FileCall::openForReading, 2, hostDataMissing},
      {"closing the probed host data", FileCall::close, 2, hostDataMissing},
      {"opening the host record", FileCall::openForReading, 3, hostRecordUnreadable},
      {"reading the host record", FileCall::readAt, 2, hostRecordUnreadable},
      {"closing the host record", FileCall::close, 3, hostRecordUnreadable},
      {"replacing the display file", FileCall::replaceFile, 1,
       progress + " - FAILED\n\n" + displayNotWritten},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.step);
    Host host;
    host.files.failCall(c.call, c.occurrence);
    // The exit status stays 0 even when a step failed; only the console text tells the difference.
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(host.terminal.plain, banner + c.shown + exiting);
    // Holds for the cases where close itself is the call that fails, too.
    EXPECT_EQ(host.files.openCount(), 0u) << "a file was left open";
    EXPECT_EQ(host.files.files[display], "old screen");
    EXPECT_TRUE(host.terminal.finished);
  }
}

TEST(RunSequence, AReadOnlyDisplayFileIsReportedAndKept) {
  Host host;
  host.files.readOnly.insert(display);
  host.run();
  EXPECT_EQ(host.terminal.plain, banner + progress + " - FAILED\n\n" + displayNotWritten + exiting);
  EXPECT_EQ(host.files.files[display], "old screen");
}

TEST(RunSequence, AScreenNameDosCannotHoldFailsWithoutAskingThePlatform) {
  // (line 2 as given, the screen name the progress line shows)
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"num ber", "NUM BER"}, {"num|ber", "NUM|BER"}, {"num\tber", "NUM\tBER"}};
  for (const auto& [line2, screen] : cases) {
    SCOPED_TRACE(screen);
    Host host;
    host.files.files[config] = "c:\\zeldor\r\n" + line2 + "\r\na\r\n";
    host.run();
    // The empty name still yields a path, "C:\ZELDOR\DISPLAY\.BBS", and the message shows it.
    const std::string path = "C:\\ZELDOR\\DISPLAY\\" + screen + ".BBS";
    EXPECT_EQ(host.terminal.plain,
              banner + "Creating " + path + " For Caller # 42 - FAILED\n\nERROR: " + path +
                  " could not be written. Check lines 1 and 2\n       in your VORLUX.CFG file.\n" +
                  exiting);
    // The name is turned down before replaceFile is reached, so the fake has no replacement on
    // record.
    EXPECT_EQ(host.files.replaced, std::vector<std::string>{});
    EXPECT_EQ(host.files.files[display], "old screen");
  }
}

// Records what the console showed at the moment the display file is replaced.
class WatchingFileSystem : public FakeFileSystem {
 public:
  // Keeps a reference, so the terminal must outlive this object; the test declares its Host first
  // for that reason.
  explicit WatchingFileSystem(const FakeTerminal& terminal) : terminal_(terminal) {}

  bool replaceFile(std::string_view path, std::string_view content) override {
    // Must be taken before the base call, while the outcome is not yet known.
    visibleThen = terminal_.plain;
    return FakeFileSystem::replaceFile(path, content);
  }

  std::string visibleThen;

 private:
  const FakeTerminal& terminal_;
};

TEST(RunSequence, TheProgressLineIsVisibleBeforeTheFileIsReplaced) {
  Host host;
  WatchingFileSystem files(host.terminal);
  // The run uses this file system instead of Host's, so it needs the same config, host data and
  // old screen.
  files.files = host.files.files;
  runSequence(vorluxProfile, files, host.terminal);
  // No " - DONE " yet: the text reached the terminal before the write began.
  EXPECT_EQ(files.visibleThen, banner + progress);
}

TEST(RunSequence, SuccessfulRun) {
  Host host;
  EXPECT_EQ(host.run(), 0);
  EXPECT_EQ(host.terminal.plain, banner + progress + " - DONE \n\n" + exiting);
  // The host data is opened twice, first to probe that it exists and then to read the record.
  EXPECT_EQ(host.files.opened, (std::vector<std::string>{config, hostData, hostData}));
  EXPECT_EQ(host.files.replaced, std::vector<std::string>{display});
  EXPECT_EQ(host.files.openCount(), 0u);
  EXPECT_TRUE(host.files.files[display].starts_with("@X0B@CLS@H@X03ello, @X0B@ALIAS@"));
  EXPECT_TRUE(host.files.files[display].ends_with("@X0B10@X09.@X0B0\r\n\r\n@X09@PAUSE@\r\n"));
  // The run only reads the total: it shows 42 but leaves 41 stored.
  EXPECT_EQ(host.files.files[hostData], hostRecordWithTotal(41));
  // The expected tail is 26 characters long, so a change to its text needs a new count here. Two
  // of the three line feeds end the DONE line and the third begins the exit text.
  EXPECT_EQ(host.terminal.coloured.substr(host.terminal.coloured.size() - 26),
            "<10>DONE \n\n\n<9>Exiting...\n");
}

TEST(RunSequence, CheckpointsStopBeforeTheDisplayFile) {
  const struct {
    const char* situation;
    std::string configContent;  // empty: no config at all
    bool hostDataPresent;
    std::string shown;
  } cases[] = {
      {"no config", "", true, configMissing},
      {"two config lines", "C:\\ZELDOR\r\nNUMBER\r\n", true, configTooShort},
      {"LF-only config", "C:\\ZELDOR\nNUMBER\nA\n", true, configTooShort},
      {"no host data", "C:\\ZELDOR\r\nNUMBER\r\nA\r\n", false, hostDataMissing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    Host host;
    if (c.configContent.empty()) {
      host.files.files.erase(config);
    } else {
      host.files.files[config] = c.configContent;
    }
    if (!c.hostDataPresent) host.files.files.erase(hostData);
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(host.terminal.plain, banner + c.shown + exiting);
    EXPECT_EQ(host.files.files[display], "old screen");
    EXPECT_EQ(host.files.openCount(), 0u);
    // "abs" is the end of the banner, which ties the coloured error to the text right before it.
    EXPECT_NE(host.terminal.coloured.find("abs\n\n<12>ERROR: "), std::string::npos)
        << "the message follows the banner directly, in the error colour";
  }
}

TEST(RunSequence, AShortHostFileDrawsCallerOne) {
  Host host;
  // The file exists but is empty, so probing succeeds and the short read is no error: the total
  // counts as 0 and the caller is 0 + 1. A read that fails outright gives the unreadable message
  // instead.
  host.files.files[hostData] = "";
  host.run();
  EXPECT_NE(host.terminal.plain.find("For Caller # 1 - DONE"), std::string::npos);
}

}  // namespace
}  // namespace vorlux
