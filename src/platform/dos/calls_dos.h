// The DOS (INT 21h) and video BIOS (INT 10h) calls of the DOS platform, its
// runtime and the DOSBox suite's helpers, and reads of memory outside the
// data segment. Code built with -m16 keeps DS, ES and SS on the one data
// segment, so a pointer is an offset in it. A DOS call's carry flag says it
// failed, with the DOS error code in AX.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/dos_name.h"

namespace vorlux::dos {

// A call sets the registers its function reads; the others go to DOS as
// they are, and DOS does not look at them. `Registers r{}` sets all to 0.
struct Registers {
  std::uint16_t ax;
  std::uint16_t bx;
  std::uint16_t cx;
  std::uint16_t dx;
  std::uint16_t si;
  std::uint16_t di;
};

// The one block that the platform's calls use, in static storage, whose
// fixed address takes shorter code to reach than the stack: no call runs
// inside another, each reads what it needs from the block before the next,
// and the interrupt handlers use none.
inline Registers registers;

// True when DOS reports success (carry clear), for the calls that report
// through the carry flag; a few (AH=36h) leave it alone. In runtime/dos/runtime.cpp:
// one copy of the register shuffle serves every call.
bool int21(Registers& r) asm("vorlux_int21");

// Some BIOSes lose BP in a video call (the scroll of the first PC's), so it
// is kept here.
inline void int10(Registers& r) {
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di)
               :
               : "memory");
}

// The offset of a data object (or of a label in the code segment), as DOS
// takes it in DX, SI or DI.
inline std::uint16_t offsetOf(const void* object) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(object));
}

// A byte at segment:offset, outside the data segment (the PSP, the BIOS data
// area, video memory).
inline std::uint8_t farByte(std::uint16_t segment, std::uint16_t offset) {
  std::uint8_t value;
  asm volatile("movw %%ax, %%fs\n\tmovb %%fs:(%%bx), %%al"
               : "=a"(value)
               : "a"(segment), "b"(offset)
               : "memory");
  return value;
}

// DOS error codes the platform tells apart.
constexpr std::uint16_t fileNotFound = 2;
constexpr std::uint16_t pathNotFound = 3;
constexpr std::uint16_t fileExists = 80;

// IOCTL "get device information" (AX=4400h) bits.
constexpr std::uint16_t isDevice = 0x80;
constexpr std::uint16_t isConsoleOutput = 0x02;

// Device information of an open handle, or nothing when the handle is closed.
inline bool deviceInformation(std::uint16_t handle, std::uint16_t& information) {
  Registers& r = registers;
  r.ax = 0x4400;
  r.bx = handle;
  if (!int21(r)) return false;
  information = r.dx;
  return true;
}

inline bool isDeviceHandle(std::uint16_t handle) {
  std::uint16_t information = 0;
  return deviceInformation(handle, information) && (information & isDevice) != 0;
}

[[noreturn]] inline void exitProcess(std::uint8_t status) {
  Registers& r = registers;
  r.ax = static_cast<std::uint16_t>(0x4C00 | status);
  int21(r);
  __builtin_unreachable();
}

// Open modes (AH=3Dh) that share the file with every other program.
constexpr std::uint16_t openReadDenyNone = 0x3D40;
constexpr std::uint16_t openWriteDenyNone = 0x3D41;
constexpr std::uint16_t openReadWriteDenyNone = 0x3D42;
// Create-new (AH=5Bh), with ordinary attributes: fails with `fileExists`
// when the name is taken.
constexpr std::uint16_t createNewFile = 0x5B00;

// Opens or creates the file `name` by the call in `function` (one of the
// above). Names are ASCIZ.
inline bool openHandle(std::uint16_t function, const char* name, std::uint16_t& handle,
                       std::uint16_t& error) {
  Registers& r = registers;
  r.ax = function;
  r.cx = 0;  // create-new: ordinary attributes
  r.dx = offsetOf(name);
  if (!int21(r)) {
    error = r.ax;
    return false;
  }
  handle = r.ax;
  return true;
}

