// PSF 1 and PSF 2 parsing. Both hold a header, the bitmaps and then, per
// glyph, the characters it shows: PSF 1 as 16-bit little-endian values ended
// by 0xFFFF, PSF 2 as UTF-8 ended by 0xFF. A glyph may also list sequences of
// combining characters (after 0xFFFE or 0xFE); a single cell never needs them.
#include "psf_font.h"

#include <cstdint>

namespace vorlux::view {
namespace {

// A row is rounded up to whole bytes; at 8 pixels that is 1 byte, so a glyph takes 16.
constexpr std::size_t bytesPerGlyph = glyphHeight * ((glyphWidth + 7) / 8);

// Goes through unsigned char so that bytes from 0x80 up don't turn into huge values where char is
// signed. The offset is not checked here; callers must have checked the size.
unsigned byteAt(std::string_view bytes, std::size_t offset) {
  return static_cast<unsigned char>(bytes[offset]);
}

std::uint32_t littleEndian32(std::string_view bytes, std::size_t offset) {
  return byteAt(bytes, offset) | byteAt(bytes, offset + 1) << 8 | byteAt(bytes, offset + 2) << 16 |
         static_cast<std::uint32_t>(byteAt(bytes, offset + 3)) << 24;
}

// Needs offset to be at most bytes.size(), since the unsigned subtraction would otherwise wrap and
// let a short font through. Both parsers make sure of that before they call. Bytes after the
// bitmaps are left for the table readers.
bool readBitmaps(std::string_view bytes, std::size_t offset, std::size_t glyphCount, Font& font,
                 std::string& error) {
  if (bytes.size() - offset < glyphCount * bytesPerGlyph) {
    error = "the font is cut short";
    return false;
  }
  const std::string_view bitmaps = bytes.substr(offset, glyphCount * bytesPerGlyph);
  font.bitmaps.assign(bitmaps.begin(), bitmaps.end());
  return true;
}

// Glyphs aren't numbered in the table; the position is found by counting terminators. The values
// 0x0041, 0xFFFF, 0x2588, 0xFFFF map "A" to glyph 0 and U+2588 to glyph 1. A table that ends early
// is no error: the glyphs not reached just get no characters.
void readPsf1Table(std::string_view table, int glyphCount, Font& font) {
  int glyph = 0;
  bool inSequence = false;
  // Stops at the last whole pair, so an odd byte at the end is ignored, as are entries beyond the
  // last glyph.
  for (std::size_t i = 0; i + 1 < table.size() && glyph < glyphCount; i += 2) {
    const char32_t value = byteAt(table, i) | byteAt(table, i + 1) << 8;
    if (value == 0xFFFF) {
      ++glyph;
      inSequence = false;
    } else if (value == 0xFFFE) {
      // Stays set until the next 0xFFFF, because everything from the first 0xFFFE to the end of
      // the entry belongs to sequences.
      inSequence = true;
    } else if (!inSequence) {
      // emplace leaves an existing key alone, so the first glyph listed for a character keeps it.
      font.glyphOfCodePoint.emplace(value, glyph);
    }
  }
}

// Decodes one UTF-8 character at `i`, moving `i` past it; false when malformed.
bool readUtf8(std::string_view text, std::size_t& i, char32_t& code) {
  // The caller must ensure that `i` is inside the text. The number of leading one bits gives the
  // length; a stray continuation byte such as 0x88 matches no pattern and gets length 0.
  const unsigned lead = byteAt(text, i);
  const int length = lead < 0x80         ? 1
                     : lead >> 5 == 0x6  ? 2
                     : lead >> 4 == 0xE  ? 3
                     : lead >> 3 == 0x1E ? 4
                                         : 0;
  if (length == 0 || text.size() - i < static_cast<std::size_t>(length)) return false;
  // The mask drops the length bits: for E2 96 88 it is 0x0F, leaving 2, and the next two bytes
  // bring the value to 0x96 and then 0x2588. A single byte is taken whole, as the mask for length
  // 1 would cut "A" (0x41) to 0x01.
  code = length == 1 ? lead : lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const unsigned next = byteAt(text, i + k);
    // Also catches a terminator in the middle of a character, since 0xFF has not the form
    // 10xxxxxx.
    if (next >> 6 != 0x2) return false;
    code = code << 6 | (next & 0x3F);
  }
  i += length;
  return true;
}

bool readPsf2Table(std::string_view table, int glyphCount, Font& font, std::string& error) {
  int glyph = 0;
  bool inSequence = false;
  std::size_t i = 0;
  while (i < table.size() && glyph < glyphCount) {
    const unsigned byte = byteAt(table, i);
    // Neither byte can occur in UTF-8, so both can be tested before decoding. 0xFF moves to the
    // next glyph and ends any sequence; 0xFE starts one.
    if (byte == 0xFF || byte == 0xFE) {
      glyph += byte == 0xFF;
      inSequence = byte == 0xFE;
      ++i;
      continue;
    }
    char32_t code = 0;
    // Characters inside a sequence are decoded too, though not stored: this moves `i` past them,
    // and a malformed one fails the whole font.
    if (!readUtf8(table, i, code)) {
      error = "the font's Unicode table is not valid UTF-8";
      return false;
    }
    if (!inSequence) font.glyphOfCodePoint.emplace(code, glyph);
  }
  return true;
}

bool parsePsf1(std::string_view bytes, Font& font, std::string& error) {
  constexpr unsigned has512Glyphs = 0x01, hasTable = 0x02, hasSequences = 0x04;
  const unsigned mode = byteAt(bytes, 2);
  if (byteAt(bytes, 3) != glyphHeight) {
    error = "not an 8x16 font";
    return false;
  }
  // Either bit is enough, as both kinds of entry share one table.
  if (!(mode & (hasTable | hasSequences))) {
    error = "the font has no Unicode table";
    return false;
  }
  const int glyphCount = mode & has512Glyphs ? 512 : 256;
  // Must succeed before the table is cut out below: it proves that the bitmaps fit, and substr
  // throws when its start lies past the end. A start exactly at the end gives an empty table,
  // which is accepted.
  if (!readBitmaps(bytes, 4, glyphCount, font, error)) return false;
  readPsf1Table(bytes.substr(4 + glyphCount * bytesPerGlyph), glyphCount, font);
  return true;
}

bool parsePsf2(std::string_view bytes, Font& font, std::string& error) {
  constexpr std::uint32_t hasTable = 0x01;
  constexpr std::size_t headerSize = 32;
  // The fields read below reach up to byte 31, so this check has to come first.
  if (bytes.size() < headerSize) {
    error = "the font is cut short";
    return false;
  }
  // The header states its own length, so bitmaps after a header longer than 32 bytes are still
  // found.
  const std::uint32_t bitmapOffset = littleEndian32(bytes, 8);
  const std::uint32_t flags = littleEndian32(bytes, 12);
  const std::uint32_t glyphCount = littleEndian32(bytes, 16);
  if (littleEndian32(bytes, 20) != bytesPerGlyph || littleEndian32(bytes, 24) != glyphHeight ||
      littleEndian32(bytes, 28) != glyphWidth) {
    error = "not an 8x16 font";
    return false;
  }
  if (!(flags & hasTable)) {
    error = "the font has no Unicode table";
    return false;
  }
  // Bounds the glyph count too, so nothing below can overflow.
  if (bitmapOffset < headerSize || bitmapOffset > bytes.size() ||
      glyphCount > (bytes.size() - bitmapOffset) / bytesPerGlyph) {
    error = "the font is cut short";
    return false;
  }
  if (!readBitmaps(bytes, bitmapOffset, glyphCount, font, error)) return false;
  return readPsf2Table(bytes.substr(bitmapOffset + glyphCount * bytesPerGlyph),
                       static_cast<int>(glyphCount), font, error);
}

}  // namespace

// Clears the font first, so nothing from an earlier parse remains. After a failure it may be
// partly filled, for instance with bitmaps but a broken table, so use it only when this returns
// true.
bool parsePsf(std::string_view bytes, Font& font, std::string& error) {
  font = Font{};
  // The four-byte minimum covers the mode and height bytes, which parsePsf1 reads without a check
  // of its own.
  if (bytes.size() >= 4 && bytes.substr(0, 2) == "\x36\x04") return parsePsf1(bytes, font, error);
  if (bytes.size() >= 4 && bytes.substr(0, 4) == "\x72\xB5\x4A\x86")
    return parsePsf2(bytes, font, error);
  error = "not a PSF font";
  return false;
}

}  // namespace vorlux::view
