// What each OS supplies under the one file system and the one way into the
// replacement policy: how it opens an input and knows which file that is,
// and how it opens a target and acts on it. The editions' file system is
// written here once, and so is its input guard: the inputs a run opened are
// noted, so that no name reaches them for writing. The viewer's replacement
// (native_replacement.cpp) enters the policy over `nativeTarget`.
// The file system is freestanding-friendly: fixed storage, no heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/file_system.h"
#include "platform/input_guard.h"
#include "platform/native.h"
#include "platform/replacement.h"

namespace vorlux {

// `Os` is the OS's own class (file_system_<os>.cpp), with:
//   Identity: which file an open file is, whatever name reached it;
//   bool openInput(path, FileHandle&): opens an existing file read-only
//     without locking anyone out, never creating one and never blocking;
//   const Identity* identify(FileHandle): the file just opened, in storage
//     of the OS's own that lasts until the next call; null when it is no
//     regular file (a device, a directory) and must not be read;
//   readAt and close: as FileSystem's;
//   Replaced replace(path, const InputGuard<Identity>&, content): finds the
//     target as the editions spell paths and replaces it by replaceWhole
//     over the OS's primitives, which refuse a target the guard holds.
template <typename Os>
class NativeFileSystem : public FileSystem {
 public:
  bool openForReading(std::string_view path, FileHandle& file) override {
    if (!os_.openInput(path, file)) return false;
    // An input must not be read unguarded.
    const typename Os::Identity* identity = os_.identify(file);
    if (identity && inputs_.note(*identity)) return true;
    os_.close(file);
    return false;
  }

  bool readAt(FileHandle file, std::uint32_t offset, std::span<char> buffer,
              std::size_t& count) override {
    return os_.readAt(file, offset, buffer, count);
  }

  bool close(FileHandle file) override { return os_.close(file); }

  bool replaceFile(std::string_view path, std::string_view content) override {
    return succeeded(os_.replace(path, inputs_, content));
  }

 private:
  [[no_unique_address]] Os os_;
  InputGuard<typename Os::Identity> inputs_;
};

// The viewer's target: the primitives on the file at `path`, spelled as the
// OS spells it, which refuse what stands there when `check` does not allow
// it. Null, with `reason`, when the path leads to no place for a file. POSIX
// and Windows (the viewer is built for no other).
std::unique_ptr<ReplacementPrimitives> nativeTarget(const std::string& path,
                                                    const TargetCheck& check, std::string& reason);

}  // namespace vorlux
