#include "base/ascii.h"

#include <gtest/gtest.h>

namespace vorlux {
namespace {

TEST(Ascii, OnlyTheLettersHaveCase) {
  // The neighbours of both ranges, and CP437's letters, which DOS upper-cases
  // by its country table and we never do.
  EXPECT_EQ(asciiUpper('a'), 'A');
  EXPECT_EQ(asciiUpper('z'), 'Z');
  for (char other : {'@', '[', '`', '{', 'A', 'Z', '1', '\x81', '\xA4'}) {
    EXPECT_EQ(asciiUpper(other), other) << static_cast<int>(other);
  }
  EXPECT_EQ(asciiUpper(L'q'), L'Q');
  EXPECT_EQ(asciiUpper(L'\u00FC'), L'\u00FC');
}

TEST(Ascii, NamesEqualWithoutCase) {
  using namespace std::string_view_literals;
  EXPECT_TRUE(equalIgnoringAsciiCase("SysDat1.Dat"sv, "SYSDAT1.DAT"sv));
  EXPECT_FALSE(equalIgnoringAsciiCase("SYSDAT1.DAT"sv, "SYSDAT1.DA"sv));
  EXPECT_FALSE(equalIgnoringAsciiCase("@"sv, "`"sv));
  EXPECT_FALSE(equalIgnoringAsciiCase("\x81"sv, "\x9A"sv)) << "u and U with dots, in CP437";
  EXPECT_TRUE(equalIgnoringAsciiCase(L"display"sv, L"DISPLAY"sv));
}

}  // namespace
}  // namespace vorlux
