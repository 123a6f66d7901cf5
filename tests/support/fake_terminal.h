// A terminal for tests that keeps what was shown in two forms: the plain
// text, and the same text with each colour change marked as "<N>".
#pragma once

#include <string>

#include "platform/terminal.h"

namespace vorlux {

class FakeTerminal : public Terminal {
 public:
  std::string_view lineEnd() const override { return end; }

  void show(const ConsoleOutput& output) override {
    std::size_t shown = 0;
    for (const ConsoleOutput::ColourChange& change : output.colours) {
      coloured.append(output.text, shown, change.offset - shown);
      coloured += "<" + std::to_string(change.foreground) + ">";
      shown = change.offset;
    }
    coloured.append(output.text, shown);
    plain += output.text;
  }

  void finish(const ConsoleOutput& output) override {
    show(output);
    finished = true;
  }

  std::string_view end = "\n";
  std::string plain;
  std::string coloured;
  bool finished = false;
};

}  // namespace vorlux
