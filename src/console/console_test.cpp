#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_terminal.h"

namespace vorlux {
namespace {

struct FittingCase {
  const char* name;
  int startColumn;
  std::string item;
  std::string shown;  // what the terminal gets, "\n" for a line end
  int columnAfter;
};

TEST(LineFitting, BreaksBeforeAnItemThatDoesNotFitOnTheRestOfTheLine) {
  const std::string eighty(80, 'x');
  const std::string hundred(100, 'y');
  const std::vector<FittingCase> cases = {
      {"fits", 10, "abc", "abc", 13},
      {"fills the line exactly", 77, "abc", "abc", 0},
      {"one too long", 78, "abc", "\nabc", 3},
      {"at column 0 never breaks", 0, eighty, eighty, 0},
      {"longer than a line from column 0", 0, hundred, hundred, 20},
      {"longer than a line elsewhere", 5, hundred, "\n" + hundred, 20},
      {"empty item", 79, "", "", 79},
  };
  for (const FittingCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal terminal;
    Console console(terminal);
    console.column = c.startColumn;
    writeItem(console, c.item);
    flushConsole(console);
    EXPECT_EQ(terminal.plain, c.shown);
    EXPECT_EQ(console.column, c.columnAfter);
  }
}

TEST(WriteSegments, SetsEachColourOnlyWhenItChanges) {
  FakeTerminal terminal;
  Console console(terminal);
  const Segment segments[] = {{15, "A"}, {15, "B"}, {7, "c"}, {9, ""}, {15, "D"}};
  writeSegments(console, segments, true);
  flushConsole(console);
  EXPECT_EQ(terminal.coloured, "<15>AB<7>c<15>D\n") << "a colour with no text is never shown";
  EXPECT_EQ(console.colour, 15);
  EXPECT_EQ(console.column, 0);
}

TEST(WriteSegments, WithNoSegmentsWritesABareLineEnd) {
  FakeTerminal terminal;
  Console console(terminal);
  writeSegments(console, {}, true);
  flushConsole(console);
  EXPECT_EQ(terminal.coloured, "\n");
}

// More than the console collects at once: what the terminal gets in the end
// is the same, colours included.
TEST(WriteSegments, OutputBeyondTheBufferArrivesWholeAndInOrder) {
  FakeTerminal terminal;
  Console console(terminal);
  const std::string huge(3 * Console::textCapacity, 'h');
  std::string expected;
  for (int i = 0; i < 100; ++i) {
    const std::uint8_t colour = i % 2 == 0 ? 7 : 15;
    const Segment segments[] = {{colour, "ab"}};
    writeSegments(console, segments, false);
    expected += "<" + std::to_string(colour) + ">ab";
  }
  const Segment last[] = {{10, huge}, {12, "z"}};
  writeSegments(console, last, true);
  flushConsole(console);
  // 100 items of two columns end at column 40: the huge item starts a line.
  expected += "<10>\n" + huge + "<12>z\n";
  EXPECT_EQ(terminal.coloured, expected);
}

constexpr Segment composedSegments[] = {{15, "A"}, {7, "bc"}, {15, "D"}};
constexpr ComposedText composedLine = [] {
  Console console("\n");
  writeSegments(console, composedSegments, true);
  return composedFrom(console);
}();

// Text composed when the program is compiled shows exactly as the same
// segments written at run time would, whatever colour the console is in and
// whichever line end the terminal has.
TEST(WriteComposed, ShowsAsTheSameSegmentsWrittenLive) {
  const struct {
    const char* before;
    int colour;         // set before the composed text
    bool textInColour;  // whether text follows that colour before it
  } cases[] = {
      {"nothing", -1, false},
      {"the composed text's first colour", 15, true},
      {"another colour", 9, true},
      {"a colour no text was written in", 9, false},
  };
  for (const std::string_view lineEnd : {"\n", "\r\n"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.before);
      SCOPED_TRACE(lineEnd.size() == 1 ? "LF" : "CR LF");
      FakeTerminal composed;
      FakeTerminal live;
      composed.end = lineEnd;
      live.end = lineEnd;
      for (FakeTerminal* terminal : {&composed, &live}) {
        Console console(*terminal);
        endLine(console);
        if (c.colour >= 0) setConsoleColour(console, c.colour);
        if (c.textInColour) writeItem(console, "x\n");
        console.column = 0;
        if (terminal == &composed) {
          writeComposed(console, composedLine);
        } else {
          writeSegments(console, composedSegments, true);
        }
        writeItem(console, "after");
        flushConsole(console);
        EXPECT_EQ(console.column, 5);
      }
      EXPECT_EQ(composed.coloured, live.coloured);
    }
  }
}

}  // namespace
}  // namespace vorlux
