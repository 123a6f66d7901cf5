/*
 * Runs small display files through the markup reader and compares the resulting rows with rows
 * written by hand. A table of cases is fed whole, byte by byte and in threes, since the result
 * must not depend on where a file is cut. Expected rows are given as runs of one attribute and
 * expanded to cells; both sides are then turned into text and compared. Two further tests cover
 * changed macros and the byte that ends a file early.
 */
#include "markup.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vorlux::view {
namespace {

using Run = std::pair<unsigned char, std::string>;  // an attribute and the glyphs shown in it

Row cells(const std::vector<Run>& runs) {
  Row row;
  for (const auto& [attribute, glyphs] : runs)
    for (char glyph : glyphs) row.push_back({static_cast<unsigned char>(glyph), attribute});
  return row;
}

// Each call starts a fresh reader, so no attribute or pending text carries over between cases. The
// piece size must be above zero, or the loop would not advance.
std::vector<Row> layOut(std::string_view file, std::size_t piece,
                        std::vector<Macro> macros = sampleMacros()) {
  MarkupReader reader;
  reader.macros = std::move(macros);
  std::vector<Row> rows;
  // substr cuts the last piece short: 5 bytes in pieces of 3 are fed as 3 and 2. An empty file
  // goes straight to finishMarkup.
  for (std::size_t i = 0; i < file.size(); i += piece)
    feedMarkup(reader, file.substr(i, piece), rows);
  finishMarkup(reader, rows);
  return rows;
}

// Prints a row as its glyphs and attributes, so that a failure shows where
// the rows differ.
std::string describe(const std::vector<Row>& rows) {
  // Cell has no operator==, so the tests compare this text instead. An 'a' in attribute 7 prints
  // as "a/07 " and an empty row as "[]".
  std::string text;
  for (const Row& row : rows) {
    text += '[';
    for (const Cell& cell : row) {
      char attribute[8];
      std::snprintf(attribute, sizeof attribute, "%02X", cell.attribute);
      text += std::string(1, static_cast<char>(cell.glyph)) + "/" + attribute + " ";
    }
    text += "]\n";
  }
  return text;
}

// An empty list inside rows stands for one empty row, while empty rows mean that the file gives
// none.
struct Case {
  const char* name;
  std::string file;
  std::vector<std::vector<Run>> rows;
};

const std::string a80(80, 'a');

// Wrapping waits for a glyph that needs column 81, so 80 glyphs and a line end give no extra empty
// row. In the last case 78 + 5 glyphs make 83, which leaves 3 for the second row.
const Case cases[] = {
    {"crlf and lf end lines",
     "one\r\ntwo\nthree\r\n",
     {{{7, "one"}}, {{7, "two"}}, {{7, "three"}}}},
    {"a last line without line end", "one\r\ntwo", {{{7, "one"}}, {{7, "two"}}}},
    {"empty lines", "\r\n\n", {{}, {}}},
    {"an empty file has no rows", "", {}},
    {"a lone cr is a glyph", "a\rb\r\r\n", {{{7, "a\rb\r"}}}},
    {"a cr at the end is a glyph", "a\r", {{{7, "a\r"}}}},
    {"ctrl-z ends the file", "one\r\ntwo\x1A\r\nthree\r\n", {{{7, "one"}}, {{7, "two"}}}},
    {"ctrl-z right after a line end", "one\r\n\x1A", {{{7, "one"}}}},
    {"control bytes and nul are glyphs",
     std::string("\x00\x01\x1B\x7F\xDB", 5),
     {{{7, std::string("\x00\x01\x1B\x7F\xDB", 5)}}}},
    {"colour codes take no column", "@X1Eab@X07c", {{{0x1E, "ab"}, {0x07, "c"}}}},
    {"hex digits in either case", "@X1ea@XcFb", {{{0x1E, "a"}, {0xCF, "b"}}}},
    {"a lower-case x is no code", "@x1Ea", {{{7, "@x1Ea"}}}},
    {"bad codes are shown as written",
     "@X1Ga@XZ@X\r\n@X1\r\n",
     {{{7, "@X1Ga@XZ@X"}}, {{7, "@X1"}}}},
    {"a code right after an @", "@@X0Fa", {{{7, "@"}, {0x0F, "a"}}}},
    {"the attribute carries across lines", "@X0Ca\r\nb", {{{0x0C, "a"}}, {{0x0C, "b"}}}},
    {"a bright background blinks", "@XF1a@X81b", {{{0xF1, "a"}, {0x81, "b"}}}},
    {"sample macros",
     "@ALIAS@ @FIRST@ @SYSTEMCALLSTODAY@ @MESSAGESTODAY@ @DOWNLOADSTODAY@ @UPLOADSTODAY@",
     {{{7, "Guest Guest 42 7 12 3"}}}},
    {"macro names in any case", "@Alias@", {{{7, "Guest"}}}},
    {"cls and pause show nothing", "@X0B@CLS@H\r\n@X09@PAUSE@\r\n", {{{0x0B, "H"}}, {}}},
    {"a macro after a letter", "x@ALIAS@y", {{{7, "xGuesty"}}}},
    {"other text between @ signs is shown as written",
     "@NAME@ a@b@CLS@c @@ x@y",
     {{{7, "@NAME@ a@bc @@ x@y"}}}},
    {"an unclosed macro at the line end", "@ALIAS\r\n@", {{{7, "@ALIAS"}}, {{7, "@"}}}},
    {"a macro does not span lines", "@ALI\r\nAS@", {{{7, "@ALI"}}, {{7, "AS@"}}}},
    {"text longer than any macro name, then a macro",
     "@ABCDEFGHIJKLMNOPQRSTU@ALIAS@",
     {{{7, "@ABCDEFGHIJKLMNOPQRSTUGuest"}}}},
    {"exactly 80 columns take one row", a80 + "\r\nb", {{{7, a80}}, {{7, "b"}}}},
    {"column 81 wraps", a80 + "bc\r\n", {{{7, a80}}, {{7, "bc"}}}},
    {"160 columns take two rows", a80 + a80 + "\r\n", {{{7, a80}}, {{7, a80}}}},
    {"codes at column 80 do not wrap", a80 + "@X0F@CLS@\r\n", {{{7, a80}}}},
    {"a macro value wraps",
     std::string(78, 'x') + "@ALIAS@",
     {{{7, std::string(78, 'x') + "Gu"}}, {{7, "est"}}}},
};

TEST(Markup, LaysOutFilesWholeAndInPieces) {
  for (const Case& c : cases) {
    std::vector<Row> expected;
    for (const auto& runs : c.rows) expected.push_back(cells(runs));
    // The first size takes the whole file in one feed. Pieces of 1 split every code, macro and CR
    // LF, so all that the reader knows of them has to survive between calls.
    for (std::size_t piece : {c.file.size() + 1, std::size_t{1}, std::size_t{3}}) {
      const std::vector<Row> rows = layOut(c.file, piece);
      EXPECT_EQ(describe(rows), describe(expected)) << c.name << ", pieces of " << piece;
    }
  }
}

TEST(Markup, SetValuesOverrideAndAddMacros) {
  std::vector<Macro> macros = sampleMacros();
  setMacro(macros, "alias", "Bob");
  // The value holds a colour code, yet the expected row shows it as plain glyphs: values are not
  // read as markup again.
  setMacro(macros, "City", "Oslo @X0F");
  setMacro(macros, "LongerThanAnySampleName", "!");
  const std::vector<Row> rows =
      layOut("@ALIAS@ @FIRST@ @CITY@ @LONGERTHANANYSAMPLENAME@", 1, macros);
  EXPECT_EQ(describe(rows), describe({cells({{7, "Bob Guest Oslo @X0F !"}})}));
}

// Feeds the reader directly because layOut does not hand it back. The second feed holds a complete
// line, which must leave no row behind.
TEST(Markup, StopsReadingAtCtrlZ) {
  MarkupReader reader;
  std::vector<Row> rows;
  feedMarkup(reader, "a\x1A", rows);
  EXPECT_TRUE(reader.ended);
  feedMarkup(reader, "more\r\n", rows);
  finishMarkup(reader, rows);
  EXPECT_EQ(describe(rows), describe({cells({{7, "a"}})}));
}

}  // namespace
}  // namespace vorlux::view
