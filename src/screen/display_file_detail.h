// The parts of the display file that displayFileContent puts together, open
// to the screen's own tests, which check each rule apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screen/display_file.h"

namespace vorlux::detail {

using DigitRowText = FixedText<digitRowCapacity>;

// Line 1: greets the caller by alias for the choice "A", by first name otherwise.
std::string_view greetingLine(std::string_view greetingChoice);

// Blanks before a digit row, centring `length` eleven-column cells on 80
// columns; negative when they do not fit.
int rowIndent(std::size_t length);

// Digit row 1-5 of `callerNumber`, without its line end.
DigitRowText digitRow(std::string_view callerNumber, std::int16_t row);

}  // namespace vorlux::detail
