// Copying metadata between open files with the calls that need no library:
// fchown, fchmod, flistxattr, fgetxattr and fsetxattr.
#include "platform/linux/file_metadata.h"

#include <errno.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlux {
namespace {

// The extended attributes a copy must carry: the access ACL, the user's own,
// and the security labels. Others belong to the file system or to root's
// tools and are not the content's.
bool travels(std::string_view name) {
  return name == "system.posix_acl_access" || name.starts_with("user.") ||
         name.starts_with("security.");
}

std::optional<std::string> attributeOf(int fd, const char* name) {
  for (;;) {
    const ssize_t size = fgetxattr(fd, name, nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got = fgetxattr(fd, name, value.data(), value.size());
    if (got >= 0 && got <= size) {
      value.resize(static_cast<std::size_t>(got));
      return value;
    }
    if (got < 0 && errno != ERANGE) return std::nullopt;  // ERANGE: it grew meanwhile
  }
}

std::optional<std::vector<char>> attributeNames(int fd) {
  for (;;) {
    const ssize_t size = flistxattr(fd, nullptr, 0);
    if (size < 0) {
      // A file system without extended attributes has none to lose.
      if (errno == ENOTSUP) return std::vector<char>();
      return std::nullopt;
    }
    if (size == 0) return std::vector<char>();
    std::vector<char> names(static_cast<std::size_t>(size));
    const ssize_t got = flistxattr(fd, names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      return names;
    }
    if (errno != ERANGE) return std::nullopt;
  }
}

// Copies the attributes that travel, each one the copy lacks.
bool copyAttributes(int from, int to) {
  const std::optional<std::vector<char>> names = attributeNames(from);
  if (!names) return false;
  for (std::size_t start = 0; start < names->size();) {
    const char* name = names->data() + start;
    start += std::strlen(name) + 1;
    if (!travels(name)) continue;
    const std::optional<std::string> value = attributeOf(from, name);
    if (!value) return false;
    if (attributeOf(to, name) == value) continue;  // a label the copy got already
    if (fsetxattr(to, name, value->data(), value->size(), 0) != 0) return false;
  }
  return true;
}

}  // namespace

// Owner first: changing it clears the set-ID bits, which the mode then sets
// again.
MetadataKept copyMetadata(int from, const struct stat& original, int to, int& error) {
  MetadataKept kept;
  struct stat copy;
  if (fstat(to, &copy) != 0) {
    error = errno;
    return MetadataKept{false, false, false, false};
  }
  if (original.st_uid != copy.st_uid || original.st_gid != copy.st_gid) {
    if (fchown(to, original.st_uid, original.st_gid) != 0) {
      error = errno;
      kept.owner = original.st_uid == copy.st_uid;
      // Any member of the group may hand the file to it.
      kept.group = original.st_gid == copy.st_gid || fchown(to, -1, original.st_gid) == 0;
    }
  }
  const mode_t wanted = original.st_mode & allModeBits;
  kept.extras = ((copy.st_mode & allModeBits) == wanted || fchmod(to, wanted) == 0) &&
                copyAttributes(from, to);
  if (!kept.extras) error = errno;
  // The kernel drops a set-group-ID bit for a group the user is not in,
  // without saying so.
  kept.mode = (wanted & S_ISGID) == 0 || geteuid() == 0 ||
              (fstat(to, &copy) == 0 && (copy.st_mode & allModeBits) == wanted);
  if (!kept.mode) error = EPERM;
  return kept;
}

}  // namespace vorlux
