// LOWMEM.EXE, a helper of the DOSBox suite: `LOWMEM <KB> <program> [<tail>]`
// leaves exactly KB kilobytes of conventional memory free, in one block,
// fills it with a pattern, runs the program there (EXEC, with `tail` as its
// command tail from the first byte on, as DOS passes "VORLUX/?", or none),
// and then saves the block as MEMORY.DAT, so that the suite can see how
// deep the program's stack went. Prints the largest block left free
// elsewhere, then "exit N" with the program's exit status, or "EXEC error N"
// when DOS could not start it (8: not enough memory).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dos/calls_dos.h"
#include "say.h"

namespace {

using vorlux::dos::int21;
using vorlux::dos::offsetOf;
using vorlux::dos::Registers;

constexpr std::uint8_t pattern = 0xA5;
constexpr std::uint16_t chunkParagraphs = 0x800;  // 32 KB, the most one write takes

void sayLine(std::string_view before, unsigned number) {
  say(before);
  sayNumber(number);
  say("\r\n");
}

unsigned parse(const char* text) {
  unsigned value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + (*text - '0');
  return value;
}

// AH=48h; with more than is free, `paragraphs` becomes the largest block.
bool allocate(std::uint16_t& paragraphs, std::uint16_t& segment) {
  Registers r;
  r.ax = 0x4800;
  r.bx = paragraphs;
  if (int21(r)) {
    segment = r.ax;
    return true;
  }
  paragraphs = r.bx;
  return false;
}

void release(std::uint16_t segment) {
  std::uint16_t ax = 0x4900;
  asm volatile("pushw %%es\n\tmovw %%dx, %%es\n\tint $0x21\n\tpopw %%es"
               : "+a"(ax)
               : "d"(segment)
               : "cc", "memory");
}

void fill(std::uint16_t segment, std::uint16_t paragraphs) {
  for (std::uint16_t at = 0; at < paragraphs; ++at) {
    asm volatile(
        "pushw %%es\n\tmovw %%ax, %%es\n\txorw %%di, %%di\n\tmovw $16, %%cx\n\t"
        "movb %%dl, %%al\n\trep stosb\n\tpopw %%es"
        :
        : "a"(static_cast<std::uint16_t>(segment + at)), "d"(pattern)
        : "cx", "di", "cc", "memory");
  }
}

// AH=40h from segment:0, for a write of memory outside the data segment.
bool writeFar(std::uint16_t handle, std::uint16_t segment, std::uint16_t count) {
  std::uint16_t ax = 0x4000;
  bool carry;
  asm volatile("pushw %%ds\n\tmovw %%si, %%ds\n\txorw %%dx, %%dx\n\tint $0x21\n\tpopw %%ds"
               : "=@ccc"(carry), "+a"(ax)
               : "b"(handle), "c"(count), "S"(segment)
               : "dx", "memory");
  return !carry && ax == count;
}

// The EXEC parameter block (AX=4B00h): the parent's environment, the
// command tail and blank FCBs, all in the data segment.
struct [[gnu::packed]] ExecBlock {
  std::uint16_t environment;
  std::uint16_t tailOffset, tailSegment;
  std::uint16_t fcb1Offset, fcb1Segment;
  std::uint16_t fcb2Offset, fcb2Segment;
};

std::uint16_t dataSegment() {
  std::uint16_t segment;
  asm("movw %%ds, %0" : "=r"(segment));
  return segment;
}

// DOS 2 loses SS:SP in EXEC; later ones keep them, but not every register.
bool exec(const char* program, std::string_view arguments, std::uint16_t& error) {
  // A length byte, the text and a CR.
  static char tail[128];
  if (arguments.size() > sizeof tail - 2) arguments = arguments.substr(0, sizeof tail - 2);
  tail[0] = static_cast<char>(arguments.size());
  for (std::size_t i = 0; i < arguments.size(); ++i) tail[1 + i] = arguments[i];
  tail[1 + arguments.size()] = '\r';
  static char fcb[37];
  static ExecBlock block;
  const std::uint16_t ds = dataSegment();
  block = {0, offsetOf(tail), ds, offsetOf(fcb), ds, offsetOf(fcb), ds};
  std::uint16_t ax = 0x4B00;
  bool carry;
  asm volatile(
      "pushl %%ebp\n\tpushw %%ds\n\tpushw %%es\n\tint $0x21\n\tpopw %%es\n\tpopw %%ds\n\t"
      "popl %%ebp"
      : "=@ccc"(carry), "+a"(ax)
      : "d"(offsetOf(program)), "b"(offsetOf(&block))
      : "cx", "si", "di", "memory");
  error = ax;
  return !carry;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    say("usage: LOWMEM <KB> <program> [<tail>]\r\n");
    return 2;
  }
  const unsigned wanted = parse(argv[1]) * 64;
  std::uint16_t largest = 0xFFFF;
  std::uint16_t segment = 0;
  allocate(largest, segment);
  // The filler takes the start of the largest block, and its own header.
  if (wanted == 0 || wanted >= 0xFFFF || largest < wanted + 2) {
    sayLine("not that much free: paragraphs ", largest);
    return 2;
  }
  std::uint16_t filler = static_cast<std::uint16_t>(largest - wanted - 1);
  std::uint16_t fillerSegment = 0;
  std::uint16_t free = static_cast<std::uint16_t>(wanted);
  std::uint16_t freeSegment = 0;
  if (!allocate(filler, fillerSegment) || !allocate(free, freeSegment)) {
    say("allocation failed\r\n");
    return 2;
  }
  // Any other block would be free for the program too: the suite checks
  // that the largest is too small for it.
  std::uint16_t other = 0xFFFF;
  allocate(other, segment);
  sayLine("largest other block, paragraphs ", other);
  fill(freeSegment, free);
  release(freeSegment);

  std::uint16_t error = 0;
  if (!exec(argv[2], argc == 4 ? argv[3] : "", error)) {
    sayLine("EXEC error ", error);
    release(fillerSegment);
    return 1;
  }
  Registers r;
  r.ax = 0x4D00;
  int21(r);
  const std::uint8_t status = static_cast<std::uint8_t>(r.ax);

  static const char name[] = "MEMORY.DAT";
  r = {};
  r.ax = 0x3C00;
  r.dx = offsetOf(name);
  bool saved = int21(r);
  const std::uint16_t handle = r.ax;
  for (std::uint16_t at = 0; saved && at < free; at += chunkParagraphs) {
    const std::uint16_t paragraphs = free - at < chunkParagraphs ? free - at : chunkParagraphs;
    saved = writeFar(handle, static_cast<std::uint16_t>(freeSegment + at),
                     static_cast<std::uint16_t>(paragraphs * 16));
  }
  saved = vorlux::dos::closeHandle(handle) && saved;
  release(fillerSegment);
  if (!saved) say("MEMORY.DAT not saved\r\n");
  sayLine("exit ", status);
  return saved ? 0 : 1;
}
