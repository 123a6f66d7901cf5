// SCRDUMP.EXE, a helper of the DOSBox suite: copies the text screen (video
// memory at B800:0000, 80 x 25 cells of character and attribute) and the
// cursor's row and column to SCREEN.DAT in the current directory, so that the
// suite can see what a run left on the console.
#include <array>
#include <cstdint>

#include "platform/dos/calls_dos.h"

namespace {

constexpr std::uint16_t videoSegment = 0xB800;
constexpr std::uint16_t screenBytes = 80 * 25 * 2;

}  // namespace

int main(int, char**) {
  static std::array<char, screenBytes + 2> dump;
  for (std::uint16_t i = 0; i < screenBytes; ++i) {
    dump[i] = static_cast<char>(vorlux::dos::farByte(videoSegment, i));
  }
  vorlux::dos::Registers r{};
  r.ax = 0x0300;  // the cursor of page 0
  vorlux::dos::int10(r);
  dump[screenBytes] = static_cast<char>(r.dx >> 8);
  dump[screenBytes + 1] = static_cast<char>(r.dx & 0xFF);

  static const char name[] = "SCREEN.DAT";
  r = {};
  r.ax = 0x3C00;  // create, or empty an existing file
  r.dx = vorlux::dos::offsetOf(name);
  if (!vorlux::dos::int21(r)) return 1;
  const std::uint16_t handle = r.ax;
  const bool written = vorlux::dos::writeAll(handle, std::string_view(dump.data(), dump.size()));
  return vorlux::dos::closeHandle(handle) && written ? 0 : 1;
}
