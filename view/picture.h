// The screen as a caller's VGA text mode draws it: 9x16-pixel cells, 80
// columns, at least 25 rows, in the VGA palette, written as a PNG a text row
// at a time. The rows are read twice: once to learn the height and the
// glyphs they need, then to draw them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "markup.h"
#include "png_writer.h"
#include "psf_font.h"

namespace vorlux::view {

constexpr int cellWidth = 9;
constexpr int cellHeight = glyphHeight;
constexpr int pictureWidth = screenColumns * cellWidth;
constexpr int minimumRows = 25;
// The most text rows a PNG's height can hold.
constexpr std::uint64_t pictureRowLimit = pngSizeLimit / cellHeight;

// The PC attribute's colour numbers as the VGA shows them.
extern const Palette vgaPalette;

// The picture's height in pixels for `rows` text rows; false above the limit.
bool pictureHeight(std::uint64_t rows, std::uint32_t& height);

// The font's glyph number for each CP437 byte the rows use so far; -1 for a
// byte not seen yet.
struct GlyphTable {
  GlyphTable() { glyphs.fill(-1); }
  std::array<int, 256> glyphs;
};

// Adds the rows' bytes to the table; fails, naming the first character the
// font lacks.
bool findGlyphs(const std::vector<Row>& rows, const Font& font, GlyphTable& table,
                std::string& error);

// One text row's scanlines, pictureWidth palette indices each.
using RowPixels = std::array<unsigned char, pictureWidth * cellHeight>;

// Draws a row whose bytes are all in the table. Blinking text is drawn
// steady; the cells past the end of the row stay black.
void drawRow(const Row& row, const Font& font, const GlyphTable& table, RowPixels& pixels);

// The picture of a known number of text rows, streamed into a sink.
class PictureWriter {
 public:
  PictureWriter(vorlux::ByteSink& sink, const Font& font, const GlyphTable& table,
                std::uint32_t height);
  bool begin() { return png_.begin(); }
  // False when the sink or zlib fails, or after the last row the height holds.
  bool addRow(const Row& row);
  // Black rows down to the height, then the end of the PNG.
  bool finish();

 private:
  const Font& font_;
  const GlyphTable& table_;
  PngWriter png_;
  std::uint32_t scanlinesLeft_;
  RowPixels pixels_;
};

}  // namespace vorlux::view
