// Walking paths on POSIX from open directories: each component opened with
// O_NOFOLLOW relative to the one before, a link read from the link itself
// and judged by who could have placed it, and a DOS-style name matched
// without case in its directory's listing, which Linux's getdents64 reads
// into the walker's own buffer.
#include "platform/posix/path_walk.h"

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>

#include "base/cp437.h"
#include "base/fixed_text.h"

namespace vorlux {
namespace {

constexpr int maxLinks = 40;  // as the kernel allows
constexpr int directoryFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int linkFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
// A terminal must not become ours.
constexpr int readFlags = O_RDONLY | O_NOCTTY | O_CLOEXEC;
constexpr std::size_t listingCapacity = 8192;

bool isSeparator(char byte, Spelling spelling) {
  return byte == '/' || (spelling == Spelling::dos && byte == '\\');
}

char asciiLower(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 0x20) : byte;
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

bool hasHighBytes(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) > 0x7F; });
}

// No entry name is longer, so neither is a name worth converting.
using Utf8Name = FixedText<3 * NAME_MAX>;

// The UTF-8 text a name with CP437 letters may be stored as; empty when the
// name is plain ASCII.
Utf8Name utf8Spelling(std::string_view formed) {
  Utf8Name utf8;
  if (hasHighBytes(formed) && formed.size() <= NAME_MAX) {
    for (char byte : formed) appendUtf8(utf8, cp437ToUnicode(static_cast<unsigned char>(byte)));
  }
  return utf8;
}

bool matches(std::string_view formed, std::string_view utf8, std::string_view entry) {
  return equalIgnoringAsciiCase(formed, entry) ||
         (!utf8.empty() && equalIgnoringAsciiCase(utf8, entry));
}

// The first entry in byte order that a formed name matches, over listings
// given a piece at a time.
struct EntrySearch {
  EntrySearch(std::string_view formed) : formed(formed), utf8(utf8Spelling(formed)) {}

  void search(const char* entries, std::size_t size) {
    // Most entries differ from the name in their first letter already.
    const char initial = asciiLower(formed.front());
    const char utf8Initial = utf8.size == 0 ? initial : asciiLower(utf8.bytes[0]);
    for (std::size_t offset = 0; offset < size;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + offset);
      offset += entry->d_reclen;
      const char entryInitial = asciiLower(entry->d_name[0]);
      if (entryInitial != initial && entryInitial != utf8Initial) continue;
      const std::string_view name = entry->d_name;
      if (matches(formed, utf8.view(), name) && (found.empty() || name < found)) found = name;
    }
  }

  std::string_view formed;
  Utf8Name utf8;
  std::string found;
};

// The component at or after `position`, which is left at its end; empty when
// no component is left.
std::string_view componentAt(std::string_view path, std::size_t& position, Spelling spelling) {
  while (position < path.size() && isSeparator(path[position], spelling)) ++position;
  const std::size_t start = position;
  while (position < path.size() && !isSeparator(path[position], spelling)) ++position;
  return path.substr(start, position - start);
}

