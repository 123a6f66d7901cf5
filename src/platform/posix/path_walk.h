// Walking a path on POSIX one component at a time from open directories, so
// that what a run decides on is what it then uses: a directory found once
// cannot be swapped under it, and a symbolic link is followed only when the
// trust rule allows it. DOS-style paths ("C:\ZELDOR\DISPLAY\NUMBER.BBS",
// upper case, with backslashes) are matched without case on a
// case-sensitive file system.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/descriptor.h"

namespace vorlux {

enum class Spelling {
  // '\\' and '/' separate components, empty ones are skipped, and a
  // component that no entry has as spelled is the first entry in byte order
  // that `namesMatch`.
  dos,
  // A POSIX path as the system spells it.
  exact,
};

// Whether directory entry `entry` is a spelling of the formed name: equal
// with ASCII letters compared without case, either as the CP437 bytes or as
// their UTF-8 text.
bool namesMatch(std::string_view formed, std::string_view entry);

enum class Opening {
  neverBlocks,  // a FIFO without a writer is opened at once
  mayBlock,     // as `cat` opens a FIFO: when a writer comes
};

// An open directory (O_PATH), shared by everything found in it.
using Directory = std::shared_ptr<const Descriptor>;

// Where a path to be written leads: an open directory and a name in it.
struct Place {
  Directory directory;
  // As found on disk, or as formed when nothing has that name yet.
  std::string name;
  bool exists = false;
  // What stands at the name, links not followed, when it exists.
  struct stat status {};
};

// The trust rule. A symbolic link is followed only when nobody but its
// owner could have placed or moved it: it has one name, its directory is
// sticky or writable by its owner alone (no group, other or ACL entry may
// write it), and it belongs to the running user, to root or to that
// directory's owner. And once the walk has stood in a directory or passed a
// link of a user other than root, it stays among that user's files: it
// passes root's directories and links, but a file it opens must be that
// user's, and a place to write must be a directory of that user's (the file
// written there may be anyone's). Anything else counts as missing (EACCES),
// so that no one steers a run to a file they could not reach themselves.
// The process's own descriptors in /proc/self/fd (/dev/stdin and its kind)
// name open files, and the kernel follows them.
//
// The walker keeps the directories a DOS-style path led through, so that
// every later path under them starts from the same open directory (the
// host directory's SYSDAT1.DAT and DISPLAY are found in one directory), and
// the last directory listing, so that names looked up without case in one
// directory cost one listing.
class PathWalker {
 public:
  // Opens what `path` names read-only, whatever kind of file it is.
  // Invalid with errno set when it is missing or the way passes a link
  // that is not trusted (EACCES).
  Descriptor openForReading(std::string_view path, Spelling spelling, Opening opening);

  // The place that `path` names for writing, every link on the way
  // followed (the last one too) under the trust rule. Nothing, with errno
  // set, when a directory on the way is missing or refused.
  std::optional<Place> findForWriting(std::string_view path, Spelling spelling);

 private:
  struct Pending {
    std::string path;
    std::size_t position = 0;
    Spelling spelling;
  };
  struct Walk {
    Directory directory;
    std::optional<struct stat> status;  // the directory's, once looked at
    // The user other than root whose directory or link the walk came through.
    std::optional<uid_t> user;
    std::vector<Pending> pending;  // the innermost link's target last
    int links = 0;
  };
  struct Component {
    std::string name;
    Spelling spelling;
  };
  struct KnownDirectory {
    std::string formed;  // the path up to and including this directory
    Directory directory;
    struct stat status;
    std::optional<uid_t> user;
  };

  bool begin(Walk& walk, std::string_view path, Spelling spelling);
  // Enters every directory on the way to the last component, which it
  // leaves in `last`.
  bool toLastComponent(Walk& walk, Component& last);
  bool enterDirectory(Walk& walk, const Component& component);
  // Continues the walk with the target of `link`, a link in the walk's
  // directory whose status is `status`.
  bool followLink(Walk& walk, const Descriptor& link, const struct stat& status);
  // Whether the link is one the trust rule follows; the walk then stands
  // under its owner.
  static bool trusted(Walk& walk, const struct stat& link);
  // Opens the last component `name`, not following a link (ELOOP), where the
  // walk may reach it.
  Descriptor openEntry(const Walk& walk, const std::string& name, int flags) const;
  // The place, when the walk may write in its directory.
  static std::optional<Place> inUsersDirectory(Walk& walk, Place place);
  // Whether the process's own /proc/self/fd is the walk's directory.
  static bool inOwnDescriptors(Walk& walk);
  static const struct stat* directoryStatus(Walk& walk);
  // Opened when a path first needs it.
  const Directory& root();
  // The name in `directory` that a component with no exact entry matches.
  std::optional<std::string> findEntry(const Directory& directory, std::string_view formed);
  bool list(const Directory& directory);

  Directory root_;
  struct stat rootStatus_ {};
  std::vector<KnownDirectory> known_;
  Directory listed_;
  std::vector<char> listing_;
  std::size_t listingSize_ = 0;
};

}  // namespace vorlux
