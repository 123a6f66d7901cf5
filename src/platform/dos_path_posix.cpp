/*
 * Turns a DOS path into the spelling that exists on disk by walking it one component at a time and
 * listing the directory reached so far. `findDirectories` does the walk for `withDirectoriesFound`
 * and `resolve`, which differ in how they treat the last component. It starts from the longest
 * fitting entry of `directories_` and adds the directories it finds, even when a later component
 * then fails. `firstGuess` reads that list without touching the disk, so the path it returns may
 * not exist.
 */
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/native.h"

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

// The cast matters where char is signed: 0x81 would be -127 there and never count as high.
bool hasHighBytes(std::string_view text) {
  for (char byte : text) {
    if (static_cast<unsigned char>(byte) > 0x7F) return true;
  }
  return false;
}

// "" plus "host" stays the relative "host", and "/" plus "A" becomes "/A", not "//A".
void append(std::string& path, std::string_view name) {
  if (!path.empty() && path != "/") path += '/';
  path += name;
}

// The UTF-8 text a name with CP437 letters may be stored as; empty when the
// name is plain ASCII.
std::string utf8Spelling(std::string_view formed) {
  return hasHighBytes(formed) ? cp437ToUtf8(formed) : std::string();
}

// `utf8` is passed in so that a whole listing converts the name once; empty means there is no
// second spelling to compare.
bool matches(std::string_view formed, std::string_view utf8, std::string_view entry) {
  return equalIgnoringAsciiCase(formed, entry) ||
         (!utf8.empty() && equalIgnoringAsciiCase(utf8, entry));
}

// POSIX cannot open an empty path, yet a relative walk starts with one so that results read
// "host", not "./host".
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
  return posix;
}

// The component at or after `position`, which is left at its end; empty when
// no component is left.
std::string_view nextComponent(std::string_view path, std::size_t& position) {
  while (position < path.size() && isSeparator(path[position])) ++position;
  const std::size_t start = position;
  while (position < path.size() && !isSeparator(path[position])) ++position;
  return path.substr(start, position - start);
}

}  // namespace

bool namesMatch(std::string_view formed, std::string_view entry) {
  return matches(formed, utf8Spelling(formed), entry);
}

const DosPathResolver::Directory* DosPathResolver::longestFound(std::string_view path) const {
  const Directory* longest = nullptr;
  for (const Directory& directory : directories_) {
    const std::size_t length = directory.formed.size();
    // The size test guards `path[length]`, and the separator test keeps "HOST" from serving
    // "HOST2\X". The comparison is by exact bytes, so "host\X" does not use an entry formed as
    // "HOST".
    if (path.size() > length && isSeparator(path[length]) && path.starts_with(directory.formed) &&
        (longest == nullptr || length > longest->formed.size())) {
      longest = &directory;
    }
  }
  return longest;
}

std::string DosPathResolver::firstGuess(std::string_view path) const {
  const Directory* known = longestFound(path);
  if (known == nullptr) return orCurrentDirectory(withSlashes(path));
  // The rest begins with its separator, so none is added: with "HOST" found as "host",
  // "HOST\DISPLAY\X" gives "host/DISPLAY/X".
  return known->onDisk + withSlashes(path.substr(known->formed.size()));
}

bool DosPathResolver::findDirectories(std::string_view path, std::string& found,
                                      std::string_view& last) {
  const Directory* known = longestFound(path);
  std::size_t position = 0;
  if (known != nullptr) {
    position = known->formed.size();
    // Copied before the loop, because `push_back` may move the entries and leave `known` dangling.
    found = known->onDisk;
  } else {
    found = !path.empty() && isSeparator(path.front()) ? "/" : "";
  }
  std::string_view component = nextComponent(path, position);
  for (;;) {
    // Looks one component ahead to tell a directory from the last name. For "HOST\DISPLAY\X", HOST
    // and DISPLAY are looked up and X is left in `last`; a trailing separator adds no component.
    std::size_t next = position;
    const std::string_view after = nextComponent(path, next);
    if (after.empty()) break;
    const std::optional<std::string> name = findEntry(orCurrentDirectory(found), component);
    if (!name) return false;
    append(found, *name);
    // The key ends right after the component, without a separator, which is what `longestFound`
    // relies on.
    directories_.push_back({std::string(path.substr(0, position)), found});
    component = after;
    position = next;
  }
  last = component;
  return true;
}

std::optional<std::string> DosPathResolver::withDirectoriesFound(std::string_view path) {
  std::string found;
  std::string_view last;
  if (!findDirectories(path, found, last)) return std::nullopt;
  // `last` is empty for "", for a bare root, and for "HOST\" once "HOST" is in the list; `found`
  // is then already the answer.
  if (!last.empty()) append(found, last);
  return orCurrentDirectory(std::move(found));
}

std::optional<std::string> DosPathResolver::resolve(std::string_view path, bool lastMayBeMissing) {
  std::string found;
  std::string_view last;
  if (!findDirectories(path, found, last)) return std::nullopt;
  if (!last.empty()) {
    const std::optional<std::string> name = findEntry(orCurrentDirectory(found), last);
    if (!name && !lastMayBeMissing) return std::nullopt;
    append(found, name ? *name : last);
  }
  return orCurrentDirectory(std::move(found));
}

// Lists the directory with Linux's getdents64 into a buffer on the stack: a
// listing costs an open, a read or two and a close, and allocates nothing.
std::optional<std::string> DosPathResolver::findEntry(const std::string& directory,
                                                      std::string_view formed) {
  // Listing needs read permission on the directory. O_DIRECTORY makes a plain file in the middle
  // of a path fail here.
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const std::string utf8 = utf8Spelling(formed);
  // Most entries differ from the name in their first letter already.
  const char initial = asciiLower(formed.front());
  // A leading CP437 letter has another first byte in UTF-8, 0x81 against 0xC3 for instance, so
  // both must pass the quick test.
  const char utf8Initial = utf8.empty() ? initial : asciiLower(utf8.front());
  std::optional<std::string> best;
  alignas(dirent64) char listing[8192];
  ssize_t listed;
  while ((listed = getdents64(fd, listing, sizeof listing)) > 0) {
    for (ssize_t offset = 0; offset < listed;) {
      const auto* entry = reinterpret_cast<const dirent64*>(listing + offset);
      // Records vary in length, so the step comes from the record itself, and it is taken before
      // any `continue`.
      offset += entry->d_reclen;
      const char entryInitial = asciiLower(entry->d_name[0]);
      if (entryInitial != initial && entryInitial != utf8Initial) continue;
      const std::string_view name = entry->d_name;
      // An exact spelling ends the search at once; a looser match has to wait, as the exact one
      // may still follow.
      if (name == formed) {
        ::close(fd);
        return std::string(name);
      }
      // `best` owns a copy, since the next read overwrites `listing`. Byte order puts "Display"
      // before "display", whatever order the directory lists them in.
      if (matches(formed, utf8, name) && (!best || name < *best)) best = name;
    }
  }
  ::close(fd);
  return best;
}

// A fresh resolver knows no directories, so each call looks up the whole path on disk.
std::optional<std::string> findDosStyleName(std::string_view name) {
  DosPathResolver resolver;
  return resolver.resolve(name, false);
}

}  // namespace vorlux
