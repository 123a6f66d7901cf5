// Windows files through the wide API. Paths are used as the program forms
// them, as on DOS; only their CP437 bytes are turned into UTF-16. A file is
// replaced by the common policy over the Windows primitives; the file system
// itself is the common one.
#include <windows.h>

#include <optional>
#include <string>

#include "base/cp437.h"
#include "base/dos_name.h"
#include "platform/native.h"
#include "platform/native_file_system.h"
#include "platform/win32/handle_win32.h"
#include "platform/win32/replacement_win32.h"

namespace vorlux {
namespace {

std::wstring widePath(std::string_view path) {
  const std::u16string utf16 = cp437ToUtf16(path);
  return std::wstring(utf16.begin(), utf16.end());
}

// Windows keeps handle values within 32 bits so that they can be passed
// between 32-bit and 64-bit code; the handle travels as FileHandle::id.
FileHandle toFileHandle(HANDLE handle) { return FileHandle{HandleToLong(handle)}; }
HANDLE toHandle(FileHandle file) { return LongToHandle(file.id); }

// `path` with its file name as the directory spells it: a file moved over
// another takes the name as the move spells it, and "NUMBER.BBS" would
// become the name of "number.bbs".
std::wstring asSpelledOnDisk(const std::wstring& path) {
  // A pattern names no one file; a device is not looked for.
  if (path.find_first_of(L"*?") != std::wstring::npos || namesDevice(path)) return path;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return path;
  FindClose(search);
  return std::wstring(directoryOf(path)) + found.cFileName;
}

class Win32Files {
 public:
  using Identity = FileIdentity;

  bool openInput(std::string_view path, FileHandle& file) {
    const HANDLE handle = CreateFileW(widePath(path).c_str(), GENERIC_READ, shareAll, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    file = toFileHandle(handle);
    return true;
  }

  const Identity* identify(FileHandle file) {
    const std::optional<FileIdentity> identity = identityOf(toHandle(file));
    if (!diskFileInformation(toHandle(file)) || !identity) return nullptr;
    opened_ = *identity;
    return &opened_;
  }

  bool readAt(FileHandle file, std::uint32_t offset, std::span<char> buffer, std::size_t& count) {
    OVERLAPPED at{};
    at.Offset = offset;
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(buffer.size());
    if (ReadFile(toHandle(file), buffer.data(), wanted, &got, &at) == 0) {
      // A read at an offset on a handle without overlapped I/O fails so at
      // or past the end.
      if (GetLastError() != ERROR_HANDLE_EOF) return false;
      got = 0;
    }
    count = got;
    return true;
  }

  bool close(FileHandle file) { return CloseHandle(toHandle(file)) != 0; }

  Replaced replace(std::string_view path, const InputGuard<Identity>& inputs,
                   std::string_view content) {
    return replaceWhole(*win32Primitives(asSpelledOnDisk(widePath(path)), inputs), content);
  }

 private:
  Identity opened_{};
};

}  // namespace

std::unique_ptr<FileSystem> nativeFileSystem() {
  return std::make_unique<NativeFileSystem<Win32Files>>();
}

// Windows finds a name in any case and with '\\' separators itself.
std::FILE* openNativeFile(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

}  // namespace vorlux
