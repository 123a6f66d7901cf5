// vorlux-view's display file and standard output on Windows. A console shows
// UTF-8 only in code page 65001 and SGR only with virtual terminal
// processing, which older consoles lack: both are set while the screen is
// written and put back after.
#include <io.h>
#include <windows.h>

#include "platform/viewer.h"
#include "platform/win32/handle_win32.h"

namespace vorlux {
namespace {

HANDLE console = INVALID_HANDLE_VALUE;
DWORD originalMode = 0;
UINT originalCodePage = 0;

}  // namespace

bool isRegularFile(std::FILE* file) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  return handle != INVALID_HANDLE_VALUE && diskFileInformation(handle).has_value();
}

std::FILE* unnamedTemporaryFile() { return std::tmpfile(); }

// A picture needs --font.
const char* defaultConsoleFont() { return ""; }

bool beginScreenOutput() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!GetConsoleMode(output, &originalMode)) return false;
  console = output;
  originalCodePage = GetConsoleOutputCP();
  SetConsoleOutputCP(CP_UTF8);
  return SetConsoleMode(console, originalMode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

void endScreenOutput() {
  if (console == INVALID_HANDLE_VALUE) return;
  SetConsoleMode(console, originalMode);
  SetConsoleOutputCP(originalCodePage);
}

}  // namespace vorlux