inline bool closeHandle(std::uint16_t handle) {
  Registers& r = registers;
  r.ax = 0x3E00;
  r.bx = handle;
  return int21(r);
}

constexpr std::uint16_t maxTransfer = 0x8000;  // bytes per read or write call

// Reads up to `buffer.size()` bytes (at most `maxTransfer`); `count` is 0 at
// the end of the file.
inline bool readHandle(std::uint16_t handle, std::span<char> buffer, std::size_t& count) {
  Registers& r = registers;
  r.ax = 0x3F00;
  r.bx = handle;
  r.cx = static_cast<std::uint16_t>(buffer.size() < maxTransfer ? buffer.size() : maxTransfer);
  r.dx = offsetOf(buffer.data());
  if (!int21(r)) return false;
  count = r.ax;
  return true;
}

// Writes to a handle; false unless every byte went (a full disk takes fewer).
inline bool writeHandle(std::uint16_t handle, const char* bytes, std::uint16_t count) {
  Registers& r = registers;
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = count;
  r.dx = offsetOf(bytes);
  return int21(r) && r.ax == count;
}

// Reads until `buffer` is full or the file ends; `count` is how much it
// holds. An empty buffer takes one call that reads nothing.
inline bool readAll(std::uint16_t handle, std::span<char> buffer, std::size_t& count) {
  count = 0;
  std::size_t got = 0;
  do {
    if (!readHandle(handle, buffer.subspan(count), got)) return false;
    count += got;
  } while (got != 0 && count < buffer.size());
  return true;
}

inline bool writeAll(std::uint16_t handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto count =
        static_cast<std::uint16_t>(bytes.size() < maxTransfer ? bytes.size() : maxTransfer);
    if (!writeHandle(handle, bytes.data(), count)) return false;
    bytes.remove_prefix(count);
  }
  return true;
}

// The canonical full name (AH=60h): drive, directories and an 8.3 name, in
// upper case. False when DOS cannot form one.
inline bool trueName(const DosName& name, CanonicalName& canonical) {
  Registers& r = registers;
  r.ax = 0x6000;
  r.si = offsetOf(name.text);
  r.di = offsetOf(canonical.text);
  if (!int21(r)) return false;
  canonical.size = std::string_view(canonical.text).size();
  return true;
}

// A file's attributes (AH=43h), and setting them.
inline bool attributesOf(const DosName& name, std::uint16_t& attributes) {
  Registers& r = registers;
  r.ax = 0x4300;
  r.dx = offsetOf(name.text);
  if (!int21(r)) return false;
  attributes = r.cx;
  return true;
}

inline bool setAttributes(const DosName& name, std::uint16_t attributes) {
  Registers& r = registers;
  r.ax = 0x4301;
  r.cx = attributes;
  r.dx = offsetOf(name.text);
  return int21(r);
}

// Removes a file (AH=41h).
inline bool removeFile(const DosName& name) {
  Registers& r = registers;
  r.ax = 0x4100;
  r.dx = offsetOf(name.text);
  return int21(r);
}

// Moves the file pointer (AH=42h) to `offset` from the start (`whence` 0)
// or the end (2), and gives where it is.
inline bool seekTo(std::uint16_t handle, std::uint32_t offset, std::uint16_t whence,
                   std::uint32_t& position) {
  Registers& r = registers;
  r.ax = static_cast<std::uint16_t>(0x4200 | whence);
  r.bx = handle;
  r.cx = static_cast<std::uint16_t>(offset >> 16);
  r.dx = static_cast<std::uint16_t>(offset);
  if (!int21(r)) return false;
  position = (static_cast<std::uint32_t>(r.dx) << 16) | r.ax;
  return true;
}

// What find first and next (AH=4Eh, 4Fh) leave in the DTA for each name.
struct [[gnu::packed]] FoundFile {
  char reserved[21];
  std::uint8_t attributes;
  std::uint16_t time;
  std::uint16_t date;
  std::uint32_t size;
  char name[13];  // ASCIZ
};
static_assert(sizeof(FoundFile) == 43);

