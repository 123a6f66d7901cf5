// Standard output on Windows: console attributes and UTF-16 text on a
// console, plain bytes when redirected. Output is collected and written in
// few calls; on a console each colour change splits it into pieces.
#include "platform/terminal_win32.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/native.h"

namespace vorlux {
namespace {

constexpr int keepAttribute = -1;

// The most one WriteConsoleW or WriteFile call is given; small enough for the
// console's own buffer.
constexpr std::size_t maxTransfer = 1u << 14;

// Text waiting to be written, and the attribute to set before it.
struct Piece {
  int attribute = keepAttribute;
  std::string text;
};

bool writeToConsole(const ConsoleCalls& calls, HANDLE console, std::string_view text) {
  const std::u16string utf16 = cp437ToUtf16(text);
  const std::wstring wide(utf16.begin(), utf16.end());
  std::wstring_view unwritten = wide;
  while (!unwritten.empty()) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min(unwritten.size(), maxTransfer));
    if (calls.writeConsole(console, unwritten.data(), chunk, &written, nullptr) == 0 ||
        written == 0) {
      return false;
    }
    unwritten.remove_prefix(written);
  }
  return true;
}

bool writeToFile(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min(bytes.size(), maxTransfer));
    if (WriteFile(file, bytes.data(), chunk, &written, nullptr) == 0 || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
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

  // The attribute is background << 4 | foreground; the background is black.
  void setColour(int foreground) override {
    if (!console_) return;
    startPiece(foreground & 15);
    colourSet_ = true;
  }

  void write(std::string_view text) override { pending_.back().text += text; }

  void endLine() override { pending_.back().text += "\r\n"; }

  void flush() override {
    for (const Piece& piece : pending_) {
      if (!writePiece(piece)) break;  // nowhere to report it
    }
    pending_.assign(1, Piece{});
  }

  void finish() override {
    if (colourSet_) startPiece(*originalAttribute_);
    flush();
  }

 private:
  void startPiece(int attribute) {
    if (pending_.back().text.empty()) {
      pending_.back().attribute = attribute;
    } else {
      pending_.push_back(Piece{attribute, {}});
    }
  }

  bool writePiece(const Piece& piece) {
    if (!console_) return writeToFile(output_, piece.text);
    if (piece.attribute != keepAttribute &&
        calls_.setTextAttribute(output_, static_cast<WORD>(piece.attribute)) == 0) {
      return false;
    }
    return writeToConsole(calls_, output_, piece.text);
  }

  const HANDLE output_;
  const std::optional<WORD> originalAttribute_;
  const bool console_;
  const ConsoleCalls calls_;
  bool colourSet_ = false;
  std::vector<Piece> pending_{Piece{}};
};

}  // namespace

std::unique_ptr<Terminal> win32Terminal(HANDLE output, std::optional<WORD> originalAttribute,
                                        const ConsoleCalls& calls) {
  return std::make_unique<Win32Terminal>(output, originalAttribute, calls);
}

std::unique_ptr<Terminal> nativeTerminal() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  return win32Terminal(output, consoleAttribute(output), {SetConsoleTextAttribute, WriteConsoleW});
}

}  // namespace vorlux
