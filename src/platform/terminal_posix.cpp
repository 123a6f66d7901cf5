// Standard output on POSIX: SGR colour sequences on a terminal, plain text
// when redirected. Each show is one write.
#include <errno.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/native.h"
#include "platform/palette.h"

namespace vorlux {
namespace {

constexpr std::string_view resetColours = "\x1b[0m";

void writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nowhere to report it
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The text with an SGR sequence where each colour starts.
std::string withSgr(const ConsoleOutput& output) {
  std::string text;
  text.reserve(output.text.size() + 8 * output.colours.size());
  std::size_t shown = 0;
  for (const ConsoleOutput::ColourChange& change : output.colours) {
    text.append(output.text, shown, change.offset - shown);
    text += "\x1b[";
    text += std::to_string(sgrForeground[change.foreground & 15]);
    text += ";40m";
    shown = change.offset;
  }
  text.append(output.text, shown);
  return text;
}

class PosixTerminal : public Terminal {
 public:
  std::string_view lineEnd() const override { return "\n"; }

  void show(const ConsoleOutput& output) override {
    if (!coloured_) return writeAll(output.text);
    if (!output.colours.empty()) colourSet_ = true;
    writeAll(withSgr(output));
  }

  void finish(const ConsoleOutput& output) override {
    show(output);
    if (colourSet_) writeAll(resetColours);
  }

 private:
  const bool coloured_ = isatty(STDOUT_FILENO) == 1;
  bool colourSet_ = false;
};

}  // namespace

std::unique_ptr<Terminal> nativeTerminal() { return std::make_unique<PosixTerminal>(); }

}  // namespace vorlux
