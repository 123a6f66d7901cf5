/*
 * Runs the terminal's console path against recording calls that append text and attributes to one
 * shared log, so a test can compare their exact order. The log outlives a test, so each test
 * clears it first.
 */
#include "platform/win32/terminal_win32.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlux {
namespace {

// What the console was asked to do, with attributes written as "<N>".
std::u16string consoleLog;

BOOL WINAPI recordAttribute(HANDLE, WORD attribute) {
  for (char digit : "<" + std::to_string(attribute) + ">") {
    if (digit != '\0') consoleLog += static_cast<char16_t>(digit);
  }
  return TRUE;
}

// Reporting the full length as written ends the terminal's write loop; zero would count as a
// failure.
BOOL WINAPI recordText(HANDLE, const VOID* text, DWORD length, LPDWORD written, LPVOID) {
  consoleLog.append(static_cast<const char16_t*>(text), length);
  *written = length;
  return TRUE;
}

constexpr ConsoleCalls recordingConsole = {recordAttribute, recordText};
constexpr WORD grey = 0x07;

TEST(Win32Terminal, SetsEachColourAsAnAttributeAndRestoresTheOriginal) {
  consoleLog.clear();
  const auto terminal = win32Terminal(nullptr, WORD{0x1E}, recordingConsole);
  // Offset 0 leaves an empty first piece, which makes no write call; offset 6 falls just after
  // "ERROR ".
  const ConsoleOutput::ColourChange colours[] = {{0, 12}, {6, 10}};
  terminal->show({"ERROR \xDB\x84\r\n", colours});
  terminal->finish({"next\r\n", {}});
  // The closing <30> is 0x1E in decimal.
  EXPECT_EQ(consoleLog, u"<12>ERROR <10>\u2588\u00E4\r\nnext\r\n<30>");
}

TEST(Win32Terminal, LeavesTheAttributeAloneWithoutColours) {
  consoleLog.clear();
  const auto terminal = win32Terminal(nullptr, grey, recordingConsole);
  terminal->show({"plain\n", {}});  // a config value's own line feed
  terminal->finish({" text", {}});
  EXPECT_EQ(consoleLog, u"plain\n text") << "written as it is, not as a line end";
}

}  // namespace
}  // namespace vorlux
