// The files vorlux-view opens and writes on POSIX, each found by a path walk
// (see path_walk.h) and judged on the file opened, never by its name again:
// the picture it replaces is judged on the file the replacement opened.
// Apart from the editions' file system: only the viewer asks who owns a
// file and whose groups may read it.
#include <errno.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/input_guard.h"
#include "platform/native.h"
#include "platform/native_file_system.h"
#include "platform/linux/descriptor.h"
#include "platform/linux/path_walk.h"
#include "platform/linux/replacement_linux.h"

namespace vorlux {
namespace {

constexpr mode_t othersWrite = S_IWGRP | S_IWOTH;

// A regular file with several names could have been linked where the walk
// found it by anyone who may write that directory, whatever file it is when
// the kernel does not guard links. Its owner's or the runner's own file is
// theirs to show; root, who may read any file, takes only one that no one
// else could have linked there.
bool namesAreSafe(PathWalker& walker, const std::string& path, Spelling spelling, int file) {
  struct stat status;
  if (!statusOf(file, status)) return false;
  if (!S_ISREG(status.st_mode) || status.st_nlink <= 1) return true;
  const std::optional<Place> place = walker.findForWriting(path, spelling);
  struct stat directory;
  if (!place || !place->exists || identityOf(place->status) != identityOf(status) ||
      !statusOf(place->directory->get(), directory)) {
    return false;
  }
  const uid_t runner = geteuid();
  const bool ownersFile = status.st_uid == runner || status.st_uid == directory.st_uid;
  return ownersFile && (runner != 0 || (directory.st_mode & othersWrite) == 0);
}

// Whether `user` is in `group`, as the user database says; nothing when it
// does not know the user.
std::optional<bool> inGroup(uid_t user, gid_t group) {
  const passwd* entry = getpwuid(user);
  if (!entry) return std::nullopt;
  // The entry is the library's, which the group lookup may use again.
  const std::string name = entry->pw_name;
  const gid_t primary = entry->pw_gid;
  std::vector<gid_t> groups(64);
  int count = static_cast<int>(groups.size());
  while (getgrouplist(name.c_str(), primary, groups.data(), &count) < 0) {
    groups.resize(static_cast<std::size_t>(count) + 64);
    count = static_cast<int>(groups.size());
  }
  groups.resize(static_cast<std::size_t>(count));
  for (const gid_t member : groups) {
    if (member == group) return true;
  }
  return false;
}

// Whether `user` may read the open file `source`, judged by its permission
// bits as the kernel judges them. An access ACL may give or take what the
// group and other bits say, so with one only the owner counts; a user the
// database does not know needs both bits.
bool mayRead(uid_t user, int source) {
  struct stat status;
  if (!statusOf(source, status)) return false;
  if (user == 0) return true;
  if (user == status.st_uid) return (status.st_mode & S_IRUSR) != 0;
  if (fgetxattr(source, "system.posix_acl_access", nullptr, 0) >= 0) return false;
  const std::optional<bool> member = inGroup(user, status.st_gid);
  if (!member) return (status.st_mode & (S_IRGRP | S_IROTH)) == (S_IRGRP | S_IROTH);
  return (status.st_mode & (*member ? S_IRGRP : S_IROTH)) != 0;
}

std::string userName(uid_t user) {
  const passwd* entry = getpwuid(user);
  return entry ? entry->pw_name : "user " + std::to_string(user);
}

// Why the regular file that the replacement opened (`file`, with `status`)
// may not be replaced under `check`; nothing when it may. Judged on that
// file, whatever stood at the name when the walk found it. Only a file that
// has bytes to show is read: one that claims no size (/proc's kmsg) takes
// what it shows from others.
std::optional<std::string> refusal(int file, const struct stat& status, const TargetCheck& check) {
  const uid_t owner = status.st_uid;
  // The replacement keeps the owner, who could then read it.
  if (owner != geteuid() && check.source && !mayRead(owner, fileno(check.source))) {
    return "belongs to " + userName(owner) + ", who may not read " + std::string(check.sourceName) +
           ", so it is not overwritten";
  }
  if (check.start.empty() || status.st_size == 0) return std::nullopt;
  std::string head;
  if (!readAt(file, 0, check.start.size(), head)) return std::string(std::strerror(errno));
  if (head.empty() || head == check.start) return std::nullopt;
  return std::string(check.otherContent);
}

}  // namespace

std::FILE* openNativeFile(const std::string& path) {
  PathWalker walker;
  Spelling spelling = Spelling::exact;
  Descriptor file = walker.openForReading(path, spelling, Opening::mayBlock);
  if (!file.valid() && errno == ENOENT) {
    spelling = Spelling::dos;
    file = walker.openForReading(path, spelling, Opening::mayBlock);
  }
  if (!file.valid()) return nullptr;
  if (!namesAreSafe(walker, path, spelling, file.get())) {
    errno = EMLINK;
    return nullptr;
  }
  std::FILE* const stream = fdopen(file.get(), "rb");
  if (stream) file.release();
  return stream;
}

std::unique_ptr<ReplacementPrimitives> nativeTarget(const std::string& path,
                                                    const TargetCheck& check, std::string& reason) {
  PathWalker walker;
  std::optional<Place> place = walker.findForWriting(path, Spelling::exact);
  if (!place) {
    reason = std::strerror(errno);
    return nullptr;
  }
  const InputGuard<FileIdentity> noInputs;
  return linuxPrimitives(
      std::move(*place), noInputs,
      [&check](int file, const struct stat& status) { return refusal(file, status, check); });
}

}  // namespace vorlux
