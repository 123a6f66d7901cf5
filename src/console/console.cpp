#include "console/console.h"

#include <algorithm>

namespace vorlux {

void flushConsole(Console& console) {
  console.terminal->show(console.pending());
  console.text.size = 0;
  console.colourCount = 0;
}

void finishConsole(Console& console) {
  console.terminal->finish(console.pending());
  console.text.size = 0;
  console.colourCount = 0;
}

void writeComposed(Console& console, const ComposedText& composed) {
  if (composed.text.size > console.text.room() ||
      composed.colourCount > Console::colourCapacity - console.colourCount) {
    flushConsole(console);
  }
  const std::size_t start = console.text.size;
  console.text.append(composed.text.view());
  std::size_t first = 0;
  // Only the first change can meet what the console holds already.
  if (composed.colourCount > 0) {
    const ColourChange& change = composed.colours[0];
    if (change.foreground == console.colour) {
      first = 1;
    } else if (console.colourCount > 0 &&
               console.colours[console.colourCount - 1].offset == start + change.offset) {
      --console.colourCount;
    }
  }
  ColourChange* const added = console.colours.data() + console.colourCount;
  std::copy(composed.colours.begin() + first, composed.colours.begin() + composed.colourCount,
            added);
  console.colourCount += composed.colourCount - first;
  if (start > 0) {
    for (ColourChange* change = added; change != console.colours.data() + console.colourCount;
         ++change) {
      change->offset += start;
    }
  }
  if (composed.colourCount > 0) console.colour = composed.colour;
  console.column = composed.column;
}

}  // namespace vorlux
