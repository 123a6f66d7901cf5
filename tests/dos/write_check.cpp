// WRITES.EXE, a check of the DOS replacement for the DOS suite, in the
// current directory, with a FAT floppy image as drive A:. Prints what it saw.
// - A missing screen: NEW.BBS, which is not there, must be made as a
//   temporary and renamed into place, not written in place.
// - Free space: what drive A: has free, as the replacement reckons it
//   before a write in place, which the suite compares with the image's own
//   count.
#include <cstdint>
#include <string_view>

#include "platform/dos/calls_dos.h"
#include "platform/dos/replacement_dos.h"

namespace {

void say(std::string_view text) { vorlux::dos::writeAll(1, text); }

void sayNumber(std::uint32_t number) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count > 0) say({&digits[--count], 1});
}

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

}  // namespace

int main(int, char**) {
  vorlux::dos::DosName name;
  name.append("NEW.BBS");
  say("NEW.BBS: ");
  say(howReplaced(vorlux::replaceDosFile(name, false, "new screen\r\n")));
  say("\r\n");
  std::uint32_t free = 0;
  if (vorlux::dos::freeSpace(1, free)) {
    say("A: ");
    sayNumber(free);
    say(" bytes free\r\n");
  } else {
    say("A: no free space known\r\n");
  }
  return 0;
}
