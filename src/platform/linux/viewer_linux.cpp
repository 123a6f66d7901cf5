// vorlux-view's display file and standard output on POSIX: a terminal takes
// UTF-8 and SGR as they are.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/viewer.h"

namespace vorlux {

bool isRegularFile(std::FILE* file) {
  struct stat status;
  return fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
}

std::FILE* unnamedTemporaryFile() { return std::tmpfile(); }

const char* defaultConsoleFont() { return "/usr/share/consolefonts/default8x16.psf.gz"; }

bool beginScreenOutput() { return isatty(STDOUT_FILENO) == 1; }

void endScreenOutput() {}

}  // namespace vorlux
