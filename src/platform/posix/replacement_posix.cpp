// The POSIX primitives under the replacement policy: an unnamed temporary
// where Linux has one, metadata copied with the calls that need no library
// (ACLs travel as extended attributes), and an in-place write that reserves
// its space first.
#include "platform/posix/replacement_posix.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/auxv.h>
#endif

#include <cstring>
#include <vector>

#include "platform/native.h"

namespace vorlux {
namespace {

constexpr mode_t newFileMode = 0666;  // narrowed by the umask
constexpr mode_t privateMode = 0600;
constexpr mode_t anyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t allModeBits = 07777;
constexpr int maxLinkHops = 40;  // as the kernel allows
constexpr int maxTemporaryAttempts = 100;
// Devices and FIFOs are opened as before; a FIFO without a reader refuses.
constexpr int otherFlags = O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC;
constexpr int inPlaceFlags = O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC;

uid_t effectiveUser() {
#if defined(__linux__)
  // The kernel hands it over at start, so asking costs no system call.
  return static_cast<uid_t>(getauxval(AT_EUID));
#else
  return geteuid();
#endif
}

std::string directoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::optional<std::string> readLink(const std::string& path) {
  std::string target(PATH_MAX, '\0');
  const ssize_t length = readlink(path.c_str(), target.data(), target.size());
  if (length < 0) return std::nullopt;
  if (static_cast<std::size_t>(length) == target.size()) {
    errno = ENAMETOOLONG;
    return std::nullopt;
  }
  target.resize(static_cast<std::size_t>(length));
  return target;
}

bool trustedLink(const std::string& path, const struct stat& link) {
  if (link.st_uid == effectiveUser()) return true;
  struct stat directory;
  return lstat(directoryOf(path).c_str(), &directory) == 0 && directory.st_uid == link.st_uid;
}

// Root may write any file, so a file without a single write permission bit
// counts as read-only for everyone, as DOS's read-only attribute did.
bool mayWrite(const Target& target) {
  if ((target.status.st_mode & anyWriteBit) == 0) return false;
  const uid_t user = effectiveUser();
  if (user == 0) return true;
  if (target.status.st_uid == user) return (target.status.st_mode & S_IWUSR) != 0;
  return faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) == 0;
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

bool writeAllAt(int fd, std::size_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += static_cast<std::size_t>(written);
  }
  return true;
}

// The extended attributes a copy must carry: the access ACL, the user's own,
// and the security labels. Others belong to the file system or to root's
// tools and are not the content's.
bool travels(std::string_view name) {
  return name == "system.posix_acl_access" || name.starts_with("user.") ||
         name.starts_with("security.");
}

std::optional<std::string> attributeOf(const char* path, int fd, const char* name) {
  for (;;) {
    const ssize_t size =
        fd >= 0 ? fgetxattr(fd, name, nullptr, 0) : getxattr(path, name, nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got = fd >= 0 ? fgetxattr(fd, name, value.data(), value.size())
                                : getxattr(path, name, value.data(), value.size());
    if (got >= 0 && got <= size) {
      value.resize(static_cast<std::size_t>(got));
      return value;
    }
    if (got < 0 && errno != ERANGE) return std::nullopt;  // ERANGE: it grew meanwhile
  }
}

std::optional<std::vector<char>> attributeNames(const char* path) {
  for (;;) {
    const ssize_t size = listxattr(path, nullptr, 0);
    if (size < 0) {
      // A file system without extended attributes has none to lose.
      if (errno == ENOTSUP) return std::vector<char>();
      return std::nullopt;
    }
    if (size == 0) return std::vector<char>();
    std::vector<char> names(static_cast<std::size_t>(size));
    const ssize_t got = listxattr(path, names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      return names;
    }
    if (errno != ERANGE) return std::nullopt;
  }
}

// Copies the attributes that travel, each one the copy lacks.
bool copyAttributes(const char* from, int to) {
  const std::optional<std::vector<char>> names = attributeNames(from);
  if (!names) return false;
  for (std::size_t start = 0; start < names->size();) {
    const char* name = names->data() + start;
    start += std::strlen(name) + 1;
    if (!travels(name)) continue;
    const std::optional<std::string> value = attributeOf(from, -1, name);
    if (!value) return false;
    if (attributeOf(nullptr, to, name) == value) continue;  // a label the copy got already
    if (fsetxattr(to, name, value->data(), value->size(), 0) != 0) return false;
  }
  return true;
}

// What the unnamed temporary's descriptor is called in /proc, for linkat.
std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Differs from run to run: the exclusive create settles a clash, and the
// clock makes one rare.
unsigned long uniqueNumber(int attempt) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<unsigned long>(now.tv_nsec) + static_cast<unsigned long>(attempt) * 0x9E37;
}

class PosixPrimitives : public ReplacementPrimitives {
 public:
  PosixPrimitives(Target target, bool isInput)
      : target_(std::move(target)), isInput_(isInput), directory_(directoryOf(target_.path)) {}

  ~PosixPrimitives() override {
    if (temporaryFd_ >= 0) ::close(temporaryFd_);
    if (inPlaceFd_ >= 0) ::close(inPlaceFd_);
  }

