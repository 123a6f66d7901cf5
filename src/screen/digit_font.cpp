/*
 * Holds the drawn digits as a constant table of text rows and looks up one row at a time. The
 * lookup checks the character and the row before it uses them as indexes, and answers with the
 * empty text when either is out of range. Colour codes are part of the stored text, so a row can
 * be written out as it is.
 */
#include "screen/digit_font.h"

namespace vorlux {
namespace {

// glyphs[digit][row - 1]
// clang-format off
constexpr std::string_view glyphs[10][DigitFont::rows] = {
    {"@X07\xDC\xDF\xDB\xDF\xDF\xDB\xDF\xDC ",
     "@X78\xB0@X10\xB2@X78\xB0@X0F  @X78\xB0@X10\xB2@X78\xB0@X07 ",
     "@X78\xB1@X10\xB1@X78\xB1@X0F  @X78\xB1@X10\xB1@X78\xB1@X07 ",
     "@X78\xB2@X10\xB0@X78\xB2@X0F  @X78\xB2@X10\xB0@X78\xB2@X07 ",
     "@X08\xDF@X18\xDC@X08\xDB\xDC\xDC\xDB@X18\xDC@X08\xDF@X07 "},
    {"   @X07\xDF\xDB\xDF\xDB  ",
     "   @X07 @X78\xB0@X10\xB2@X78\xB0@X07  ",
     "   @X0F @X78\xB1@X10\xB1@X78\xB1@X07  ",
     "   @X0F @X78\xB2@X10\xB0@X78\xB2@X07  ",
     "   @X0F @X08\xDB@X18\xDC@X08\xDB  "},
    {"@X07\xDC\xDF\xDB\xDF\xDB\xDF\xDC  ",
     "@X07\xDF\xDF\xDF @X78\xB0@X10\xB2@X78\xB0@X07\xDD ",
     "@X07  \xDC@X78\xB1@X10\xB1@X78\xB1@X07\xDF  ",
     "@X08\xDC@X78\xB2@X10\xB0@X78\xB2@X07\xDF    ",
     "@X08\xDB@X18\xDB@X08\xDB@X18\xDC\xDC\xDC\xDC\xDB@X07 "},
    {"@X07\xDC\xDF\xDF\xDB\xDF\xDC   ",
     "@X07   @X78\xB0@X10\xB2@X78\xB0@X07   ",
     "@X0F  @X07\xDF\xDF@X78\xB1@X07\xDF\xDC  ",
     "@X07    @X78\xB2@X10\xB0@X78\xB2@X07  ",
     "@X08\xDF\xDC\xDC\xDC\xDB@X18\xDC@X08\xDF  "},
    {"@X07\xDB\xDF\xDB \xDB\xDF\xDB  ",
     "@X78\xB0@X10\xB2@X78\xB0@X0F @X78\xB0@X10\xB2@X78\xB0@X07  ",
     "@X78\xB1@X07\xDC@X78\xB1@X07\xDC@X78\xB1@X10\xB1@X78\xB1@X07\xDC ",
     "@X07    @X78\xB2@X10\xB0@X78\xB2@X07  ",
     "@X0F    @X08\xDB@X18\xDC@X08\xDB  "},
    {"@X07\xDB\xDF\xDB\xDF\xDB\xDF\xDB  ",
     "@X78\xB0@X10\xB2@X78\xB0@X0F @X07\xDF\xDF\xDF  ",
     "@X78\xB1@X08\xDC@X78\xB1@X10\xB1@X78\xB1@X07\xDF\xDC  ",
     "@X08\xDC\xDC  @X78\xB2@X10\xB0@X78\xB2@X07  ",
     "@X08\xDF@X18\xDC@X08\xDB\xDC\xDB@X18\xDC@X08\xDF  "},
    {"@X08  @X07\xDC\xDF\xDB\xDF   ",
     "@X07 @X78\xB0@X10\xB2@X78\xB0@X07     ",
     "@X78\xB1@X10\xB1@X78\xB1@X07\xDC\xDC\xDC   ",
     "@X78\xB2@X10\xB0@X78\xB2@X0F @X78\xB2@X10\xB0@X78\xB2@X07  ",
     "@X08\xDF@X18\xDC@X08\xDB\xDC\xDB@X18\xDC@X08\xDF  "},
    {"@X07\xDB\xDF\xDB\xDF\xDB\xDF\xDB  ",
     "@X07\xDF\xDF\xDF @X78\xB0@X10\xB2@X78\xB0@X07  ",
     "@X0F  @X07\xDC@X78\xB1@X10\xB1@X78\xB1@X07\xDF  ",
     "@X07 @X78\xB2@X10\xB0@X78\xB2@X07\xDF    ",
     "@X07 @X08\xDB@X18\xDC@X08\xDB     "},
    {"@X08 @X07\xDC\xDF\xDB\xDF\xDB\xDF\xDC ",
     "@X07 @X78\xB0@X10\xB2@X78\xB0@X0F @X78\xB0@X10\xB2@X78\xB0@X07 ",
     "\xDC\xDF@X78\xB1@X07\xDF\xDF\xDF@X78\xB1@X07\xDF\xDC",
     "@X78\xB2@X10\xB0@X78\xB2@X0F   @X78\xB2@X10\xB0@X78\xB2@X07",
     "@X08\xDF@X18\xDC@X08\xDB\xDC\xDC\xDC\xDB@X18\xDC@X08\xDF"},
    {"@X07\xDC\xDF\xDB\xDF\xDB\xDF\xDC  ",
     "@X78\xB0@X10\xB2@X78\xB0@X0F @X78\xB0@X10\xB2@X78\xB0@X07  ",
     "@X0F @X07\xDF\xDF\xDF@X78\xB1@X10\xB1@X78\xB1@X07  ",
     "@X0F   @X78\xB2@X10\xB0@X78\xB2@X07   ",
     "@X0F @X08\xDC\xDB@X18\xDC@X08\xDF    "},
};
// clang-format on

}  // namespace

// The result is a view of a string literal: nothing is copied, and it stays valid for the whole
// run. A caller may append it unchecked, since a rejected request adds no bytes.
std::string_view DigitFont::glyphRow(std::string_view character, std::int16_t row) const {
  // The size must be tested first, because an empty view has no character[0] to read. It also
  // turns away longer texts such as "12", which would otherwise be drawn as their first digit.
  if (character.size() != 1 || character[0] < '0' || character[0] > '9') return {};
  // Rows count from 1, so 0 and negative numbers are refused here before the subtraction below
  // could make a negative index.
  if (row < 1 || row > rows) return {};
  // The digits have consecutive codes, so subtracting '0' gives the first index: "7" in row 4
  // reads glyphs[7][3].
  return glyphs[character[0] - '0'][row - 1];
}

}  // namespace vorlux
