// How the DOS suite's helper programs report: text on standard output,
// which the suite reads back, and numbers in decimal.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/calls_dos.h"

inline void say(std::string_view text) { vorlux::dos::writeAll(1, text); }

inline void sayNumber(std::uint32_t number) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count > 0) say({&digits[--count], 1});
}
