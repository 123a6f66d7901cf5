/*
 * Passes collected output to the terminal and replays text composed at compile time, byte by byte.
 */
#include "console/console.h"

namespace vorlux {

namespace {

// The current colour and column stay, so more text in the same colour records no new change.
void clearPending(Console& console) {
  console.text.size = 0;
  console.colourCount = 0;
}

}  // namespace

void flushConsole(Console& console) {
  console.terminal->show(console.pending());
  clearPending(console);
}

void finishConsole(Console& console) {
  console.terminal->finish(console.pending());
  clearPending(console);
}

void writeComposed(Console& console, const ComposedText& composed) {
  std::size_t change = 0;
  for (std::size_t at = 0; at < composed.text.size; ++at) {
    if (change < composed.colourCount && composed.colours[change].offset == at) {
      setConsoleColour(console, composed.colours[change++].foreground);
    }
    addComposedByte(console, composed.text.bytes[at]);
  }
  // Set outright, since addComposedByte leaves the column alone.
  console.column = composed.column;
}

void addComposedByte(Console& console, const char& byte) {
  detail::addText(console, byte == '\n' ? console.lineEnd : std::string_view(&byte, 1));
}

}  // namespace vorlux
