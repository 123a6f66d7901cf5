// ARENA.EXE, a check of the DOS runtime's heap for the DOS suite: blocks of
// a few bytes each, back to back, each filled to its size, leave their
// neighbours and the heap's own records alone; memory that is given back is
// used again, whole (small blocks that filled three
// quarters of the arena, once given back, must hold one block nearly that
// large; and a thousand rounds of blocks of several sizes must fit), then
// blocks are kept until the arena runs out, which must end the program with
// "Not enough memory" and exit status 255.
#include <cstdint>
#include <string>

#include "platform/dos/calls_dos.h"
#include "say.h"

extern "C" const std::size_t vorlux_arena_size;

namespace {

char* volatile lastBlock;

// Every small block given back must merge into one, however many there are.
bool smallBlocksMerge() {
  constexpr std::size_t smallSize = 100;
  constexpr std::size_t most = 256;
  const std::size_t arena = vorlux_arena_size;
  // With the header of each block, they fill three quarters of it.
  const std::size_t count = arena * 3 / 4 / (smallSize + 8);
  if (count > most) return false;
  // Seen from outside, so that the compiler keeps every allocation.
  static char* volatile blocks[most];
  for (std::size_t i = 0; i < count; ++i) blocks[i] = new char[smallSize];
  for (std::size_t i = 0; i < count; ++i) delete[] blocks[i];
  lastBlock = new char[count * smallSize];
  delete[] lastBlock;
  return true;
}

// Sizes that are no multiple of the heap's rounding, each block filled
// with a byte of its own: every one must still hold its own bytes after
// all are filled, and the heap must still give and take blocks.
bool oddBlocksKeepApart() {
  constexpr std::size_t sizes[] = {1, 2, 3, 5, 6, 7};
  static char* volatile blocks[std::size(sizes)];
  for (std::size_t i = 0; i < std::size(sizes); ++i) blocks[i] = new char[sizes[i]];
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    for (std::size_t at = 0; at < sizes[i]; ++at) blocks[i][at] = static_cast<char>('a' + i);
  }
  bool apart = true;
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    for (std::size_t at = 0; at < sizes[i]; ++at)
      apart = apart && blocks[i][at] == static_cast<char>('a' + i);
  }
  for (std::size_t i = 0; i < std::size(sizes); ++i) delete[] blocks[i];
  return apart;
}

}  // namespace

int main(int, char**) {
  say(oddBlocksKeepApart() ? "kept apart\r\n" : "overlapping\r\n");
  if (!smallBlocksMerge()) return 1;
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
