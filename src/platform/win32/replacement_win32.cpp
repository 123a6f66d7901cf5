// The Windows primitives under the replacement policy: a temporary moved over
// the file with ReplaceFileW (which keeps its security), the Hidden and
// System attributes carried over, and a short retry while the host holds the
// file open. Only calls that Windows XP has, or looked up at run time.
#include "platform/win32/replacement_win32.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/native.h"

namespace vorlux {
namespace {

// Other programs (the host above all) may read, write or rename the file
// while it is open.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD keptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
// The largest transfer one ReadFile or WriteFile call takes.
constexpr std::size_t maxTransfer = 1u << 30;
constexpr int maxTemporaryAttempts = 100;

// The host may hold the display file open without letting it be replaced;
// it lets go within moments, so a few short waits are worth it.
constexpr int replaceAttempts = 10;
constexpr DWORD replaceWait = 10;  // milliseconds

bool isDiskFile(HANDLE handle) { return GetFileType(handle) == FILE_TYPE_DISK; }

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

bool seek(HANDLE handle, std::size_t offset) {
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) != 0;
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

std::wstring inDirectory(const std::wstring& directory, const std::string& name) {
  std::wstring path = directory;
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/' && path.back() != L':') {
    path += L'\\';
  }
  return path + std::wstring(name.begin(), name.end());
}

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
  // ReplaceFileW keeps the old file's security.
  return hostLetsGo(path) && ReplaceFileW(path.c_str(), temporary.c_str(), nullptr,
                                          REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
}

ULONGLONG fileTimeValue(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Interrupts wait in the console's handler thread until they are released,
// then take their usual course.
HANDLE interruptsReleased = nullptr;

BOOL WINAPI holdInterrupt(DWORD) {
  WaitForSingleObject(interruptsReleased, INFINITE);
  return FALSE;
}

// Reserving space without changing the size needs SetFileInformationByHandle,
// which XP lacks: there the old bytes are put back after a failed write.
using SetInformation = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);

SetInformation setInformation() {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  return kernel ? reinterpret_cast<SetInformation>(
                      reinterpret_cast<void*>(GetProcAddress(kernel, "SetFileInformationByHandle")))
                : nullptr;
}

class Win32Primitives : public ReplacementPrimitives {
 public:
  Win32Primitives(std::wstring path, bool isInput)
      : path_(std::move(path)), directory_(directoryOf(path_)), isInput_(isInput) {}

  ~Win32Primitives() override {
    if (temporaryHandle_ != INVALID_HANDLE_VALUE) CloseHandle(temporaryHandle_);
    if (inPlaceHandle_ != INVALID_HANDLE_VALUE) CloseHandle(inPlaceHandle_);
  }

  TargetInfo inspect() override {
    TargetInfo info;
    attributes_ = GetFileAttributesW(path_.c_str());
    if (attributes_ == INVALID_FILE_ATTRIBUTES) {
      // Something the attributes do not tell about is written as before.
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        info.kind = TargetKind::other;
      }
      return info;
    }
    info.kind = TargetKind::other;
    info.readOnly = (attributes_ & FILE_ATTRIBUTE_READONLY) != 0;
    info.isInput = isInput_;
    const HANDLE handle = CreateFileW(path_.c_str(), 0, shareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return info;
    BY_HANDLE_FILE_INFORMATION information;
    if (isDiskFile(handle) && GetFileInformationByHandle(handle, &information) != 0 &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      info.kind = TargetKind::regular;
      info.linkCount = information.nNumberOfLinks;
    }
    CloseHandle(handle);
    if (info.readOnly) error_ = ERROR_ACCESS_DENIED;
    return info;
  }

  void removeStaleTemporaries() override {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(inDirectory(directory_, "VLX?????.TMP").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const ULONGLONG staleAge = static_cast<ULONGLONG>(staleTemporaryAge) * 10'000'000;  // 100 ns
    do {
      // '?' matches any letter: a name outside ASCII would narrow to
      // another file's.
      const std::wstring_view wide = found.cFileName;
      if (std::any_of(wide.begin(), wide.end(), [](wchar_t c) { return c >= 0x80; })) continue;
      const std::string name(wide.begin(), wide.end());
      if (isTemporaryName(name) && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
          fileTimeValue(now) - fileTimeValue(found.ftLastWriteTime) > staleAge) {
        DeleteFileW(inDirectory(directory_, name).c_str());
      }
    } while (FindNextFileW(search, &found) != 0);
    FindClose(search);
  }

  void holdInterrupts() override {
    if (!interruptsReleased) interruptsReleased = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!interruptsReleased) return;
    ResetEvent(interruptsReleased);
    SetConsoleCtrlHandler(holdInterrupt, TRUE);
  }

  void releaseInterrupts() override {
    if (!interruptsReleased) return;
    SetConsoleCtrlHandler(holdInterrupt, FALSE);
    SetEvent(interruptsReleased);
  }

