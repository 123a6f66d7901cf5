// Console output as coloured segments on an 80-column text screen. Keeps the
// cursor column so that an item that would not fit on the rest of a line
// starts the next one, the way the DOS console this program was made for
// behaved. Output is collected until it is flushed. The same code composes
// constant text (the banner) when the program is compiled.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/fixed_text.h"
#include "base/limits.h"
#include "platform/terminal.h"

namespace vorlux {

constexpr int consoleWidth = 80;

// A text written in one colour, placed as one item by the line-fitting rule.
struct Segment {
  std::uint8_t colour;  // 0-15, the PC's text colours
  std::string_view text;
};

// An error message: the items of its first line in order (an item left
// empty writes nothing), and its second line, one item.
struct Message {
  std::array<std::string_view, 3> first;
  std::string_view second;
};

using ColourChange = ConsoleOutput::ColourChange;

struct Console {
  // Room for a usual run's report up to the progress line, which is shown
  // before the screen is written; more is shown as it comes. Enough for the
  // banner, which is composed through a console.
  static constexpr std::size_t textCapacity = consoleTextLimit;
  static constexpr std::size_t colourCapacity = 48;

  explicit Console(Terminal& sink) : terminal(&sink), lineEnd(sink.lineEnd()) {}
  // Composes text at compile time: nothing is shown, and everything must fit.
  constexpr explicit Console(std::string_view composedLineEnd) : lineEnd(composedLineEnd) {}

  Terminal* terminal = nullptr;
  const std::string_view lineEnd;
  // The counters before the buffers, at short offsets (see FixedText).
  std::size_t colourCount = 0;
  int column = 0;
  int colour = -1;  // none set yet
  FixedText<textCapacity> text;
  std::array<ColourChange, colourCapacity> colours;

  constexpr ConsoleOutput pending() const {
    return {text.view(), std::span(colours.data(), colourCount)};
  }
};

// Shows everything written so far.
void flushConsole(Console& console);

// Shows the rest and gives the terminal back its own colours; the last call
// of a run.
void finishConsole(Console& console);

namespace detail {

// Makes `foreground` the colour from `offset` of the pending text on, unless
// it is the current one. A colour that no text was written in is never shown.
constexpr void addColour(Console& console, std::size_t offset, int foreground) {
  if (console.colour == foreground) return;
  if (console.colourCount > 0 && console.colours[console.colourCount - 1].offset == offset) {
    console.colours[console.colourCount - 1].foreground = foreground;
  } else {
    console.colours[console.colourCount++] = {static_cast<std::uint16_t>(offset),
                                              static_cast<std::uint8_t>(foreground)};
  }
  console.colour = foreground;
}

// Adds `bytes` to the pending text. At run time, bytes that do not fit show
// what is pending first, and bytes longer than the whole buffer are shown at
// once.
constexpr void addText(Console& console, std::string_view bytes) {
  if (bytes.size() > console.text.room() && console.terminal != nullptr) {
    flushConsole(console);
    if (bytes.size() > console.text.room()) {
      console.terminal->show({bytes, {}});
      return;
    }
  }
  console.text.append(bytes);
}

}  // namespace detail

// Sets `foreground` on black, unless it is already the current colour.
constexpr void setConsoleColour(Console& console, int foreground) {
  if (console.colour == foreground) return;
  if (console.colourCount == Console::colourCapacity && console.terminal != nullptr) {
    flushConsole(console);
  }
  detail::addColour(console, console.text.size, foreground);
}

constexpr void endLine(Console& console) {
  detail::addText(console, console.lineEnd);
  console.column = 0;
}

// Writes `text` as one item: a line end first when it does not fit on the rest
// of a line that already holds something.
constexpr void writeItem(Console& console, std::string_view text) {
  const auto length = static_cast<int>(text.size() % consoleWidth);
  if (console.column != 0 &&
      text.size() > static_cast<std::size_t>(consoleWidth - console.column)) {
    endLine(console);
  }
  detail::addText(console, text);
  // Past column 79 the cursor carries on at the start of the next line.
  console.column = (console.column + length) % consoleWidth;
}

constexpr void writeSegments(Console& console, std::span<const Segment> segments, bool endsLine) {
  for (const Segment& segment : segments) {
    setConsoleColour(console, segment.colour);
    writeItem(console, segment.text);
  }
  if (endsLine) endLine(console);
}

// Console text composed when the program is compiled, on a console whose
// line end is "\n": its bytes, where each colour starts, and the column it
// leaves the cursor in. A constant of the program, so its colour changes are
// kept in two bytes each.
struct ComposedText {
  struct Colour {
    std::uint8_t offset;
    std::uint8_t foreground;
  };

  static constexpr std::size_t textCapacity = 110;
  static_assert(textCapacity <= 0xFF, "offsets are kept in a byte");

  FixedText<textCapacity> text;
  std::array<Colour, 41> colours;
  std::size_t colourCount = 0;
  int column = 0;
};

// What `console`, used from its start, holds now.
constexpr ComposedText composedFrom(const Console& console) {
  ComposedText composed{};
  composed.text.append(console.text.view());
  for (std::size_t i = 0; i < console.colourCount; ++i) {
    composed.colours[i] = {static_cast<std::uint8_t>(console.colours[i].offset),
                           static_cast<std::uint8_t>(console.colours[i].foreground)};
  }
  composed.colourCount = console.colourCount;
  composed.column = console.column;
  return composed;
}

// Writes text composed from column 0 at compile time, each "\n" as the
// console's own line end; the cursor must be at column 0.
void writeComposed(Console& console, const ComposedText& composed);

// Adds one byte of text composed with "\n" line ends, the line end as the
// console's own.
void addComposedByte(Console& console, const char& byte);

}  // namespace vorlux
