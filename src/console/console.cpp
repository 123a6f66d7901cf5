#include "console/console.h"

#include <algorithm>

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
  ColourChange* const added = console.colours.data() + console.colourCount;
  std::copy(composed.colours.begin() + 1, composed.colours.begin() + composed.colourCount, added);
  console.colourCount += composed.colourCount - 1;
  // Offsets count from the start of the composed text, which is usually the
  // start of the console's too.
  if (start > 0) {
    for (ColourChange* change = added; change != console.colours.data() + console.colourCount;
         ++change) {
      change->offset += start;
    }
  }
  console.colour = composed.colours[composed.colourCount - 1].foreground;
}

}  // namespace vorlux
