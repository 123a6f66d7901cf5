// Console output as coloured segments on an 80-column text screen. Keeps the
// cursor column so that an item that would not fit on the rest of a line
// starts the next one, the way the DOS console this program was made for
// behaved. Output is collected until it is flushed.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/terminal.h"

namespace vorlux {

constexpr int consoleWidth = 80;

// A text written in one colour, placed as one item by the line-fitting rule.
struct Segment {
  int colour;
  std::string_view text;
};

// One line of an error message: its items in order.
using MessageLine = std::vector<std::string_view>;

struct Console {
  explicit Console(Terminal& sink);

  Terminal& terminal;
  const std::string_view lineEnd;
  ConsoleOutput pending;
  int column = 0;
  int colour = -1;  // none set yet
};

// Sets `foreground` on black, unless it is already the current colour.
void setConsoleColour(Console& console, int foreground);

// Writes `text` as one item: a line end first when it does not fit on the rest
// of a line that already holds something.
void writeItem(Console& console, std::string_view text);

void endLine(Console& console);

void writeSegments(Console& console, std::span<const Segment> segments, bool endsLine);

// Shows everything written so far.
void flushConsole(Console& console);

// Shows the rest and gives the terminal back its own colours; the last call
// of a run.
void finishConsole(Console& console);

}  // namespace vorlux
