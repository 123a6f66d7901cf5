// The read and write loops and the file check of the Windows files.
#include "platform/win32/handle_win32.h"

namespace vorlux {

std::optional<BY_HANDLE_FILE_INFORMATION> diskFileInformation(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  // A directory handle also has the disk type, so only the attribute test turns it away.
  if (GetFileType(handle) != FILE_TYPE_DISK ||
      GetFileInformationByHandle(handle, &information) == 0 ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  return information;
}

bool writeAll(HANDLE handle, std::string_view bytes) {
  return writeAllBy(bytes, [handle](const char* data, DWORD count, DWORD* written) {
    return WriteFile(handle, data, count, written, nullptr);
  });
}

bool readAll(HANDLE handle, std::span<char> buffer, std::size_t& count) {
  count = 0;
  while (count < buffer.size()) {
    DWORD got = 0;
    // Capped before the cast, so a large remainder cannot lose its high bits: a 40000-byte buffer
    // is asked for as 32768, then 7232.
    const auto wanted = static_cast<DWORD>(std::min(buffer.size() - count, maxTransfer));
    if (ReadFile(handle, buffer.data() + count, wanted, &got, nullptr) == 0) return false;
    // A successful read of nothing is the end of the file; without this the loop would never
    // finish. The result is still true, so only `count` tells of a short file.
    if (got == 0) break;
    count += got;
  }
  return true;
}

}  // namespace vorlux
