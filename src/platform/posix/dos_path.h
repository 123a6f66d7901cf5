// Finding DOS-style paths ("C:\ZELDOR\DISPLAY\NUMBER.BBS", upper case, with
// backslashes) on a case-sensitive POSIX file system.
#pragma once

#include <limits.h>

#include <array>
#include <optional>
#include <string_view>

#include "platform/fixed_text.h"

namespace vorlux {

// Whether directory entry `entry` is a spelling of the formed name: equal
// with ASCII letters compared without case, either as the CP437 bytes or as
// their UTF-8 text.
bool namesMatch(std::string_view formed, std::string_view entry);

// A POSIX path with room for its terminating NUL.
using PosixPath = FixedText<PATH_MAX + 1>;

// Looks DOS paths up on disk. A path's components are the bytes between
// separators ('\\' and '/'); empty ones are skipped, and a leading separator
// means the root. It keeps the last path it looked up, so that a run finds
// each directory once and every path under it starts from there, and the
// last directory listing, so that the names a run needs in one directory
// (the host directory's SYSDAT1.DAT and DISPLAY) cost one listing. Returned
// paths are NUL-terminated and stay valid until the next call.
class DosPathResolver {
 public:
  // The POSIX path to try first: the path found before for `path`, or the
  // longest directory found so far, then the rest of `path` spelled as
  // formed. Empty when it would be longer than a POSIX path may be.
  std::string_view firstGuess(std::string_view path);

  // The existing POSIX path that `path` names, each component looked up in
  // the listing of its directory: the exact spelling if there is one,
  // otherwise the first entry in byte order that `namesMatch`. With
  // `lastMayBeMissing`, a last component that matches nothing keeps the
  // spelling it was formed with.
  std::optional<std::string_view> resolve(std::string_view path, bool lastMayBeMissing);

 private:
  struct Component {
    std::size_t formedEnd;  // in `formed_`
    std::size_t diskEnd;    // in `found_`
  };

  // How many components of `path`, from the first, were found before.
  std::size_t knownComponents(std::string_view path) const;
  // The entry of `directory` (NUL-terminated) that `formed` names, or null.
  const char* findEntry(std::string_view directory, std::string_view formed);
  void searchEntries(std::string_view entries, std::string_view formed, std::string_view utf8,
                     bool& exact);

  // The last path looked up: as formed, as found, and where each of its
  // found components ends in both.
  PosixPath formed_;
  PosixPath found_;
  std::array<Component, 64> components_;
  std::size_t componentCount_ = 0;
  PosixPath guess_;

  // The last directory listed, when the whole listing fitted.
  alignas(8) std::array<char, 8192> listing_;
  std::size_t listingSize_ = 0;
  bool listingKept_ = false;
  PosixPath listed_;
  FixedText<NAME_MAX + 1> entryName_;
};

}  // namespace vorlux
