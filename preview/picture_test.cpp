#include "picture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace vorlux::view {
namespace {

using Rgb = std::array<unsigned char, 3>;

constexpr Rgb black = {0x00, 0x00, 0x00};
constexpr Rgb blue = {0x00, 0x00, 0xAA};
constexpr Rgb yellow = {0xFF, 0xFF, 0x55};
constexpr Rgb lightRed = {0xFF, 0x55, 0x55};

// One glyph whose pixel rows light the leftmost and the eighth column, shown
// for "A", "\u2500" (CP437 0xC4) and "\u2591" (0xB0).
Font testFont() {
  Font font;
  font.bitmaps.assign(glyphHeight, 0x81);
  font.glyphOfCodePoint = {{U'A', 0}, {U'\u2500', 0}, {U'\u2591', 0}};
  return font;
}

Rgb pixel(const Picture& picture, int x, int y) {
  const unsigned char* p = &picture.rgb[3 * (static_cast<std::size_t>(y) * picture.width + x)];
  return {p[0], p[1], p[2]};
}

Picture draw(const std::vector<Row>& rows) {
  Picture picture;
  std::string error;
  EXPECT_TRUE(drawScreen(rows, testFont(), picture, error)) << error;
  return picture;
}

TEST(Picture, IsEightyCellsWideAndAtLeast25RowsHigh) {
  const std::pair<std::size_t, int> cases[] = {{0, 400}, {1, 400}, {25, 400}, {26, 416}};
  for (const auto& [rows, height] : cases) {
    const Picture picture = draw(std::vector<Row>(rows));
    EXPECT_EQ(picture.width, 720);
    EXPECT_EQ(picture.height, height);
    EXPECT_EQ(picture.rgb.size(), 720u * height * 3);
  }
}

TEST(Picture, DrawsGlyphsInThePaletteWithTheNinthColumnRule) {
  // Yellow on blue: a letter, a line-drawing character, a shade; then
  // light red on blue, blinking, drawn steady.
  const Picture picture = draw({{{'A', 0x1E}, {0xC4, 0x1E}, {0xB0, 0x1E}, {'A', 0x9C}}});
  const struct {
    int x, y;
    Rgb colour;
  } cases[] = {
      {0, 0, yellow},      {1, 0, blue},      {7, 15, yellow}, {8, 0, blue},       // letter
      {9, 0, yellow},      {16, 0, yellow},   {17, 0, yellow}, {17, 15, yellow},   // 0xC4
      {18 + 7, 0, yellow}, {18 + 8, 0, blue},                                      // 0xB0
      {27, 0, lightRed},   {28, 0, blue},     {35, 0, blue},                       // blink
      {36, 0, black},      {719, 15, black},  {0, 16, black},  {719, 399, black},  // empty
  };
  for (const auto& c : cases) EXPECT_EQ(pixel(picture, c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST(Picture, NamesACharacterTheFontLacks) {
  Picture picture;
  std::string error;
  EXPECT_FALSE(drawScreen({{{'A', 0x07}, {0x7F, 0x07}}}, testFont(), picture, error));
  EXPECT_EQ(error, "the font has no glyph for U+2302 (CP437 0x7F)");
}

}  // namespace
}  // namespace vorlux::view
