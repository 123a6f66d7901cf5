// FILES.EXE, a check of the DOS file system for the DOS suite, in the
// current directory, which holds SYSDAT1.DAT. Prints what it saw.
// - Another run's temporaries: the names a temporary made now may take
//   (they follow the BIOS clock) are taken by files of another run, and a
//   replacement must go round them, create-new failing on each, and leave
//   every one as it was (the suite reads them afterwards).
// - The inputs: once SYSDAT1.DAT is open for reading, no spelling of its
//   name may be replaced, while a file of another name may.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/calls_dos.h"
#include "platform/dos/replacement_dos.h"
#include "platform/native.h"

namespace {

constexpr std::string_view otherRun = "another run's temporary\r\n";
// More than the clock moves while this runs, fewer than the names a
// replacement tries before it gives up.
constexpr unsigned takenNames = 40;

void say(std::string_view text) { vorlux::dos::writeAll(1, text); }

std::uint32_t clockTicks() {
  std::uint32_t ticks = 0;
  for (std::uint16_t i = 4; i-- > 0;) ticks = ticks << 8 | vorlux::dos::farByte(0x40, 0x6C + i);
  return ticks;
}

bool makeFile(const std::string& name, std::string_view content) {
  std::uint16_t handle = 0;
  std::uint16_t error = 0;
  if (!vorlux::dos::openHandle(vorlux::dos::createNewFile, name.c_str(), handle, error)) {
    return false;
  }
  const bool written = vorlux::dos::writeAll(handle, content);
  return vorlux::dos::closeHandle(handle) && written;
}

void goRoundOtherRuns() {
  // From one tick back, in case the clock moved on since the last read.
  const std::uint32_t first = clockTicks() - 1;
  for (unsigned i = 0; i < takenNames; ++i) {
    if (!makeFile(vorlux::temporaryName(first + i), otherRun)) {
      say("could not lay out the other run's temporaries\r\n");
      return;
    }
  }
  const bool replaced = succeeded(
      vorlux::replaceWhole(*vorlux::dosPrimitives("SCREEN.BBS", false), "new screen\r\n"));
  say(replaced ? "replaced beside another run\r\n" : "not replaced beside another run\r\n");
}

void leaveInputs() {
  const std::unique_ptr<vorlux::FileSystem> files = vorlux::nativeFileSystem();
  vorlux::FileHandle input;
  if (!files->openForReading("SYSDAT1.DAT", input)) {
    say("SYSDAT1.DAT could not be read\r\n");
    return;
  }
  std::array<char, 64> buffer;
  std::size_t count = 0;
  files->read(input, buffer, count);
  files->close(input);
  static constexpr std::array<std::string_view, 5> spellings{
      "SYSDAT1.DAT", "sysdat1.dat", ".\\SYSDAT1.DAT", "..\\FILES\\SYSDAT1.DAT",
      "C:\\FILES\\SYSDAT1.DAT"};
  for (const std::string_view spelling : spellings) {
    say(spelling);
    say(files->replaceFile(spelling, "written\r\n") ? ": written\r\n" : ": refused\r\n");
  }
  say(files->replaceFile("OTHER.DAT", "written\r\n") ? "OTHER.DAT: written\r\n"
                                                      : "OTHER.DAT: refused\r\n");
}

}  // namespace

int main() {
  goRoundOtherRuns();
  leaveInputs();
  return 0;
}
