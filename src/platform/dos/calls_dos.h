// DOS system calls (INT 21h) for the DOS platform files and runtime. Code
// built with -m16 keeps DS, ES and SS on the one data segment, so a pointer
// is an offset in it; a call's carry flag says it failed, with the DOS error
// code in AX.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlux::dos {

struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t si = 0;
  std::uint16_t di = 0;
};

// True when DOS reports success (carry clear).
inline bool int21(Registers& r) {
  bool carry;
  asm volatile("int $0x21"
               : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si),
                 "+D"(r.di)
               :
               : "memory");
  return !carry;
}

// The offset of a data object, as DOS takes it in DX, SI or DI.
inline std::uint16_t offsetOf(const void* object) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(object));
}

// DOS error codes the platform tells apart.
constexpr std::uint16_t fileNotFound = 2;
constexpr std::uint16_t pathNotFound = 3;
constexpr std::uint16_t accessDenied = 5;
constexpr std::uint16_t invalidHandle = 6;
constexpr std::uint16_t fileExists = 80;

// IOCTL "get device information" (AX=4400h) bits.
constexpr std::uint16_t isDevice = 0x80;
constexpr std::uint16_t isConsoleOutput = 0x02;

// Device information of an open handle, or nothing when the handle is closed.
inline bool deviceInformation(std::uint16_t handle, std::uint16_t& information) {
  Registers r;
  r.ax = 0x4400;
  r.bx = handle;
  if (!int21(r)) return false;
  information = r.dx;
  return true;
}

[[noreturn]] inline void exitProcess(std::uint8_t status) {
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x4C00 | status);
  int21(r);
  __builtin_unreachable();
}

// Writes to a handle; false unless every byte went.
inline bool writeHandle(std::uint16_t handle, const char* bytes, std::uint16_t count) {
  Registers r;
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = count;
  r.dx = offsetOf(bytes);
  return int21(r) && r.ax == count;
}

// Open modes (AH=3Dh) that share the file with every other program.
constexpr std::uint16_t openReadDenyNone = 0x3D40;
constexpr std::uint16_t openWriteDenyNone = 0x3D41;
constexpr std::uint16_t openReadWriteDenyNone = 0x3D42;
constexpr std::uint16_t maxTransfer = 0x8000;  // bytes per read or write call

// A path as DOS takes it: ASCIZ.
inline std::string asciz(std::string_view path) {
  std::string name(path);
  name += '\0';
  return name;
}

inline bool openHandle(std::uint16_t mode, const std::string& name, std::uint16_t& handle,
                       std::uint16_t& error) {
  Registers r;
  r.ax = mode;
  r.dx = offsetOf(name.data());
  if (!int21(r)) {
    error = r.ax;
    return false;
  }
  handle = r.ax;
  return true;
}

inline bool closeHandle(std::uint16_t handle) {
  Registers r;
  r.ax = 0x3E00;
  r.bx = handle;
  return int21(r);
}

inline bool isDeviceHandle(std::uint16_t handle) {
  std::uint16_t information = 0;
  return deviceInformation(handle, information) && (information & isDevice) != 0;
}

// The canonical full name (AH=60h): drive, directories and an 8.3 name, in
// upper case. Empty when DOS cannot form one.
inline std::string trueName(const std::string& name) {
  std::array<char, 128> canonical{};
  Registers r;
  r.ax = 0x6000;
  r.si = offsetOf(name.data());
  r.di = offsetOf(canonical.data());
  if (!int21(r)) return {};
  return std::string(canonical.data());
}

// Ctrl-C and Ctrl-Break held (process_dos.cpp): from `holdBreak` on, one is
// recorded instead of ending the program; `releaseBreak` gives DOS its own
// handler back and says whether one came meanwhile.
void holdBreak();
bool releaseBreak();

}  // namespace vorlux::dos
