/*
 * Tests the command line from its arguments to the text on the terminal. Requests are read from
 * made-up argument lists; answers are composed for both editions, checked against the console's
 * width and shown on a fake terminal that keeps what it was sent. The expected texts are spelled
 * out here, so a change to the wording or to an edition's names must be made here too.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/fake_terminal.h"

namespace vorlux {
namespace {

// Matching is by whole word and exact case, so near misses such as "-H" or "--help=x" ask for a
// run, even where "/?" counts. When two requests are given, the earlier argument wins, not the
// earlier table entry.
TEST(RequestOf, OnlyTheUsualRequestsCountAndTheFirstDecides) {
  const struct {
    std::vector<const char*> arguments;  // after the program's name
    bool slashQuestionAsksHelp;
    Request request;
  } cases[] = {
      {{}, false, Request::run},
      {{"--help"}, false, Request::help},
      {{"--version"}, false, Request::version},
      {{"/?"}, true, Request::help},
      {{"/?"}, false, Request::run},  // a file name on POSIX
      {{"-h"}, false, Request::help},
      {{"-h"}, true, Request::help},
      {{"NODE1", "-h", "--version"}, false, Request::help},
      {{"--version", "--help"}, false, Request::version},
      {{"%1", "NODE2", "--help"}, false, Request::help},
      {{"-H", "-hh", "/h", "help", "--HELP", "--help=x", "-?", "/??", "--versions", ""},
       true,
       Request::run},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"vorlux"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    // Names the failing case by its arguments, as the loop gives all cases the same line.
    SCOPED_TRACE(testing::PrintToString(argv));
    EXPECT_EQ(requestOf(static_cast<int>(argv.size()), argv.data(), c.slashQuestionAsksHelp),
              c.request);
  }
}

TEST(RequestOf, NoArgumentsAtAll) {
  // A program may be started with an empty argv, without even its name.
  const char* const argv[] = {nullptr};
  // Reading the null entry as a string would be undefined, so the count alone must stop the scan.
  EXPECT_EQ(requestOf(0, argv, true), Request::run);
}

// The lines without their "\n". A final "\n" adds no empty line, so the last element is the last
// line shown.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Compares the whole output, so a missing line end or an extra line fails as well.
TEST(AnswerRequest, VersionNamesTheReleaseAndTheEditionAsItsBannerDoes) {
  const struct {
    const EditionNames& names;
    ProgramName program;
    std::string shown;
  } cases[] = {
      {vorluxNames, {"vorlux", "1.0.0"}, "vorlux 1.0.0\nVor-LUX 10.0c For ZelDOR/Pro 10.00\n"},
      {lux511Names, {"LUX-511", "2.3.4"}, "LUX-511 2.3.4\nVor-LUX 5.11a For ZelDOR 5.11\n"},
  };
  for (const auto& c : cases) {
    const AnswerText version = composeAnswer(Request::version, c.program, c.names, false);
    EXPECT_TRUE(fitsTheConsole(version));
    FakeTerminal terminal;
    EXPECT_EQ(answerRequest(version.view(), terminal), 0);
    EXPECT_EQ(terminal.coloured, c.shown);
    EXPECT_TRUE(terminal.finished);
  }
}

TEST(AnswerRequest, UsageInPlainTextThatFitsTheConsole) {
  for (const bool slashQuestionAsksHelp : {false, true}) {
    SCOPED_TRACE(slashQuestionAsksHelp);
    const AnswerText usage =
        composeAnswer(Request::help, {"lux-511", "1.0.0"}, lux511Names, slashQuestionAsksHelp);
    EXPECT_TRUE(fitsTheConsole(usage));
    FakeTerminal terminal;
    EXPECT_EQ(answerRequest(usage.view(), terminal), 0);
    EXPECT_TRUE(terminal.finished);
    EXPECT_EQ(terminal.coloured, terminal.plain);  // the terminal's own colours
    const std::vector<std::string> lines = linesOf(terminal.plain);
    // Stops here when the text is too short, before the first, second and last lines are looked
    // at.
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[0], slashQuestionAsksHelp ? "Usage: lux-511 [-h | --help | --version | /?]"
                                              : "Usage: lux-511 [-h | --help | --version]");
    EXPECT_EQ(lines[1],
              "Writes the caller number screen of a ZelDOR 5.x host. It reads VORLUX.CFG");
    EXPECT_EQ(lines.back(), slashQuestionAsksHelp ? "  /?          show this help and exit"
                                                  : "  --version   show the version and exit");
    // A DOS console wraps at 80 columns: every line must end before that.
    for (const std::string& line : lines) EXPECT_LT(line.size(), 80u) << line;
  }
  // The other edition differs in its second line, which names its own hosts.
  const AnswerText usage = composeAnswer(Request::help, {"vorlux", "1.0.0"}, vorluxNames, false);
  FakeTerminal terminal;
  answerRequest(usage.view(), terminal);
  EXPECT_EQ(linesOf(terminal.plain)[1],
            "Writes the caller number screen of a ZelDOR/Pro 10.x host. It reads VORLUX.CFG");
}

// Answers are composed with a bare "\n"; the terminal's own line end must replace it, not follow
// it.
TEST(AnswerRequest, EachLineEndIsTheTerminals) {
  FakeTerminal terminal;
  terminal.end = "\r\n";
  answerRequest("one\ntwo\n", terminal);
  EXPECT_EQ(terminal.plain, "one\r\ntwo\r\n");
}

TEST(FitsTheConsole, OnlyWholeTextWithEveryLineShorterThanTheConsole) {
  const struct {
    std::string_view text;
    bool fits;
  } cases[] = {
      {"usage\n\nmore\n", true},
      {"", false},
      {"no line end", false},
      {"ends\nunended", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    AnswerText answer{};
    answer.append(c.text);
    EXPECT_EQ(fitsTheConsole(answer), c.fits);
  }
  AnswerText wide{};
  // 79 characters are the longest line that fits; the "\n" is not counted.
  wide.append(79, 'x').append("\n");
  EXPECT_TRUE(fitsTheConsole(wide));
  // Empties the text so that the same storage takes the next one.
  wide.size = 0;
  // One more makes 80, which reaches the console's width and is refused.
  wide.append(80, 'x').append("\n");
  EXPECT_FALSE(fitsTheConsole(wide));
  // Filled to the last byte with line ends, the text is not empty, ends in "\n" and has only empty
  // lines, so the lack of room alone can refuse it.
  AnswerText full{};
  full.append(full.room(), '\n');
  EXPECT_FALSE(fitsTheConsole(full));  // cut short
}

}  // namespace
}  // namespace vorlux
