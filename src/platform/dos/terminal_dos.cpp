// The DOS console. When standard output is the console device, each byte is
// written in its colour through the video BIOS (INT 10h), the cursor moving
// on as DOS's own output moves it: to the next line after column 79 and at a
// line feed, with the screen scrolling up from the last row. Redirected
// output gets the plain bytes, CR LF at each line end.
#include <cstdint>

#include "platform/dos/calls_dos.h"
#include "platform/native.h"

namespace vorlux {
namespace {

constexpr std::uint8_t blankAttribute = 0x07;  // light grey on black, DOS's own

constexpr std::uint16_t biosDataSegment = 0x40;

void video(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
  dos::Registers& r = dos::registers;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  dos::int10(r);
}

class BiosScreen {
 public:
  // The active page, the screen's size and the cursor, from the BIOS data
  // area and AH=03h.
  BiosScreen()
      : page_(dos::farByte(biosDataSegment, 0x62)),
        columns_(dos::farByte(biosDataSegment, 0x4A)),
        rows_(dos::farByte(biosDataSegment, 0x84) + 1) {
    if (columns_ == 0) columns_ = 80;
    if (rows_ < 2) rows_ = 25;  // BIOSes before the EGA keep no row count
    dos::Registers& r = dos::registers;
    r.ax = 0x0300;
    r.bx = static_cast<std::uint16_t>(page_ << 8);
    dos::int10(r);
    row_ = r.dx >> 8;
    column_ = r.dx & 0xFF;
  }

  void write(std::string_view text, std::uint8_t attribute) {
    for (const char byte : text) {
      if (byte == '\r') {
        column_ = 0;
      } else if (byte == '\n') {
        nextRow();
      } else {
        placeCursor();
        // AH=09h: the character and its attribute at the cursor, which stays.
        video(static_cast<std::uint16_t>(0x0900 | static_cast<std::uint8_t>(byte)),
              static_cast<std::uint16_t>(page_ << 8 | attribute), 1, 0);
        if (++column_ == columns_) {
          column_ = 0;
          nextRow();
        }
      }
    }
    placeCursor();
  }

 private:
  void nextRow() {
    if (row_ + 1 < rows_) {
      ++row_;
      return;
    }
    // AH=06h: the whole screen up one line, a blank one at the bottom.
    video(0x0601, blankAttribute << 8, 0,
          static_cast<std::uint16_t>((rows_ - 1) << 8 | (columns_ - 1)));
  }

  void placeCursor() {
    video(0x0200, static_cast<std::uint16_t>(page_ << 8), 0,
          static_cast<std::uint16_t>(row_ << 8 | column_));
  }

  std::uint8_t page_;
  std::uint16_t columns_;
  std::uint16_t rows_;
  std::uint16_t row_ = 0;
  std::uint16_t column_ = 0;
};

bool writesToConsole() {
  std::uint16_t information = 0;
  return dos::deviceInformation(1, information) && (information & dos::isDevice) != 0 &&
         (information & dos::isConsoleOutput) != 0;
}

class DosTerminal final : public Terminal {
 public:
  std::string_view lineEnd() const override { return "\r\n"; }

  void show(const ConsoleOutput& output) override {
    // A failed write has nowhere to be reported: standard error stays silent.
    if (!console_) {
      dos::writeAll(1, output.text);
      return;
    }
    BiosScreen screen;
    // The console keeps each change's offset within the text, in order.
    const char* const text = output.text.data();
    std::size_t shown = 0;
    for (const ConsoleOutput::ColourChange& change : output.colours) {
      screen.write({text + shown, change.offset - shown}, attribute_);
      attribute_ = static_cast<std::uint8_t>(change.foreground & 15);
      shown = change.offset;
    }
    screen.write({text + shown, output.text.size() - shown}, attribute_);
  }

  // Each character carries its own colour: nothing to give back.
  void finish(const ConsoleOutput& output) override { show(output); }

 private:
  const bool console_ = writesToConsole();
  std::uint8_t attribute_ = blankAttribute;
};

// Made before main runs, so it asks DOS where standard output goes before
// prepareProcess may open NUL on a closed handle: neither is the console.
DosTerminal terminal;

}  // namespace

Terminal& nativeTerminal() { return terminal; }

}  // namespace vorlux
