// The editions' POSIX files. Every path is walked from open directories (see
// path_walk.h) and what is found there is what is used; opens never block (a
// FIFO without a writer would). A file is replaced by the common policy over
// the POSIX primitives.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/input_guard.h"
#include "platform/native.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/path_walk.h"
#include "platform/posix/replacement_posix.h"

namespace vorlux {
namespace {

class PosixFileSystem : public FileSystem {
 public:
  bool openForReading(std::string_view path, FileHandle& file) override {
    Descriptor opened = walker_.openForReading(path, Spelling::dos, Opening::neverBlocks);
    struct stat status;
    // The type is read from the open descriptor, not from the path, so the file checked is the
    // file used. The open does not wait on a FIFO, which therefore gets this far and is turned
    // away here.
    if (!opened.valid() || !statusOf(opened.get(), status) || !S_ISREG(status.st_mode)) {
      return false;
    }
    // The identity must be noted before the handle is given out, since replaceFile passes these
    // identities on to refuse writing over an input.
    if (!inputs_.note(identityOf(status))) return false;
    file.id = opened.release();
    return true;
  }

  bool readAt(FileHandle file, std::uint32_t offset, std::span<char> buffer,
              std::size_t& count) override {
    ssize_t got;
    do {
      got = ::pread(file.id, buffer.data(), buffer.size(), static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    if (got < 0) return false;
    count = static_cast<std::size_t>(got);
    return true;
  }

  bool close(FileHandle file) override { return ::close(file.id) == 0; }

  bool replaceFile(std::string_view path, std::string_view content) override {
    std::optional<Place> place = walker_.findForWriting(path, Spelling::dos);
    if (!place) return false;
    return succeeded(replaceWhole(*posixPrimitives(std::move(*place), inputs_), content));
  }

 private:
  PathWalker walker_;
  InputGuard<FileIdentity> inputs_;
};

}  // namespace

std::unique_ptr<FileSystem> nativeFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace vorlux
