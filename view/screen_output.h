// Standard output while the screen is written to it: whether it is a terminal
// that shows colour codes, and on a Windows console UTF-8 for the time of the
// writing.
#pragma once

namespace vorlux::view {

// Returns whether standard output is a terminal that shows SGR colour codes.
bool beginScreenOutput();

// Puts back what beginScreenOutput changed.
void endScreenOutput();

}  // namespace vorlux::view
