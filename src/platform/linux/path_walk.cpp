// Walking paths on POSIX from open directories, in the manner of systemd's
// chaseat(): one loop takes the next component off the front of what is
// left, opens each directory with O_NOFOLLOW relative to the one before, puts
// a trusted link's target (read from the link itself) in front of what is
// left, and hands the last component to a goal that opens it or takes it as
// the place to write. A DOS-style name is matched without case in its
// directory's listing.
#include "platform/linux/path_walk.h"

#include <errno.h>
#include <limits.h>
#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <deque>

#include "base/ascii.h"
#include "base/cp437.h"
#include "base/fixed_text.h"

namespace vorlux {
namespace {

constexpr int maxLinks = 40;  // as the kernel allows
constexpr int directoryFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int linkFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
// A terminal must not become ours.
constexpr int readFlags = O_RDONLY | O_NOCTTY | O_CLOEXEC;

bool isSeparator(char byte, Spelling spelling) {
  return byte == '/' || (spelling == Spelling::dos && byte == '\\');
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

// The first entry in byte order that a formed name matches, among the names
// it is shown.
struct EntrySearch {
  explicit EntrySearch(std::string_view formed)
      : formed(formed),
        utf8(utf8Spelling(formed)),
        initial(asciiUpper(formed.front())),
        utf8Initial(utf8.size == 0 ? initial : asciiUpper(utf8.bytes[0])) {}

  void consider(const char* name) {
    // Most entries differ from the name in their first letter already.
    const char entryInitial = asciiUpper(name[0]);
    if (entryInitial != initial && entryInitial != utf8Initial) return;
    const std::string_view entry = name;
    if (matches(formed, utf8.view(), entry) && (found.empty() || entry < found)) found = entry;
  }

  std::string_view formed;
  Utf8Name utf8;
  char initial;
  char utf8Initial;
  std::string found;
};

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

enum class Links { notFollowed, followed };

}  // namespace

struct PathWalker::Component {
  std::string name;
  Spelling spelling = Spelling::exact;
  bool last = false;  // nothing follows it, not even a separator
};

struct PathWalker::Walk {
  // A path, or a link's target, walked up to `position`.
  struct Remaining {
    std::string path;
    std::size_t position = 0;
    Spelling spelling;
  };

  Directory directory;
  std::optional<struct stat> status;  // the directory's, once looked at
  // The user other than root whose directory or link the walk came through.
  std::optional<uid_t> user;
  // What is left to walk, drained from the front: a link's target goes in
  // front of the rest of the path that led to it.
  std::deque<Remaining> todo;
  int links = 0;

  // Takes the next component off the front of what is left. Separators left
  // at the end of a path or a target stay there until then, so the name
  // before them is not the last but a directory to enter; the directory
  // itself, ".", is then the last component.
  bool next(Component& component) {
    while (!todo.empty()) {
      Remaining& front = todo.front();
      const std::string_view path = front.path;
      std::size_t& position = front.position;
      while (position < path.size() && isSeparator(path[position], front.spelling)) ++position;
      const std::size_t start = position;
      while (position < path.size() && !isSeparator(path[position], front.spelling)) ++position;
      component.name = path.substr(start, position - start);
      component.spelling = front.spelling;
      if (position == path.size()) todo.pop_front();
      if (component.name.empty()) continue;
      // No file has a name with a NUL in it, and the system would read the
      // name only up to it.
      if (component.name.find('\0') != std::string::npos) {
        errno = ENOENT;
        return false;
      }
      component.last = todo.empty();
      return true;
    }
    component = {".", Spelling::exact, true};
    return true;
  }

  // A path from the current directory that meets no link never needs it.
  const struct stat* directoryStatus() {
    if (!status) {
      struct stat found;
      if (!statusOf(directory->get(), found)) return nullptr;
      status = found;
    }
    return &*status;
  }

  // Whether the link is one the trust rule follows; the walk then stands
  // under its owner.
  bool trusts(const struct stat& link) {
    const struct stat* here = directoryStatus();
    if (!here) return false;
    const uid_t owner = link.st_uid;
    const bool trustedOwner = owner == geteuid() || owner == 0 || owner == here->st_uid;
    return link.st_nlink == 1 && trustedOwner && !othersMayMoveEntries(*here) && passes(user, link);
  }

