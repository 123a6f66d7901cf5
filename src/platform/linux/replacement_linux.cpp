// The POSIX primitives under the replacement policy. Every call works on
// the directory the walk opened and the file opened in it: the target is
// looked at without following links and opened only once it is checked to
// be the file looked at; the temporary is unnamed where Linux has such
// files; writers in place take turns under a lock.
#include "platform/linux/replacement_linux.h"

#include <errno.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/linux/directory_listing.h"
#include "platform/linux/file_metadata.h"

namespace vorlux {
namespace {

constexpr mode_t newFileMode = 0666;  // narrowed by the umask
constexpr mode_t privateMode = 0600;
constexpr mode_t anyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
// Other runs may replace the target while it is looked at, each within
// milliseconds.
constexpr int inspectAttempts = 10;
constexpr int openFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// /proc/self/fd/N is a link to follow.
constexpr int reopenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// Another run writes its screen in milliseconds; a lock held far longer is
// not a run's, and the run gives up instead of hanging.
constexpr int lockAttempts = 500;
constexpr long lockRetryNanoseconds = 10'000'000;
constexpr std::size_t copyChunk = 64 * 1024;
// Not an errno: the target is a FIFO, a device, a socket or a directory.
constexpr int notRegularFile = -1;
// Not an errno: the caller's judge refused the target, for its reason.
constexpr int judgedUnfit = -2;

// With the guard on, a user may link only files they own or may read and
// write: a link to someone else's file cannot be slipped in.
bool kernelGuardsHardLinks() {
  const Descriptor setting(::open("/proc/sys/fs/protected_hardlinks", O_RDONLY | O_CLOEXEC));
  char value = '0';
  return setting.valid() && ::read(setting.get(), &value, 1) == 1 && value == '1';
}

// What the unnamed temporary's descriptor is called in /proc, for linkat.
std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool copyBytes(int from, int to) {
  std::string chunk;
  for (std::size_t offset = 0;; offset += chunk.size()) {
    if (!readAt(from, offset, copyChunk, chunk)) return false;
    if (chunk.empty()) return true;
    if (!writeAll(to, chunk)) return false;
  }
}

class LinuxPrimitives : public ReplacementPrimitives {
 public:
  LinuxPrimitives(Place place, const InputGuard<FileIdentity>& inputs, TargetJudge judge)
      : place_(std::move(place)),
        directory_(place_.directory->get()),
        inputs_(inputs),
        judge_(std::move(judge)) {}

  TargetInfo inspect() override {
    TargetInfo info;
    struct stat status;
    for (int attempt = 1;; ++attempt) {
      if (!place_.exists) return info;
      if (!S_ISREG(place_.status.st_mode)) return refuse(info, notRegularFile);
      if (openTarget(status)) break;
      // Replaced since it was looked at, most likely by another run: what
      // stands there now is looked at afresh.
      if (errno != ESTALE && errno != ENOENT) return refuse(info, errno);
      if (attempt == inspectAttempts) return refuse(info, ESTALE);
      place_.exists =
          fstatat(directory_, place_.name.c_str(), &place_.status, AT_SYMLINK_NOFOLLOW) == 0;
      if (!place_.exists && errno != ENOENT) return refuse(info, errno);
    }
    place_.status = status;
    if (judge_) {
      if (std::optional<std::string> refused = judge_(target_.get(), status)) {
        judgement_ = std::move(*refused);
        return refuse(info, judgedUnfit);
      }
    }
    info.kind = TargetKind::regular;
    info.isInput = inputs_.guards(identityOf(status));
    // Root may write any file, so a file without a single write permission
    // bit counts as read-only for everyone, as DOS's read-only attribute did.
    info.readOnly = !writable_ || (status.st_mode & anyWriteBit) == 0;
    info.mode = status.st_mode & allModeBits;
    info.linkCount = static_cast<unsigned>(status.st_nlink);
    if (info.readOnly) {
      error_ = EACCES;
    } else if (info.linkCount > 1) {
      // Written in place, so through every name. Anyone who may write the
      // directory could have linked any file there unless the kernel
      // guards links, and then only a file of the user's own is theirs.
      // Root's own files may have been linked while the guard was off, and
      // root's run may write any file, so a root run writes none.
      const uid_t user = geteuid();
      if (user == 0 || status.st_uid != user || !kernelGuardsHardLinks()) {
        return refuse(info, EMLINK);
      }
      // Streamed content, which is never written in place, fails for this.
      error_ = EMLINK;
    }
    return info;
  }

