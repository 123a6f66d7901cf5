// Where console output goes. The console layer decides colours, texts and
// line ends; a terminal only renders them (escape codes, console attributes
// or plain text when redirected).
#pragma once

#include <string_view>

namespace vorlux {

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Makes `foreground` (a PC palette number, 0-15) on black the current colour.
  virtual void setColour(int foreground) = 0;
  virtual void write(std::string_view text) = 0;
  virtual void endLine() = 0;
  // Makes everything written so far visible.
  virtual void flush() = 0;
  // Restores the terminal's own colours and flushes; the last call of a run.
  virtual void finish() = 0;
};

}  // namespace vorlux
