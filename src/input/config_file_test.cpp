#include "input/config_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/fake_file_system.h"

namespace vorlux {
namespace {

using namespace std::string_literals;
using Reads = std::vector<std::optional<std::string>>;

// Reads lines from `content` until a read fails; nullopt marks the failure.
Reads readLinesOf(const std::string& content, std::size_t maxReadSize) {
  FakeFileSystem files;
  files.files["VORLUX.CFG"] = content;
  files.maxReadSize = maxReadSize;
  ErrorTrap openTrap;
  TextReader reader(files, openConfig(files, openTrap));
  Reads reads;
  for (;;) {
    ErrorTrap trap;
    std::string line = readTextLine(reader, trap);
    if (trap.isSet()) {
      EXPECT_EQ(line, "");
      reads.push_back(std::nullopt);
      return reads;
    }
    reads.push_back(line);
  }
}

struct LineCase {
  const char* rule;
  std::string content;
  Reads lines;
};

TEST(ReadTextLine, FollowsTheDosLineRules) {
  const std::vector<LineCase> cases = {
      {"CR LF ends a line", "ab\r\ncd\r\n", {"ab", "cd", std::nullopt}},
      {"a lone CR ends a line", "ab\rcd", {"ab", "cd", std::nullopt}},
      {"the byte after a CR stays in the file", "ab\r\rcd", {"ab", "", "cd", std::nullopt}},
      {"a CR at the end of the file", "ab\r", {"ab", std::nullopt}},
      {"LF-only ends are one line", "ab\ncd\n", {"ab\ncd\n", std::nullopt}},
      {"the CR right after an LF belongs to the line",
       "a\n\rb\r\nc",
       {"a\n\rb", "c", std::nullopt}},
      {"only one such CR", "a\n\r\rb", {"a\n\r", "b", std::nullopt}},
      {"after a run of LFs", "a\n\n\rb\r", {"a\n\n\rb", std::nullopt}},
      {"a NUL between LF and CR", "a\n\0\rb"s, {"a\n", "b", std::nullopt}},
      {"NULs are dropped", "a\0b\r\n"s, {"ab", std::nullopt}},
      {"only NULs are one empty line", "\0\0\0"s, {"", std::nullopt}},
      {"Ctrl-Z ends the file inside a line",
       "ab\x1A"
       "cd\r\nef\r\n",
       {"ab", std::nullopt}},
      {"Ctrl-Z after a line end",
       "ab\r\n\x1A"
       "cd",
       {"ab", std::nullopt}},
      {"Ctrl-Z after a CR is not an LF", "ab\r\x1A", {"ab", std::nullopt}},
      {"the last line needs no ending", "ab\r\ncd", {"ab", "cd", std::nullopt}},
      {"an empty file has no line", "", {std::nullopt}},
      {"other bytes are kept", "\t\"a,b\" \x84\xFF\r\n", {"\t\"a,b\" \x84\xFF", std::nullopt}},
      {"an empty line", "\r\n", {"", std::nullopt}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(readLinesOf(c.content, 4096), c.lines);
    EXPECT_EQ(readLinesOf(c.content, 1), c.lines) << "read a byte at a time";
  }
}

TEST(ReadTextLine, HasNoLengthLimit) {
  const std::string longLine(300000, 'x');
  EXPECT_EQ(readLinesOf(longLine + "\r\nb", 4096), (Reads{longLine, "b", std::nullopt}));
}

TEST(ReadTextLine, AFailedReadLosesTheLineAndEndsTheFile) {
  FakeFileSystem files;
  files.files["VORLUX.CFG"] = "ab\r\ncd\r\nef\r\n";
  files.maxReadSize = 1;
  files.failCall(FileCall::read, 6);  // the "d" of line 2
  ErrorTrap trap;
  TextReader reader(files, openConfig(files, trap));
  EXPECT_EQ(readTextLine(reader, trap), "ab");
  EXPECT_FALSE(trap.isSet());
  EXPECT_EQ(readTextLine(reader, trap), "");
  EXPECT_TRUE(trap.isSet());
  EXPECT_EQ(readTextLine(reader, trap), "");
}

TEST(NormalizeConfigLine, UpperCasesAsciiAndTrimsBlanksOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  zeldor  ", "ZELDOR"},
      {"c:\\zeldor", "C:\\ZELDOR"},
      {" a ", "A"},
      {"\tx \t", "\tX \t"},
      {"\x84\x94 \x81", "\x84\x94 \x81"},  // CP437 lower-case letters stay
      {"`az{", "`AZ{"},
      {"  mixed Case  words ", "MIXED CASE  WORDS"},
      {"    ", ""},
      {"", ""},
  };
  for (const auto& [line, normalised] : cases) {
    EXPECT_EQ(normalizeConfigLine(line), normalised) << line;
  }
}

TEST(ReadConfig, NormalisesTheFirstThreeLinesAndLeavesAMissingOneEmpty) {
  const struct {
    const char* content;
    bool failed;
    RunConfig config;
  } cases[] = {
      {"c:\\zeldor  \r\n  number\r\n a \r\nignored\r\n\x1A", false, {"C:\\ZELDOR", "NUMBER", "A"}},
      {"one\r\ntwo\r\n", true, {"ONE", "TWO", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    FakeFileSystem files;
    files.files["VORLUX.CFG"] = c.content;
    ErrorTrap trap;
    const RunConfig config = readConfig(files, openConfig(files, trap), trap);
    EXPECT_EQ(trap.isSet(), c.failed);
    EXPECT_EQ(config.hostDirectory, c.config.hostDirectory);
    EXPECT_EQ(config.screenName, c.config.screenName);
    EXPECT_EQ(config.greetingChoice, c.config.greetingChoice);
  }
}

TEST(OpenConfig, OpensVorluxCfgAndRecordsAMissingOne) {
  FakeFileSystem files;
  ErrorTrap trap;
  openConfig(files, trap);
  EXPECT_TRUE(trap.isSet());
  EXPECT_EQ(files.opened, std::vector<std::string>{"VORLUX.CFG"});
}

}  // namespace
}  // namespace vorlux
