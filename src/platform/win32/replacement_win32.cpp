// The Windows primitives under the replacement policy: a temporary moved over
// the file with ReplaceFileW (which keeps its security), the Hidden and
// System attributes carried over, and a short retry while the host holds the
// file open. Only files on disk are written: a device could take the screen
// or stop the run. Writers in place take turns. Only calls that Windows XP
// has, or looked up at run time.
#include "platform/win32/replacement_win32.h"

#include <aclapi.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

#include "base/dos_name.h"
#include "platform/native.h"
#include "platform/native_file_system.h"
#include "platform/win32/handle_win32.h"

namespace vorlux {
namespace {

constexpr DWORD keptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
// The host may hold the display file open without letting it be replaced;
// it lets go within moments, so a few short waits are worth it.
constexpr int replaceAttempts = 10;
constexpr DWORD replaceWait = 10;  // milliseconds

constexpr std::string_view notAFile = "not a file on disk, so it is not written";
constexpr std::string_view nameTaken = "another file took its name meanwhile";

constexpr LONGLONG fileTimeUnitsPerSecond = 10'000'000;  // 100 ns each

FileIdentity identityIn(const BY_HANDLE_FILE_INFORMATION& information) {
  return {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
}

bool seek(HANDLE handle, std::size_t offset) {
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) != 0;
}

// The path from the root: ReplaceFileW refuses a file named without a folder
// ("t.png": "The directory name is invalid"), and the temporary must go in
// the file's own folder.
std::wstring fullPath(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return full;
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

OVERLAPPED turnByte() {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(inPlaceTurnOffset);
  at.OffsetHigh = static_cast<DWORD>(inPlaceTurnOffset >> 32);
  return at;
}

// Waits while another writer in place has its turn.
bool takeTurn(HANDLE file) {
  OVERLAPPED at = turnByte();
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) != 0;
}

// Closing the handle would end the turn too, but only when Windows gets to it.
void endTurn(HANDLE file) {
  OVERLAPPED at = turnByte();
  UnlockFileEx(file, 0, 1, 0, &at);
}

// Interrupts wait in the console's handler thread until they are released,
// then take their usual course.
HANDLE interruptsReleased = nullptr;

BOOL WINAPI holdInterrupt(DWORD) {
  WaitForSingleObject(interruptsReleased, INFINITE);
  return FALSE;
}

// A KERNEL32 function that XP lacks, or null there.
void* kernelFunction(const char* name) {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  return kernel ? reinterpret_cast<void*>(GetProcAddress(kernel, name)) : nullptr;
}

// Reserving space without changing the size and deleting an open file need
// SetFileInformationByHandle: on XP the old bytes are put back after a
// failed write instead, and a file is deleted by its name.
using SetInformation = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);

SetInformation setInformation() {
  return reinterpret_cast<SetInformation>(kernelFunction("SetFileInformationByHandle"));
}

// Deletes the file the handle is open on, and closes the handle.
void deleteOpenFile(HANDLE file, const std::wstring& path) {
  static const SetInformation set = setInformation();
  if (set) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    set(file, FileDispositionInfo, &disposition, sizeof disposition);
    CloseHandle(file);
    return;
  }
  CloseHandle(file);
  DeleteFileW(path.c_str());
}

std::vector<BYTE> tokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
  DWORD size = 0;
  GetTokenInformation(token, kind, nullptr, 0, &size);
  std::vector<BYTE> information(size);
  if (size == 0 || GetTokenInformation(token, kind, information.data(), size, &size) == 0) {
    information.clear();
  }
  return information;
}

// Who the files of the running user belong to: the user, or the owner that
// new files get (an administrator's go to the Administrators group).
class RunnerOwners {
 public:
  RunnerOwners() {
    HANDLE token;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) return;
    user_ = tokenInformation(token, TokenUser);
    owner_ = tokenInformation(token, TokenOwner);
    CloseHandle(token);
  }

  // The handle needs READ_CONTROL.
  bool own(HANDLE file) const {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &descriptor) != ERROR_SUCCESS) {
      return false;
    }
    const PSID user =
        user_.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(user_.data())->User.Sid;
    const PSID newFiles =
        owner_.empty() ? nullptr : reinterpret_cast<const TOKEN_OWNER*>(owner_.data())->Owner;
    const bool owned =
        owner && ((user && EqualSid(owner, user)) || (newFiles && EqualSid(owner, newFiles)));
    LocalFree(descriptor);
    return owned;
  }

 private:
  std::vector<BYTE> user_;
  std::vector<BYTE> owner_;
};

