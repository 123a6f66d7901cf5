#include "console/console.h"

namespace vorlux {

// Room for a usual run's report, so that collecting it rarely reallocates.
Console::Console(Terminal& sink) : terminal(sink), lineEnd(sink.lineEnd()) {
  pending.text.reserve(1024);
  pending.colours.reserve(64);
}

void setConsoleColour(Console& console, int foreground) {
  if (console.colour == foreground) return;
  std::vector<ConsoleOutput::ColourChange>& colours = console.pending.colours;
  const std::size_t offset = console.pending.text.size();
  // A colour that no text was written in is never shown.
  if (!colours.empty() && colours.back().offset == offset) {
    colours.back().foreground = foreground;
  } else {
    colours.push_back({offset, foreground});
  }
  console.colour = foreground;
}

void writeItem(Console& console, std::string_view text) {
  const auto length = static_cast<int>(text.size() % consoleWidth);
  if (console.column != 0 &&
      text.size() > static_cast<std::size_t>(consoleWidth - console.column)) {
    endLine(console);
  }
  console.pending.text += text;
  // Past column 79 the cursor carries on at the start of the next line.
  console.column = (console.column + length) % consoleWidth;
}

void endLine(Console& console) {
  console.pending.text += console.lineEnd;
  console.column = 0;
}

void writeSegments(Console& console, std::span<const Segment> segments, bool endsLine) {
  for (const Segment& segment : segments) {
    setConsoleColour(console, segment.colour);
    writeItem(console, segment.text);
  }
  if (endsLine) endLine(console);
}

void flushConsole(Console& console) {
  console.terminal.show(console.pending);
  console.pending.text.clear();
  console.pending.colours.clear();
}

void finishConsole(Console& console) {
  console.terminal.finish(console.pending);
  console.pending.text.clear();
  console.pending.colours.clear();
}

}  // namespace vorlux
