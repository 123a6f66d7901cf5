// Standard output on POSIX: SGR colour sequences on a terminal, plain text
// when redirected. Output is collected and written in few system calls.
#include <errno.h>
#include <unistd.h>

#include <string>

#include "platform/native.h"
#include "platform/palette.h"

namespace vorlux {
namespace {

class PosixTerminal : public Terminal {
 public:
  PosixTerminal() : coloured_(isatty(STDOUT_FILENO) == 1) { pending_.reserve(4096); }

  void setColour(int foreground) override {
    if (!coloured_) return;
    pending_ += "\x1b[" + std::to_string(sgrForeground[foreground & 15]) + ";40m";
    colourSet_ = true;
  }

  void write(std::string_view text) override { pending_ += text; }

  void endLine() override { pending_ += '\n'; }

  void flush() override {
    std::string_view unwritten = pending_;
    while (!unwritten.empty()) {
      const ssize_t written = ::write(STDOUT_FILENO, unwritten.data(), unwritten.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;  // nowhere to report it
      unwritten.remove_prefix(static_cast<std::size_t>(written));
    }
    pending_.clear();
  }

  void finish() override {
    if (colourSet_) pending_ += "\x1b[0m";
    flush();
  }

 private:
  const bool coloured_;
  bool colourSet_ = false;
  std::string pending_;
};

}  // namespace

std::unique_ptr<Terminal> nativeTerminal() { return std::make_unique<PosixTerminal>(); }

}  // namespace vorlux
