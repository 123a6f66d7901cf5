// The case of ASCII letters, the only case that DOS names, config values and
// markup tags have: A to Z match a to z, and every other byte or character,
// CP437's letters above 0x7F included, is only itself.
#pragma once

#include <algorithm>
#include <string_view>

namespace vorlux {

template <typename Char>
constexpr Char asciiUpper(Char c) {
  return c >= 'a' && c <= 'z' ? static_cast<Char>(c - 'a' + 'A') : c;
}

constexpr auto sameAsciiLetter = [](auto x, auto y) { return asciiUpper(x) == asciiUpper(y); };

constexpr bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, sameAsciiLetter);
}

// Windows's names, in UTF-16.
constexpr bool equalIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
  return std::ranges::equal(a, b, sameAsciiLetter);
}

}  // namespace vorlux
