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

// The POSIX spelling of `path` with every name taken as it stands.
std::string withSlashes(std::string_view path);

// Whether directory entry `entry` is a spelling of the formed name: equal
// with ASCII letters compared without case, either as the CP437 bytes or as
// their UTF-8 text.
bool namesMatch(std::string_view formed, std::string_view entry);

// The entry of `directory` that `formed` names: the exact spelling if there is
// one, otherwise the first matching entry in byte order.
std::optional<std::string> findEntry(const std::string& directory, std::string_view formed);

// Directories found so far, by the spelling they were formed with, so that a
// run lists each directory at most once.
using ResolvedDirectories = std::map<std::string, std::string>;

// The existing POSIX path `path` names. With `lastMayBeMissing`, a last
// component that matches nothing keeps the spelling it was formed with.
std::optional<std::string> resolveDosPath(std::string_view path, bool lastMayBeMissing,
                                          ResolvedDirectories& found);

}  // namespace vorlux
