// What vorlux-view asks of the OS besides opening and replacing its files
// (native.h): whether the display file can be read a second time, a copy for
// one that cannot, the picture's default font, and standard output while
// the screen is written to it.
// Each OS has its part in viewer_<os>.cpp; the editions use none of it.
#pragma once

#include <cstdio>

namespace vorlux {

// Whether the open `file` is a regular file, which reads again from its
// first byte: a pipe or a terminal does not. Asked of the open file, not of
// its name, which may be replaced meanwhile.
bool isRegularFile(std::FILE* file);

// An unnamed temporary file, open for reading and writing, that goes when it
// is closed or the program ends. Null with errno set when none can be made.
std::FILE* unnamedTemporaryFile();

// The PSF console font a picture is drawn in when none is given: the 8x16
// font of Debian's console-data; empty on Windows, which has no PSF console
// fonts to fall back on.
const char* defaultConsoleFont();

// Returns whether standard output is a terminal that shows SGR colour codes,
// and readies it to show the screen: on a Windows console, UTF-8 and SGR
// for the time of the writing.
bool beginScreenOutput();

// Puts back what beginScreenOutput changed.
void endScreenOutput();

}  // namespace vorlux
