// GUARDS.EXE, a check of the DOS start-up guards for the DOS suite, written
// to GUARDS.TXT. Started with its standard handles closed (it closes them
// itself, as a parent may), prepareProcess must give each the NUL device,
// so that what is written to them never lands in a file the run opens. And
// the critical-error (INT 24h) handler it installs, raised here as DOS
// raises it, must answer Fail wherever DOS allows it, Ignore where only
// that is allowed: never Retry, which loops for ever on a disk that stays
// bad.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/dos/calls_dos.h"
#include "platform/native.h"

namespace {

using vorlux::dos::Registers;

std::uint16_t create(const char* name) {
  Registers r{};
  r.ax = 0x3C00;  // create, or empty an existing file
  r.dx = vorlux::dos::offsetOf(name);
  if (!vorlux::dos::int21(r)) vorlux::dos::exitProcess(1);
  return r.ax;
}

std::uint32_t sizeOf(std::uint16_t handle) {
  Registers r{};
  r.ax = 0x4202;  // to the end
  r.bx = handle;
  vorlux::dos::int21(r);
  return static_cast<std::uint32_t>(r.dx) << 16 | r.ax;
}

// The NUL device's information word: a device (80h), and the null one (04h).
bool isNul(std::uint16_t handle) {
  std::uint16_t information = 0;
  return vorlux::dos::deviceInformation(handle, information) && (information & 0x84) == 0x84;
}

struct CriticalError {
  std::uint8_t allowed;  // AH bits 3, 4, 5: Fail, Retry, Ignore allowed
  std::string_view name;
};

constexpr std::array<CriticalError, 6> errors{{
    {0x38, "fail, retry or ignore"},
    {0x18, "fail or retry"},
    {0x08, "fail"},
    {0x30, "retry or ignore"},
    {0x20, "ignore"},
    {0x10, "retry"},
}};

// INT 24h's answers in AL, by number.
constexpr std::array<std::string_view, 4> answers{"ignore", "retry", "abort", "fail"};

std::string_view answerName(std::uint8_t answer) {
  return answer < answers.size() ? answers[answer] : "?";
}

// A write error on drive A: (DI = 0), as DOS describes one to INT 24h.
std::uint8_t raiseCriticalError(std::uint8_t allowed) {
  std::uint16_t ax = static_cast<std::uint16_t>((allowed | 0x01) << 8);
  asm volatile("xorw %%di, %%di\n\tint $0x24" : "+a"(ax) : : "di", "memory");
  return static_cast<std::uint8_t>(ax);
}

}  // namespace

int main(int, char**) {
  for (std::uint16_t handle = 0; handle < 3; ++handle) vorlux::dos::closeHandle(handle);
  vorlux::prepareProcess();

  static const char probeName[] = "PROBE.TXT";
  const std::uint16_t probe = create(probeName);
  for (std::uint16_t handle = 0; handle < 3; ++handle) {
    vorlux::dos::writeAll(handle, "meant for a standard handle\r\n");
  }
  const std::uint32_t probeSize = sizeOf(probe);
  vorlux::dos::closeHandle(probe);

  static const char reportName[] = "GUARDS.TXT";
  const std::uint16_t report = create(reportName);
  auto say = [report](std::string_view text) { vorlux::dos::writeAll(report, text); };
  for (std::uint16_t handle = 0; handle < 3; ++handle) {
    say(isNul(handle) ? "NUL" : "not NUL");
    say(handle < 2 ? " " : "\r\n");
  }
  say(probeSize == 0 ? "the run's file got nothing\r\n" : "the run's file got standard text\r\n");
  for (const CriticalError& error : errors) {
    say(error.name);
    say(": ");
    say(answerName(raiseCriticalError(error.allowed)));
    say("\r\n");
  }
  return vorlux::dos::closeHandle(report) ? 0 : 1;
}
