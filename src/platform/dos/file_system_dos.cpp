// DOS files over INT 21h. Paths are used as formed; DOS makes 8.3 names of
// them. Opens share the file with every other program (deny none), a device
// never counts as a file, and the display file is replaced by the common
// policy over the DOS primitives. An input is known by its canonical name
// (TRUENAME), so no spelling of a display path can reach it. Everything is
// kept in static storage, sized for DOS paths: no heap.
#include <cstdint>
#include <new>
#include <string_view>

#include "platform/dos/calls_dos.h"
#include "platform/dos/replacement_dos.h"
#include "platform/native.h"
#include "platform/native_file_system.h"

namespace vorlux {
namespace {

// The names a call of the file system forms, kept off the small stack: no
// call runs inside another.
DosName pathName;
CanonicalName canonicalName;

// `path` as DOS takes it, if DOS can use a path that long.
bool dosNameOf(std::string_view path, DosName& name) {
  name.clear();
  return name.append(path);
}

class DosFiles {
 public:
  using Identity = CanonicalName;

  bool openInput(std::string_view path, FileHandle& file) {
    std::uint16_t handle = 0;
    std::uint16_t error = 0;
    if (!dosNameOf(path, pathName) ||
        !dos::openHandle(dos::openReadDenyNone, pathName.text, handle, error)) {
      return false;
    }
    file.id = handle;
    return true;
  }

  // The file openInput has just opened, under the name it left in
  // `pathName`. Reading CON would wait for the keyboard. An input that
  // cannot be known by its canonical name could be written by another name.
  const Identity* identify(FileHandle file) {
    if (dos::isDeviceHandle(static_cast<std::uint16_t>(file.id)) ||
        !dos::trueName(pathName, canonicalName)) {
      return nullptr;
    }
    return &canonicalName;
  }

  bool readAt(FileHandle file, std::uint32_t offset, std::span<char> buffer, std::size_t& count) {
    const auto handle = static_cast<std::uint16_t>(file.id);
    std::uint32_t position = 0;
    return dos::seekTo(handle, offset, 0, position) && dos::readHandle(handle, buffer, count);
  }

  bool close(FileHandle file) { return dos::closeHandle(static_cast<std::uint16_t>(file.id)); }

  Replaced replace(std::string_view path, const InputGuard<Identity>& inputs,
                   std::string_view content) {
    if (!dosNameOf(path, pathName)) return Replaced::failed;
    const bool input = dos::trueName(pathName, canonicalName) && inputs.guards(canonicalName);
    return replaceDosFile(pathName, input, content);
  }
};

// The one file system of the process lives in static storage, so that
// nativeFileSystem's owner needs no heap to make it or to let it go.
class DosFileSystem final : public NativeFileSystem<DosFiles> {
 public:
  static void* operator new(std::size_t) { return storage_; }
  static void operator delete(void*) {}

 private:
  alignas(4) static char storage_[];
};

alignas(4) char DosFileSystem::storage_[sizeof(DosFileSystem)];

}  // namespace

std::unique_ptr<FileSystem> nativeFileSystem() { return std::make_unique<DosFileSystem>(); }

}  // namespace vorlux
