#include "console/console.h"

namespace vorlux {

void setConsoleColour(Console& console, int foreground) {
  if (console.colour == foreground) return;
  console.terminal.setColour(foreground);
  console.colour = foreground;
}

void writeItem(Console& console, std::string_view text) {
  const auto length = static_cast<int>(text.size() % consoleWidth);
  if (console.column != 0 &&
      text.size() > static_cast<std::size_t>(consoleWidth - console.column)) {
    endLine(console);
  }
  console.terminal.write(text);
  // Past column 79 the cursor carries on at the start of the next line.
  console.column = (console.column + length) % consoleWidth;
}

void endLine(Console& console) {
  console.terminal.endLine();
  console.column = 0;
}

void writeSegments(Console& console, std::span<const Segment> segments, bool endsLine) {
  for (const Segment& segment : segments) {
    setConsoleColour(console, segment.colour);
    writeItem(console, segment.text);
  }
  if (endsLine) endLine(console);
}

}  // namespace vorlux
