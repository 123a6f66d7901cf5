// vorlux-view's display file and standard output on Windows. A console shows
// UTF-8 only in code page 65001 and SGR only with virtual terminal
// processing, which older consoles lack: both are set while the screen is
// written and put back after.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>

#include "platform/viewer.h"
#include "platform/win32/handle_win32.h"

namespace vorlux {
namespace {

HANDLE console = INVALID_HANDLE_VALUE;
DWORD originalMode = 0;
UINT originalCodePage = 0;

// Null, with errno saying in the C runtime's words why no temporary was made.
std::FILE* failedTemporary() {
  const DWORD error = GetLastError();
  errno = error == ERROR_ACCESS_DENIED ? EACCES : error == ERROR_DISK_FULL ? ENOSPC : EIO;
  return nullptr;
}

}  // namespace

bool isRegularFile(std::FILE* file) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  return handle != INVALID_HANDLE_VALUE && diskFileInformation(handle).has_value();
}

// Made in the user's temporary directory: the C runtime's tmpfile makes its
// file in the root of the current drive, which only an administrator may
// write from Vista on. The file is deleted when its handle is closed.
std::FILE* unnamedTemporaryFile() {
  wchar_t directory[MAX_PATH + 1];
  wchar_t name[MAX_PATH];
  const DWORD length = GetTempPathW(MAX_PATH + 1, directory);
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(directory, L"VVW", 0, name) == 0) {
    return failedTemporary();
  }
  const HANDLE handle =
      CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    std::FILE* const none = failedTemporary();
    DeleteFileW(name);
    return none;
  }
  const int descriptor =
      _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (descriptor == -1) {
    CloseHandle(handle);
    errno = EMFILE;
    return nullptr;
  }
  std::FILE* const file = _fdopen(descriptor, "w+b");
  if (!file) _close(descriptor);
  return file;
}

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
