// Windows files through the wide API. Paths are used as the program forms
// them, as on DOS; only their CP437 bytes are turned into UTF-16.
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/cp437.h"
#include "platform/native.h"

namespace vorlux {
namespace {

// Other programs (the host above all) may read, write or rename the files
// while they are open.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The largest transfer one ReadFile or WriteFile call takes.
constexpr std::size_t maxTransfer = 1u << 30;

std::wstring widePath(std::string_view path) {
  const std::u16string utf16 = cp437ToUtf16(path);
  return std::wstring(utf16.begin(), utf16.end());
}

// Windows keeps handle values within 32 bits so that they can be passed
// between 32-bit and 64-bit code; the handle travels as FileHandle::id.
FileHandle toFileHandle(HANDLE handle) { return FileHandle{HandleToLong(handle)}; }
HANDLE toHandle(FileHandle file) { return LongToHandle(file.id); }

bool isDiskFile(HANDLE handle) { return GetFileType(handle) == FILE_TYPE_DISK; }

// Not a directory, a pipe or a device such as CON.
bool isRegularFile(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  return isDiskFile(handle) && GetFileInformationByHandle(handle, &information) != 0 &&
         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

class Win32FileSystem : public FileSystem {
 public:
  bool openForReading(std::string_view path, FileHandle& file) override {
    const HANDLE handle = CreateFileW(widePath(path).c_str(), GENERIC_READ, shareAll, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    if (!isRegularFile(handle)) {
      CloseHandle(handle);
      return false;
    }
    file = toFileHandle(handle);
    return true;
  }

  // Opening the existing file and cutting it short keeps its name, its
  // attributes and its directory entry, where replacing it would not.
  bool openForWriting(std::string_view path, FileHandle& file) override {
    const HANDLE handle = CreateFileW(widePath(path).c_str(), GENERIC_WRITE, shareAll, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    // A device such as NUL has no content to drop.
    if (isDiskFile(handle) && SetEndOfFile(handle) == 0) {
      CloseHandle(handle);
      return false;
    }
    file = toFileHandle(handle);
    return true;
  }

  bool read(FileHandle file, std::span<char> buffer, std::size_t& count) override {
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(std::min(buffer.size(), maxTransfer));
    if (ReadFile(toHandle(file), buffer.data(), wanted, &got, nullptr) == 0) return false;
    count = got;
    return true;
  }

  bool write(FileHandle file, std::string_view bytes) override {
    while (!bytes.empty()) {
      DWORD written = 0;
      const auto chunk = static_cast<DWORD>(std::min(bytes.size(), maxTransfer));
      if (WriteFile(toHandle(file), bytes.data(), chunk, &written, nullptr) == 0 || written == 0) {
        return false;
      }
      bytes.remove_prefix(written);
    }
    return true;
  }

  bool close(FileHandle file) override { return CloseHandle(toHandle(file)) != 0; }
};

}  // namespace

std::unique_ptr<FileSystem> nativeFileSystem() { return std::make_unique<Win32FileSystem>(); }

}  // namespace vorlux
