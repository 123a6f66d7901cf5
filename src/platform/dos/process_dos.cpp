// Start-up guards on DOS, for runs from a host's batch file that nobody
// watches: no question on a disk error, standard handles that the parent
// closed pointed at NUL, and Ctrl-C held while the display file is replaced.
// DOS restores the INT 23h and INT 24h vectors from the PSP when the
// program ends.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/calls_dos.h"
#include "platform/native.h"

// The interrupt handlers run with DOS's own DS, so their flag lives in the
// code segment. INT 24h answers "fail" where DOS allows it, "ignore" where
// only that is allowed, and otherwise "fail", which DOS takes as "abort"
// and ends the program: it never asks "Abort, Retry, Fail?".
asm(R"(
  .pushsection .text.dos_handlers, "ax"
  .globl vorlux_critical_error
vorlux_critical_error:
  testb $0x08, %ah
  jnz 1f
  testb $0x20, %ah
  jz 1f
  movb $0, %al
  iretw
1:
  movb $3, %al
  iretw
  .globl vorlux_break_handler
vorlux_break_handler:
  movb $1, %cs:vorlux_break_seen
  iretw
vorlux_break_seen:
  .byte 0
  .popsection
)");

extern "C" char vorlux_critical_error[];
extern "C" char vorlux_break_handler[];

namespace vorlux {

namespace {

std::uint16_t codeSegment() {
  std::uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

constexpr std::uint8_t breakInterrupt = 0x23;
constexpr std::uint8_t criticalErrorInterrupt = 0x24;
dos::Vector dosBreakHandler{};

}  // namespace

namespace dos {

void holdBreak() {
  asm volatile("movb $0, %%cs:vorlux_break_seen" : : : "memory");
  dosBreakHandler = interruptVector(breakInterrupt);
  setInterruptVector(breakInterrupt, {codeSegment(), offsetOf(vorlux_break_handler)});
}

bool releaseBreak() {
  setInterruptVector(breakInterrupt, dosBreakHandler);
  std::uint8_t seen;
  asm volatile("movb %%cs:vorlux_break_seen, %0" : "=q"(seen) : : "memory");
  return seen != 0;
}

}  // namespace dos

void prepareProcess() {
  dos::setInterruptVector(criticalErrorInterrupt,
                          {codeSegment(), dos::offsetOf(vorlux_critical_error)});
  // DOS hands out the lowest free handle, so they are filled in order. Where
  // NUL cannot be opened (no handle left), no file of the run can be either.
  for (std::uint16_t handle = 0; handle < 3; ++handle) {
    std::uint16_t information = 0;
    if (dos::deviceInformation(handle, information)) continue;
    std::uint16_t nul = 0;
    std::uint16_t error = 0;
    dos::openHandle(dos::openReadWriteDenyNone, "NUL", nul, error);
  }
}

}  // namespace vorlux
