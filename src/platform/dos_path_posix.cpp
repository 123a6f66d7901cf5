#include <dirent.h>

#include <algorithm>

#include "platform/cp437.h"
#include "platform/dos_path.h"

namespace vorlux {
namespace {

bool isSeparator(char byte) { return byte == '\\' || byte == '/'; }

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
  for (char byte : text) {
    if (static_cast<unsigned char>(byte) > 0x7F) return true;
  }
  return false;
}

void append(std::string& path, std::string_view name) {
  if (!path.empty() && path != "/") path += '/';
  path += name;
}

// The UTF-8 text a name with CP437 letters may be stored as; empty when the
// name is plain ASCII.
std::string utf8Spelling(std::string_view formed) {
  return hasHighBytes(formed) ? cp437ToUtf8(formed) : std::string();
}

bool matches(std::string_view formed, std::string_view utf8, std::string_view entry) {
  return equalIgnoringAsciiCase(formed, entry) ||
         (!utf8.empty() && equalIgnoringAsciiCase(utf8, entry));
}

std::string orCurrentDirectory(std::string path) {
  if (path.empty()) return ".";
  return path;
}

// The path as formed, for POSIX: a doubled separator means the same as one.
std::string withSlashes(std::string_view path) {
  std::string posix(path);
  for (char& byte : posix) {
    if (byte == '\\') byte = '/';
  }
  return orCurrentDirectory(std::move(posix));
}

}  // namespace

DosPath splitDosPath(std::string_view path) {
  DosPath split;
  split.fromRoot = !path.empty() && isSeparator(path.front());
  split.components.reserve(
      static_cast<std::size_t>(std::count_if(path.begin(), path.end(), isSeparator)) + 1);
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !isSeparator(path[end])) ++end;
    if (end > start) split.components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return split;
}

bool namesMatch(std::string_view formed, std::string_view entry) {
  return matches(formed, utf8Spelling(formed), entry);
}

DosPathResolver::Start DosPathResolver::longestFound(const DosPath& split) const {
  std::string formed = split.fromRoot ? "/" : "";
  const std::string* found = nullptr;
  std::size_t next = 0;
  // Every directory on the way to one that was found was found too.
  for (std::size_t i = 0; i + 1 < split.components.size(); ++i) {
    append(formed, split.components[i]);
    const auto known = directories_.find(formed);
    if (known == directories_.end()) break;
    found = &known->second;
    next = i + 1;
  }
  if (found == nullptr) return {split.fromRoot ? "/" : "", 0};
  return {*found, next};
}

std::string DosPathResolver::firstGuess(std::string_view path) const {
  if (directories_.empty()) return withSlashes(path);
  const DosPath split = splitDosPath(path);
  const Start start = longestFound(split);
  std::string guess = start.found;
  for (std::size_t i = start.next; i < split.components.size(); ++i) {
    append(guess, split.components[i]);
  }
  return orCurrentDirectory(std::move(guess));
}

bool DosPathResolver::findDirectories(const DosPath& split, std::string& found) {
  const Start start = longestFound(split);
  std::string formed = split.fromRoot ? "/" : "";
  for (std::size_t i = 0; i < start.next; ++i) append(formed, split.components[i]);
  found = start.found;
  for (std::size_t i = start.next; i + 1 < split.components.size(); ++i) {
    const std::string_view component = split.components[i];
    append(formed, component);
    const std::optional<std::string> name = findEntry(orCurrentDirectory(found), component);
    if (!name) return false;
    append(found, *name);
    directories_[formed] = found;
  }
  return true;
}

std::optional<std::string> DosPathResolver::withDirectoriesFound(std::string_view path) {
  const DosPath split = splitDosPath(path);
  std::string found;
  if (!findDirectories(split, found)) return std::nullopt;
  if (!split.components.empty()) append(found, split.components.back());
  return orCurrentDirectory(std::move(found));
}

std::optional<std::string> DosPathResolver::resolve(std::string_view path, bool lastMayBeMissing) {
  const DosPath split = splitDosPath(path);
  std::string found;
  if (!findDirectories(split, found)) return std::nullopt;
  if (!split.components.empty()) {
    const std::string_view last = split.components.back();
    const std::optional<std::string> name = findEntry(orCurrentDirectory(found), last);
    if (!name && !lastMayBeMissing) return std::nullopt;
    append(found, name ? *name : last);
  }
  return orCurrentDirectory(std::move(found));
}

std::optional<std::string> DosPathResolver::findEntry(const std::string& directory,
                                                      std::string_view formed) {
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return std::nullopt;
  const std::string utf8 = utf8Spelling(formed);
  std::optional<std::string> best;
  while (const dirent* entry = readdir(stream)) {
    const std::string_view name = entry->d_name;
    if (name == formed) {
      best = name;
      break;
    }
    if (matches(formed, utf8, name) && (!best || name < *best)) best = name;
  }
  closedir(stream);
  return best;
}

}  // namespace vorlux
