// Standard output on Windows: console attributes and UTF-16 text on a
// console, plain bytes when redirected; CR LF ends a line. On a console each
// colour change splits the output into pieces.
#include "platform/win32/terminal_win32.h"

#include <windows.h>

#include <optional>
#include <string>

#include "base/cp437.h"
#include "platform/native.h"
#include "platform/win32/handle_win32.h"

namespace vorlux {
namespace {

bool writeToConsole(const ConsoleCalls& calls, HANDLE console, std::string_view text) {
  const std::u16string utf16 = cp437ToUtf16(text);
  const std::wstring wide(utf16.begin(), utf16.end());
  return writeAllBy(std::wstring_view(wide),
                    [&](const wchar_t* units, DWORD count, DWORD* written) {
                      return calls.writeConsole(console, units, count, written, nullptr);
                    });
}

// The attribute the console `output` shows text in, or nothing when `output`
// is not a console.
std::optional<WORD> consoleAttribute(HANDLE output) {
  DWORD mode;
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (GetConsoleMode(output, &mode) == 0 || GetConsoleScreenBufferInfo(output, &screen) == 0) {
    return std::nullopt;
  }
  return screen.wAttributes;
}

class Win32Terminal : public Terminal {
 public:
  Win32Terminal(HANDLE output, std::optional<WORD> originalAttribute, const ConsoleCalls& calls)
      : output_(output),
        originalAttribute_(originalAttribute),
        console_(originalAttribute_.has_value()),
        calls_(calls) {}

  std::string_view lineEnd() const override { return "\r\n"; }

  void show(const ConsoleOutput& output) override { showPieces(output); }

  void finish(const ConsoleOutput& output) override {
    showPieces(output);
    if (colourSet_) calls_.setTextAttribute(output_, *originalAttribute_);
  }

 private:
  // Stops at the first call that fails: there is nowhere to report it.
  void showPieces(const ConsoleOutput& output) {
    const std::string_view text = output.text;
    if (!console_) {
      writeAll(output_, text);
      return;
    }
    std::size_t start = 0;
    for (const ConsoleOutput::ColourChange& change : output.colours) {
      if (!writeToConsole(calls_, output_, text.substr(start, change.offset - start))) {
        return;
      }
      // The attribute is background << 4 | foreground; the background is black.
      if (calls_.setTextAttribute(output_, static_cast<WORD>(change.foreground & 15)) == 0) return;
      colourSet_ = true;
      start = change.offset;
    }
    writeToConsole(calls_, output_, text.substr(start));
  }

  const HANDLE output_;
  const std::optional<WORD> originalAttribute_;
  const bool console_;
  const ConsoleCalls calls_;
  bool colourSet_ = false;
};

}  // namespace

std::unique_ptr<Terminal> win32Terminal(HANDLE output, std::optional<WORD> originalAttribute,
                                        const ConsoleCalls& calls) {
  return std::make_unique<Win32Terminal>(output, originalAttribute, calls);
}

Terminal& nativeTerminal() {
  static const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  static Win32Terminal terminal(output, consoleAttribute(output),
                                {SetConsoleTextAttribute, WriteConsoleW});
  return terminal;
}

}  // namespace vorlux
