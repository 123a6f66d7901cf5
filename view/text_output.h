// Rows of the screen as terminal text: UTF-8 glyphs and, with colour on, SGR
// codes in the PC palette.
#pragma once

#include <string>

#include "markup.h"

namespace vorlux::view {

// The character a PC shows for a CP437 byte, control bytes included (0x01 is
// U+263A); NUL is a blank.
char32_t glyphCodePoint(unsigned char glyph);

// One row and its "\n". With colour, each change of attribute is one SGR code
// and the row ends with SGR 0, so a wider terminal shows no colour past it.
std::string rowText(const Row& row, bool colour);

}  // namespace vorlux::view
