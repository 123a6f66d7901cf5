// The little of a C and C++ runtime that the DOS programs need, since there
// is no C library for DOS here: main's arguments from the command line, the
// memory functions the compiler and the standard library's headers call, new
// and delete over a fixed arena, and stand-ins for the library's error
// functions, which print and exit. A program that allocates nothing links
// neither the heap nor its arena.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>

#include "platform/dos/calls_dos.h"

namespace {

constexpr std::uint8_t failureStatus = 255;
constexpr std::string_view notEnoughMemory = "Not enough memory\r\n";

[[noreturn]] void fail(std::string_view message) {
  vorlux::dos::writeAll(2, message);
  vorlux::dos::exitProcess(failureStatus);
}

// The arena is part of the bss. Each block starts with a header; a free
// block is merged with the free blocks after it when the heap is searched.
struct Block {
  std::uint16_t size;  // bytes after the header
  bool free;
};

constexpr std::size_t arenaSize = 0x2000;
alignas(4) char arena[arenaSize];
char* const arenaEnd = arena + arenaSize;

constexpr std::size_t headerSize = 4;
static_assert(sizeof(Block) <= headerSize);

Block* blockAt(char* at) { return reinterpret_cast<Block*>(at); }
char* blockAfter(Block* block) { return reinterpret_cast<char*>(block) + headerSize + block->size; }

bool arenaReady = false;

void prepareArena() {
  Block* all = blockAt(arena);
  all->size = static_cast<std::uint16_t>(arenaSize - headerSize);
  all->free = true;
  arenaReady = true;
}

void* allocate(std::size_t size) {
  if (!arenaReady) prepareArena();
  // Also keeps the rounding below from wrapping.
  if (size > arenaSize) fail(notEnoughMemory);
  const std::size_t wanted = (size + 3) & ~std::size_t{3};
  for (char* at = arena; at < arenaEnd; at = blockAfter(blockAt(at))) {
    Block* block = blockAt(at);
    if (!block->free) continue;
    while (blockAfter(block) < arenaEnd && blockAt(blockAfter(block))->free) {
      block->size =
          static_cast<std::uint16_t>(block->size + headerSize + blockAt(blockAfter(block))->size);
    }
    if (block->size < wanted) continue;
    if (block->size >= wanted + headerSize + 4) {
      Block* rest = blockAt(at + headerSize + wanted);
      rest->size = static_cast<std::uint16_t>(block->size - wanted - headerSize);
      rest->free = true;
      block->size = static_cast<std::uint16_t>(wanted);
    }
    block->free = false;
    return at + headerSize;
  }
  fail(notEnoughMemory);
}

void release(void* pointer) {
  if (pointer != nullptr) blockAt(static_cast<char*>(pointer) - headerSize)->free = true;
}

// The command tail in the PSP (crt0.S saves its segment): a length byte at
// 80h, the text from 81h, ended by a CR.
extern "C" std::uint16_t psp_segment;
constexpr std::uint16_t tailLength = 0x80;
constexpr std::uint16_t tailText = 0x81;
constexpr std::size_t maxArguments = 64;
char commandTail[128];
char emptyName[] = "";
char* arguments[maxArguments + 2];

// The words of the command tail, split at blanks and tabs, after an empty
// program name.
int splitCommandTail() {
  std::uint8_t length = vorlux::dos::farByte(psp_segment, tailLength);
  if (length > 126) length = 126;
  for (std::uint8_t i = 0; i < length; ++i) {
    commandTail[i] = static_cast<char>(vorlux::dos::farByte(psp_segment, tailText + i));
  }
  int count = 0;
  arguments[count++] = emptyName;
  for (std::uint8_t i = 0; i < length && count <= static_cast<int>(maxArguments); ++i) {
    const bool blank = commandTail[i] == ' ' || commandTail[i] == '\t' || commandTail[i] == '\r';
    if (blank) {
      commandTail[i] = '\0';
    } else if (i == 0 || commandTail[i - 1] == '\0') {
      arguments[count++] = commandTail + i;
    }
  }
  arguments[count] = nullptr;
  return count;
}

}  // namespace

