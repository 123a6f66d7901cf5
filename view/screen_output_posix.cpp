// Standard output on POSIX: a terminal takes UTF-8 and SGR as they are.
#include <unistd.h>

#include "screen_output.h"

namespace vorlux::view {

bool beginScreenOutput() { return isatty(STDOUT_FILENO) == 1; }

void endScreenOutput() {}

}  // namespace vorlux::view
