// What the command line asks for, and the two sinks that do it: the display
// file as text on standard output, or as a PNG picture. Each returns the
// exit status, 0 or 1, having reported any failure.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "markup.h"
#include "platform/viewer.h"

namespace vorlux::view {

enum class Colour { automatic, always, never };

struct Options {
  Colour colour = Colour::automatic;
  std::vector<Macro> macros = sampleMacros();
  std::optional<std::string> pngPath;
  std::string fontPath = vorlux::defaultConsoleFont();
  std::string displayPath;
};

int showInTerminal(const Options& options);

// Writes the picture to *options.pngPath.
int writePicture(const Options& options);

}  // namespace vorlux::view
