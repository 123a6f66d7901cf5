// Bounds that the OS the program is built for sets on what a run keeps.
#pragma once

#include <cstddef>

namespace vorlux {

// The longest configuration line kept; the rest of a longer line is read past
// and dropped, so memory stays bounded whatever the file holds.
extern const std::size_t maxConfigLineLength;

}  // namespace vorlux