  // Whether the walk stands in the process's own /proc/self/fd.
  bool inOwnDescriptors() {
    const struct stat* here = directoryStatus();
    struct stat own;
    return here && onProcFileSystem(directory->get()) && stat("/proc/self/fd", &own) == 0 &&
           identityOf(own) == identityOf(*here);
  }

  // Opens `name`, not following a link (ELOOP), where the walk may reach
  // it. Under a user, what stands at the name is looked at before it is
  // opened, so that a device or FIFO of someone else's is never opened, and
  // the file opened is looked at again, in case the name was swapped
  // meanwhile.
  Descriptor openEntry(const std::string& name, int flags) const {
    std::optional<uid_t> owner = user;
    struct stat found;
    if (owner) {
      if (fstatat(directory->get(), name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0) {
        return Descriptor();
      }
      if (S_ISLNK(found.st_mode)) {
        errno = ELOOP;
        return Descriptor();
      }
      if (!passes(owner, found)) {
        refused();
        return Descriptor();
      }
    }
    Descriptor file(openat(directory->get(), name.c_str(), flags | O_NOFOLLOW));
    if (file.valid() && owner && (!statusOf(file.get(), found) || !passes(owner, found))) {
      refused();
      return Descriptor();
    }
    return file;
  }
};

// What a walk does at its last component, the one step where reading and
// writing differ.
class PathWalker::Goal {
 public:
  virtual ~Goal() = default;
  // Finishes at `name` in the walk's directory, following a link there only
  // when `links` says so. False with ENOENT when nothing has the name, with
  // ELOOP when a link stands there, and with errno set when it fails.
  virtual bool reach(Walk& walk, const std::string& name, Links links) = 0;
  // Finishes where nothing has the name: `formed` as the path spells it.
  // Errno says why there is nothing.
  virtual bool reachNothing(Walk& walk, std::string formed) = 0;
  // Whether the goal finishes at the open file that `link`, one of the
  // process's own descriptors, names; otherwise its target is walked.
  virtual bool takesAsFile(const Descriptor& link) = 0;
};

class PathWalker::Reading : public Goal {
 public:
  explicit Reading(int flags) : flags_(flags) {}

  bool reach(Walk& walk, const std::string& name, Links links) override {
    file = links == Links::followed
               ? Descriptor(openat(walk.directory->get(), name.c_str(), flags_))
               : walk.openEntry(name, flags_);
    return file.valid();
  }

  bool reachNothing(Walk&, std::string) override { return false; }

  // /dev/stdin and its kind name open files, not paths.
  bool takesAsFile(const Descriptor&) override { return true; }

  Descriptor file;

 private:
  const int flags_;
};

class PathWalker::Writing : public Goal {
 public:
  bool reach(Walk& walk, const std::string& name, Links links) override {
    Place found{walk.directory, name, true};
    const int flags = links == Links::followed ? 0 : AT_SYMLINK_NOFOLLOW;
    if (fstatat(walk.directory->get(), name.c_str(), &found.status, flags) != 0) return false;
    if (S_ISLNK(found.status.st_mode)) {
      errno = ELOOP;
      return false;
    }
    return settle(walk, std::move(found));
  }

  // A new file takes the spelling it was formed with.
  bool reachNothing(Walk& walk, std::string formed) override {
    return settle(walk, Place{walk.directory, std::move(formed)});
  }

  // /dev/stdout and its kind: a file a descriptor holds, which has a path
  // to walk, or a pipe, which has none and is no place to write.
  bool takesAsFile(const Descriptor& link) override {
    const std::optional<std::string> target = linkTarget(link);
    return target && !target->starts_with('/');
  }

  std::optional<Place> place;

