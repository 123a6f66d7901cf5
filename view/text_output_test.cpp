/*
 * Checks glyphCodePoint on single bytes and rowText on whole rows, with the expected bytes and SGR
 * codes written out in full.
 */
#include "text_output.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vorlux::view {
namespace {

TEST(TextOutput, EveryByteIsAPrintableGlyph) {
  const std::pair<unsigned char, char32_t> cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x0D, U'\u266A'},
      {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x20, U' '},
      {0x41, U'A'},      {0x7F, U'\u2302'}, {0xB0, U'\u2591'}, {0xDB, U'\u2588'},
  };
  // int{byte} makes a failure print the number and not a raw control character.
  for (const auto& [byte, code] : cases) EXPECT_EQ(glyphCodePoint(byte), code) << int{byte};
}

TEST(TextOutput, EveryControlByteShowsItsCp437Glyph) {
  // The PC's glyphs for 0x00 (a blank) to 0x1F and for 0x7F, as they look.
  constexpr std::u32string_view controls = U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
  // Guards the loop below, which indexes this string up to 31.
  ASSERT_EQ(controls.size(), 32u);
  for (unsigned byte = 0; byte < 32; ++byte)
    EXPECT_EQ(glyphCodePoint(byte), controls[byte]) << byte;
  EXPECT_EQ(glyphCodePoint(0x7F), U'⌂');
}

TEST(TextOutput, PlainRowsAreUtf8) {
  // Byte 0x1B must come out as the arrow U+2190, not as an escape, and the attributes leave no
  // trace without colour.
  EXPECT_EQ(rowText({{'A', 0x07}, {0x1B, 0x1E}, {0xDB, 0x07}}, false),
            "A\xE2\x86\x90\xE2\x96\x88\n");
  EXPECT_EQ(rowText({}, false), "\n");
}

TEST(TextOutput, ColourRowsHaveOneCodePerChangeAndEndWithAReset) {
  // 0x1E: yellow on blue. 0x9C: light red on blue, blinking.
  EXPECT_EQ(rowText({{'a', 0x07}, {'b', 0x07}, {'c', 0x1E}, {'d', 0x9C}, {'e', 0x9C}}, true),
            "\x1b[0;37;40mab\x1b[0;93;44mc\x1b[0;5;91;44mde\x1b[0m\n");
  EXPECT_EQ(rowText({{'x', 0x70}}, true), "\x1b[0;30;47mx\x1b[0m\n");
  // Even a row without cells ends with the reset.
  EXPECT_EQ(rowText({}, true), "\x1b[0m\n");
}

}  // namespace
}  // namespace vorlux::view
