// The Windows console terminal, built on the two console calls it needs so
// that a test can stand in for them.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "platform/terminal.h"

namespace vorlux {

struct ConsoleCalls {
  BOOL(WINAPI* setTextAttribute)(HANDLE, WORD);
  BOOL(WINAPI* writeConsole)(HANDLE, const VOID*, DWORD, LPDWORD, LPVOID);
};

// Output to `output`: a console showing `originalAttribute`, or a file or
// pipe when there is none.
std::unique_ptr<Terminal> win32Terminal(HANDLE output, std::optional<WORD> originalAttribute,
                                        const ConsoleCalls& calls);

}  // namespace vorlux