// For the DOS suite's check of the heap, which fills fractions of it.
extern "C" const std::size_t vorlux_arena_size = arenaSize;

// vorlux::dos::int21: the registers from the block that EAX points at, INT
// 21h, and back into it; AL is 1 when the carry flag is clear. The block is
// in the data segment, which SS also addresses, so BP reaches it.
asm(R"(
  .pushsection .text.vorlux_int21, "ax"
  .globl vorlux_int21
vorlux_int21:
  pushl %ebp
  pushl %edi
  pushl %esi
  pushl %ebx
  pushw %ax
  movw %ax, %bx
  movw (%bx), %ax
  movw 4(%bx), %cx
  movw 6(%bx), %dx
  movw 8(%bx), %si
  movw 10(%bx), %di
  movw 2(%bx), %bx
  int $0x21
  popw %bp
  movw %ax, 0(%bp)
  movw %bx, 2(%bp)
  movw %cx, 4(%bp)
  movw %dx, 6(%bp)
  movw %si, 8(%bp)
  movw %di, 10(%bp)
  setnc %al
  popl %ebx
  popl %esi
  popl %edi
  popl %ebp
  retl
  .popsection
)");
using vorlux::dos::Registers;
static_assert(offsetof(Registers, bx) == 2 && offsetof(Registers, cx) == 4 &&
              offsetof(Registers, dx) == 6 && offsetof(Registers, si) == 8 &&
              offsetof(Registers, di) == 10);

// The program's main, by its symbol: C++ does not let a program call main.
extern "C" int programMain(int argc, char** argv) asm("main");

extern "C" {

int startProgram() { return programMain(splitCommandTail(), arguments); }

void* memcpy(void* to, const void* from, std::size_t count) {
  void* start = to;
  asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
  return start;
}

// memmove and strlen stay out of line: copied into each caller, as the
// whole-program optimiser would, they cost more than their calls.
[[gnu::noinline]] void* memmove(void* to, const void* from, std::size_t count) {
  if (to <= from || static_cast<const char*>(from) + count <= static_cast<char*>(to)) {
    return memcpy(to, from, count);
  }
  char* last = static_cast<char*>(to) + count - 1;
  const char* lastFrom = static_cast<const char*>(from) + count - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(last), "+S"(lastFrom), "+c"(count) : : "memory");
  return to;
}

void* memset(void* to, int byte, std::size_t count) {
  void* start = to;
  asm volatile("rep stosb" : "+D"(to), "+c"(count) : "a"(byte) : "memory");
  return start;
}

int memcmp(const void* left, const void* right, std::size_t count) {
  const auto* a = static_cast<const unsigned char*>(left);
  const auto* b = static_cast<const unsigned char*>(right);
  for (std::size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

void* memchr(const void* bytes, int byte, std::size_t count) {
  const auto* at = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < count; ++i) {
    if (at[i] == static_cast<unsigned char>(byte)) return const_cast<unsigned char*>(at + i);
  }
  return nullptr;
}

[[gnu::noinline]] std::size_t strlen(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

// Static objects are never destroyed: the process ends with them.
void* __dso_handle = nullptr;
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }

void __cxa_pure_virtual() { fail("Pure virtual function called\r\n"); }

}  // extern "C"

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }

// The standard library calls these where it would throw; without exceptions
// they end the program.
namespace std {
[[noreturn]] void __throw_length_error(const char*) { fail("Length error\r\n"); }
[[noreturn]] void __throw_logic_error(const char*) { fail("Logic error\r\n"); }
[[noreturn]] void __throw_out_of_range(const char*) { fail("Out of range\r\n"); }
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) { fail("Out of range\r\n"); }
[[noreturn]] void __throw_invalid_argument(const char*) { fail("Invalid argument\r\n"); }
[[noreturn]] void __throw_bad_alloc() { fail(notEnoughMemory); }
[[noreturn]] void __throw_bad_array_new_length() { fail(notEnoughMemory); }
[[noreturn]] void __throw_bad_function_call() { fail("Bad function call\r\n"); }
}  // namespace std
