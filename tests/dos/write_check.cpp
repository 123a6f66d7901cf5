// WRITES.EXE, a check of the DOS replacement for the DOS suite, in the
// current directory, with a FAT floppy image as drive A:. Prints what it saw.
// - A missing screen: NEW.BBS, which is not there, must be made as a
//   temporary and renamed into place, not written in place.
// - Free space: what drive A: has free once A:\SPARE.BIN is removed (so
//   that more than one cluster is), as the replacement reckons it before a
//   write, which the suite compares with the image's own count.
// - A redirector that says it wrote what it dropped: while a spy on INT 21h
//   answers every write to a file that all of it went, and passes nothing
//   on, replacing LIAR.BBS must fail and leave it as it was.
#include <cstdint>
#include <string_view>

#include "platform/dos/calls_dos.h"
#include "platform/dos/replacement_dos.h"
#include "say.h"

// The spy: a write (AH=40h) of some bytes to a handle past the standard
// ones is answered "all written" with the carry flag clear; every other
// call goes on to DOS. A cut (a write of no bytes) goes on too.
asm(R"(
  .pushsection .text.liar, "ax"
liar_int21:
  cmpb $0x40, %ah
  jne 1f
  cmpw $2, %bx
  jbe 1f
  jcxz 1f
  movw %cx, %ax
  pushw %bp
  movw %sp, %bp
  andw $0xFFFE, 6(%bp)
  popw %bp
  iretw
1:
  ljmp *%cs:liar_dos
  .globl liar_dos
liar_dos:
  .word 0, 0
  .popsection
)");

extern "C" char liar_int21[];
extern "C" char liar_dos[];

namespace {

std::string_view howReplaced(vorlux::Replaced replaced) {
  switch (replaced) {
    case vorlux::Replaced::renamed:
      return "renamed";
    case vorlux::Replaced::inPlace:
      return "written in place";
    case vorlux::Replaced::refused:
      return "refused";
    case vorlux::Replaced::failed:
      break;
  }
  return "failed";
}

std::uint16_t codeSegment() {
  std::uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

vorlux::Replaced replacedWhileWritesAreDropped(const vorlux::DosName& name) {
  const vorlux::dos::Vector dos = vorlux::dos::interruptVector(0x21);
  asm volatile("movw %0, %%cs:liar_dos\n\tmovw %1, %%cs:liar_dos+2"
               :
               : "r"(dos.offset), "r"(dos.segment)
               : "memory");
  vorlux::dos::setInterruptVector(0x21, {codeSegment(), vorlux::dos::offsetOf(liar_int21)});
  const vorlux::Replaced replaced = vorlux::replaceDosFile(name, false, "new screen\r\n");
  vorlux::dos::setInterruptVector(0x21, dos);
  return replaced;
}

}  // namespace

int main(int, char**) {
  vorlux::DosName name;
  name.append("NEW.BBS");
  say("NEW.BBS: ");
  say(howReplaced(vorlux::replaceDosFile(name, false, "new screen\r\n")));
  say("\r\n");
  vorlux::DosName spare;
  spare.append("A:\\SPARE.BIN");
  vorlux::dos::removeFile(spare);
  std::uint32_t free = 0;
  if (vorlux::dos::freeSpace(1, free)) {
    say("A: ");
    sayNumber(free);
    say(" bytes free\r\n");
  } else {
    say("A: no free space known\r\n");
  }
  vorlux::DosName liar;
  liar.append("LIAR.BBS");
  vorlux::replaceDosFile(liar, false, "old screen\r\n");
  say("LIAR.BBS: ");
  say(howReplaced(replacedWhileWritesAreDropped(liar)));
  say("\r\n");
  return 0;
}
