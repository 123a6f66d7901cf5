// FILES.EXE, a check of the DOS file system for the DOS suite, in the
// current directory, which holds SYSDAT1.DAT. Prints what it saw.
// - Another run's temporaries: the names a temporary made now may take
//   (they follow the BIOS clock) are taken by files of another run, and a
//   replacement must go round them, create-new failing on each, and leave
//   every one as it was (the suite reads them afterwards).
// - The inputs: once SYSDAT1.DAT is open for reading, no spelling of its
//   name may be replaced, while a file of another name may.
// - Attributes: HIDDEN.BBS is made Hidden and System, and its temporary must
//   be given those and Archive, as any file written has. An emulator that
//   keeps them apart from the file (DOSBox-X) loses them in the rename, so
//   this is seen in the call that sets them, through a spy on INT 21h; one
//   that cannot set them at all (DOSBox 0.74) is said to.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/calls_dos.h"
#include "platform/dos/replacement_dos.h"
#include "platform/native.h"
#include "say.h"

// The spy: records the name (its first 12 bytes, at DS:DX) and attributes of
// each set-attributes call (AX=4301h), then goes on to DOS. It keeps its
// records in the code segment, since DS may be anyone's in an interrupt.
asm(R"(
  .pushsection .text.spy, "ax"
spy_int21:
  cmpw $0x4301, %ax
  jne 1f
  movw %cx, %cs:spy_attributes
  incw %cs:spy_calls
  pushw %es
  pushw %si
  pushw %di
  pushw %cx
  pushw %cs
  popw %es
  movw %dx, %si
  movw $spy_name, %di
  movw $12, %cx
  cld
  rep movsb
  popw %cx
  popw %di
  popw %si
  popw %es
1:
  ljmp *%cs:spy_dos
spy_dos:
  .word 0, 0
spy_attributes:
  .word 0
spy_calls:
  .word 0
  .globl spy_name
spy_name:
  .space 12
  .popsection
)");

extern "C" char spy_int21[];
extern "C" char spy_name[];

namespace {

using vorlux::dos::Registers;

constexpr std::string_view otherRun = "another run's temporary\r\n";
// More than the clock moves while this runs, fewer than the names a
// replacement tries before it gives up.
constexpr unsigned takenNames = 40;

std::uint32_t clockTicks() {
  std::uint32_t ticks = 0;
  for (std::uint16_t i = 4; i-- > 0;) ticks = ticks << 8 | vorlux::dos::farByte(0x40, 0x6C + i);
  return ticks;
}

// By the editions' policy, as a screen that is no input.
bool replaceScreen(std::string_view path, std::string_view content) {
  vorlux::DosName name;
  return name.append(path) && vorlux::succeeded(vorlux::replaceDosFile(name, false, content));
}

bool makeFile(const std::string& name, std::string_view content) {
  Registers r{};
  r.ax = 0x3C00;  // create, or empty an existing file
  r.dx = vorlux::dos::offsetOf(name.c_str());
  if (!vorlux::dos::int21(r)) return false;
  const std::uint16_t handle = r.ax;
  const bool written = vorlux::dos::writeAll(handle, content);
  return vorlux::dos::closeHandle(handle) && written;
}

void goRoundOtherRuns() {
  // From one tick back, in case the clock moved on since the last read.
  const std::uint32_t first = clockTicks() - 1;
  for (unsigned i = 0; i < takenNames; ++i) {
    if (!makeFile(std::string(vorlux::temporaryName(first + i).view()), otherRun)) {
      say("could not lay out the other run's temporaries\r\n");
      return;
    }
  }
  const bool replaced = replaceScreen("SCREEN.BBS", "new screen\r\n");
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
  files->readAt(input, 0, buffer, count);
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

constexpr std::uint16_t hiddenAttribute = 0x02;
constexpr std::uint16_t systemAttribute = 0x04;
constexpr std::uint16_t archiveAttribute = 0x20;

std::uint16_t codeSegment() {
  std::uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

bool attributesOf(const char* name, std::uint16_t& attributes) {
  Registers r{};
  r.ax = 0x4300;
  r.dx = vorlux::dos::offsetOf(name);
  if (!vorlux::dos::int21(r)) return false;
  attributes = r.cx;
  return true;
}

void sayAttributes(std::uint16_t attributes) {
  say((attributes & hiddenAttribute) != 0 ? " hidden" : "");
  say((attributes & systemAttribute) != 0 ? " system" : "");
  say((attributes & archiveAttribute) != 0 ? " archive" : "");
  say((attributes & ~(hiddenAttribute | systemAttribute | archiveAttribute)) != 0 ? " other" : "");
}

void keepAttributes() {
  static const char name[] = "HIDDEN.BBS";
  Registers r{};
  r.ax = 0x4301;
  r.cx = hiddenAttribute | systemAttribute | archiveAttribute;
  r.dx = vorlux::dos::offsetOf(name);
  std::uint16_t attributes = 0;
  if (!vorlux::dos::int21(r) || !attributesOf(name, attributes) ||
      (attributes & hiddenAttribute) == 0) {
    say("HIDDEN.BBS cannot be made hidden here\r\n");
    return;
  }
  const vorlux::dos::Vector dos = vorlux::dos::interruptVector(0x21);
  asm volatile("movw %0, %%cs:spy_dos\n\tmovw %1, %%cs:spy_dos+2"
               :
               : "r"(dos.offset), "r"(dos.segment)
               : "memory");
  vorlux::dos::setInterruptVector(0x21, {codeSegment(), vorlux::dos::offsetOf(spy_int21)});
  const bool replaced = replaceScreen(name, "new hidden screen\r\n");
  vorlux::dos::setInterruptVector(0x21, dos);
  std::uint16_t calls = 0;
  asm volatile("movw %%cs:spy_calls, %0\n\tmovw %%cs:spy_attributes, %1"
               : "=r"(calls), "=r"(attributes)
               :
               : "memory");
  std::string named;
  for (std::uint16_t i = 0; i < 12; ++i) {
    named +=
        static_cast<char>(vorlux::dos::farByte(codeSegment(), vorlux::dos::offsetOf(spy_name) + i));
  }
  say(replaced ? "HIDDEN.BBS replaced, " : "HIDDEN.BBS not replaced, ");
  if (calls != 1) {
    say(calls == 0 ? "its temporary given no attributes\r\n" : "attributes set more than once\r\n");
    return;
  }
  say(vorlux::isTemporaryName(named) ? "its temporary given" : "another file given");
  sayAttributes(attributes);
  say("\r\n");
}

}  // namespace

int main(int, char**) {
  goRoundOtherRuns();
  leaveInputs();
  keepAttributes();
  return 0;
}
