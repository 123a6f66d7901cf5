// BREAK.EXE, a check of the DOS platform's Ctrl-C hold for the DOSBox suite:
// while held, a Ctrl-C (INT 23h, raised here as DOS raises it) is recorded
// and the program goes on; releasing gives DOS its own handler back and says
// that one came. Prints what it saw.
#include <cstdint>
#include <string_view>

#include "platform/dos/int21_dos.h"

namespace {

void say(std::string_view text) {
  vorlux::dos::writeHandle(1, text.data(), static_cast<std::uint16_t>(text.size()));
}

std::uint32_t breakVector() {
  std::uint16_t segment;
  std::uint16_t offset;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %%cx\n\tpopw %%es"
               : "=c"(segment), "=b"(offset)
               : "a"(std::uint16_t{0x3523})
               : "memory");
  return static_cast<std::uint32_t>(segment) << 16 | offset;
}

}  // namespace

int main() {
  const std::uint32_t dosHandler = breakVector();
  vorlux::dos::holdBreak();
  say(breakVector() != dosHandler ? "held\r\n" : "not held\r\n");
  asm volatile("int $0x23" : : : "memory");
  say("went on\r\n");
  say(vorlux::dos::releaseBreak() ? "seen\r\n" : "not seen\r\n");
  say(breakVector() == dosHandler ? "given back\r\n" : "not given back\r\n");
  vorlux::dos::holdBreak();
  say(vorlux::dos::releaseBreak() ? "seen again\r\n" : "none the second time\r\n");
  return 0;
}
