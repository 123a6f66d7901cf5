#include <dirent.h>
#include <sys/stat.h>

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

std::string withSlashes(std::string_view path) {
  std::string posix(path);
  for (char& byte : posix) {
    if (byte == '\\') byte = '/';
  }
  return posix;
}

bool namesMatch(std::string_view formed, std::string_view entry) {
  return equalIgnoringAsciiCase(formed, entry) ||
         (hasHighBytes(formed) && equalIgnoringAsciiCase(cp437ToUtf8(formed), entry));
}

std::optional<std::string> findEntry(const std::string& directory, std::string_view formed) {
  // The exact spelling needs no listing.
  struct stat status;
  if (lstat(join(directory, formed).c_str(), &status) == 0) return std::string(formed);
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (namesMatch(formed, name) && (!best || name < *best)) best = std::string(name);
  }
  closedir(listing);
  return best;
}

std::optional<std::string> resolveDosPath(std::string_view path, bool lastMayBeMissing,
                                          ResolvedDirectories& found) {
  const DosPath split = splitDosPath(path);
  std::string formed = split.fromRoot ? "/" : "";
  std::string resolved = formed;
  for (std::size_t i = 0; i < split.components.size(); ++i) {
    const std::string_view component = split.components[i];
    const bool isLast = i + 1 == split.components.size();
    formed = join(formed, component);
    if (const auto known = found.find(formed); !isLast && known != found.end()) {
      resolved = known->second;
      continue;
    }
    const std::optional<std::string> name = findEntry(resolved.empty() ? "." : resolved, component);
    if (!name && !(isLast && lastMayBeMissing)) return std::nullopt;
    resolved = join(resolved, name ? *name : component);
    if (!isLast) found[formed] = resolved;
  }
  return resolved.empty() ? "." : resolved;
}

}  // namespace vorlux
