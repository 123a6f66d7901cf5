// CP437, the DOS code page of the host's files and of the config, as Unicode:
// for matching names on file systems that store UTF-8 and for the wide
// Windows API. Bytes up to 0x7F are ASCII.
#pragma once

#include <string>
#include <string_view>

namespace vorlux {

char32_t cp437ToUnicode(unsigned char byte);
// Adds `code`, a character of the Basic Multilingual Plane (as every CP437
// glyph is), to `text` as UTF-8.
void appendUtf8(std::string& text, char32_t code);
std::string cp437ToUtf8(std::string_view text);
std::u16string cp437ToUtf16(std::string_view text);

}  // namespace vorlux
