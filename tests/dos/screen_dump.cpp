// SCRDUMP.EXE, a helper of the DOSBox suite: copies the text screen (video
// memory at B800:0000, 80 x 25 cells of character and attribute) and the
// cursor's row and column to SCREEN.DAT in the current directory, so that the
// suite can see what a run left on the console.
#include <array>
#include <cstdint>

#include "platform/dos/int21_dos.h"

namespace {

constexpr std::uint16_t screenBytes = 80 * 25 * 2;

std::uint8_t videoByte(std::uint16_t offset) {
  std::uint8_t value;
  asm volatile("movw $0xB800, %%ax\n\tmovw %%ax, %%fs\n\tmovb %%fs:(%%bx), %%al"
               : "=a"(value)
               : "b"(offset)
               : "memory");
  return value;
}

}  // namespace

int main() {
  static std::array<char, screenBytes + 2> dump;
  for (std::uint16_t i = 0; i < screenBytes; ++i) dump[i] = static_cast<char>(videoByte(i));
  std::uint16_t ax = 0x0300;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  asm volatile("int $0x10" : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx) : : "memory");
  dump[screenBytes] = static_cast<char>(dx >> 8);
  dump[screenBytes + 1] = static_cast<char>(dx & 0xFF);

  static const char name[] = "SCREEN.DAT";
  vorlux::dos::Registers r;
  r.ax = 0x3C00;
  r.dx = vorlux::dos::offsetOf(name);
  if (!vorlux::dos::int21(r)) return 1;
  const std::uint16_t handle = r.ax;
  const bool written = vorlux::dos::writeHandle(handle, dump.data(), dump.size());
  r = {};
  r.ax = 0x3E00;
  r.bx = handle;
  return vorlux::dos::int21(r) && written ? 0 : 1;
}