  TargetInfo inspect() override {
    TargetInfo info;
    if (!target_.trustedLinks) {
      info.kind = TargetKind::refused;
      error_ = EACCES;
      return info;
    }
    if (!target_.exists) return info;
    const struct stat& status = target_.status;
    info.kind = S_ISREG(status.st_mode) ? TargetKind::regular : TargetKind::other;
    info.isInput = isInput_;
    info.readOnly = !mayWrite(target_);
    info.mode = status.st_mode & allModeBits;
    info.linkCount = static_cast<unsigned>(status.st_nlink);
    // Why the file is not written; streamed content also fails on a file
    // with other names.
    if (info.readOnly) {
      error_ = EACCES;
    } else if (info.linkCount > 1) {
      error_ = EMLINK;
    }
    return info;
  }

  // Lists the directory with getdents64 into a buffer on the stack, as the
  // path lookup does: an open, a read and a close.
  void removeStaleTemporaries() override {
    const int fd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    const time_t now = time(nullptr);
    alignas(dirent64) char listing[8192];
    ssize_t listed;
    do {
      listed = getdents64(fd, listing, sizeof listing);
      for (ssize_t offset = 0; offset < listed;) {
        const auto* entry = reinterpret_cast<const dirent64*>(listing + offset);
        offset += entry->d_reclen;
        if (!isTemporaryName(entry->d_name)) continue;
        struct stat status;
        if (fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_nlink == 1 &&
            now - status.st_mtime > staleTemporaryAge) {
          unlinkat(fd, entry->d_name, 0);
        }
      }
      // A listing that left room for more entries was the last: a temporary
      // missed by a file system that lists less is found by a later run.
    } while (listed > static_cast<ssize_t>(sizeof listing / 2));
    ::close(fd);
  }

  void holdInterrupts() override {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &previousMask_);
  }

  void releaseInterrupts() override { sigprocmask(SIG_SETMASK, &previousMask_, nullptr); }

  bool makeTemporary() override {
#if defined(O_TMPFILE)
    // No one can open an unnamed file, so it may have its mode from the start.
    const mode_t mode = target_.exists ? target_.status.st_mode & 0777 : newFileMode;
    temporaryFd_ = ::open(directory_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (temporaryFd_ >= 0) return true;
#endif
    return makeNamedTemporary();
  }

  bool temporaryIsNamed() const override { return !temporary_.empty(); }

  bool writeTemporary(std::string_view bytes) override {
    return writeAll(temporaryFd_, bytes) || failed();
  }

  MetadataKept copyMetadata() override {
    kept_ = copyMetadataTo(temporaryFd_);
    return kept_;
  }

  bool closeTemporary() override {
    if (temporary_.empty() && !linkTemporary()) return false;
    const int fd = temporaryFd_;
    temporaryFd_ = -1;
    return ::close(fd) == 0 || failed();
  }

  bool renameOver() override {
    return rename(temporary_.c_str(), target_.path.c_str()) == 0 || failed();
  }

  void removeTemporary() override {
    if (temporaryFd_ >= 0) ::close(temporaryFd_);
    temporaryFd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
  }

  bool openInPlace() override {
    inPlaceFd_ =
        ::open(target_.path.c_str(), becomesRegular() ? inPlaceFlags : otherFlags, newFileMode);
    return inPlaceFd_ >= 0 || failed();
  }

  bool readInPlace(std::size_t length, std::string_view& head, std::size_t& size) override {
    struct stat status;
    if (fstat(inPlaceFd_, &status) != 0) return failed();
    size = static_cast<std::size_t>(status.st_size);
    head_.resize(std::min(length, size));
    std::size_t got = 0;
    while (got < head_.size()) {
      const ssize_t count =
          pread(inPlaceFd_, head_.data() + got, head_.size() - got, static_cast<off_t>(got));
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) return failed();
      if (count == 0) break;
      got += static_cast<std::size_t>(count);
    }
    head_.resize(got);
    head = head_;
    return true;
  }

