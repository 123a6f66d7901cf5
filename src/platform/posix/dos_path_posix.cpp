// Finding DOS-style paths on POSIX: each component matched without case in
// its directory's listing, which Linux's getdents64 reads into the resolver's
// own buffer.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/cp437.h"
#include "platform/native.h"
#include "platform/posix/dos_path.h"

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
  return std::any_of(text.begin(), text.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) > 0x7F; });
}

// No entry name is longer, so neither is a name worth converting.
using Utf8Name = FixedText<3 * NAME_MAX>;

// The UTF-8 text a name with CP437 letters may be stored as; empty when the
// name is plain ASCII.
Utf8Name utf8Spelling(std::string_view formed) {
  Utf8Name utf8;
  if (hasHighBytes(formed) && formed.size() <= NAME_MAX) {
    for (char byte : formed) appendUtf8(utf8, cp437ToUnicode(static_cast<unsigned char>(byte)));
  }
  return utf8;
}

bool matches(std::string_view formed, std::string_view utf8, std::string_view entry) {
  return equalIgnoringAsciiCase(formed, entry) ||
         (!utf8.empty() && equalIgnoringAsciiCase(utf8, entry));
}

// The component at or after `position`, which is left at its end; empty when
// no component is left.
std::string_view nextComponent(std::string_view path, std::size_t& position) {
  while (position < path.size() && isSeparator(path[position])) ++position;
  const std::size_t start = position;
  while (position < path.size() && !isSeparator(path[position])) ++position;
  return path.substr(start, position - start);
}

void appendName(PosixPath& path, std::string_view name) {
  if (path.size > 0 && path.view() != "/") path.push_back('/');
  path.append(name);
}

// `path` as the system takes it: "." when empty, NUL-terminated; nothing
// when it is too long to open.
std::optional<std::string_view> terminated(PosixPath& path) {
  if (path.size == 0) path.append(".");
  if (path.size >= PATH_MAX) return std::nullopt;
  path.bytes[path.size] = '\0';
  return path.view();
}

}  // namespace

bool namesMatch(std::string_view formed, std::string_view entry) {
  return matches(formed, utf8Spelling(formed).view(), entry);
}

std::size_t DosPathResolver::knownComponents(std::string_view path) const {
  const std::string_view formed = formed_.view();
  const std::size_t common = static_cast<std::size_t>(
      std::mismatch(path.begin(), path.end(), formed.begin(), formed.end()).first - path.begin());
  std::size_t known = 0;
  while (known < componentCount_) {
    const std::size_t end = components_[known].formedEnd;
    if (end > common || (end < path.size() && !isSeparator(path[end]))) break;
    ++known;
  }
  return known;
}

std::string_view DosPathResolver::firstGuess(std::string_view path) {
  const std::size_t known = knownComponents(path);
  guess_.size = 0;
  std::size_t rest = 0;
  if (known > 0) {
    guess_.append(found_.view().substr(0, components_[known - 1].diskEnd));
    rest = components_[known - 1].formedEnd;
  }
  const std::size_t start = guess_.size;
  guess_.append(path.substr(rest));
  std::replace(guess_.bytes.begin() + start, guess_.bytes.begin() + guess_.size, '\\', '/');
  return terminated(guess_).value_or("");
}

std::optional<std::string_view> DosPathResolver::resolve(std::string_view path,
                                                         bool lastMayBeMissing) {
  if (path.size() >= PATH_MAX) return std::nullopt;
  const std::size_t known = knownComponents(path);
  std::size_t position = 0;
  found_.size = 0;
  if (known > 0) {
    found_.size = components_[known - 1].diskEnd;
    position = components_[known - 1].formedEnd;
  } else if (!path.empty() && isSeparator(path.front())) {
    found_.append("/");
  }
  componentCount_ = known;
  formed_.size = 0;
  formed_.append(path);
  for (std::string_view component = nextComponent(path, position); !component.empty();
       component = nextComponent(path, position)) {
    std::size_t after = position;
    const bool last = nextComponent(path, after).empty();
    const bool inCurrentDirectory = found_.size == 0;
    const std::optional<std::string_view> directory = terminated(found_);
    if (!directory) return std::nullopt;
    const char* const entry = findEntry(*directory, component);
    if (inCurrentDirectory) found_.size = 0;
    if (entry == nullptr) {
      if (!last || !lastMayBeMissing) return std::nullopt;
      appendName(found_, component);
      break;
    }
    appendName(found_, entry);
    if (componentCount_ < components_.size())
      components_[componentCount_++] = {position, found_.size};
  }
  return terminated(found_);
}

void DosPathResolver::searchEntries(std::string_view entries, std::string_view formed,
                                    std::string_view utf8, bool& exact) {
  // Most entries differ from the name in their first letter already.
  const char initial = asciiLower(formed.front());
  const char utf8Initial = utf8.empty() ? initial : asciiLower(utf8.front());
  for (std::size_t offset = 0; offset < entries.size() && !exact;) {
    const auto* entry = reinterpret_cast<const dirent64*>(entries.data() + offset);
    offset += entry->d_reclen;
    const char entryInitial = asciiLower(entry->d_name[0]);
    if (entryInitial != initial && entryInitial != utf8Initial) continue;
    const std::string_view name = entry->d_name;
    exact = name == formed;
    if (exact ||
        (matches(formed, utf8, name) && (entryName_.size == 0 || name < entryName_.view()))) {
      entryName_.size = 0;
      entryName_.append(name);
    }
  }
}

// Lists the directory with Linux's getdents64 into a buffer of its own: a
// listing costs an open, a read or two and a close. The listing is kept when
// it fits, so the next name looked up in the same directory costs nothing.
const char* DosPathResolver::findEntry(std::string_view directory, std::string_view formed) {
  const Utf8Name utf8 = utf8Spelling(formed);
  entryName_.size = 0;
  bool exact = false;
  if (listingKept_ && listed_.view() == directory) {
    searchEntries({listing_.data(), listingSize_}, formed, utf8.view(), exact);
  } else {
    listingKept_ = false;
    const int fd = ::open(directory.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    bool fits = true;
    listingSize_ = 0;
    for (;;) {
      char* const into = listing_.data() + listingSize_;
      const ssize_t listed = getdents64(fd, into, listing_.size() - listingSize_);
      if (listed == 0) break;
      if (listed < 0 && errno == EINVAL && listingSize_ > 0) {
        // The rest does not fit beside what is here: go on without keeping it.
        fits = false;
        listingSize_ = 0;
        continue;
      }
      if (listed < 0) {
        fits = false;
        break;
      }
      searchEntries({into, static_cast<std::size_t>(listed)}, formed, utf8.view(), exact);
      listingSize_ += static_cast<std::size_t>(listed);
    }
    ::close(fd);
    if (fits) {
      listingKept_ = true;
      listed_.size = 0;
      listed_.append(directory);
    }
  }
  if (entryName_.size == 0) return nullptr;
  entryName_.bytes[entryName_.size] = '\0';
  return entryName_.bytes.data();
}

std::optional<std::string> findDosStyleName(std::string_view name) {
  DosPathResolver resolver;
  const std::optional<std::string_view> found = resolver.resolve(name, false);
  if (!found) return std::nullopt;
  return std::string(*found);
}

}  // namespace vorlux