  // Each file is looked at in the open directory without following a link,
  // and removed from it.
  void sweepTemporaries(bool (&removable)(const LeftFile&)) override {
    const Descriptor entries(openat(directory_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!entries.valid()) return;
    const time_t now = time(nullptr);
    const uid_t user = geteuid();
    DirectoryListing listing;
    while (listing.readBatch(entries.get())) {
      listing.forEachName([&](const char* name) {
        struct stat status;
        if (!isTemporaryName(name) ||
            fstatat(entries.get(), name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
          return;
        }
        const bool runnersOwn = S_ISREG(status.st_mode) && status.st_nlink == 1 &&
                                (status.st_uid == user || (user == 0 && givenTheTargets(status)));
        if (removable({name, static_cast<long>(now - status.st_mtime), runnersOwn})) {
          unlinkat(entries.get(), name, 0);
        }
      });
      // A listing that left room for more entries was the last: a temporary
      // missed by a file system that lists less is found by a later run.
      if (listing.leftRoom()) break;
    }
  }

  void holdInterrupts() override {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &previousMask_);
  }

  void releaseInterrupts() override { sigprocmask(SIG_SETMASK, &previousMask_, nullptr); }

  // The clock: the exclusive create settles a clash, and it makes one rare.
  unsigned long uniqueNumber() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<unsigned long>(now.tv_nsec);
  }

