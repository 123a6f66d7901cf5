// The big block digits of the caller number: ten glyphs, five rows each,
// nine screen columns wide, in CP437 shade and block characters with the
// host's colour codes.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorlux {

class DigitFont {
 public:
  static constexpr int rows = 5;

  // Row 1-5 of the glyph of `character` ("0" to "9"); the empty text for
  // any other character or row. The text is a constant of the table.
  std::string_view glyphRow(std::string_view character, std::int16_t row) const;
};

}  // namespace vorlux