 private:
  // A new file, the screen and the temporaries go into the place's
  // directory: a walk under a user writes only in a directory of that user's.
  bool settle(Walk& walk, Place found) {
    const struct stat* directory = walk.user ? walk.directoryStatus() : nullptr;
    if (walk.user && (!directory || directory->st_uid != *walk.user)) return refused();
    place = std::move(found);
    return true;
  }
};

Descriptor PathWalker::openForReading(std::string_view path, Spelling spelling, Opening opening) {
  Reading reading(readFlags | (opening == Opening::neverBlocks ? O_NONBLOCK : 0));
  return walk(path, spelling, reading) ? std::move(reading.file) : Descriptor();
}

std::optional<Place> PathWalker::findForWriting(std::string_view path, Spelling spelling) {
  Writing writing;
  return walk(path, spelling, writing) ? std::move(writing.place) : std::nullopt;
}

bool PathWalker::walk(std::string_view path, Spelling spelling, Goal& goal) {
  Walk walk;
  if (!begin(walk, path, spelling)) return false;
  for (;;) {
    Component component;
    if (!walk.next(component)) return false;
    if (!component.last) {
      if (!enterDirectory(walk, component)) return false;
      continue;
    }
    std::string name = std::move(component.name);
    bool reached = goal.reach(walk, name, Links::notFollowed);
    if (!reached && errno == ENOENT) {
      std::optional<std::string> entry =
          component.spelling == Spelling::dos ? findEntry(walk.directory, name) : std::nullopt;
      if (!entry) return goal.reachNothing(walk, std::move(name));
      name = std::move(*entry);
      reached = goal.reach(walk, name, Links::notFollowed);
    }
    if (reached || errno != ELOOP) return reached;
    // A symbolic link.
    const Descriptor link(openat(walk.directory->get(), name.c_str(), linkFlags));
    struct stat status;
    if (!link.valid() || !statusOf(link.get(), status)) return false;
    // Swapped for something else since it was looked at.
    if (!S_ISLNK(status.st_mode)) return goal.reach(walk, name, Links::notFollowed);
    if (walk.inOwnDescriptors() && walk.trusts(status) && goal.takesAsFile(link)) {
      return goal.reach(walk, name, Links::followed);
    }
    if (!followLink(walk, link, status)) return false;
  }
}

// The directory the run starts in puts the walk under no one: the runner
// chose it.
bool PathWalker::begin(Walk& walk, std::string_view path, Spelling spelling) {
  // As the kernel has it, an empty path names nothing.
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  walk.todo.push_back({std::string(path), 0, spelling});
  if (spelling == Spelling::dos) {
    // The longest directory known from before that the path passes.
    for (const KnownDirectory& known : known_) {
      const std::size_t end = known.formed.size();
      if (path.starts_with(known.formed) && end > walk.todo.front().position &&
          (end == path.size() || isSeparator(path[end], spelling))) {
        walk.directory = known.directory;
        walk.status = known.status;
        walk.user = known.user;
        walk.todo.front().position = end;
      }
    }
    if (walk.directory) return true;
  }
  if (isSeparator(path.front(), spelling)) {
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
    // A directory of the path itself, not of a link's target, is known to
    // later paths by the spelling that led to it.
    const Walk::Remaining& path = walk.todo.front();
    if (walk.todo.size() == 1 && path.spelling == Spelling::dos) {
      known_.push_back({path.path.substr(0, path.position), walk.directory, status, walk.user});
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

bool PathWalker::followLink(Walk& walk, const Descriptor& link, const struct stat& status) {
  if (!walk.trusts(status)) return refused();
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
  walk.todo.push_front({std::move(*target), 0, Spelling::exact});
  return true;
}

// A listing that is all in its first batch is kept, so that the next name
// looked up in the same directory costs nothing.
std::optional<std::string> PathWalker::findEntry(const Directory& directory,
                                                 std::string_view formed) {
  EntrySearch search(formed);
  const auto consider = [&search](const char* name) { search.consider(name); };
  if (listed_ == directory) {
    listing_.forEachName(consider);
  } else {
    listed_.reset();
    const Descriptor entries(openat(directory->get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!entries.valid()) return std::nullopt;
    int batches = 0;
    while (listing_.readBatch(entries.get())) {
      ++batches;
      listing_.forEachName(consider);
    }
    if (batches == 1 && errno == 0) listed_ = directory;
  }
  if (search.found.empty()) {
    errno = ENOENT;
    return std::nullopt;
  }
  return std::move(search.found);
}

bool namesMatch(std::string_view formed, std::string_view entry) {
  return matches(formed, utf8Spelling(formed).view(), entry);
}

}  // namespace vorlux
