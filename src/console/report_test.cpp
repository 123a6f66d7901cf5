/*
 * Checks the report functions by running them on a fake terminal and comparing what arrives:
 * `coloured` marks a colour change as "<n>" before the text, `plain` holds the text and line ends
 * alone. Output is collected in the console first, so the tests flush it before they look. The
 * progress tests make both calls on one console, because column and colour carry over from the
 * first to the second.
 */
#include "console/report.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_terminal.h"

namespace vorlux {
namespace {

// The banner fields of the two editions.
constexpr Segment proHostName[] = {{15, "Z"}, {7, "el"}, {15, "DOR/P"}, {7, "ro "}};
constexpr Segment classicHostName[] = {{15, "Z"}, {7, "el"}, {15, "DOR "}};
// Major and minor parts are kept apart because the dot between them is written in a colour of its
// own. The host name's last segment ends in the blank that separates it from the version.
constexpr BannerFields proBanner = {{"10", "0c"}, proHostName, {"10", "00"}};
constexpr BannerFields classicBanner = {{"5", "11a"}, classicHostName, {"5", "11"}};

TEST(ShowBanner, SegmentBySegmentInBothEditions) {
  const std::string line2 =
      "<15>B<7>y <15>Do<11>ri<9>mu<1>nd <15>A<7>nd <15>Ve<13>stri<5>an <15>O<7>f <15>K<7>ovrin"
      "<15>L<7>abs\n";
  const struct {
    const char* edition;
    const BannerFields& banner;
    std::string line1;
    std::size_t width;
  } cases[] = {
      {"pro", proBanner,
       "<15>V<7>or<15>-LUX (C<7>aller <15>N<7>umber <15>S<7>creen <15>G<7>enerator<15>) "
       "<11>10<9>.<11>0c <15>F<7>or <15>Z<7>el<15>DOR/P<7>ro <11>10<9>.<11>00\n",
       67},
      {"classic", classicBanner,
       "<15>V<7>or<15>-LUX (C<7>aller <15>N<7>umber <15>S<7>creen <15>G<7>enerator<15>) "
       "<11>5<9>.<11>11a <15>F<7>or <15>Z<7>el<15>DOR <11>5<9>.<11>11\n",
       62},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edition);
    FakeTerminal terminal;
    Console console(terminal);
    showBanner(console, composeBanner(c.banner));
    flushConsole(console);
    EXPECT_EQ(terminal.coloured, "\n" + c.line1 + line2 + "\n");
    // The banner's last text, "abs", is in colour 7, and the line ends after it change no colour.
    EXPECT_EQ(console.colour, 7);
    // The output starts with an empty line, so the search begins at 1, past that line end. For
    // "pro" it finds 68, and 68 - 1 gives the width 67.
    const auto line1End = terminal.plain.find('\n', 1);
    EXPECT_EQ(line1End - 1, c.width);
    EXPECT_EQ(terminal.plain.find('\n', line1End + 1) - line1End - 1, 38u);
  }
}

struct ProgressCase {
  const char* name;
  std::string hostDirectory;
  std::string screenName;
  std::string callerNumber;
  std::string shown;
};

TEST(ProgressLine, FitsItemsOnEightyColumns) {
  const std::string dir72(72, 'D');
  const std::string dir40(40, 'D');
  const std::vector<ProgressCase> cases = {
      {"short values stay on one line", "ZELDOR", "NUMBERS", "1234",
       "Creating ZELDOR\\DISPLAY\\NUMBERS.BBS For Caller # 1234 - DONE \n\n"},
      {"a 72-character directory leaves Creating alone", dir72, "N", "1",
       "Creating \n" + dir72 + "\n\\DISPLAY\\N.BBS For Caller # 1 - DONE \n\n"},
      // 40 + 36 + 2 = column 78: " - " needs three columns.
      {"ending at column 78 moves the completion", dir40, "", "12",
       "Creating " + dir40 + "\\DISPLAY\\.BBS For Caller # 12\n - DONE \n\n"},
      {"empty values are empty items", "", "", "1",
       "Creating \\DISPLAY\\.BBS For Caller # 1 - DONE \n\n"},
  };
  for (const ProgressCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal terminal;
    Console console(terminal);
    showProgress(console, c.hostDirectory, c.screenName, c.callerNumber);
    showDone(console);
    flushConsole(console);
    EXPECT_EQ(terminal.plain, c.shown);
  }
}

TEST(ProgressLine, Colours) {
  FakeTerminal terminal;
  Console console(terminal);
  showProgress(console, "ZELDOR", "NUMBER", "42");
  showDone(console);
  flushConsole(console);
  EXPECT_EQ(terminal.coloured,
            "<10>C<2>reating <10>ZELDOR\\DISPLAY\\NUMBER.BBS F<2>or <10>C<2>aller <10># 42"
            "<2> - <10>DONE \n\n");
}

TEST(ProgressLine, FailedCompletionThenMessage) {
  FakeTerminal terminal;
  Console console(terminal);
  showProgress(console, "Z", "N", "1");
  showFailed(console);
  showError(console, {{"ERROR: ", "Z\\DISPLAY\\N.BBS", " could not be written."}, {"  next"}});
  flushConsole(console);
  // FAILED has already set colour 12, so the error text that follows carries no mark.
  EXPECT_EQ(terminal.coloured,
            "<10>C<2>reating <10>Z\\DISPLAY\\N.BBS F<2>or <10>C<2>aller <10># 1<2> - <12>FAILED\n\n"
            "ERROR: Z\\DISPLAY\\N.BBS could not be written.\n  next\n");
}

TEST(ShowError, FitsEachItemAndEndsEachLine) {
  FakeTerminal terminal;
  Console console(terminal);
  // "ERROR: " and these 70 characters reach column 77; the next item needs more than the 3 columns
  // left and moves down.
  const std::string longDirectory(70, 'H');
  showError(console, {{"ERROR: ", longDirectory, "\\SYSDAT1.DAT does not exist."}, {"   second"}});
  flushConsole(console);
  EXPECT_EQ(terminal.coloured,
            "<12>ERROR: " + longDirectory + "\n\\SYSDAT1.DAT does not exist.\n   second\n");
}

TEST(ShowExit, EmptyLineThenExitingInLightBlue) {
  FakeTerminal terminal;
  Console console(terminal);
  showExit(console);
  flushConsole(console);
  // The line end comes before the colour mark, since a colour is sent only once text follows in
  // it.
  EXPECT_EQ(terminal.coloured, "\n<9>Exiting...\n");
}

}  // namespace
}  // namespace vorlux
