// Finding DOS-style paths ("C:\ZELDOR\DISPLAY\NUMBER.BBS", upper case, with
// backslashes) on a case-sensitive POSIX file system.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlux {

struct DosPath {
  bool fromRoot = false;
  std::vector<std::string_view> components;
};

// Splits at '\' and '/', skipping empty components.
DosPath splitDosPath(std::string_view path);

// Whether directory entry `entry` is a spelling of the formed name: equal
// with ASCII letters compared without case, either as the CP437 bytes or as
// their UTF-8 text.
bool namesMatch(std::string_view formed, std::string_view entry);

// Looks DOS paths up on disk. It keeps the directories it has found, so that
// a run looks each one up once and every path under it starts from there.
class DosPathResolver {
 public:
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
  struct Start {
    std::string found;     // on disk
    std::size_t next = 0;  // the first component not yet found
  };

  Start longestFound(const DosPath& split) const;
  // Finds every component but the last; `found` becomes their path on disk.
  bool findDirectories(const DosPath& split, std::string& found);
  std::optional<std::string> findEntry(const std::string& directory, std::string_view formed);
  std::map<std::string, std::string> directories_;  // formed spelling -> on disk
};

}  // namespace vorlux
