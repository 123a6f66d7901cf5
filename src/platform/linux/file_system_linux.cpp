// The editions' POSIX files. Every path is walked from open directories (see
// path_walk.h) and what is found there is what is used; opens never block (a
// FIFO without a writer would). A file is replaced by the common policy over
// the POSIX primitives; the file system itself is the common one.
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/linux/descriptor.h"
#include "platform/linux/path_walk.h"
#include "platform/linux/replacement_linux.h"
#include "platform/native.h"
#include "platform/native_file_system.h"

namespace vorlux {
namespace {

class LinuxFiles {
 public:
  using Identity = FileIdentity;

  bool openInput(std::string_view path, FileHandle& file) {
    Descriptor opened = walker_.openForReading(path, Spelling::dos, Opening::neverBlocks);
    if (!opened.valid()) return false;
    file.id = opened.release();
    return true;
  }

  const Identity* identify(FileHandle file) {
    struct stat status;
    if (!statusOf(file.id, status) || !S_ISREG(status.st_mode)) return nullptr;
    opened_ = identityOf(status);
    return &opened_;
  }

  bool readAt(FileHandle file, std::uint32_t offset, std::span<char> buffer, std::size_t& count) {
    return readSomeAt(file.id, offset, buffer, count);
  }

  bool close(FileHandle file) { return ::close(file.id) == 0; }

  Replaced replace(std::string_view path, const InputGuard<Identity>& inputs,
                   std::string_view content) {
    std::optional<Place> place = walker_.findForWriting(path, Spelling::dos);
    if (!place) return Replaced::failed;
    return replaceWhole(*linuxPrimitives(std::move(*place), inputs), content);
  }

 private:
  PathWalker walker_;
  Identity opened_;
};

}  // namespace

std::unique_ptr<FileSystem> nativeFileSystem() {
  return std::make_unique<NativeFileSystem<LinuxFiles>>();
}

}  // namespace vorlux
