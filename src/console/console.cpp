#include "console/console.h"

namespace vorlux {

namespace {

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
  if (composed.text.size > console.text.room() ||
      composed.colourCount > Console::colourCapacity - console.colourCount) {
    flushConsole(console);
  }
  const std::size_t start = console.text.size;
  console.text.append(composed.text.view());
  console.column = composed.column;
  if (composed.colourCount == 0) return;
  // Only the first change can meet what the console holds already; the others
  // went through the same rule when they were composed.
  detail::addColour(console, start + composed.colours[0].offset, composed.colours[0].foreground);
  // Offsets count from the start of the composed text.
  for (std::size_t i = 1; i < composed.colourCount; ++i) {
    const ComposedText::Colour& change = composed.colours[i];
    console.colours[console.colourCount++] = {static_cast<std::uint16_t>(start + change.offset),
                                              change.foreground};
  }
  console.colour = composed.colours[composed.colourCount - 1].foreground;
}

}  // namespace vorlux
