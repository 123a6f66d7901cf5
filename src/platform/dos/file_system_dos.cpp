// DOS files over INT 21h. Paths are used as formed; DOS makes 8.3 names of
// them. Opens share the file with every other program (deny none), a device
// never counts as a file, and the display file is replaced by the common
// policy over the DOS primitives. An input is known by its canonical name
// (TRUENAME), so no spelling of a display path can reach it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/calls_dos.h"
#include "platform/dos/replacement_dos.h"
#include "platform/native.h"

namespace vorlux {
namespace {

class DosFileSystem final : public FileSystem {
 public:
  DosFileSystem() { inputs_.reserve(2); }

  bool openForReading(std::string_view path, FileHandle& file) override {
    const std::string name(path);
    std::uint16_t handle = 0;
    std::uint16_t error = 0;
    if (!dos::openHandle(dos::openReadDenyNone, name.c_str(), handle, error)) return false;
    // Reading CON would wait for the keyboard.
    if (dos::isDeviceHandle(handle)) {
      dos::closeHandle(handle);
      return false;
    }
    std::string canonical = dos::trueName(name);
    if (!canonical.empty() && !isInput(canonical)) inputs_.push_back(std::move(canonical));
    file.id = handle;
    return true;
  }

  bool read(FileHandle file, std::span<char> buffer, std::size_t& count) override {
    return dos::readHandle(static_cast<std::uint16_t>(file.id), buffer, count);
  }

  bool close(FileHandle file) override {
    return dos::closeHandle(static_cast<std::uint16_t>(file.id));
  }

  bool replaceFile(std::string_view path, std::string_view content) override {
    const std::string canonical = dos::trueName(std::string(path));
    const bool input = !canonical.empty() && isInput(canonical);
    return succeeded(replaceWhole(*dosPrimitives(path, input), content));
  }

 private:
  bool isInput(const std::string& canonical) const {
    for (const std::string& input : inputs_) {
      if (input == canonical) return true;
    }
    return false;
  }

  std::vector<std::string> inputs_;
};

}  // namespace

std::unique_ptr<FileSystem> nativeFileSystem() { return std::make_unique<DosFileSystem>(); }

}  // namespace vorlux
