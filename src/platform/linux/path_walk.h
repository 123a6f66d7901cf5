// Walking a path on POSIX one component at a time from open directories, so
// that what a run decides on is what it then uses: a directory found once
// cannot be swapped under it, and a symbolic link is followed only when the
// trust rule below allows it. DOS-style paths ("C:\ZELDOR\DISPLAY\NUMBER.BBS",
// upper case, with backslashes) are matched without case on a
// case-sensitive file system.
//
// What a DOS-style path leads to, from a current directory of the runner's
// ("write" is the place that findForWriting gives: a directory and a name):
//
//   path                      on disk                        result
//   HOST\SYSDAT1.DAT          host/sysdat1.dat               host/sysdat1.dat
//   HOST\\SYSDAT1.DAT         host/sysdat1.dat               the same: empty components are skipped
//   HOST\DISPLAY\X            host/Display/x, host/display/x host/Display/x: first in byte order
//   host\display\x            host/Display/x, host/display/x host/display/x: the exact spelling
//   M\x81LL\F                 m\xC3\xBCll/F                  m\xC3\xBCll/F: CP437's letter in UTF-8
//   HOST\DISPLAY\NUMBER.BBS   host/display/number.bbs        write "number.bbs" in host/display
//   HOST\DISPLAY\NUMBER.BBS   host/display/, empty           write "NUMBER.BBS" in host/display
//   \BBS\HOST\SYSDAT1.DAT     /bbs/host/sysdat1.dat          /bbs/host/sysdat1.dat
//   C:\HOST\SYSDAT1.DAT       host/sysdat1.dat               missing: "C:" is a name like others
//   HOST\                     host/                          the directory host itself
//   HOST\SYSDAT1.DAT\         host/sysdat1.dat               not a directory (ENOTDIR)
//   (empty)                   anything                       missing (ENOENT): it names nothing
//   HOST\SCREEN               host/SCREEN -> display/x,      write "x" in host/display
//                               the runner's link
//   HOST\SCREEN               host/SCREEN -> other/,         not a directory (ENOTDIR)
//                               host/other a file
//   HOST\SCREEN               host/SCREEN, a stranger's link refused (EACCES)
//   HOST\LOOP                 host/LOOP -> LOOP              too many links (ELOOP)
//   /dev/stdin                standard input, a pipe         that pipe
#pragma once

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/descriptor.h"
#include "platform/linux/directory_listing.h"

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
// the last directory listing when the directory fitted in one batch of it,
// so that names looked up without case in one directory cost one listing.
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
  // One walk along a path: where it stands, whose files it is among, and
  // what is left to walk (path_walk.cpp).
  struct Walk;
  struct Component;
  // What a walk does at its last component: open it for reading, or take it
  // as the place to write.
  class Goal;
  class Reading;
  class Writing;
  struct KnownDirectory {
    std::string formed;  // the path up to and including this directory
    Directory directory;
    struct stat status;
    std::optional<uid_t> user;
  };

  // The one loop: enters each directory on the way, follows each link that
  // the trust rule allows (the last one too), and hands the last component
  // to `goal`.
  bool walk(std::string_view path, Spelling spelling, Goal& goal);
  bool begin(Walk& walk, std::string_view path, Spelling spelling);
  bool enterDirectory(Walk& walk, const Component& component);
  // Continues the walk with the target of `link`, a link in the walk's
  // directory whose status is `status`.
  bool followLink(Walk& walk, const Descriptor& link, const struct stat& status);
  // Opened when a path first needs it.
  const Directory& root();
  // The name in `directory` that a component with no exact entry matches.
  std::optional<std::string> findEntry(const Directory& directory, std::string_view formed);

  Directory root_;
  struct stat rootStatus_ {};
  std::vector<KnownDirectory> known_;
  Directory listed_;  // the directory whose every entry `listing_` holds
  DirectoryListing listing_;
};

}  // namespace vorlux
