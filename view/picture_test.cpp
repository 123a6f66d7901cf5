#include "picture.h"

#include <gtest/gtest.h>

#include <string>

#include "text_output.h"

namespace vorlux::view {
namespace {

constexpr Rgb black = {0x00, 0x00, 0x00};
constexpr Rgb blue = {0x00, 0x00, 0xAA};
constexpr Rgb yellow = {0xFF, 0xFF, 0x55};
constexpr Rgb lightRed = {0xFF, 0x55, 0x55};

// One glyph whose pixel rows light the leftmost and the eighth column, shown
// for every CP437 byte but 0x7F.
Font testFont() {
  Font font;
  font.bitmaps.assign(glyphHeight, 0x81);
  for (int byte = 0; byte < 256; ++byte)
    if (byte != 0x7F) font.glyphOfCodePoint.emplace(glyphCodePoint(byte), 0);
  return font;
}

// The colours of one text row, drawn with the test font.
struct DrawnRow {
  RowPixels pixels;
  Rgb operator()(int x, int y) const { return vgaPalette.at(pixels.at(y * pictureWidth + x)); }
};

DrawnRow draw(const Row& row) {
  const Font font = testFont();
  GlyphTable table;
  std::string error;
  EXPECT_TRUE(findGlyphs({row}, font, table, error)) << error;
  DrawnRow drawn;
  drawRow(row, font, table, drawn.pixels);
  return drawn;
}

TEST(Picture, IsAtLeast25RowsHighAndAtMostWhatAPngHolds) {
  const std::pair<std::uint64_t, std::uint32_t> cases[] = {
      {0, 400}, {1, 400}, {25, 400}, {26, 416}, {96'000, 1'536'000}, {134'217'727, 2'147'483'632},
  };
  for (const auto& [rows, expected] : cases) {
    std::uint32_t height = 0;
    EXPECT_TRUE(pictureHeight(rows, height)) << rows;
    EXPECT_EQ(height, expected) << rows;
  }
  std::uint32_t height = 0;
  EXPECT_FALSE(pictureHeight(134'217'728, height));
  EXPECT_FALSE(pictureHeight(UINT64_MAX, height));
  EXPECT_EQ(pictureWidth, 720);
}

TEST(Picture, DrawsGlyphsInThePaletteWithTheNinthColumnRule) {
  // Yellow on blue: a letter, a line-drawing character, a shade; then
  // light red on blue, blinking, drawn steady.
  const DrawnRow picture = draw({{'A', 0x1E}, {0xC4, 0x1E}, {0xB0, 0x1E}, {'A', 0x9C}});
  const struct {
    int x, y;
    Rgb colour;
  } cases[] = {
      {0, 0, yellow},      {1, 0, blue},      {7, 15, yellow}, {8, 0, blue},      // letter
      {9, 0, yellow},      {16, 0, yellow},   {17, 0, yellow}, {17, 15, yellow},  // 0xC4
      {18 + 7, 0, yellow}, {18 + 8, 0, blue},                                     // 0xB0
      {27, 0, lightRed},   {28, 0, blue},     {35, 0, blue},                      // blink
      {36, 0, black},      {719, 15, black},                                      // empty
  };
  for (const auto& c : cases) EXPECT_EQ(picture(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST(Picture, TheNinthColumnRepeatsTheEighthFromC0ToDF) {
  const std::pair<unsigned char, bool> cases[] = {
      {0xBF, false}, {0xC0, true}, {0xC4, true}, {0xDB, true}, {0xDF, true}, {0xE0, false},
  };
  for (const auto& [glyph, repeats] : cases) {
    const DrawnRow picture = draw({{glyph, 0x1E}});
    EXPECT_EQ(picture(7, 0), yellow) << int{glyph};
    for (const int y : {0, 15})
      EXPECT_EQ(picture(8, y), repeats ? yellow : blue) << int{glyph} << " row " << y;
  }
}

TEST(Picture, EveryAttributeInTheVgaColours) {
  // The colours written out as the VGA's DAC gives them, apart from the table
  // the picture uses.
  const char* const expected[16] = {
      "000000", "0000AA", "00AA00", "00AAAA", "AA0000", "AA00AA", "AA5500", "AAAAAA",
      "555555", "5555FF", "55FF55", "55FFFF", "FF5555", "FF55FF", "FFFF55", "FFFFFF",
  };
  const auto hex = [](Rgb colour) {
    char text[7];
    std::snprintf(text, sizeof text, "%02X%02X%02X", colour[0], colour[1], colour[2]);
    return std::string(text);
  };
  // Backgrounds 8-F blink and are drawn as their dark forms.
  for (int attribute = 0; attribute < 256; ++attribute) {
    const DrawnRow picture = draw({{'A', static_cast<unsigned char>(attribute)}});
    EXPECT_EQ(hex(picture(0, 0)), expected[attribute & 0x0F]) << attribute;
    EXPECT_EQ(hex(picture(1, 0)), expected[(attribute >> 4) & 0x07]) << attribute;
  }
}

TEST(Picture, NamesACharacterTheFontLacks) {
  GlyphTable table;
  std::string error;
  EXPECT_FALSE(findGlyphs({{{'A', 0x07}, {0x7F, 0x07}}}, testFont(), table, error));
  EXPECT_EQ(error, "the font has no glyph for U+2302 (CP437 0x7F)");
}

}  // namespace
}  // namespace vorlux::view
