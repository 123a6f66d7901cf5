// Draws cells with a console font. Blinking text is drawn steady; cells past
// the end of a line and rows past the text stay black.
#include "picture.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "text_output.h"

namespace vorlux::view {
namespace {

constexpr std::array<unsigned char, 3> vgaPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The VGA repeats the eighth pixel column into the ninth for the line-drawing
// characters, so that box lines and blocks join up; others get background.
bool repeatsEighthColumn(unsigned char glyph) { return glyph >= 0xC0 && glyph <= 0xDF; }

// The font's glyph number for each CP437 byte the rows use, or an error
// naming the first character it lacks.
bool findGlyphs(const std::vector<Row>& rows, const Font& font, std::array<int, 256>& glyphs,
                std::string& error) {
  glyphs.fill(-1);
  for (const Row& row : rows) {
    for (const Cell& cell : row) {
      if (glyphs[cell.glyph] >= 0) continue;
      const char32_t code = glyphCodePoint(cell.glyph);
      const auto found = font.glyphOfCodePoint.find(code);
      if (found == font.glyphOfCodePoint.end()) {
        char text[64];
        std::snprintf(text, sizeof text, "the font has no glyph for U+%04X (CP437 0x%02X)",
                      static_cast<unsigned>(code), cell.glyph);
        error = text;
        return false;
      }
      glyphs[cell.glyph] = found->second;
    }
  }
  return true;
}

void drawCell(const Cell& cell, const unsigned char* bitmap, int column, int row,
              Picture& picture) {
  const auto& foreground = vgaPalette[cell.attribute & 0x0F];
  const auto& background = vgaPalette[(cell.attribute >> 4) & 0x07];
  for (int y = 0; y < cellHeight; ++y) {
    const unsigned bits = bitmap[y];
    const bool ninthPixel = repeatsEighthColumn(cell.glyph) && (bits & 0x01);
    unsigned char* pixel =
        &picture.rgb[3 * (static_cast<std::size_t>(row * cellHeight + y) * picture.width +
                          column * cellWidth)];
    for (int x = 0; x < cellWidth; ++x, pixel += 3) {
      const bool lit = x < glyphWidth ? (bits >> (glyphWidth - 1 - x)) & 1 : ninthPixel;
      std::copy_n((lit ? foreground : background).begin(), 3, pixel);
    }
  }
}

}  // namespace

bool drawScreen(const std::vector<Row>& rows, const Font& font, Picture& picture,
                std::string& error) {
  std::array<int, 256> glyphs;
  if (!findGlyphs(rows, font, glyphs, error)) return false;
  picture.width = pictureWidth;
  picture.height = cellHeight * std::max(minimumRows, static_cast<int>(rows.size()));
  picture.rgb.assign(3 * static_cast<std::size_t>(picture.width) * picture.height, 0);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const Cell& cell = rows[r][c];
      drawCell(cell, &font.bitmaps[glyphs[cell.glyph] * glyphHeight], static_cast<int>(c),
               static_cast<int>(r), picture);
    }
  }
  return true;
}

}  // namespace vorlux::view
