// What the command line asks for, and the two sinks that do it: the display
// file as text on standard output, or as a PNG picture. Each returns the
// exit status, 0 or 1, having reported any failure.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "markup.h"

namespace vorlux::view {

#ifdef _WIN32
// Windows has no PSF console fonts to fall back on: a picture needs --font.
constexpr const char* defaultFont = "";
#else
constexpr const char* defaultFont = "/usr/share/consolefonts/default8x16.psf.gz";
#endif

enum class Colour { automatic, always, never };

struct Options {
  Colour colour = Colour::automatic;
  std::vector<Macro> macros = sampleMacros();
  std::optional<std::string> pngPath;
  std::string fontPath = defaultFont;
  std::string displayPath;
};

int showInTerminal(const Options& options);

// Writes the picture to *options.pngPath.
int writePicture(const Options& options);

}  // namespace vorlux::view