// FAT keeps no owners: every file there reads as everyone's. XP cannot
// tell, so there the owner is always asked.
bool keepsOwners(HANDLE file) {
  using VolumeInformation =
      BOOL(WINAPI*)(HANDLE, LPWSTR, DWORD, LPDWORD, LPDWORD, LPDWORD, LPWSTR, DWORD);
  static const auto query =
      reinterpret_cast<VolumeInformation>(kernelFunction("GetVolumeInformationByHandleW"));
  DWORD flags = 0;
  if (!query || query(file, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) == 0) return true;
  return (flags & FILE_PERSISTENT_ACLS) != 0;
}

// What the sweep knows of a listed file, from a handle open on it: nothing
// when it is no file on disk.
std::optional<LeftFile> leftFileOf(HANDLE file, std::string_view name, ULONGLONG now,
                                   const RunnerOwners& runner) {
  const std::optional<BY_HANDLE_FILE_INFORMATION> information = diskFileInformation(file);
  if (!information) return std::nullopt;
  const LONGLONG age = static_cast<LONGLONG>(now - fileTimeValue(information->ftLastWriteTime));
  const bool plain = (information->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
                     information->nNumberOfLinks == 1;
  return LeftFile{name, static_cast<long>(age / fileTimeUnitsPerSecond),
                  plain && (!keepsOwners(file) || runner.own(file))};
}

class Win32Primitives : public ReplacementPrimitives {
 public:
  // The device is told by the name as given: the full path of "NUL.BBS" is
  // "\\.\NUL".
  Win32Primitives(std::wstring path, const InputGuard<FileIdentity>& inputs, TargetJudge judge)
      : device_(namesDevice(path)),
        path_(fullPath(path)),
        directory_(directoryOf(path_)),
        inputs_(inputs),
        judge_(std::move(judge)) {}

  ~Win32Primitives() override {
    if (temporaryHandle_ != INVALID_HANDLE_VALUE) CloseHandle(temporaryHandle_);
    if (inPlaceHandle_ != INVALID_HANDLE_VALUE) CloseHandle(inPlaceHandle_);
  }

  // Nothing is opened by a device's name: opening a serial port may wait
  // for the line.
  TargetInfo inspect() override {
    TargetInfo info;
    if (device_) return refuse(info, notAFile);
    attributes_ = GetFileAttributesW(path_.c_str());
    if (attributes_ == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        failed();
        info.kind = TargetKind::refused;
      }
      return info;
    }
    bool readable = false;
    const HANDLE handle = openTarget(readable);
    if (handle == INVALID_HANDLE_VALUE) {
      failed();
      info.kind = TargetKind::refused;
      return info;
    }
    const std::optional<BY_HANDLE_FILE_INFORMATION> information = diskFileInformation(handle);
    const std::string_view judgement =
        information && readable ? judge_(handle) : std::string_view();
    CloseHandle(handle);
    if (!information) return refuse(info, notAFile);
    if (!judgement.empty()) return refuse(info, judgement);
    identity_ = identityIn(*information);
    info.kind = TargetKind::regular;
    info.linkCount = information->nNumberOfLinks;
    info.isInput = inputs_.guards(*identity_);
    info.readOnly = (attributes_ & FILE_ATTRIBUTE_READONLY) != 0;
    if (info.readOnly) error_ = ERROR_ACCESS_DENIED;
    return info;
  }

  // Each candidate is checked on a handle that lets no one rename or delete
  // it meanwhile, and deleted through that handle. A live run's temporary
  // is open without sharing and cannot be opened at all.
  void sweepTemporaries(bool (&removable)(const LeftFile&)) override {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(besideFile(temporaryPattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const RunnerOwners runner;
    do {
      // '?' matches any letter: a name outside ASCII would narrow to
      // another file's.
      const std::wstring_view wide = found.cFileName;
      if (std::any_of(wide.begin(), wide.end(), [](wchar_t c) { return c >= 0x80; })) continue;
      const std::string name(wide.begin(), wide.end());
      if (!isTemporaryName(name)) continue;
      const std::wstring path = besideFile(name);
      const HANDLE file = CreateFileW(path.c_str(), DELETE | READ_CONTROL | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      if (file == INVALID_HANDLE_VALUE) continue;
      const std::optional<LeftFile> left = leftFileOf(file, name, fileTimeValue(now), runner);
      if (left && removable(*left)) {
        deleteOpenFile(file, path);
      } else {
        CloseHandle(file);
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

  // The clock and the process: two runs started together differ.
  unsigned long uniqueNumber() override { return GetTickCount() ^ (GetCurrentProcessId() << 8); }

  Creation createTemporary(std::string_view name) override {
    temporary_ = besideFile(name);
    temporaryHandle_ = CreateFileW(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (temporaryHandle_ != INVALID_HANDLE_VALUE) return Creation::made;
    const bool taken = GetLastError() == ERROR_FILE_EXISTS;
    temporary_.clear();
    if (taken) return Creation::taken;
    failed();
    return Creation::failed;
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
    const HANDLE handle = std::exchange(temporaryHandle_, INVALID_HANDLE_VALUE);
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
  // directory entry, as DOS did. The file must still be the one inspected,
  // and the turn lasts until it is closed.
  bool openInPlace() override {
    inPlaceHandle_ = CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE, shareAll, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (inPlaceHandle_ == INVALID_HANDLE_VALUE) return failed();
    const std::optional<BY_HANDLE_FILE_INFORMATION> information =
        diskFileInformation(inPlaceHandle_);
    std::string_view refusal;
    if (!information) {
      refusal = notAFile;
    } else if ((identity_ && identityIn(*information) != *identity_) ||
               inputs_.guards(identityIn(*information))) {
      refusal = nameTaken;
    } else if (!takeTurn(inPlaceHandle_)) {
      failed();
    } else {
      return true;
    }
    if (!refusal.empty()) refusal_ = refusal;
    CloseHandle(std::exchange(inPlaceHandle_, INVALID_HANDLE_VALUE));
    return false;
  }

  bool readInPlace(std::size_t length, std::string_view& head, std::size_t& size) override {
    LARGE_INTEGER fileSize;
    if (GetFileSizeEx(inPlaceHandle_, &fileSize) == 0 || !seek(inPlaceHandle_, 0)) return failed();
    size = static_cast<std::size_t>(fileSize.QuadPart);
    head_.resize(std::min(length, size));
    std::size_t got = 0;
    if (!readAll(inPlaceHandle_, head_, got)) return failed();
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
    return (seek(inPlaceHandle_, offset) && writeAll(inPlaceHandle_, bytes)) || failed();
  }

  bool truncateInPlace(std::size_t length) override {
    return (seek(inPlaceHandle_, length) && SetEndOfFile(inPlaceHandle_) != 0) || failed();
  }

  bool closeInPlace() override {
    const HANDLE handle = std::exchange(inPlaceHandle_, INVALID_HANDLE_VALUE);
    endTurn(handle);
    return CloseHandle(handle) != 0 || failed();
  }

  std::string_view failureReason() const override {
    if (!refusal_.empty()) return refusal_;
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
  // `name`, which is ASCII, beside the file.
  std::wstring besideFile(std::string_view name) const {
    return directory_ + std::wstring(name.begin(), name.end());
  }

  bool failed() {
    error_ = GetLastError();
    return false;
  }

  // Open for reading when a judge is to read it; a file that cannot be read
  // is still looked at, unjudged.
  HANDLE openTarget(bool& readable) const {
    if (judge_) {
      const HANDLE handle = CreateFileW(path_.c_str(), GENERIC_READ, shareAll, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      readable = handle != INVALID_HANDLE_VALUE;
      if (readable) return handle;
    }
    return CreateFileW(path_.c_str(), 0, shareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  }

  TargetInfo refuse(TargetInfo info, std::string_view refusal) {
    refusal_ = refusal;
    info.kind = TargetKind::refused;
    return info;
  }

  const bool device_;
  const std::wstring path_;
  const std::wstring directory_;
  const InputGuard<FileIdentity> inputs_;
  const TargetJudge judge_;
  DWORD attributes_ = INVALID_FILE_ATTRIBUTES;
  std::optional<FileIdentity> identity_;  // of the file inspected, if there was one
  std::wstring temporary_;
  HANDLE temporaryHandle_ = INVALID_HANDLE_VALUE;
  HANDLE inPlaceHandle_ = INVALID_HANDLE_VALUE;
  std::string head_;  // what readInPlace read
  DWORD error_ = 0;
  std::string_view refusal_;  // why the file is not written, where the OS did not say
  mutable std::string reason_;
};

}  // namespace

std::optional<FileIdentity> identityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileInformationByHandle(handle, &information) == 0) return std::nullopt;
  return identityIn(information);
}

std::unique_ptr<ReplacementPrimitives> win32Primitives(std::wstring path,
                                                       const InputGuard<FileIdentity>& inputs,
                                                       TargetJudge judge) {
  return std::make_unique<Win32Primitives>(std::move(path), inputs, std::move(judge));
}

namespace {

// Why the file on disk that the replacement opened (`file`) may not be
// replaced under `check`; empty when it may.
std::string_view refusal(HANDLE file, const TargetCheck& check) {
  if (check.start.empty()) return {};
  std::string head(check.start.size(), '\0');
  DWORD count = 0;
  const bool read =
      ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &count, nullptr) != 0;
  head.resize(count);
  return !read || count == 0 || head == check.start ? std::string_view() : check.otherContent;
}

}  // namespace

std::unique_ptr<ReplacementPrimitives> nativeTarget(const std::string& path,
                                                    const TargetCheck& check, std::string&) {
  const int length =
      MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
  return win32Primitives(std::move(wide), {},
                         [&check](HANDLE file) { return refusal(file, check); });
}

}  // namespace vorlux
