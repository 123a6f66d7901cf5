// The terminal sink: each batch of rows written to standard output as it is
// read, coloured when asked or when standard output is a colour terminal.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "display_reader.h"
#include "platform/viewer.h"
#include "sinks.h"
#include "text_output.h"

namespace vorlux::view {
namespace {

bool writeToStandardOutput(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size()) return true;
  reportError("standard output", systemReason(errno));
  return false;
}

}  // namespace

int showInTerminal(const Options& options) {
  DisplayReader display;
  if (!display.open(options.displayPath, false)) return 1;
  const bool terminal = vorlux::beginScreenOutput();
  const bool colour = options.colour == Colour::always ||
                      (options.colour == Colour::automatic && terminal && !std::getenv("NO_COLOR"));
  bool ok = display.readRows(options.macros, [colour](const std::vector<Row>& rows) {
    std::string text;
    for (const Row& row : rows) text += rowText(row, colour);
    return writeToStandardOutput(text);
  });
  if (std::fflush(stdout) != 0 && ok) {
    reportError("standard output", systemReason(errno));
    ok = false;
  }
  vorlux::endScreenOutput();
  return ok ? 0 : 1;
}

}  // namespace vorlux::view
