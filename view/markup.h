// The host's display markup as a caller's 80-column screen shows it: the
// bytes of a display file in, rows of cells out. A file is fed in pieces and
// each row is handed over once it is complete, so any file streams through.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorlux::view {

constexpr int screenColumns = 80;

// The attribute at the start of every file: light grey on black.
constexpr unsigned char startAttribute = 0x07;

struct Cell {
  unsigned char glyph;      // a CP437 byte
  unsigned char attribute;  // PC text attribute: background << 4 | foreground; bit 7 blinks
};
using Row = std::vector<Cell>;

struct Macro {
  std::string name;  // upper case, without the "@" signs
  std::string value;
};

// The host's macros with the sample values a preview shows.
std::vector<Macro> sampleMacros();

// Gives the macro NAME (any case) the value VALUE, adding it when it is new.
void setMacro(std::vector<Macro>& macros, std::string_view name, std::string_view value);

struct MarkupReader {
  std::vector<Macro> macros = sampleMacros();
  unsigned char attribute = startAttribute;
  Row row;
  std::string pending;       // an "@" and what followed it, until it is known what they are
  bool lineStarted = false;  // a byte of the current line has been read
  bool afterCr = false;      // the last byte was a CR, which may start a CR LF
  bool ended = false;        // a 0x1A was read: the rest of the file is not shown
};

// Reads the next bytes of the file, appending every row they complete.
void feedMarkup(MarkupReader& reader, std::string_view bytes, std::vector<Row>& rows);

// The end of the file: appends the last row when the file does not end with a
// line end.
void finishMarkup(MarkupReader& reader, std::vector<Row>& rows);

}  // namespace vorlux::view
