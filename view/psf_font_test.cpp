/*
 * Builds small PSF 1 and PSF 2 fonts byte by byte and checks what parsePsf makes of them. The
 * builders psf1 and psf2 put the same three glyphs and the same table into either format, so
 * expectSampleGlyphs can check both. Their parameters, or a cut or insertion in the finished
 * string, give the variants for the other tests, including fonts that must be refused with a
 * particular reason.
 */
#include "psf_font.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlux::view {
namespace {

// Tiny fonts made here: glyph n has every pixel row equal to n + 1, and the
// table maps glyph 0 to "A", glyph 1 to both U+2588 and "B", glyph 2 to a
// combining sequence only.
constexpr int glyphCount = 3;

std::string bitmaps() {
  std::string bytes;
  for (int glyph = 0; glyph < glyphCount; ++glyph)
    bytes += std::string(16, static_cast<char>(glyph + 1));
  return bytes;
}

std::string psf1(unsigned char mode = 0x02, unsigned char height = 16) {
  std::string bytes = {'\x36', '\x04', static_cast<char>(mode), static_cast<char>(height)};
  // Pads to 256 glyphs, the count PSF 1 implies without mode bit 0x01, so the table starts at byte
  // 4 + 4096 = 4100.
  bytes += bitmaps() + std::string((256 - glyphCount) * 16, '\0');
  // Appends the low byte first: 0x2588 becomes 88 25.
  auto value = [&bytes](unsigned v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>(v >> 8);
  };
  value('A'), value(0xFFFF);
  value(0x2588), value('B'), value(0xFFFF);
  // The third entry opens with 0xFFFE, so neither "C" nor U+0301 may end up in the map.
  value(0xFFFE), value('C'), value(0x0301), value(0xFFFF);
  return bytes;
}

void put32(std::string& bytes, unsigned v) {
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((v >> shift) & 0xFF);
}

// The table literal is split before "B" and "C" because both are hex digits, and an escape such as
// \x88 would otherwise take them in.
std::string psf2(unsigned flags = 1, unsigned width = 8,
                 std::string table =
                     "A\xFF\xE2\x96\x88"
                     "B\xFF\xFE"
                     "C\xCC\x81\xFF") {
  std::string bytes = "\x72\xB5\x4A\x86";
  put32(bytes, 0);   // version
  put32(bytes, 32);  // header size
  put32(bytes, flags);
  put32(bytes, glyphCount);
  put32(bytes, 16);  // bytes per glyph
  put32(bytes, 16);  // height
  put32(bytes, width);
  return bytes + bitmaps() + table;
}

void expectSampleGlyphs(const Font& font) {
  EXPECT_EQ(font.glyphOfCodePoint, (std::map<char32_t, int>{{U'A', 0}, {U'\u2588', 1}, {U'B', 1}}));
  // At least 48 bytes, not exactly: the PSF 1 samples carry padding glyphs after these three.
  ASSERT_GE(font.bitmaps.size(), 48u);
  EXPECT_EQ(font.bitmaps[0], 1);
  EXPECT_EQ(font.bitmaps[15], 1);
  EXPECT_EQ(font.bitmaps[16], 2);
  EXPECT_EQ(font.bitmaps[47], 3);
}

TEST(PsfFont, ReadsBothVersionsAndSkipsSequences) {
  for (const std::string& bytes : {psf1(), psf1(0x06), psf2()}) {
    Font font;
    std::string error;
    ASSERT_TRUE(parsePsf(bytes, font, error)) << error;
    expectSampleGlyphs(font);
  }
}

TEST(PsfFont, Psf1With512Glyphs) {
  std::string bytes = psf1(0x03);
  // The extra 256 glyphs go in before the table, at byte 4100. A parser that still assumed 256
  // glyphs would read these zeros as its table and miss the mappings.
  bytes.insert(4 + 256 * 16, std::string(256 * 16, '\0'));
  Font font;
  std::string error;
  ASSERT_TRUE(parsePsf(bytes, font, error)) << error;
  EXPECT_EQ(font.bitmaps.size(), 512u * 16);
  expectSampleGlyphs(font);
}

TEST(PsfFont, TheFirstGlyphForACharacterWins) {
  Font font;
  std::string error;
  ASSERT_TRUE(parsePsf(psf2(1, 8,
                            "A\xFF"
                            "A\xFF"),
                       font, error))
      << error;
  // The table lists "A" for glyphs 0 and 1; the later entry must not replace the earlier.
  EXPECT_EQ(font.glyphOfCodePoint.at(U'A'), 0);
}

// A table flag with no table after the bitmaps: the font is whole, and
// draws nothing.
TEST(PsfFont, AFontMayEndRightAfterItsBitmaps) {
  const std::pair<std::string, std::size_t> cases[] = {
      {psf1().substr(0, 4 + 256 * 16), 256}, {psf2(1, 8, ""), glyphCount}};
  for (const auto& [bytes, glyphs] : cases) {
    Font font;
    std::string error;
    ASSERT_TRUE(parsePsf(bytes, font, error)) << error;
    // Without a table the bitmaps are the tail of the file, so the last glyphs * 16 bytes are what
    // the font must hold.
    EXPECT_EQ(font.bitmaps, std::vector<unsigned char>(bytes.end() - glyphs * 16, bytes.end()));
    EXPECT_TRUE(font.glyphOfCodePoint.empty());
  }
}

TEST(PsfFont, RejectsWhatItCannotDraw) {
  // The cut fonts end at different points: 100 glyphs of 256, 20 bytes of a 32-byte header, and 40
  // bytes of 48 for the bitmaps. In the last case 0xC3 announces a two-byte character, but 0xFF
  // cannot continue it.
  const std::pair<std::string, std::string> cases[] = {
      {"", "not a PSF font"},
      {"hello world", "not a PSF font"},
      {std::string("\x1F\x8B\x08\x00", 4), "not a PSF font"},
      {psf1(0x02, 8), "not an 8x16 font"},
      {psf1(0x00), "the font has no Unicode table"},
      {psf1().substr(0, 4 + 100 * 16), "the font is cut short"},
      {psf2().substr(0, 20), "the font is cut short"},
      {psf2().substr(0, 32 + 40), "the font is cut short"},
      {psf2(1, 9), "not an 8x16 font"},
      {psf2(0), "the font has no Unicode table"},
      {psf2(1, 8, "\xC3\xFF"), "the font's Unicode table is not valid UTF-8"},
  };
  for (const auto& [bytes, reason] : cases) {
    Font font;
    std::string error;
    EXPECT_FALSE(parsePsf(bytes, font, error)) << reason;
    // Comparing the reason shows that the intended check refused the font, not another one before
    // it.
    EXPECT_EQ(error, reason);
  }
}

}  // namespace
}  // namespace vorlux::view
