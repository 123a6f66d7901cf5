// Lays out display markup: line ends, the 80-column wrap, colour codes and
// macros, one byte at a time so that the file never has to be held whole.
#include "markup.h"

#include <algorithm>
#include <cstddef>

#include "base/ascii.h"

namespace vorlux::view {
namespace {

// Bytes go from feedMarkup through readByte, which settles line ends and 0x1A, to readMarkupByte,
// which either places a glyph or collects text after an "@" for resolvePending to judge. All state
// between bytes sits in the MarkupReader, so a piece may end inside a colour code or between CR
// and LF. Completed rows are appended to the caller's vector. finishMarkup has to follow the last
// piece, since a held CR, pending text or an unfinished row is otherwise lost.
constexpr char endOfFile = 0x1A;

int hexValue(char byte) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  const char letter = asciiUpper(byte);
  if (letter >= 'A' && letter <= 'F') return letter - 'A' + 10;
  return -1;
}

const Macro* findMacro(const std::vector<Macro>& macros, std::string_view name) {
  for (const Macro& macro : macros)
    if (equalIgnoringAsciiCase(macro.name, name)) return &macro;
  return nullptr;
}

std::size_t longestName(const std::vector<Macro>& macros) {
  std::size_t longest = 0;
  for (const Macro& macro : macros) longest = std::max(longest, macro.name.size());
  return longest;
}

// The "X" must be upper case, while the hex digits may be either. The first byte needs no test, as
// pending text starts with "@".
bool isColourCode(std::string_view text) {
  return text.size() == 4 && text[1] == 'X' && hexValue(text[2]) >= 0 && hexValue(text[3]) >= 0;
}

// "@", "@X" and "@X" with one hex digit may still become a colour code.
bool mayBecomeColourCode(std::string_view text) {
  return text.size() < 4 && (text.size() < 2 || text[1] == 'X') &&
         (text.size() < 3 || hexValue(text[2]) >= 0);
}

void emitRow(MarkupReader& reader, std::vector<Row>& rows) {
  rows.push_back(std::move(reader.row));
  // A moved-from vector has no guaranteed content, so it is cleared before the next row uses it.
  reader.row.clear();
}

// The wrap waits for the next character, so a line of exactly 80 columns
// takes one row.
void putGlyph(MarkupReader& reader, char glyph, std::vector<Row>& rows) {
  if (reader.row.size() == screenColumns) emitRow(reader, rows);
  reader.row.push_back({static_cast<unsigned char>(glyph), reader.attribute});
}

void putText(MarkupReader& reader, std::string_view text, std::vector<Row>& rows) {
  for (char glyph : text) putGlyph(reader, glyph, rows);
}

// Decides what the pending "@" text is as soon as its last byte tells.
void resolvePending(MarkupReader& reader, std::vector<Row>& rows) {
  const std::string& text = reader.pending;
  if (isColourCode(text)) {
    // "@X1E" gives 1 << 4 | 14 = 0x1E, which stays in force across line ends until the next code.
    reader.attribute = static_cast<unsigned char>(hexValue(text[2]) << 4 | hexValue(text[3]));
    reader.pending.clear();
  } else if (mayBecomeColourCode(text)) {
    return;
  } else if (text.size() >= 2 && text.back() == '@') {
    const std::string_view name = std::string_view(text).substr(1, text.size() - 2);
    if (const Macro* macro = findMacro(reader.macros, name)) {
      // The value goes straight to cells, so an "@" inside it is not expanded again.
      putText(reader, macro->value, rows);
      reader.pending.clear();
    } else {
      // Shown as written; the closing "@" may open the next macro.
      putText(reader, std::string_view(text).substr(0, text.size() - 1), rows);
      reader.pending = "@";
    }
  } else if (text.size() - 1 > longestName(reader.macros)) {
    putText(reader, text, rows);
    reader.pending.clear();
  }
}

void readMarkupByte(MarkupReader& reader, char byte, std::vector<Row>& rows) {
  // Set even for bytes that leave no cell, so a last line holding just a colour code still yields
  // a row.
  reader.lineStarted = true;
  if (reader.pending.empty() && byte != '@') {
    putGlyph(reader, byte, rows);
    return;
  }
  reader.pending += byte;
  resolvePending(reader, rows);
}

void endLine(MarkupReader& reader, std::vector<Row>& rows) {
  // An unclosed "@" text is shown as written, before the row goes out, so no code or macro spans
  // two lines.
  putText(reader, reader.pending, rows);
  reader.pending.clear();
  emitRow(reader, rows);
  reader.lineStarted = false;
}

void readByte(MarkupReader& reader, char byte, std::vector<Row>& rows) {
  if (reader.afterCr) {
    reader.afterCr = false;
    if (byte == '\n') {
      endLine(reader, rows);
      return;
    }
    // A CR without LF is an ordinary character; the current byte is then handled on its own, so CR
    // CR LF shows one CR and ends the line.
    readMarkupByte(reader, '\r', rows);
  }
  if (byte == '\r') {
    reader.afterCr = true;
    reader.lineStarted = true;
  } else if (byte == '\n') {
    endLine(reader, rows);
  } else if (byte == endOfFile) {
    reader.ended = true;
  } else {
    readMarkupByte(reader, byte, rows);
  }
}

}  // namespace

// Macros with an empty value vanish from the screen, whereas unknown names are shown.
std::vector<Macro> sampleMacros() {
  return {{"ALIAS", "Guest"},
          {"FIRST", "Guest"},
          {"SYSTEMCALLSTODAY", "42"},
          {"MESSAGESTODAY", "7"},
          {"DOWNLOADSTODAY", "12"},
          {"UPLOADSTODAY", "3"},
          {"CLS", ""},
          {"PAUSE", ""}};
}

void setMacro(std::vector<Macro>& macros, std::string_view name, std::string_view value) {
  std::string upperName;
  for (char byte : name) upperName += asciiUpper(byte);
  for (Macro& macro : macros) {
    // An exact comparison is enough only while stored names are upper case.
    if (macro.name == upperName) {
      macro.value = value;
      return;
    }
  }
  macros.push_back({upperName, std::string(value)});
}

void feedMarkup(MarkupReader& reader, std::string_view bytes, std::vector<Row>& rows) {
  for (char byte : bytes) {
    if (reader.ended) return;
    readByte(reader, byte, rows);
  }
}

void finishMarkup(MarkupReader& reader, std::vector<Row>& rows) {
  // The held CR comes first, as it may add to the pending text that endLine writes out.
  if (reader.afterCr) {
    reader.afterCr = false;
    readMarkupByte(reader, '\r', rows);
  }
  if (reader.lineStarted) endLine(reader, rows);
}

}  // namespace vorlux::view
