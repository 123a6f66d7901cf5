// How much a run keeps of what it reads, fixed per platform when the program
// is compiled: storage for it is reserved on the stack, never on the heap.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/fixed_text.h"

namespace vorlux {

// The longest config value kept: 32,767 bytes, the longest string of a DOS
// program; the rest of a longer line is read past and dropped. A platform
// with less memory (a DOS data segment) lowers it with
// VORLUX_CONFIG_VALUE_LIMIT.
#ifdef VORLUX_CONFIG_VALUE_LIMIT
constexpr std::size_t configValueLimit = VORLUX_CONFIG_VALUE_LIMIT;
#else
constexpr std::size_t configValueLimit = 32767;
#endif

// The console text a run collects before it shows it: a usual run's report
// up to the progress line, in one write. The DOS editions, whose stack is
// small and whose console takes each byte through the video BIOS anyway,
// lower it with VORLUX_CONSOLE_TEXT_LIMIT.
#ifdef VORLUX_CONSOLE_TEXT_LIMIT
constexpr std::size_t consoleTextLimit = VORLUX_CONSOLE_TEXT_LIMIT;
#else
constexpr std::size_t consoleTextLimit = 256;
#endif

// The most bytes of one config line that are read at all, far above any
// path: a huge or endless file (a sparse one, a device) cannot keep a run
// reading. Reading stops there, as if the file ended with that line.
constexpr std::size_t configLineReadLimit = std::size_t{1} << 20;

// The caller number, formed from the host's signed 32-bit count of calls:
// as long as the lowest, "-2147483648".
constexpr std::size_t callerNumberCapacity = std::string_view("-2147483648").size();
using CallerNumber = FixedText<callerNumberCapacity>;

// The longest screen an edition writes: the greeting, the digit rows of the
// longest caller number and the last lines (display_file.cpp checks that
// they fit), and so the most a write in place has to keep of the old.
constexpr std::size_t screenLimit = 2687;

}  // namespace vorlux
