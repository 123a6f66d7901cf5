#include "input/config_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "input/config_file_detail.h"
#include "support/fake_file_system.h"

namespace vorlux {
namespace {

using namespace std::string_literals;
using detail::TextReader;
using Reads = std::vector<std::optional<std::string>>;

// The next line, or nothing when the read fails.
std::optional<std::string> readTextLine(TextReader& reader) {
  ConfigLine line;
  if (!detail::readTextLine(reader, line)) return std::nullopt;
  // Copied out, because the view points into the local `line`.
  return std::string(line.view());
}

// Reads lines from `content` until a read fails; nullopt marks the failure.
Reads readLinesOf(const std::string& content, std::size_t maxReadSize) {
  FakeFileSystem files;
  files.files["VORLUX.CFG"] = content;
  files.maxReadSize = maxReadSize;
  FileHandle config;
  EXPECT_TRUE(openConfig(files, config));
  TextReader reader(files, config);
  Reads reads;
  // The failed read is pushed too, so a list ends in nullopt and an empty file gives nullopt
  // alone. The loop asks whether there is a line, not how long it is, so an empty line does not
  // stop it.
  do {
    reads.push_back(readTextLine(reader));
  } while (reads.back());
  return reads;
}

struct LineCase {
  const char* rule;
  std::string content;
  Reads lines;
};

TEST(ReadTextLine, FollowsTheDosLineRules) {
  // In "a\n\r\rb" the LF lets the first CR into the line, and the second CR, no longer right after
  // an LF, ends it. A NUL is dropped but still comes between, so "a\n\0\rb" ends at its CR.
  // Contents with a NUL need the `s` suffix, as a plain literal would stop there; "\x1A" is split
  // from "cd" because c and d would count as further hex digits.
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
    // With one byte per read, the look past a CR for its LF needs a new read each time.
    EXPECT_EQ(readLinesOf(c.content, 1), c.lines) << "read a byte at a time";
  }
}

// Bytes past the limit still move the reader on, so the 40000 extra ones vanish and "b" is the
// next line. NULs are dropped before they take up room, so two in front still leave space for all
// 32767.
TEST(ReadTextLine, KeepsTheFirst32767BytesOfALine) {
  const std::string kept(32767, 'x');
  const struct {
    const char* situation;
    std::string content;
    Reads lines;
  } cases[] = {
      {"exactly the longest line", kept + "\r\nb", {kept, "b", std::nullopt}},
      {"the rest is read past",
       kept + std::string(40000, 'y') + "\r\nb",
       {kept, "b", std::nullopt}},
      {"NULs do not count", "\0\0"s + kept + "\0z\r\nb"s, {kept, "b", std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    EXPECT_EQ(readLinesOf(c.content, 4096), c.lines);
    EXPECT_EQ(readLinesOf(c.content, 7), c.lines) << "read in pieces";
  }
}

TEST(ReadTextLine, StopsReadingTheFileAtALineThatReachesTheReadLimit) {
  const std::string kept(configValueLimit, 'x');
  const auto lineOf = [&](std::size_t bytes) {
    return kept + std::string(bytes - kept.size(), 'y');
  };
  const struct {
    const char* situation;
    std::string content;
    Reads lines;
  } cases[] = {
      {"a line one byte short of the limit",
       lineOf(configLineReadLimit - 1) + "\rb",
       {kept, "b", std::nullopt}},
      {"a line that reaches it", lineOf(configLineReadLimit) + "\r\nb\r\n", {kept, std::nullopt}},
      {"NULs count too", std::string(configLineReadLimit, '\0') + "b", {"", std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    EXPECT_EQ(readLinesOf(c.content, 4096), c.lines);
    EXPECT_EQ(readLinesOf(c.content, 1000), c.lines) << "read in pieces";
  }
}

TEST(ReadTextLine, AFailedReadLosesTheLineAndEndsTheFile) {
  FakeFileSystem files;
  files.files["VORLUX.CFG"] = "ab\r\ncd\r\nef\r\n";
  files.maxReadSize = 1;
  files.failCall(FileCall::readAt, 6);  // the "d" of line 2
  FileHandle config;
  ASSERT_TRUE(openConfig(files, config));
  TextReader reader(files, config);
  EXPECT_EQ(readTextLine(reader), "ab");
  EXPECT_EQ(readTextLine(reader), std::nullopt);
  EXPECT_EQ(readTextLine(reader), std::nullopt);
}

TEST(NormalizeConfigLine, UpperCasesAsciiAndTrimsBlanksOnly) {
  // "`" and "{" are the neighbours of a and z in ASCII, so they pin both ends of the range that is
  // changed.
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
    // A copy of its own, because the text is changed in place and the result is a view into it.
    std::string bytes = line;
    EXPECT_EQ(detail::normalizeConfigLine(bytes), normalised) << line;
  }
}

TEST(ReadConfig, NormalisesTheFirstThreeLinesAndLeavesAMissingOneEmpty) {
  const struct {
    const char* content;
    bool complete;
    RunConfig config;
  } cases[] = {
      {"c:\\zeldor  \r\n  number\r\n a \r\nignored\r\n\x1A", true, {"C:\\ZELDOR", "NUMBER", "A"}},
      {"one\r\ntwo\r\n", false, {"ONE", "TWO", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    FakeFileSystem files;
    files.files["VORLUX.CFG"] = c.content;
    FileHandle file;
    ASSERT_TRUE(openConfig(files, file));
    ConfigLines lines;
    const ConfigRead read = readConfig(files, file, lines);
    EXPECT_EQ(read.complete, c.complete);
    const RunConfig& config = read.values;
    EXPECT_EQ(config.hostDirectory, c.config.hostDirectory);
    EXPECT_EQ(config.screenName, c.config.screenName);
    EXPECT_EQ(config.greetingChoice, c.config.greetingChoice);
  }
}

TEST(OpenConfig, OpensVorluxCfgAndReportsAMissingOne) {
  FakeFileSystem files;
  FileHandle config;
  EXPECT_FALSE(openConfig(files, config));
  // The name is noted even though the open failed.
  EXPECT_EQ(files.opened, std::vector<std::string>{"VORLUX.CFG"});
}

}  // namespace
}  // namespace vorlux