// Whether anyone but a directory's owner may add, rename or remove its
// entries. With an ACL the group bits are its mask, which bounds every entry
// but the owner's.
bool othersMayMoveEntries(const struct stat& directory) {
  return (directory.st_mode & S_ISVTX) == 0 && (directory.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// Whether a walk that stands under `user` may pass `inode`, and then stands
// under its owner. Root's directories and links change nothing.
bool passes(std::optional<uid_t>& user, const struct stat& inode) {
  if (inode.st_uid == 0) return !user || S_ISDIR(inode.st_mode) || S_ISLNK(inode.st_mode);
  if (user && *user != inode.st_uid) return false;
  user = inode.st_uid;
  return true;
}

bool refused() {
  errno = EACCES;
  return false;
}

bool onProcFileSystem(int directory) {
  struct statfs fileSystem;
  return fstatfs(directory, &fileSystem) == 0 && fileSystem.f_type == PROC_SUPER_MAGIC;
}

Directory shared(Descriptor descriptor) {
  return std::make_shared<const Descriptor>(std::move(descriptor));
}

// What the link open at `link` holds, read from the link itself.
std::optional<std::string> linkTarget(const Descriptor& link) {
  std::string target(PATH_MAX, '\0');
  const ssize_t length = readlinkat(link.get(), "", target.data(), target.size());
  if (length < 0) return std::nullopt;
  if (static_cast<std::size_t>(length) == target.size()) {
    errno = ENAMETOOLONG;
    return std::nullopt;
  }
  target.resize(static_cast<std::size_t>(length));
  return target;
}

}  // namespace

bool namesMatch(std::string_view formed, std::string_view entry) {
  return matches(formed, utf8Spelling(formed).view(), entry);
}

// The directory the run starts in puts the walk under no one: the runner
// chose it.
bool PathWalker::begin(Walk& walk, std::string_view path, Spelling spelling) {
  walk.pending.push_back({std::string(path), 0, spelling});
  if (spelling == Spelling::dos) {
    // The longest directory known from before that the path passes.
    for (const KnownDirectory& known : known_) {
      const std::size_t end = known.formed.size();
      if (path.starts_with(known.formed) && end > walk.pending.back().position &&
          (end == path.size() || isSeparator(path[end], spelling))) {
        walk.directory = known.directory;
        walk.status = known.status;
        walk.user = known.user;
        walk.pending.back().position = end;
      }
    }
    if (walk.directory) return true;
  }
  if (!path.empty() && isSeparator(path.front(), spelling)) {
    walk.directory = root();
    walk.status = rootStatus_;
  } else {
    walk.directory = shared(Descriptor(AT_FDCWD));
  }
  return walk.directory->valid();
}

const Directory& PathWalker::root() {
  if (!root_) {
    root_ = shared(Descriptor(::open("/", directoryFlags)));
    if (root_->valid() && !statusOf(root_->get(), rootStatus_)) root_ = shared(Descriptor());
  }
  return root_;
}

bool PathWalker::toLastComponent(Walk& walk, Component& last) {
  for (;;) {
    std::optional<Component> component;
    while (!component && !walk.pending.empty()) {
      Pending& top = walk.pending.back();
      const std::string_view name = componentAt(top.path, top.position, top.spelling);
      if (name.empty()) {
        walk.pending.pop_back();
      } else {
        component = Component{std::string(name), top.spelling};
      }
    }
    // A path that ends in a directory leads to that directory itself.
    if (!component) component = Component{".", Spelling::exact};
    // No file has a name with a NUL in it, and the system would read the
    // name only up to it.
    if (component->name.find('\0') != std::string::npos) {
      errno = ENOENT;
      return false;
    }
    const bool isLast =
        std::none_of(walk.pending.begin(), walk.pending.end(), [](const Pending& pending) {
          std::size_t position = pending.position;
          return !componentAt(pending.path, position, pending.spelling).empty();
        });
    if (isLast) {
      last = std::move(*component);
      return true;
    }
    if (!enterDirectory(walk, *component)) return false;
  }
}

bool PathWalker::enterDirectory(Walk& walk, const Component& component) {
  const int parent = walk.directory->get();
  std::string name = component.name;
  Descriptor directory(openat(parent, name.c_str(), directoryFlags));
  if (!directory.valid() && errno == ENOENT && component.spelling == Spelling::dos) {
    const std::optional<std::string> entry = findEntry(walk.directory, name);
    if (!entry) return false;
    name = *entry;
    directory = Descriptor(openat(parent, name.c_str(), directoryFlags));
  }
  if (directory.valid()) {
    struct stat status;
    if (!statusOf(directory.get(), status)) return false;
    if (!passes(walk.user, status)) return refused();
    walk.directory = shared(std::move(directory));
    walk.status = status;
    const Pending& top = walk.pending.back();
    if (walk.pending.size() == 1 && top.spelling == Spelling::dos) {
      known_.push_back({top.path.substr(0, top.position), walk.directory, status, walk.user});
    }
    return true;
  }
  if (errno != ENOTDIR) return false;
  // Not a directory itself: perhaps a link to one.
  const Descriptor link(openat(parent, name.c_str(), linkFlags));
  struct stat status;
  if (!link.valid() || !statusOf(link.get(), status)) return false;
  if (!S_ISLNK(status.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return followLink(walk, link, status);
}

// A path from the current directory that meets no link never needs it.
const struct stat* PathWalker::directoryStatus(Walk& walk) {
  if (!walk.status) {
    struct stat status;
    if (!statusOf(walk.directory->get(), status)) return nullptr;
    walk.status = status;
  }
  return &*walk.status;
}

bool PathWalker::trusted(Walk& walk, const struct stat& link) {
  const struct stat* directory = directoryStatus(walk);
  if (!directory) return false;
  const uid_t owner = link.st_uid;
  const bool trustedOwner = owner == geteuid() || owner == 0 || owner == directory->st_uid;
  return link.st_nlink == 1 && trustedOwner && !othersMayMoveEntries(*directory) &&
         passes(walk.user, link);
}

bool PathWalker::inOwnDescriptors(Walk& walk) {
  const struct stat* directory = directoryStatus(walk);
  struct stat own;
  return directory && onProcFileSystem(walk.directory->get()) && stat("/proc/self/fd", &own) == 0 &&
         identityOf(own) == identityOf(*directory);
}

bool PathWalker::followLink(Walk& walk, const Descriptor& link, const struct stat& status) {
  if (!trusted(walk, status)) return refused();
  if (++walk.links > maxLinks) {
    errno = ELOOP;
    return false;
  }
  std::optional<std::string> target = linkTarget(link);
  if (!target) return false;
  if (target->starts_with('/')) {
    walk.directory = root();
    walk.status = rootStatus_;
    if (!walk.directory->valid()) return false;
  }
  walk.pending.push_back({std::move(*target), 0, Spelling::exact});
  return true;
}

// Reads the listing a piece at a time into a buffer of its own, and keeps it
// when it fits, so that the next name looked up in the same directory costs
// nothing.
std::optional<std::string> PathWalker::findEntry(const Directory& directory,
                                                 std::string_view formed) {
  EntrySearch search(formed);
  if (listed_ == directory) {
    search.search(listing_.data(), listingSize_);
  } else {
    listed_.reset();
    const Descriptor entries(openat(directory->get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!entries.valid()) return std::nullopt;
    listing_.resize(listingCapacity);
    bool fits = true;
    listingSize_ = 0;
    for (;;) {
      char* const into = listing_.data() + listingSize_;
      const ssize_t listed = getdents64(entries.get(), into, listing_.size() - listingSize_);
      if (listed == 0) break;
      if (listed < 0 && errno == EINVAL && listingSize_ > 0) {
        // The rest does not fit beside what is here: go on without keeping it.
        fits = false;
        listingSize_ = 0;
        continue;
      }
      if (listed < 0) {
        fits = false;
        break;
      }
      search.search(into, static_cast<std::size_t>(listed));
      listingSize_ += static_cast<std::size_t>(listed);
    }
    if (fits) listed_ = directory;
  }
  if (search.found.empty()) {
    errno = ENOENT;
    return std::nullopt;
  }
  return std::move(search.found);
}

// Under a user, what stands at the name is looked at before it is opened,
// so that a device or FIFO of someone else's is never opened, and the file
// opened is looked at again, in case the name was swapped meanwhile.
Descriptor PathWalker::openEntry(const Walk& walk, const std::string& name, int flags) const {
  const int directory = walk.directory->get();
  std::optional<uid_t> user = walk.user;
  struct stat status;
  if (user) {
    if (fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return Descriptor();
    if (S_ISLNK(status.st_mode)) {
      errno = ELOOP;
      return Descriptor();
    }
    if (!passes(user, status)) {
      refused();
      return Descriptor();
    }
  }
  Descriptor file(openat(directory, name.c_str(), flags | O_NOFOLLOW));
  if (file.valid() && user && (!statusOf(file.get(), status) || !passes(user, status))) {
    refused();
    return Descriptor();
  }
  return file;
}

Descriptor PathWalker::openForReading(std::string_view path, Spelling spelling, Opening opening) {
  const int flags = readFlags | (opening == Opening::neverBlocks ? O_NONBLOCK : 0);
  Walk walk;
  if (!begin(walk, path, spelling)) return Descriptor();
  for (;;) {
    Component last;
    if (!toLastComponent(walk, last)) return Descriptor();
    const int directory = walk.directory->get();
    Descriptor file = openEntry(walk, last.name, flags);
    if (!file.valid() && errno == ENOENT && last.spelling == Spelling::dos) {
      const std::optional<std::string> entry = findEntry(walk.directory, last.name);
      if (!entry) return Descriptor();
      last.name = *entry;
      file = openEntry(walk, last.name, flags);
    }
    if (file.valid() || errno != ELOOP) return file;
    // A symbolic link.
    const Descriptor link(openat(directory, last.name.c_str(), linkFlags));
    struct stat status;
    if (!link.valid() || !statusOf(link.get(), status)) return Descriptor();
    if (!S_ISLNK(status.st_mode)) return openEntry(walk, last.name, flags);
    if (inOwnDescriptors(walk) && trusted(walk, status)) {
      // /dev/stdin and its kind name open files, not paths.
      return Descriptor(openat(directory, last.name.c_str(), flags));
    }
    if (!followLink(walk, link, status)) return Descriptor();
  }
}

// A new file, the screen and the temporaries go into the place's directory:
// a walk under a user writes only in a directory of that user's.
std::optional<Place> PathWalker::inUsersDirectory(Walk& walk, Place place) {
  const struct stat* directory = walk.user ? directoryStatus(walk) : nullptr;
  if (walk.user && (!directory || directory->st_uid != *walk.user)) {
    refused();
    return std::nullopt;
  }
  return place;
}

std::optional<Place> PathWalker::findForWriting(std::string_view path, Spelling spelling) {
  Walk walk;
  if (!begin(walk, path, spelling)) return std::nullopt;
  for (;;) {
    Component last;
    if (!toLastComponent(walk, last)) return std::nullopt;
    Place place{walk.directory, std::move(last.name)};
    const int directory = walk.directory->get();
    if (fstatat(directory, place.name.c_str(), &place.status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return std::nullopt;
      const std::optional<std::string> entry =
          last.spelling == Spelling::dos ? findEntry(walk.directory, place.name) : std::nullopt;
      // A new file takes the spelling it was formed with.
      if (!entry) return inUsersDirectory(walk, std::move(place));
      place.name = *entry;
      if (fstatat(directory, place.name.c_str(), &place.status, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
      }
    }
    place.exists = true;
    if (!S_ISLNK(place.status.st_mode)) return inUsersDirectory(walk, std::move(place));
    const Descriptor link(openat(directory, place.name.c_str(), linkFlags));
    if (!link.valid() || !statusOf(link.get(), place.status)) return std::nullopt;
    if (!S_ISLNK(place.status.st_mode)) return inUsersDirectory(walk, std::move(place));
    if (inOwnDescriptors(walk) && trusted(walk, place.status)) {
      // /dev/stdout and its kind: a file a descriptor holds, which has a
      // path to walk, or a pipe, which has none and is no place to write.
      const std::optional<std::string> target = linkTarget(link);
      if (target && !target->starts_with('/')) {
        if (fstatat(directory, place.name.c_str(), &place.status, 0) != 0) return std::nullopt;
        return inUsersDirectory(walk, std::move(place));
      }
    }
    if (!followLink(walk, link, place.status)) return std::nullopt;
  }
}

}  // namespace vorlux
