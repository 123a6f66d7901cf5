#include <dirent.h>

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

std::string join(const std::string& directory, std::string_view name) {
  std::string joined = directory;
  if (!joined.empty() && joined != "/") joined += '/';
  joined += name;
  return joined;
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
  return equalIgnoringAsciiCase(formed, entry) ||
         (hasHighBytes(formed) && equalIgnoringAsciiCase(cp437ToUtf8(formed), entry));
}

DosPathResolver::Start DosPathResolver::longestFound(const DosPath& split) const {
  Start start{split.fromRoot ? "/" : "", 0};
  std::string formed = start.found;
  // Every directory on the way to one that was found was found too.
  for (std::size_t i = 0; i + 1 < split.components.size(); ++i) {
    formed = join(formed, split.components[i]);
    const auto known = directories_.find(formed);
    if (known == directories_.end()) break;
    start = {known->second, i + 1};
  }
  return start;
}

std::string DosPathResolver::firstGuess(std::string_view path) const {
  if (directories_.empty()) return withSlashes(path);
  const DosPath split = splitDosPath(path);
  const Start start = longestFound(split);
  std::string guess = start.found;
  for (std::size_t i = start.next; i < split.components.size(); ++i) {
    guess = join(guess, split.components[i]);
  }
  return orCurrentDirectory(std::move(guess));
}

std::optional<std::string> DosPathResolver::resolve(std::string_view path, bool lastMayBeMissing) {
  const DosPath split = splitDosPath(path);
  const Start start = longestFound(split);
  std::string formed = split.fromRoot ? "/" : "";
  for (std::size_t i = 0; i < start.next; ++i) formed = join(formed, split.components[i]);
  std::string found = start.found;
  for (std::size_t i = start.next; i < split.components.size(); ++i) {
    const std::string_view component = split.components[i];
    const bool isLast = i + 1 == split.components.size();
    formed = join(formed, component);
    const std::optional<std::string> name = findEntry(orCurrentDirectory(found), component);
    if (!name && !(isLast && lastMayBeMissing)) return std::nullopt;
    found = join(found, name ? *name : component);
    if (!isLast) directories_[formed] = found;
  }
  return orCurrentDirectory(std::move(found));
}

std::optional<std::string> DosPathResolver::findEntry(const std::string& directory,
                                                      std::string_view formed) {
  const std::vector<std::string>* entries = listing(directory);
  if (entries == nullptr) return std::nullopt;
  const std::string* best = nullptr;
  for (const std::string& name : *entries) {
    if (name == formed) return name;
    if (namesMatch(formed, name) && (best == nullptr || name < *best)) best = &name;
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

const std::vector<std::string>* DosPathResolver::listing(const std::string& directory) {
  if (const auto known = listings_.find(directory); known != listings_.end()) {
    return &known->second;
  }
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return nullptr;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(stream)) names.emplace_back(entry->d_name);
  closedir(stream);
  return &listings_.emplace(directory, std::move(names)).first->second;
}

}  // namespace vorlux
