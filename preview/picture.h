// The screen as a caller's VGA text mode draws it: 9x16-pixel cells, 80
// columns, at least 25 rows, in the VGA palette.
#pragma once

#include <string>
#include <vector>

#include "markup.h"
#include "psf_font.h"

namespace vorlux::view {

constexpr int cellWidth = 9;
constexpr int cellHeight = glyphHeight;
constexpr int pictureWidth = screenColumns * cellWidth;
constexpr int minimumRows = 25;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // 3 bytes per pixel, rows from the top
};

// Fails, naming the character, when the font has no glyph for a cell.
bool drawScreen(const std::vector<Row>& rows, const Font& font, Picture& picture,
                std::string& error);

}  // namespace vorlux::view
