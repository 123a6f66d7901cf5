// Standard output on Windows: a console shows UTF-8 only in code page 65001
// and SGR only with virtual terminal processing, which older consoles lack.
// Both are set while the screen is written and put back after.
#include <windows.h>

#include "screen_output.h"

namespace vorlux::view {
namespace {

HANDLE console = INVALID_HANDLE_VALUE;
DWORD originalMode = 0;
UINT originalCodePage = 0;

}  // namespace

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

}  // namespace vorlux::view
