// Standard output on POSIX: SGR colour sequences on a terminal, plain text
// when redirected. A show is one write unless its coloured form outgrows the
// buffer it is composed in.
#include <unistd.h>

#include <array>
#include <string_view>

#include "base/fixed_text.h"
#include "base/palette.h"
#include "platform/native.h"
#include "platform/linux/descriptor.h"

namespace vorlux {
namespace {

constexpr std::string_view resetColours = "\x1b[0m";

// There is nowhere to report a write to standard output that fails.
void writeOut(std::string_view bytes) { writeAll(STDOUT_FILENO, bytes); }

// "\x1b[97;40m": palette colour `foreground` on black.
using SgrSequence = FixedText<8>;

constexpr std::array<SgrSequence, 16> sgrSequences = [] {
  std::array<SgrSequence, 16> sequences{};
  for (std::size_t colour = 0; colour < sequences.size(); ++colour) {
    const int code = sgrForeground[colour];
    const char digits[] = {static_cast<char>('0' + code / 10), static_cast<char>('0' + code % 10)};
    sequences[colour].append("\x1b[").append({digits, 2}).append(";40m");
  }
  return sequences;
}();

// Collects the coloured form and writes it whenever the buffer is full.
class SgrWriter {
 public:
  void add(std::string_view bytes) {
    if (bytes.size() > buffer_.room()) flush();
    if (bytes.size() > buffer_.room()) return writeOut(bytes);
    buffer_.append(bytes);
  }

  void flush() {
    writeOut(buffer_.view());
    buffer_.size = 0;
  }

 private:
  FixedText<4096> buffer_;
};

class LinuxTerminal : public Terminal {
 public:
  std::string_view lineEnd() const override { return "\n"; }

  void show(const ConsoleOutput& output) override {
    if (!coloured_) return writeOut(output.text);
    if (!output.colours.empty()) colourSet_ = true;
    SgrWriter writer;
    std::size_t shown = 0;
    for (const ConsoleOutput::ColourChange& change : output.colours) {
      writer.add(output.text.substr(shown, change.offset - shown));
      writer.add(sgrSequences[change.foreground & 15].view());
      shown = change.offset;
    }
    writer.add(output.text.substr(shown));
    writer.flush();
  }

  void finish(const ConsoleOutput& output) override {
    show(output);
    if (colourSet_) writeOut(resetColours);
  }

 private:
  const bool coloured_ = isatty(STDOUT_FILENO) == 1;
  bool colourSet_ = false;
};

}  // namespace

Terminal& nativeTerminal() {
  static LinuxTerminal terminal;
  return terminal;
}

}  // namespace vorlux
