// CP437, the DOS code page of the host's files and of the config, as Unicode:
// for matching names on file systems that store UTF-8 and for the wide
// Windows API. Bytes up to 0x7F are ASCII.
#pragma once

#include <string>
#include <string_view>

namespace vorlux {

char32_t cp437ToUnicode(unsigned char byte);

// Adds `code`, a character of the Basic Multilingual Plane (as every CP437
// glyph is), to `text` (a std::string or a FixedText) as UTF-8.
template <class Text>
void appendUtf8(Text& text, char32_t code) {
  if (code < 0x80) {
    text.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    text.push_back(static_cast<char>(0xC0 | (code >> 6)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    text.push_back(static_cast<char>(0xE0 | (code >> 12)));
    text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

std::u16string cp437ToUtf16(std::string_view text);

}  // namespace vorlux
