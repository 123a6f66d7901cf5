/*
 * Checks single CP437 bytes against their Unicode code points, then sends one mixed string through
 * the UTF-8 and UTF-16 conversions.
 */
#include "base/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vorlux {
namespace {

TEST(Cp437, AsciiStaysAndTheUpperHalfMapsToItsGlyphs) {
  // 0x7F stays the control code U+007F here, whereas the picture drawing looks that byte up as
  // U+2302.
  const std::pair<unsigned char, char32_t> cases[] = {
      {0x41, U'A'},      {0x7F, 0x7F},      {0x80, U'\u00C7'}, {0x81, U'\u00FC'}, {0x9E, U'\u20A7'},
      {0xB0, U'\u2591'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& [byte, code] : cases) EXPECT_EQ(cp437ToUnicode(byte), code) << int{byte};
}

TEST(Cp437, EncodesAsUtf8AndUtf16) {
  std::string utf8;
  for (const char byte : std::string_view("M\x81LL\xDB\xFF"))
    appendUtf8(utf8, cp437ToUnicode(static_cast<unsigned char>(byte)));
  // U+00FC splits into 0xC0 | 3 and 0x80 | 0x3C, hence C3 BC.
  EXPECT_EQ(utf8, "M\xC3\xBCLL\xE2\x96\x88\xC2\xA0");  // one, three and two bytes
  EXPECT_EQ(cp437ToUtf16("M\x81LL\xDB"), u"M\u00FCLL\u2588");
  EXPECT_EQ(cp437ToUtf16(""), u"");
}

}  // namespace
}  // namespace vorlux