  bool makeTemporary() override {
    for (int attempt = 0; attempt < maxTemporaryAttempts; ++attempt) {
      temporary_ =
          inDirectory(directory_, temporaryName(GetTickCount() ^ (GetCurrentProcessId() << 8) ^
                                                static_cast<DWORD>(attempt) * 0x9E37));
      temporaryHandle_ = CreateFileW(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
      if (temporaryHandle_ != INVALID_HANDLE_VALUE) return true;
      if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    temporary_.clear();
    return failed();
  }

  bool writeTemporary(std::string_view bytes) override {
    return writeAll(temporaryHandle_, bytes) || failed();
  }

  // The content is new, so it is marked for backup (Archive), as any write
  // marks a file.
  MetadataKept copyMetadata() override {
    MetadataKept kept;
    if ((attributes_ & keptAttributes) != 0) {
      const DWORD wanted = (attributes_ & keptAttributes) | FILE_ATTRIBUTE_ARCHIVE;
      kept.extras = SetFileAttributesW(temporary_.c_str(), wanted) != 0 || failed();
    }
    return kept;
  }

  bool closeTemporary() override {
    const HANDLE handle = temporaryHandle_;
    temporaryHandle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0 || failed();
  }

  bool renameOver() override {
    const bool exists = attributes_ != INVALID_FILE_ATTRIBUTES;
    for (int attempt = 0; attempt < replaceAttempts; ++attempt) {
      if (moveOver(temporary_, path_, exists)) return true;
      Sleep(replaceWait);
    }
    return failed();
  }

  void removeTemporary() override {
    if (temporaryHandle_ != INVALID_HANDLE_VALUE) CloseHandle(temporaryHandle_);
    temporaryHandle_ = INVALID_HANDLE_VALUE;
    if (temporary_.empty()) return;
    SetFileAttributesW(temporary_.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(temporary_.c_str());
    temporary_.clear();
  }

  // Opening the existing file keeps its name, its attributes and its
  // directory entry, as DOS did.
  bool openInPlace() override {
    inPlaceHandle_ = CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE, shareAll, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A device such as NUL may take writing only.
    if (inPlaceHandle_ == INVALID_HANDLE_VALUE) {
      inPlaceHandle_ = CreateFileW(path_.c_str(), GENERIC_WRITE, shareAll, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
      if (inPlaceHandle_ != INVALID_HANDLE_VALUE && isDiskFile(inPlaceHandle_)) {
        CloseHandle(inPlaceHandle_);
        inPlaceHandle_ = INVALID_HANDLE_VALUE;
        SetLastError(ERROR_ACCESS_DENIED);
      }
    }
    return inPlaceHandle_ != INVALID_HANDLE_VALUE || failed();
  }

  bool readInPlace(std::size_t length, std::string_view& head, std::size_t& size) override {
    LARGE_INTEGER fileSize;
    if (GetFileSizeEx(inPlaceHandle_, &fileSize) == 0 || !seek(inPlaceHandle_, 0)) return failed();
    size = static_cast<std::size_t>(fileSize.QuadPart);
    head_.resize(std::min(length, size));
    std::size_t got = 0;
    while (got < head_.size()) {
      DWORD count = 0;
      const auto wanted = static_cast<DWORD>(std::min(head_.size() - got, maxTransfer));
      if (ReadFile(inPlaceHandle_, head_.data() + got, wanted, &count, nullptr) == 0) {
        return failed();
      }
      if (count == 0) break;
      got += count;
    }
    head_.resize(got);
    head = head_;
    return true;
  }

  bool reserveInPlace(std::size_t length) override {
    static const SetInformation set = setInformation();
    if (!set) return true;
    FILE_ALLOCATION_INFO allocation;
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(length);
    LARGE_INTEGER size;
    // Setting a smaller allocation would cut the file.
    if (GetFileSizeEx(inPlaceHandle_, &size) == 0) return failed();
    if (size.QuadPart >= allocation.AllocationSize.QuadPart) return true;
    if (set(inPlaceHandle_, FileAllocationInfo, &allocation, sizeof allocation) != 0) return true;
    // A file system that cannot reserve is written all the same.
    return GetLastError() == ERROR_INVALID_PARAMETER || GetLastError() == ERROR_NOT_SUPPORTED ||
           failed();
  }

  bool writeInPlace(std::size_t offset, std::string_view bytes) override {
    if (isDiskFile(inPlaceHandle_) && !seek(inPlaceHandle_, offset)) return failed();
    return writeAll(inPlaceHandle_, bytes) || failed();
  }

  bool truncateInPlace(std::size_t length) override {
    if (!isDiskFile(inPlaceHandle_)) return true;
    return (seek(inPlaceHandle_, length) && SetEndOfFile(inPlaceHandle_) != 0) || failed();
  }

  bool closeInPlace() override {
    const HANDLE handle = inPlaceHandle_;
    inPlaceHandle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0 || failed();
  }

  std::string_view failureReason() const override {
    if (error_ == 0) return {};
    char text[256];
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error_, 0, text, sizeof text, nullptr);
    reason_.assign(text, length);
    while (!reason_.empty() &&
           (reason_.back() == '\n' || reason_.back() == '\r' || reason_.back() == '.')) {
      reason_.pop_back();
    }
    return reason_;
  }

 private:
  bool failed() {
    error_ = GetLastError();
    return false;
  }

  std::wstring path_;
  std::wstring directory_;
  bool isInput_;
  DWORD attributes_ = INVALID_FILE_ATTRIBUTES;
  std::wstring temporary_;
  HANDLE temporaryHandle_ = INVALID_HANDLE_VALUE;
  HANDLE inPlaceHandle_ = INVALID_HANDLE_VALUE;
  std::string head_;  // what readInPlace read
  DWORD error_ = 0;
  mutable std::string reason_;
};

}  // namespace

std::unique_ptr<ReplacementPrimitives> win32Primitives(std::wstring path, bool isInput) {
  return std::make_unique<Win32Primitives>(std::move(path), isInput);
}

Replaced replaceNativeFile(const std::string& path, ContentProducer& content, std::string& reason) {
  const int length =
      MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
  const auto primitives = win32Primitives(wide, false);
  const Replaced replaced = replaceWhole(*primitives, content);
  if (!succeeded(replaced)) reason = primitives->failureReason();
  return replaced;
}

}  // namespace vorlux
