// Draws cells with a console font into palette indices, a text row at a
// time, and hands the scanlines to the PNG writer.
#include "picture.h"

#include <algorithm>
#include <cstdio>

#include "text_output.h"

namespace vorlux::view {
namespace {

// The VGA repeats the eighth pixel column into the ninth for the line-drawing
// characters, so that box lines and blocks join up; others get background.
bool repeatsEighthColumn(unsigned char glyph) { return glyph >= 0xC0 && glyph <= 0xDF; }

// The bitmap has one byte for each pixel row. Going down a pixel adds a whole pictureWidth,
// because topLeft points into the full row's buffer. The mask 0x07 drops the blink bit: 0x9C gives
// foreground 12 on background 1, not 9.
void drawCell(const Cell& cell, const unsigned char* bitmap, unsigned char* topLeft) {
  const unsigned char foreground = cell.attribute & 0x0F;
  const unsigned char background = (cell.attribute >> 4) & 0x07;
  const bool ninthColumn = repeatsEighthColumn(cell.glyph);
  for (int y = 0; y < cellHeight; ++y) {
    const unsigned bits = bitmap[y];
    unsigned char* pixel = topLeft + y * pictureWidth;
    // The highest bit is the leftmost pixel, so 0x81 lights columns 0 and 7.
    for (int x = 0; x < glyphWidth; ++x)
      pixel[x] = (bits >> (glyphWidth - 1 - x)) & 1 ? foreground : background;
    pixel[glyphWidth] = ninthColumn && (bits & 1) ? foreground : background;
  }
}

}  // namespace

// Ordered by the attribute's colour number, so pixel values serve as PNG palette indices
// unchanged. Entry 6 breaks the pattern: the VGA shows brown there, not dark yellow.
const Palette vgaPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// Checking the limit first keeps the cast and the product within 32 bits. With 16-pixel cells, 10
// rows still give 400 and 26 give 416; above the limit, height is left untouched.
bool pictureHeight(std::uint64_t rows, std::uint32_t& height) {
  if (rows > pictureRowLimit) return false;
  height = cellHeight * static_cast<std::uint32_t>(std::max<std::uint64_t>(minimumRows, rows));
  return true;
}

bool findGlyphs(const std::vector<Row>& rows, const Font& font, GlyphTable& table,
                std::string& error) {
  for (const Row& row : rows) {
    for (const Cell& cell : row) {
      // The table lasts across calls, so a byte already found costs no second lookup.
      if (table.glyphs[cell.glyph] >= 0) continue;
      const char32_t code = glyphCodePoint(cell.glyph);
      const auto found = font.glyphOfCodePoint.find(code);
      if (found == font.glyphOfCodePoint.end()) {
        char text[64];
        std::snprintf(text, sizeof text, "the font has no glyph for U+%04X (CP437 0x%02X)",
                      static_cast<unsigned>(code), cell.glyph);
        error = text;
        return false;
      }
      table.glyphs[cell.glyph] = found->second;
    }
  }
  return true;
}

void drawRow(const Row& row, const Font& font, const GlyphTable& table, RowPixels& pixels) {
  // The caller may reuse the buffer, so the previous row is wiped; index 0 is black.
  pixels.fill(0);
  // Cells past column 80 are dropped, as they would be drawn outside the buffer.
  const std::size_t cells = std::min<std::size_t>(row.size(), screenColumns);
  for (std::size_t c = 0; c < cells; ++c) {
    const Cell& cell = row[c];
    // findGlyphs must have accepted this row first: a -1 left in the table would point before the
    // bitmaps. Glyph 2 starts at byte 32, and cell 3 at pixel 27.
    drawCell(cell, &font.bitmaps[table.glyphs[cell.glyph] * glyphHeight], &pixels[c * cellWidth]);
  }
}

// The font and the table are held by reference and must outlive the writer.
PictureWriter::PictureWriter(vorlux::ByteSink& sink, const Font& font, const GlyphTable& table,
                             std::uint32_t height)
    : font_(font),
      table_(table),
      png_(sink, pictureWidth, height, vgaPalette),
      scanlinesLeft_(height) {}

bool PictureWriter::addRow(const Row& row) {
  // This also keeps the unsigned count from wrapping below zero.
  if (scanlinesLeft_ < cellHeight) return false;
  drawRow(row, font_, table_, pixels_);
  for (int y = 0; y < cellHeight; ++y)
    if (!png_.writeScanline(&pixels_[y * pictureWidth])) return false;
  scanlinesLeft_ -= cellHeight;
  return true;
}

// The padding has to come first, as the PNG writer refuses to finish before every scanline has
// come. Three rows in a height of 400 leave 352 black scanlines.
bool PictureWriter::finish() {
  pixels_.fill(0);
  for (; scanlinesLeft_ > 0; --scanlinesLeft_)
    if (!png_.writeScanline(pixels_.data())) return false;
  return png_.finish();
}

}  // namespace vorlux::view
