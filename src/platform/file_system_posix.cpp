// POSIX files. Opens never block (a FIFO without a writer would), a path that
// is not found as spelled is looked up the DOS way, without case, and
// a file is replaced by renaming a complete copy over it.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/auxv.h>
#endif

#include <optional>
#include <string>
#include <vector>

#include "platform/dos_path.h"
#include "platform/native.h"

namespace vorlux {
namespace {

constexpr int readFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
constexpr int inPlaceFlags = O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC;
constexpr int temporaryFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
constexpr mode_t newFileMode = 0666;  // narrowed by the umask
constexpr mode_t anyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr int maxLinkHops = 40;  // as the kernel allows
constexpr int maxTemporaryAttempts = 100;

bool notFound(int error) { return error == ENOENT || error == ENOTDIR; }

struct Identity {
  dev_t device;
  ino_t inode;
  bool operator==(const Identity&) const = default;
};

Identity identityOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }

struct Ids {
  uid_t user;
  gid_t group;
};

Ids effectiveIds() {
#if defined(__linux__)
  // The kernel hands them over at start, so asking costs no system call.
  return {static_cast<uid_t>(getauxval(AT_EUID)), static_cast<gid_t>(getauxval(AT_EGID))};
#else
  return {geteuid(), getegid()};
#endif
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string directoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::optional<std::string> readLink(const std::string& path) {
  std::string target(PATH_MAX, '\0');
  const ssize_t length = readlink(path.c_str(), target.data(), target.size());
  if (length < 0 || static_cast<std::size_t>(length) == target.size()) return std::nullopt;
  target.resize(static_cast<std::size_t>(length));
  return target;
}

// The file at the end of a chain of symbolic links.
struct Target {
  std::string path;
  bool exists = false;
  struct stat status {};
};

std::optional<Target> followLinks(std::string path) {
  Target target;
  for (int hop = 0; hop < maxLinkHops; ++hop) {
    if (lstat(path.c_str(), &target.status) != 0) {
      if (errno != ENOENT) return std::nullopt;
      target.path = std::move(path);
      return target;
    }
    if (!S_ISLNK(target.status.st_mode)) {
      target.path = std::move(path);
      target.exists = true;
      return target;
    }
    const std::optional<std::string> next = readLink(path);
    if (!next) return std::nullopt;
    path = next->starts_with('/') ? *next : directoryOf(path) + "/" + *next;
  }
  return std::nullopt;
}

// Root may write any file, so a file without a single write permission bit
// counts as read-only for everyone, as DOS's read-only attribute did.
bool mayWrite(const Target& target, const Ids& ids) {
  if ((target.status.st_mode & anyWriteBit) == 0) return false;
  if (ids.user == 0) return true;
  if (target.status.st_uid == ids.user) return (target.status.st_mode & S_IWUSR) != 0;
  return faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) == 0;
}

// A name beside `target` that no other run uses: the exclusive create
// settles any clash, and the clock makes one rare.
int createTemporary(const std::string& target, std::string& temporary) {
  const auto slash = target.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // ".NAME.", then a number that differs from run to run.
  temporary.reserve(target.size() + 32);
  temporary.assign(target, 0, nameStart);
  temporary += '.';
  temporary.append(target, nameStart);
  temporary += '.';
  const std::size_t stemLength = temporary.size();
  for (int attempt = 0; attempt < maxTemporaryAttempts; ++attempt) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    temporary.resize(stemLength);
    temporary += std::to_string(now.tv_nsec + attempt);
    temporary += ".tmp";
    const int fd = ::open(temporary.c_str(), temporaryFlags, newFileMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives the new copy the old file's permission bits, owner and group, so the
// host goes on reading it as before. Owner first: changing it clears the
// set-ID bits.
bool takeOver(int fd, const struct stat& old, const Ids& ids) {
  if ((old.st_uid != ids.user || old.st_gid != ids.group) &&
      fchown(fd, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  return fchmod(fd, old.st_mode & 07777) == 0;
}

enum class Replaced { done, failed, noTemporary };

Replaced replaceThroughTemporary(const Target& target, std::string_view content, const Ids& ids) {
  std::string temporary;
  const int fd = createTemporary(target.path, temporary);
  if (fd < 0) return Replaced::noTemporary;
  if (target.exists && !takeOver(fd, target.status, ids)) {
    ::close(fd);
    unlink(temporary.c_str());
    return Replaced::noTemporary;
  }
  const bool written = writeAll(fd, content);
  if (::close(fd) != 0 || !written) {
    unlink(temporary.c_str());
    return Replaced::failed;
  }
  if (rename(temporary.c_str(), target.path.c_str()) != 0) {
    unlink(temporary.c_str());
    return Replaced::noTemporary;
  }
  return Replaced::done;
}

bool rewriteInPlace(const std::string& path, std::string_view content) {
  const int fd = ::open(path.c_str(), inPlaceFlags, newFileMode);
  if (fd < 0) return false;
  const bool written = writeAll(fd, content);
  return ::close(fd) == 0 && written;
}

class PosixFileSystem : public FileSystem {
 public:
  // A run reads two files, one of them twice.
  PosixFileSystem() { inputs_.reserve(2); }

  bool openForReading(std::string_view path, FileHandle& file) override {
    const int fd = openFound(path);
    if (fd < 0) return false;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      ::close(fd);
      return false;
    }
    if (!isInput(status)) inputs_.push_back(identityOf(status));
    file.id = fd;
    return true;
  }

  bool read(FileHandle file, std::span<char> buffer, std::size_t& count) override {
    ssize_t got;
    do {
      got = ::read(file.id, buffer.data(), buffer.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) return false;
    count = static_cast<std::size_t>(got);
    return true;
  }

  bool close(FileHandle file) override { return ::close(file.id) == 0; }

  // Devices, FIFOs and directories are written in place as before: there is
  // nothing to rename over them.
  bool replaceFile(std::string_view path, std::string_view content) override {
    const std::optional<Target> target = findForWriting(path);
    if (!target) return false;
    if (target->exists && !S_ISREG(target->status.st_mode)) {
      return rewriteInPlace(target->path, content);
    }
    const Ids ids = effectiveIds();
    if (target->exists && (isInput(target->status) || !mayWrite(*target, ids))) return false;
    const Replaced replaced = replaceThroughTemporary(*target, content, ids);
    if (replaced != Replaced::noTemporary) return replaced == Replaced::done;
    // A directory that takes no new file, or a rename that is refused.
    return rewriteInPlace(target->path, content);
  }

 private:
  int openFound(std::string_view path) {
    const int fd = ::open(resolver_.firstGuess(path).data(), readFlags);
    if (fd >= 0 || !notFound(errno)) return fd;
    const std::optional<std::string_view> found = resolver_.resolve(path, false);
    if (!found) return -1;
    return ::open(found->data(), readFlags);
  }

  std::optional<Target> findForWriting(std::string_view path) {
    std::optional<Target> guessed = followLinks(std::string(resolver_.firstGuess(path)));
    if (guessed && guessed->exists) return guessed;
    const std::optional<std::string_view> found = resolver_.resolve(path, true);
    if (!found) return std::nullopt;
    return followLinks(std::string(*found));
  }

  bool isInput(const struct stat& status) const {
    for (const Identity& input : inputs_) {
      if (input == identityOf(status)) return true;
    }
    return false;
  }

  DosPathResolver resolver_;
  std::vector<Identity> inputs_;
};

}  // namespace

std::unique_ptr<FileSystem> nativeFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace vorlux
