// BREAK.EXE, a check of the DOS platform's Ctrl-C hold for the DOSBox suite:
// while held, a Ctrl-C (INT 23h, raised here as DOS raises it) is recorded
// and the program goes on; releasing gives DOS its own handler back and says
// that one came. Prints what it saw. Last, SCREEN.BBS is replaced with a
// Ctrl-C half-way through writing it: the program must end right after the
// replacement, with the new screen whole and no temporary left.
#include <cstdint>
#include <string_view>

#include "platform/dos/calls_dos.h"
#include "platform/dos/replacement_dos.h"
#include "say.h"

namespace {

struct InterruptedContent : vorlux::ContentProducer {
  bool produce(vorlux::ByteSink& sink) override {
    if (!sink.write("new ")) return false;
    asm volatile("int $0x23" : : : "memory");
    return sink.write("screen\r\n");
  }
};

vorlux::dos::Vector breakVector() { return vorlux::dos::interruptVector(0x23); }

}  // namespace

int main(int, char**) {
  const vorlux::dos::Vector dosHandler = breakVector();
  vorlux::dos::holdBreak();
  say(breakVector() != dosHandler ? "held\r\n" : "not held\r\n");
  asm volatile("int $0x23" : : : "memory");
  say("went on\r\n");
  say(vorlux::dos::releaseBreak() ? "seen\r\n" : "not seen\r\n");
  say(breakVector() == dosHandler ? "given back\r\n" : "not given back\r\n");
  vorlux::dos::holdBreak();
  say(vorlux::dos::releaseBreak() ? "seen again\r\n" : "none the second time\r\n");
  say("replacing\r\n");
  InterruptedContent content;
  vorlux::DosName screen;
  screen.append("SCREEN.BBS");
  vorlux::replaceDosFile(screen, false, content);
  say("not ended by the Ctrl-C\r\n");
  return 0;
}
