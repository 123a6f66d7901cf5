// A terminal for tests that keeps what was shown in two forms: the plain
// text, and the same text with each colour change marked as "<N>". It also
// keeps how much of the plain text had been flushed, that is made visible.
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
  void flush() override { visible = plain; }
  void finish() override {
    flush();
    finished = true;
  }

  std::string plain;
  std::string coloured;
  std::string visible;
  bool finished = false;
};

}  // namespace vorlux
