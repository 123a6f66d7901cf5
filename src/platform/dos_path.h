// Finding DOS-style paths ("C:\ZELDOR\DISPLAY\NUMBER.BBS", upper case, with
// backslashes) on a case-sensitive POSIX file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlux {

// Whether directory entry `entry` is a spelling of the formed name: equal
// with ASCII letters compared without case, either as the CP437 bytes or as
// their UTF-8 text.
bool namesMatch(std::string_view formed, std::string_view entry);

// Looks DOS paths up on disk. A path's components are the bytes between
// separators ('\\' and '/'); empty ones are skipped, and a leading separator
// means the root. It keeps the directories it has found, so that a run looks
// each one up once and every path under it starts from there.
class DosPathResolver {
 public:
  DosPathResolver() { directories_.reserve(4); }

  // The POSIX path to try first: the longest directory found so far, then
  // the rest of `path` spelled as formed.
  std::string firstGuess(std::string_view path) const;

  // `path` with its directories looked up as `resolve` does, and its last
  // component kept as formed: the file names the program forms itself are
  // usually spelled so on disk, even where the directories above are not.
  std::optional<std::string> withDirectoriesFound(std::string_view path);

  // The existing POSIX path that `path` names, each component looked up in
  // the listing of its directory: the exact spelling if there is one,
  // otherwise the first entry in byte order that `namesMatch`. With
  // `lastMayBeMissing`, a last component that matches nothing keeps the
  // spelling it was formed with.
  std::optional<std::string> resolve(std::string_view path, bool lastMayBeMissing);

 private:
  struct Directory {
    std::string formed;  // the path up to it, as formed
    std::string onDisk;
  };

  // The longest directory found so far that `path` lies in, or null.
  const Directory* longestFound(std::string_view path) const;
  // Finds every component but the last: `found` becomes their path on disk,
  // and `last` is the last component as formed.
  bool findDirectories(std::string_view path, std::string& found, std::string_view& last);
  std::optional<std::string> findEntry(const std::string& directory, std::string_view formed);
  std::vector<Directory> directories_;
};

}  // namespace vorlux