  bool reserveInPlace(std::size_t length) override {
    rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        length > limit.rlim_cur) {
      error_ = EFBIG;
      return false;
    }
    if (length == 0) return true;
#if defined(__linux__)
    // Blocks past the end, the size unchanged: a reader still sees the old file.
    if (fallocate(inPlaceFd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) == 0) return true;
    // A file system that cannot reserve is written all the same: a failed
    // write still puts the old bytes back.
    return errno == EOPNOTSUPP || errno == ENOSYS || failed();
#else
    return true;
#endif
  }

  bool writeInPlace(std::size_t offset, std::string_view bytes) override {
    return (becomesRegular() ? writeAllAt(inPlaceFd_, offset, bytes)
                             : writeAll(inPlaceFd_, bytes)) ||
           failed();
  }

  bool truncateInPlace(std::size_t length) override {
    return ftruncate(inPlaceFd_, static_cast<off_t>(length)) == 0 || failed();
  }

  bool closeInPlace() override {
    const int fd = inPlaceFd_;
    inPlaceFd_ = -1;
    return ::close(fd) == 0 || failed();
  }

  std::string_view failureReason() const override {
    return error_ == 0 ? std::string_view() : std::strerror(error_);
  }

 private:
  bool failed() {
    error_ = errno;
    return false;
  }

  // A missing target is made as a regular file; a device or FIFO is written
  // from where it stands.
  bool becomesRegular() const { return !target_.exists || S_ISREG(target_.status.st_mode); }

  // Gives the temporary fresh names until `create` makes a file under one;
  // only a name that is taken already (EEXIST) is worth another try.
  template <typename Create>
  bool underFreshName(Create create) {
    for (int attempt = 0; attempt < maxTemporaryAttempts; ++attempt) {
      temporary_ = directory_ + "/" + temporaryName(uniqueNumber(attempt));
      if (create(temporary_.c_str())) return true;
      if (errno != EEXIST) break;
    }
    temporary_.clear();
    return false;
  }

  bool makeNamedTemporary() {
    const mode_t mode = target_.exists ? privateMode : newFileMode;
    return underFreshName([&](const char* name) {
             temporaryFd_ = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
             return temporaryFd_ >= 0;
           }) ||
           failed();
  }

  // Owner first: changing it clears the set-ID bits, which the mode then
  // sets again.
  MetadataKept copyMetadataTo(int fd) {
    const struct stat& old = target_.status;
    MetadataKept kept;
    struct stat copy;
    if (fstat(fd, &copy) != 0) {
      failed();
      return MetadataKept{false, false, false, false};
    }
    if (old.st_uid != copy.st_uid || old.st_gid != copy.st_gid) {
      if (fchown(fd, old.st_uid, old.st_gid) != 0) {
        failed();
        kept.owner = old.st_uid == copy.st_uid;
        // Any member of the group may hand the file to it.
        kept.group = old.st_gid == copy.st_gid || fchown(fd, -1, old.st_gid) == 0;
      }
    }
    const mode_t wanted = old.st_mode & allModeBits;
    kept.extras = ((copy.st_mode & allModeBits) == wanted || fchmod(fd, wanted) == 0) &&
                  copyAttributes(target_.path.c_str(), fd);
    if (!kept.extras) failed();
    // The kernel drops a set-group-ID bit for a group the user is not in,
    // without saying so.
    kept.mode = (wanted & S_ISGID) == 0 || effectiveUser() == 0 ||
                (fstat(fd, &copy) == 0 && (copy.st_mode & allModeBits) == wanted);
    if (!kept.mode) error_ = EPERM;
    return kept;
  }

  // Names the unnamed temporary just before it is renamed, so a killed run
  // leaves a name behind only for that moment. linkat reaches it through
  // /proc without privileges.
  bool linkTemporary() {
    const std::string source = procPath(temporaryFd_);
    if (underFreshName([&](const char* name) {
          return linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0;
        })) {
      return true;
    }
    return errno == ENOENT ? copyToNamed() : failed();
  }

  // Without /proc, the unnamed temporary's bytes and metadata go into a
  // named one.
  bool copyToNamed() {
    const int unnamed = temporaryFd_;
    temporaryFd_ = -1;
    const bool copied = makeNamedTemporary() && copyBytes(unnamed, temporaryFd_) &&
                        (!target_.exists || copyMetadataTo(temporaryFd_) == kept_);
    ::close(unnamed);
    return copied || failed();
  }

  bool copyBytes(int from, int to) {
    char buffer[64 * 1024];
    for (off_t offset = 0;;) {
      const ssize_t count = pread(from, buffer, sizeof buffer, offset);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return count == 0;
      if (!writeAll(to, std::string_view(buffer, static_cast<std::size_t>(count)))) return false;
      offset += count;
    }
  }

  Target target_;
  bool isInput_;
  std::string directory_;
  std::string temporary_;  // empty while the temporary has no name
  int temporaryFd_ = -1;
  int inPlaceFd_ = -1;
  std::string head_;  // what readInPlace read
  int error_ = 0;
  MetadataKept kept_;
  sigset_t previousMask_{};
};

}  // namespace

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
    if (!trustedLink(path, target.status)) target.trustedLinks = false;
    const std::optional<std::string> next = readLink(path);
    if (!next) return std::nullopt;
    path = next->starts_with('/') ? *next : directoryOf(path) + "/" + *next;
  }
  errno = ELOOP;
  return std::nullopt;
}

std::unique_ptr<ReplacementPrimitives> posixPrimitives(Target target, bool isInput) {
  return std::make_unique<PosixPrimitives>(std::move(target), isInput);
}

Replaced replaceNativeFile(const std::string& path, ContentProducer& content, std::string& reason) {
  const std::optional<Target> target = followLinks(path);
  if (!target) {
    reason = std::strerror(errno);
    return Replaced::failed;
  }
  const auto primitives = posixPrimitives(*target, false);
  const Replaced replaced = replaceWhole(*primitives, content);
  if (!succeeded(replaced)) reason = primitives->failureReason();
  return replaced;
}

}  // namespace vorlux
