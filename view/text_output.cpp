// Terminal text for the laid-out rows. The only escapes written are the SGR
// codes made here: every byte of the file becomes a printable glyph.
#include "text_output.h"

#include "base/cp437.h"
#include "base/palette.h"

namespace vorlux::view {
namespace {

// The glyphs of CP437 bytes 0x00 to 0x1F.
constexpr char16_t controlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

constexpr char32_t houseGlyph = 0x2302;  // byte 0x7F

// Starts from SGR 0 so that no earlier blink or brightness lingers.
void appendSgr(std::string& text, unsigned char attribute) {
  text += "\x1b[0;";
  if (attribute & 0x80) text += "5;";
  text += std::to_string(sgrForeground[attribute & 0x0F]);
  text += ';';
  text += std::to_string(sgrBackground[(attribute >> 4) & 0x07]);
  text += 'm';
}

}  // namespace

char32_t glyphCodePoint(unsigned char glyph) {
  if (glyph < 0x20) return controlGlyphs[glyph];
  if (glyph == 0x7F) return houseGlyph;
  return cp437ToUnicode(glyph);
}

std::string rowText(const Row& row, bool colour) {
  std::string text;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (colour && (i == 0 || row[i].attribute != row[i - 1].attribute))
      appendSgr(text, row[i].attribute);
    appendUtf8(text, glyphCodePoint(row[i].glyph));
  }
  if (colour) text += "\x1b[0m";
  text += '\n';
  return text;
}

}  // namespace vorlux::view
