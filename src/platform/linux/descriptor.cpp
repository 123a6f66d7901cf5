// The read and write loops of POSIX files: a signal may cut a call short,
// and a call may take part of what it is given.
#include "platform/linux/descriptor.h"

#include <errno.h>

#include <optional>

namespace vorlux {

bool statusOf(int fd, struct stat& status) { return fstatat(fd, "", &status, AT_EMPTY_PATH) == 0; }

namespace {

// Writes all of `bytes` at `offset`, or from the current position when there
// is none (a pipe or a terminal has no offsets).
bool writeFrom(int fd, std::optional<std::size_t> offset, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written =
        offset ? pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(*offset))
               : ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
    if (offset) *offset += static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

bool writeAll(int fd, std::string_view bytes) { return writeFrom(fd, std::nullopt, bytes); }

bool writeAllAt(int fd, std::size_t offset, std::string_view bytes) {
  return writeFrom(fd, offset, bytes);
}

bool readSomeAt(int fd, std::size_t offset, std::span<char> buffer, std::size_t& count) {
  ssize_t got;
  do {
    got = pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  if (got < 0) return false;
  count = static_cast<std::size_t>(got);
  return true;
}

bool readAt(int fd, std::size_t offset, std::size_t length, std::string& bytes) {
  bytes.resize(length);
  std::size_t got = 0;
  while (got < length) {
    std::size_t count = 0;
    if (!readSomeAt(fd, offset + got, std::span(bytes).subspan(got), count)) return false;
    if (count == 0) break;
    got += count;
  }
  bytes.resize(got);
  return true;
}

}  // namespace vorlux
