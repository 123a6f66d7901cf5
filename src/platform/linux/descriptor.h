// Open files on POSIX: a descriptor that closes itself, and the read and
// write loops that every POSIX file of the program uses.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace vorlux {

// Owns a descriptor and closes it when it goes. AT_FDCWD, the current
// directory, is a descriptor that nobody closes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Descriptor() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0 || fd_ == AT_FDCWD; }
  int release() { return std::exchange(fd_, -1); }
  // Closes it now, reporting what close reports.
  bool close() {
    const int fd = release();
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  int fd_ = -1;
};

// Which file an open file is, whatever its names.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

inline FileIdentity identityOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }

// The status of what `fd` refers to, for any descriptor (AT_FDCWD and
// O_PATH ones included).
bool statusOf(int fd, struct stat& status);

// Write all of `bytes`, from the current position or at `offset`; false
// with errno set when a write fails or takes nothing.
bool writeAll(int fd, std::string_view bytes);
bool writeAllAt(int fd, std::size_t offset, std::string_view bytes);

// What one read at `offset` gives, at most `buffer`'s size (fewer at the end
// of the file, none past it); false with errno set when the read fails.
bool readSomeAt(int fd, std::size_t offset, std::span<char> buffer, std::size_t& count);

// Up to `length` bytes from `offset` on, fewer at the end of the file.
bool readAt(int fd, std::size_t offset, std::size_t length, std::string& bytes);

}  // namespace vorlux
