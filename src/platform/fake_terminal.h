// A terminal for tests that keeps what was shown in two forms: the plain
// text, and the same text with each colour change marked as "<N>".
#pragma once

#include <string>

#include "platform/terminal.h"

namespace vorlux {

class FakeTerminal : public Terminal {
 public:
  void setColour(int foreground) override { coloured += "<" + std::to_string(foreground) + ">"; }
  void write(std::string_view text) override {
    plain += text;
    coloured += text;
  }
  void endLine() override {
    plain += '\n';
    coloured += '\n';
  }
  void flush() override {}
  void finish() override { finished = true; }

  std::string plain;
  std::string coloured;
  bool finished = false;
};

}  // namespace vorlux
