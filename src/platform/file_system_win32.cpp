// Windows files through the wide API. Paths are used as the program forms
// them, as on DOS; only their CP437 bytes are turned into UTF-16. A file is
// replaced by moving a complete copy over it.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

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

// Which file a handle is open on, whatever name reached it.
struct Identity {
  DWORD volume;
  DWORD indexHigh;
  DWORD indexLow;
  bool operator==(const Identity&) const = default;
};

std::optional<Identity> identityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileInformationByHandle(handle, &information) == 0) return std::nullopt;
  return Identity{information.dwVolumeSerialNumber, information.nFileIndexHigh,
                  information.nFileIndexLow};
}

// Not a directory, a pipe or a device such as CON.
bool isRegularFile(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  return isDiskFile(handle) && GetFileInformationByHandle(handle, &information) != 0 &&
         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool writeAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min(bytes.size(), maxTransfer));
    if (WriteFile(handle, bytes.data(), chunk, &written, nullptr) == 0 || written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

bool writeFile(HANDLE handle, std::string_view bytes) {
  const bool written = writeAll(handle, bytes);
  return CloseHandle(handle) != 0 && written;
}

// The directory a path names its file in, as the path spells it.
std::wstring directoryOf(const std::wstring& path) {
  const auto separator = path.find_last_of(L"\\/:");
  if (separator == std::wstring::npos) return L".";
  // "C:X" and "C:\X" are in "C:" and "C:\", "\X" is in "\".
  const bool keepsSeparator =
      path[separator] == L':' || separator == 0 || path[separator - 1] == L':';
  return path.substr(0, keepsSeparator ? separator + 1 : separator);
}

// Opening the existing file and cutting it short keeps its name, its
// attributes and its directory entry, as DOS did.
bool rewriteInPlace(const std::wstring& path, std::string_view content) {
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, shareAll, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // A device such as NUL has no content to drop.
  if (isDiskFile(handle) && SetEndOfFile(handle) == 0) {
    CloseHandle(handle);
    return false;
  }
  return writeFile(handle, content);
}

// `path` with its file name as the directory spells it: a file moved over
// another takes the name as the move spells it, and "NUMBER.BBS" would
// become the name of "number.bbs".
std::wstring asSpelledOnDisk(const std::wstring& path) {
  if (path.find_first_of(L"*?") != std::wstring::npos) return path;  // no name, a pattern
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return path;
  FindClose(search);
  const auto separator = path.find_last_of(L"\\/:");
  const std::size_t nameStart = separator == std::wstring::npos ? 0 : separator + 1;
  return path.substr(0, nameStart) + found.cFileName;
}

// What stands at the display path now.
struct Existing {
  bool exists = false;
  bool readOnly = false;
  bool regular = false;
  std::optional<Identity> identity;
};

Existing examine(const std::wstring& path) {
  Existing existing;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // Something the attributes do not tell about is written as before.
    const DWORD error = GetLastError();
    existing.exists = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    return existing;
  }
  existing.exists = true;
  existing.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  const HANDLE handle = CreateFileW(path.c_str(), 0, shareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return existing;
  existing.regular = isRegularFile(handle);
  existing.identity = identityOf(handle);
  CloseHandle(handle);
  return existing;
}

// The host may hold the display file open without letting it be replaced;
// it lets go within moments, so a few short waits are worth it.
constexpr int replaceAttempts = 10;
constexpr DWORD replaceWait = 10;  // milliseconds

// Replacing a file deletes it, which a host holding it open without
// FILE_SHARE_DELETE does not allow. Asking first keeps ReplaceFileW from
// failing half-way (it may leave the old file renamed away, and Wine's leaves
// a temporary behind on every try).
bool hostLetsGo(const std::wstring& path) {
  const HANDLE handle =
      CreateFileW(path.c_str(), DELETE, shareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

bool moveOver(const std::wstring& temporary, const std::wstring& path, bool exists) {
  // A new file simply moves in.
  if (!exists) return MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  // ReplaceFileW keeps the old file's attributes and security.
  return hostLetsGo(path) && ReplaceFileW(path.c_str(), temporary.c_str(), nullptr,
                                          REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
}

bool putInPlace(const std::wstring& temporary, const std::wstring& path, bool exists) {
  for (int attempt = 0; attempt < replaceAttempts; ++attempt) {
    if (moveOver(temporary, path, exists)) return true;
    Sleep(replaceWait);
  }
  return false;
}

enum class Replaced { done, failed, noTemporary };

Replaced replaceThroughTemporary(const std::wstring& path, bool exists, std::string_view content) {
  wchar_t temporary[MAX_PATH];
  if (GetTempFileNameW(directoryOf(path).c_str(), L"VLX", 0, temporary) == 0) {
    return Replaced::noTemporary;
  }
  const HANDLE handle = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE || !writeFile(handle, content)) {
    DeleteFileW(temporary);
    return handle == INVALID_HANDLE_VALUE ? Replaced::noTemporary : Replaced::failed;
  }
  if (!putInPlace(temporary, path, exists)) {
    DeleteFileW(temporary);
    return Replaced::noTemporary;
  }
  return Replaced::done;
}

class Win32FileSystem : public FileSystem {
 public:
  bool openForReading(std::string_view path, FileHandle& file) override {
    const HANDLE handle = CreateFileW(widePath(path).c_str(), GENERIC_READ, shareAll, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const std::optional<Identity> identity = identityOf(handle);
    if (!isRegularFile(handle) || !identity) {
      CloseHandle(handle);
      return false;
    }
    inputs_.push_back(*identity);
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

  bool close(FileHandle file) override { return CloseHandle(toHandle(file)) != 0; }

  // Devices and whatever else is not a plain file are written in place.
  bool replaceFile(std::string_view path, std::string_view content) override {
    const std::wstring wide = asSpelledOnDisk(widePath(path));
    const Existing existing = examine(wide);
    if (existing.exists && !existing.regular) return rewriteInPlace(wide, content);
    if (existing.readOnly || isInput(existing.identity)) return false;
    const Replaced replaced = replaceThroughTemporary(wide, existing.exists, content);
    if (replaced != Replaced::noTemporary) return replaced == Replaced::done;
    // A directory that takes no new file, or a file the host will not let go.
    return rewriteInPlace(wide, content);
  }

 private:
  bool isInput(const std::optional<Identity>& identity) const {
    if (!identity) return false;
    for (const Identity& input : inputs_) {
      if (input == *identity) return true;
    }
    return false;
  }

  std::vector<Identity> inputs_;
};

}  // namespace

std::unique_ptr<FileSystem> nativeFileSystem() { return std::make_unique<Win32FileSystem>(); }

// Windows finds a name in any case and with '\\' separators itself.
std::optional<std::string> findDosStyleName(std::string_view) { return std::nullopt; }

}  // namespace vorlux