  bool makeUnnamedTemporary() override {
#if defined(O_TMPFILE)
    // No one can open an unnamed file, so it may have its mode from the start.
    const mode_t mode = place_.exists ? place_.status.st_mode & 0777 : newFileMode;
    temporary_ = Descriptor(openat(directory_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
    return temporary_.valid();
#else
    return false;
#endif
  }

  Creation createTemporary(std::string_view name) override {
    const mode_t mode = place_.exists ? privateMode : newFileMode;
    temporaryName_ = name;
    temporary_ = Descriptor(
        openat(directory_, temporaryName_.c_str(), O_RDWR | O_CREAT | O_EXCL | openFlags, mode));
    return temporary_.valid() ? Creation::made : notMade();
  }

  // linkat reaches the unnamed file through /proc without privileges.
  Creation nameTemporary(std::string_view name) override {
    temporaryName_ = name;
    const std::string source = procPath(temporary_.get());
    if (linkat(AT_FDCWD, source.c_str(), directory_, temporaryName_.c_str(), AT_SYMLINK_FOLLOW) ==
        0) {
      return Creation::made;
    }
    return errno == ENOENT ? copyToNamed() : notMade();
  }

  bool writeTemporary(std::string_view bytes) override {
    return writeAll(temporary_.get(), bytes) || failed();
  }

  MetadataKept copyMetadata() override {
    kept_ = vorlux::copyMetadata(target_.get(), place_.status, temporary_.get(), error_);
    return kept_;
  }

  bool closeTemporary() override { return temporary_.close() || failed(); }

  bool renameOver() override {
    return renameat(directory_, temporaryName_.c_str(), directory_, place_.name.c_str()) == 0 ||
           failed();
  }

  void removeTemporary() override {
    temporary_.close();
    if (!temporaryName_.empty()) unlinkat(directory_, temporaryName_.c_str(), 0);
    temporaryName_.clear();
  }

  // A missing target is made here and now, never opened if someone made it
  // meanwhile; an existing one is the file inspected.
  bool openInPlace() override {
    if (!target_.valid()) {
      target_ = Descriptor(openat(directory_, place_.name.c_str(),
                                  O_RDWR | O_CREAT | O_EXCL | openFlags, newFileMode));
      if (!target_.valid()) return failed();
    }
    return lockInPlace();
  }

  bool readInPlace(std::size_t length, std::string_view& head, std::size_t& size) override {
    struct stat status;
    if (fstat(target_.get(), &status) != 0) return failed();
    size = static_cast<std::size_t>(status.st_size);
    if (!readAt(target_.get(), 0, std::min(length, size), head_)) return failed();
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
    // Blocks past the end, the size unchanged: a reader still sees the old file.
    if (fallocate(target_.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) == 0) {
      return true;
    }
    // A file system that cannot reserve is written all the same: a failed
    // write still puts the old bytes back.
    return errno == EOPNOTSUPP || errno == ENOSYS || failed();
  }

  bool writeInPlace(std::size_t offset, std::string_view bytes) override {
    return writeAllAt(target_.get(), offset, bytes) || failed();
  }

  bool truncateInPlace(std::size_t length) override {
    return ftruncate(target_.get(), static_cast<off_t>(length)) == 0 || failed();
  }

  // Closing ends the lock too.
  bool closeInPlace() override { return target_.close() || failed(); }

  std::string_view failureReason() const override {
    if (error_ == notRegularFile) return "not a regular file";
    if (error_ == judgedUnfit) return judgement_;
    return error_ == 0 ? std::string_view() : std::strerror(error_);
  }

 private:
  bool failed() {
    error_ = errno;
    return false;
  }

  // Opens the target that was looked at and makes sure it is that file. The
  // name is first opened with O_PATH, which opens nothing, and the file it
  // holds, once checked, is opened through /proc/self/fd: a device swapped
  // in meanwhile is never opened. Without /proc, the name is opened without
  // following a link and checked after.
  bool openTarget(struct stat& status) {
    const Descriptor found(
        openat(directory_, place_.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!found.valid() || !statusOf(found.get(), status)) return false;
    if (!isInspected(status)) return stale();
    openForWriting(AT_FDCWD, procPath(found.get()).c_str(), reopenFlags);
    if (target_.valid() || errno != ENOENT) return target_.valid();
    openForWriting(directory_, place_.name.c_str(), openFlags);
    if (!target_.valid() || !statusOf(target_.get(), status)) return false;
    if (isInspected(status)) return true;
    target_.close();
    return stale();
  }

  // Whether `temporary` has the owner, group and mode that a root run gives
  // its temporary for the target: a root run killed before its rename
  // leaves such a file.
  bool givenTheTargets(const struct stat& temporary) const {
    return place_.exists && S_ISREG(place_.status.st_mode) &&
           temporary.st_uid == place_.status.st_uid && temporary.st_gid == place_.status.st_gid &&
           (temporary.st_mode & allModeBits) == (place_.status.st_mode & allModeBits);
  }

  bool isInspected(const struct stat& status) const {
    return identityOf(status) == identityOf(place_.status) && S_ISREG(status.st_mode);
  }

  static bool stale() {
    errno = ESTALE;
    return false;
  }

  // Opening for writing lets the system judge the permission, ACLs
  // included; a file that may not be written is still opened to be looked at.
  void openForWriting(int directory, const char* name, int flags) {
    writable_ = true;
    target_ = Descriptor(openat(directory, name, O_RDWR | flags));
    if (!target_.valid() && (errno == EACCES || errno == EPERM || errno == EROFS)) {
      writable_ = false;
      target_ = Descriptor(openat(directory, name, O_RDONLY | flags));
    }
  }

  TargetInfo refuse(TargetInfo info, int error) {
    info.kind = TargetKind::refused;
    error_ = error;
    return info;
  }

  // Two runs writing in place one after the other each leave a whole
  // screen; interleaved, they would mix two lengths. Readers take no lock
  // and are never held up.
  bool lockInPlace() {
    for (int attempt = 1;; ++attempt) {
      if (flock(target_.get(), LOCK_EX | LOCK_NB) == 0) return true;
      if (errno != EWOULDBLOCK || attempt == lockAttempts) return failed();
      const timespec pause{0, lockRetryNanoseconds};
      nanosleep(&pause, nullptr);
    }
  }

  // A name that could not be made is forgotten; only a name another file
  // has is worth another try.
  Creation notMade() {
    temporaryName_.clear();
    if (errno == EEXIST) return Creation::taken;
    failed();
    return Creation::failed;
  }

  // Without /proc, the unnamed temporary's bytes and metadata go into a file
  // of that name. One that could not be filled keeps the name, so that
  // removeTemporary removes it.
  Creation copyToNamed() {
    Descriptor named(openat(directory_, temporaryName_.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | openFlags, privateMode));
    if (!named.valid()) return notMade();
    if (!copyBytes(temporary_.get(), named.get())) {
      failed();
      return Creation::failed;
    }
    if (place_.exists &&
        vorlux::copyMetadata(target_.get(), place_.status, named.get(), error_) != kept_) {
      return Creation::failed;
    }
    temporary_ = std::move(named);
    return Creation::made;
  }

  Place place_;
  int directory_;
  const InputGuard<FileIdentity> inputs_;
  const TargetJudge judge_;
  std::string judgement_;  // why judge_ refused the target
  Descriptor target_;      // the existing target, opened when inspected
  bool writable_ = false;
  Descriptor temporary_;
  std::string temporaryName_;  // empty while the temporary has no name
  std::string head_;           // what readInPlace read
  int error_ = 0;
  MetadataKept kept_;
  sigset_t previousMask_{};
};

}  // namespace

std::unique_ptr<ReplacementPrimitives> linuxPrimitives(Place place,
                                                       const InputGuard<FileIdentity>& inputs,
                                                       TargetJudge judge) {
  return std::make_unique<LinuxPrimitives>(std::move(place), inputs, std::move(judge));
}

}  // namespace vorlux
