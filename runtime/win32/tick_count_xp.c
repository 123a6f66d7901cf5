// GetTickCount64 for the 32-bit Windows build, which must load on Windows XP.
//
// libstdc++'s posix thread model links the static winpthreads, whose timed
// waits call GetTickCount64 (Vista and later); an exe that imports it is
// refused by the XP loader before it runs. This file defines the import slot
// itself, so the linker resolves the calls here instead of in KERNEL32 and the
// exe never imports the function. The slot points at the same clock built from
// the performance counter, which XP has and which, unlike GetTickCount, does
// not wrap after 49.7 days.
#include <windows.h>

static ULONGLONG WINAPI tickCount64(void) {
  LARGE_INTEGER frequency;
  LARGE_INTEGER counter;
  QueryPerformanceFrequency(&frequency);  // never fails on XP and later
  QueryPerformanceCounter(&counter);
  const ULONGLONG perSecond = (ULONGLONG)frequency.QuadPart;
  const ULONGLONG ticks = (ULONGLONG)counter.QuadPart;
  // Seconds and the remainder apart, so that nothing overflows.
  return ticks / perSecond * 1000 + ticks % perSecond * 1000 / perSecond;
}

// The symbol the callers' import references name: i686 decorates a stdcall
// function with a leading underscore and "@<argument bytes>".
ULONGLONG(WINAPI *const getTickCount64Slot)(void) __asm__("__imp__GetTickCount64@0") =
    tickCount64;
