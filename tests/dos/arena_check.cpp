// ARENA.EXE, a check of the DOS runtime's heap for the DOSBox suite: memory
// that is given back is used again (a thousand rounds of blocks of several
// sizes must fit), then blocks are kept until the arena runs out, which must
// end the program with "Not enough memory" and exit status 255.
#include <cstdint>
#include <string>

#include "platform/dos/calls_dos.h"

namespace {

char* volatile lastBlock;

void say(std::string_view text) { vorlux::dos::writeAll(1, text); }

}  // namespace

int main() {
  for (int round = 0; round < 1000; ++round) {
    std::string small(100, 's');
    std::string large(3000, 'l');
    std::string middle(1500, 'm');
    if (small.back() != 's' || large.back() != 'l' || middle.back() != 'm') return 1;
  }
  say("reused\r\n");
  for (;;) {
    // Kept on purpose, and seen, so that the compiler cannot drop it: the
    // arena must run out.
    lastBlock = new char[1024];
  }
}
