// Where console output goes. The console layer decides colours, texts and
// line ends and collects them; a terminal only renders them (escape codes,
// console attributes, or plain text when redirected).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vorlux {

// Console output waiting to be shown: its bytes, each line ended with the
// terminal's line end, and where each colour starts. Text before the first
// change is in the colour last shown.
struct ConsoleOutput {
  // Kept small: a run's pending output holds dozens of them.
  struct ColourChange {
    std::uint16_t offset;     // into `text`, which is never longer than a console's buffer
    std::uint8_t foreground;  // a PC palette number, 0-15, on black
  };

  std::string_view text;
  std::span<const ColourChange> colours;
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // "\n", or CR LF where the system ends a console line so.
  virtual std::string_view lineEnd() const = 0;
  // Shows `output`; all of it is visible when this returns.
  virtual void show(const ConsoleOutput& output) = 0;
  // Shows the last output of a run, then gives the terminal back its own
  // colours.
  virtual void finish(const ConsoleOutput& output) = 0;
};

}  // namespace vorlux
