// Open files on Windows: how the program shares them, what one is open on,
// and the read and write loops that every Windows file of the program and
// its console use.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace vorlux {

// Other programs (the host above all) may read, write or rename a file
// while it is open.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The most bytes one ReadFile, WriteFile or WriteConsoleW call is given: a
// console before Windows 8 takes what one call writes into a 64 KiB buffer.
constexpr std::size_t maxTransfer = 1u << 15;

// What the handle is open on, when that is a file on disk: nothing for a
// directory, a pipe or a device such as CON.
std::optional<BY_HANDLE_FILE_INFORMATION> diskFileInformation(HANDLE handle);

// Gives `write` (a WriteFile or WriteConsoleW on one handle, taking the
// units, their count and where to say how many it took) what is left of
// `units`, at most `maxTransfer` bytes of them at a time, until it has taken
// all; false when a call fails or takes nothing.
template <typename Unit, typename Write>
bool writeAllBy(std::basic_string_view<Unit> units, Write write) {
  while (!units.empty()) {
    DWORD written = 0;
    const auto count = static_cast<DWORD>(std::min(units.size(), maxTransfer / sizeof(Unit)));
    if (write(units.data(), count, &written) == 0 || written == 0) return false;
    units.remove_prefix(written);
  }
  return true;
}

// Writes all of `bytes` from the current position.
bool writeAll(HANDLE handle, std::string_view bytes);

// Reads from the current position until `buffer` is full or the file ends;
// `count` is how much it holds.
bool readAll(HANDLE handle, std::span<char> buffer, std::size_t& count);

}  // namespace vorlux
