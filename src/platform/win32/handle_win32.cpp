// The one write loop and file check of the Windows files.
#include "platform/win32/handle_win32.h"

#include <algorithm>

namespace vorlux {

std::optional<BY_HANDLE_FILE_INFORMATION> diskFileInformation(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  // The checks run in this order so that pipes and consoles drop out first and the attributes are
  // read only once filled in.
  if (GetFileType(handle) != FILE_TYPE_DISK ||
      GetFileInformationByHandle(handle, &information) == 0 ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  return information;
}

bool writeAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min(bytes.size(), maxTransfer));
    // A successful write of 0 bytes counts as failure, or the loop would never end. Chunks written
    // before a failure stay in the file.
    if (WriteFile(handle, bytes.data(), chunk, &written, nullptr) == 0 || written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace vorlux
