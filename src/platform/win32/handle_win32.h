// Open files on Windows: how the program shares them, what one is open on,
// and the write loop that every Windows file of the program uses.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace vorlux {

// Other programs (the host above all) may read, write or rename a file
// while it is open.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The largest transfer one ReadFile or WriteFile call takes.
constexpr std::size_t maxTransfer = 1u << 30;

// What the handle is open on, when that is a file on disk: nothing for a
// directory, a pipe or a device such as CON.
std::optional<BY_HANDLE_FILE_INFORMATION> diskFileInformation(HANDLE handle);

// Writes all of `bytes` from the current position; false when a write
// fails or takes nothing.
bool writeAll(HANDLE handle, std::string_view bytes);

}  // namespace vorlux
