// POSIX files. Opens never block (a FIFO without a writer would), and a path
// that is not found as spelled is looked up again the DOS way, without case.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_path.h"
#include "platform/native.h"

namespace vorlux {
namespace {

constexpr int readFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
constexpr int writeFlags = O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC;
constexpr mode_t newFileMode = 0666;  // narrowed by the umask

bool notFound(int error) { return error == ENOENT || error == ENOTDIR; }

class PosixFileSystem : public FileSystem {
 public:
  bool openForReading(std::string_view path, FileHandle& file) override {
    const int fd = openResolved(path, readFlags, false);
    if (fd < 0) return false;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      ::close(fd);
      return false;
    }
    file.id = fd;
    return true;
  }

  bool openForWriting(std::string_view path, FileHandle& file) override {
    file.id = openResolved(path, writeFlags, true);
    return file.id >= 0;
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

  bool write(FileHandle file, std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = ::write(file.id, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

  bool close(FileHandle file) override { return ::close(file.id) == 0; }

 private:
  int openResolved(std::string_view path, int flags, bool mayCreate) {
    const int fd = ::open(withSlashes(path).c_str(), flags);
    if (fd >= 0 || !notFound(errno)) return fd;
    const std::optional<std::string> resolved = resolveDosPath(path, mayCreate, found_);
    if (!resolved) return -1;
    return ::open(resolved->c_str(), mayCreate ? flags | O_CREAT : flags, newFileMode);
  }

  ResolvedDirectories found_;
};

}  // namespace

std::unique_ptr<FileSystem> nativeFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace vorlux
