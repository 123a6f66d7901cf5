// PSF console fonts (versions 1 and 2) read from their bytes: the glyph
// bitmaps and the Unicode table that says which glyph shows which character.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vorlux::view {

constexpr int glyphWidth = 8;
constexpr int glyphHeight = 16;

struct Font {
  // glyphHeight bytes per glyph, one per pixel row, the leftmost pixel in the
  // top bit.
  std::vector<unsigned char> bitmaps;
  std::map<char32_t, int> glyphOfCodePoint;
};

// Fails, with a reason, for anything but an 8x16 PSF font with a Unicode table.
bool parsePsf(std::string_view bytes, Font& font, std::string& error);

}  // namespace vorlux::view