// Where find first and next leave what they find (AH=1Ah).
inline void setTransferArea(FoundFile* area) {
  Registers& r = registers;
  r.ax = 0x1A00;
  r.dx = offsetOf(area);
  int21(r);
}

// The first plain file that `pattern` names (AH=4Eh), and each next one
// (AH=4Fh), into the transfer area; false when none is left.
inline bool findFirst(const DosName& pattern) {
  Registers& r = registers;
  r.ax = 0x4E00;
  r.cx = 0;
  r.dx = offsetOf(pattern.text);
  return int21(r);
}

inline bool findNext() {
  Registers& r = registers;
  r.ax = 0x4F00;
  return int21(r);
}

// Renames a file (AH=56h), which DOS refuses when `to` exists.
inline bool renameFile(const DosName& from, const DosName& to) {
  Registers& r = registers;
  r.ax = 0x5600;
  r.dx = offsetOf(from.text);
  r.di = offsetOf(to.text);
  return int21(r);
}

// The free bytes of drive `drive` (0 the current one, 1 A:). AH=36h leaves
// the carry flag alone: only AX=FFFFh says it failed.
inline bool freeSpace(std::uint8_t drive, std::uint32_t& bytes) {
  Registers& r = registers;
  r.ax = 0x3600;
  r.dx = drive;
  int21(r);
  if (r.ax == 0xFFFF) return false;
  bytes = static_cast<std::uint32_t>(r.ax) * r.bx * r.cx;
  return true;
}

// The clock's date and time (AH=2Ah, 2Ch).
struct Clock {
  std::uint16_t year;
  std::uint8_t month;
  std::uint8_t day;
  std::uint8_t hour;
  std::uint8_t minute;
  std::uint8_t second;
};

inline Clock clockNow() {
  Registers& r = registers;
  r.ax = 0x2A00;
  int21(r);
  Clock now{r.cx, static_cast<std::uint8_t>(r.dx >> 8), static_cast<std::uint8_t>(r.dx), 0, 0, 0};
  r.ax = 0x2C00;
  int21(r);
  now.hour = static_cast<std::uint8_t>(r.cx >> 8);
  now.minute = static_cast<std::uint8_t>(r.cx);
  now.second = static_cast<std::uint8_t>(r.dx >> 8);
  return now;
}

// The BIOS clock's ticks since midnight, read from the BIOS data area
// (0040:006C): a number that differs from run to run and from node to node.
// INT 1Ah would clear the flag that tells DOS a day has passed.
inline std::uint32_t clockTicks() {
  std::uint32_t ticks;
  asm volatile("movw $0x40, %%ax\n\tmovw %%ax, %%fs\n\tmovl %%fs:0x6C, %%eax"
               : "=a"(ticks)
               :
               : "memory");
  return ticks;
}

// An interrupt vector (AH=35h, 25h).
struct Vector {
  std::uint16_t segment;
  std::uint16_t offset;
  bool operator==(const Vector&) const = default;
};

inline Vector interruptVector(std::uint8_t number) {
  Vector vector;
  std::uint16_t ax = static_cast<std::uint16_t>(0x3500 | number);
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %%cx\n\tpopw %%es"
               : "+a"(ax), "=c"(vector.segment), "=b"(vector.offset)
               :
               : "memory");
  return vector;
}

inline void setInterruptVector(std::uint8_t number, Vector vector) {
  asm volatile("pushw %%ds\n\tmovw %%cx, %%ds\n\tint $0x21\n\tpopw %%ds"
               :
               : "a"(static_cast<std::uint16_t>(0x2500 | number)), "c"(vector.segment),
                 "d"(vector.offset)
               : "memory");
}

// Ctrl-C and Ctrl-Break held (process_dos.cpp): from `holdBreak` on, one is
// recorded instead of ending the program; `releaseBreak` gives DOS its own
// handler back and says whether one came meanwhile.
void holdBreak();
bool releaseBreak();

}  // namespace vorlux::dos
