#include "console/console.h"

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
  for (std::size_t i = 0; i < composed.colourCount; ++i) {
    ColourChange change = composed.colours[i];
    change.offset += start;
    // Only the first change can meet what the console holds already.
    if (i == 0 && change.foreground == console.colour) continue;
    if (i == 0 && console.colourCount > 0 &&
        console.colours[console.colourCount - 1].offset == change.offset) {
      console.colours[console.colourCount - 1] = change;
      continue;
    }
    console.colours[console.colourCount++] = change;
  }
  if (composed.colourCount > 0) console.colour = composed.colour;
  console.column = composed.column;
}

}  // namespace vorlux
