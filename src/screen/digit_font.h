// The big block digits of the caller number: ten glyphs, five rows each,
// nine screen columns wide, in CP437 shade and block characters with the
// host's colour codes.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorlux {

// Has no data members, so a temporary DigitFont() serves as well as a kept one, and
// display_file.cpp uses one that way in constant expressions. The order in this header matters:
// the table needs the class for its row count, and the body of glyphRow needs the table, so it
// follows both.
class DigitFont {
 public:
  // Sets the table's second dimension, the row check in glyphRow and the loops that draw the
  // screen. Raising it without adding strings would leave empty rows at the end of each glyph.
  static constexpr int rows = 5;

  // Row 1-5 of the glyph of `character` ("0" to "9"); the empty text for
  // any other character or row. The text is a constant of the table.
  constexpr std::string_view glyphRow(std::string_view character, std::int16_t row) const;
};

namespace detail {

// glyphs[digit][row - 1]
// clang-format off
inline constexpr std::string_view glyphs[10][DigitFont::rows] = {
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

}  // namespace detail

// The body stands in the header because code that calls it at compile time must see the
// definition. The size of the result is a byte count, not a width: row 1 of "0" has one colour
// code and takes 4 + 9 = 13 bytes, while row 2 has eight codes and takes 32 + 9 = 41. Both fill
// nine columns.
constexpr std::string_view DigitFont::glyphRow(std::string_view character, std::int16_t row) const {
  // The tests run from left to right, so character[0] is read only when there is exactly one
  // character.
  if (character.size() != 1 || character[0] < '0' || character[0] > '9') return {};
  // In a constant expression an index outside the table would stop the compilation; this check
  // yields the empty text instead.
  if (row < 1 || row > rows) return {};
  // Both indexes are in range by now: 0 to 9 for the digit and 0 to 4 for the row. "2" in row 3
  // reads glyphs[2][2].
  return detail::glyphs[character[0] - '0'][row - 1];
}

}  // namespace vorlux
