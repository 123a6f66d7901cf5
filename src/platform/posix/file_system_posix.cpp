// POSIX files. Opens never block (a FIFO without a writer would), and a path
// that is not found as spelled is looked up again the DOS way, without case.
// A file is replaced by the common policy over the POSIX primitives.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/native.h"
#include "platform/posix/dos_path.h"
#include "platform/posix/replacement_posix.h"

namespace vorlux {
namespace {

constexpr int readFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;

bool notFound(int error) { return error == ENOENT || error == ENOTDIR; }

struct Identity {
  dev_t device;
  ino_t inode;
  bool operator==(const Identity&) const = default;
};

Identity identityOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }

class PosixFileSystem : public FileSystem {
 public:
  // A run reads two files, one of them twice.
  PosixFileSystem() { inputs_.reserve(2); }

  bool openForReading(std::string_view path, FileHandle& file) override {
    const int fd = openFound(path);
    if (fd < 0) return false;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      ::close(fd);
      return false;
    }
    if (!isInput(status)) inputs_.push_back(identityOf(status));
    file.id = fd;
    return true;
  }

  bool read(FileHandle file, std::span<char> buffer, std::size_t& count) override {
    ssize_t got;
    do {
      got = ::read(file.id, buffer.data(), buffer.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) return false;
    count = static_cast<std::size_t>(got);
    return true;
  }

  bool close(FileHandle file) override { return ::close(file.id) == 0; }

  bool replaceFile(std::string_view path, std::string_view content) override {
    const std::optional<Target> target = findForWriting(path);
    if (!target) return false;
    const bool input = target->exists && isInput(target->status);
    return succeeded(replaceWhole(*posixPrimitives(*target, input), content));
  }

 private:
  int openFound(std::string_view path) {
    const int fd = ::open(resolver_.firstGuess(path).data(), readFlags);
    if (fd >= 0 || !notFound(errno)) return fd;
    const std::optional<std::string_view> found = resolver_.resolve(path, false);
    if (!found) return -1;
    return ::open(found->data(), readFlags);
  }

  std::optional<Target> findForWriting(std::string_view path) {
    std::optional<Target> guessed = followLinks(std::string(resolver_.firstGuess(path)));
    if (guessed && guessed->exists) return guessed;
    const std::optional<std::string_view> found = resolver_.resolve(path, true);
    if (!found) return std::nullopt;
    return followLinks(std::string(*found));
  }

  bool isInput(const struct stat& status) const {
    for (const Identity& input : inputs_) {
      if (input == identityOf(status)) return true;
    }
    return false;
  }

  DosPathResolver resolver_;
  std::vector<Identity> inputs_;
};

}  // namespace

std::unique_ptr<FileSystem> nativeFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace vorlux
