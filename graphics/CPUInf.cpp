/*
 * Detects the processor's features once, derives the pixel switches from them and refills the
 * registered tables when a switch is forced. The shared DispatchState holds the forced settings,
 * the switches and the fill functions, which take their choice from PixelSwitches().
 */
#include "graphics/CPUInf.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define KORVATH_X86 1
#endif

namespace {

TCPUFeatures detect() {
  TCPUFeatures f;
#ifdef KORVATH_X86
  __builtin_cpu_init();
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  f.HasCPUID = __get_cpuid(0, &eax, &ebx, &ecx, &edx) != 0;
  if (!f.HasCPUID) return f;
  f.HasMMX = __builtin_cpu_supports("mmx");
  f.HasSSE = __builtin_cpu_supports("sse");
  f.SSEUsable = f.HasSSE;  // every x86 Linux kernel saves the SSE state
  f.HasSSE2 = __builtin_cpu_supports("sse2");
  f.HasSSE3 = __builtin_cpu_supports("sse3");
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) f.HasFPU = (edx & 1) != 0;
  const unsigned maxExtended = __get_cpuid_max(0x80000000, nullptr);
  // The feature leaf is read only when the processor reports extended leaves beyond the first.
  if (maxExtended > 0x80000000 && __get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx)) {
    f.HasExtMMX = (edx >> 22) & 1;
    f.Has3DNow = (edx >> 31) & 1;
    f.HasExt3DNow = (edx >> 30) & 1;
  }
  f.HasAVX2 = __builtin_cpu_supports("avx2");
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) f.HasERMS = (ebx >> 9) & 1;
#endif
  return f;
}

bool plainFromEnvironment() {
  const char* v = std::getenv(kPlainPixelsVariable);
  // Unset, empty and "0" mean false; other text, even "00", means true.
  return v && *v && std::strcmp(v, "0") != 0;
}

struct DispatchState {
  bool plain = plainFromEnvironment();
  bool noAvx2 = false;
  TPixelSwitches switches;
  std::vector<TRoutineTableFill> tables;

  void computeSwitches() {
    switches = PixelSwitchesFor(CPUFeatures(), plain);
    // Applied after the derivation, so the SSE2 and lower switches keep their values.
    if (noAvx2) switches.UseAVX2 = false;
  }
  void refill() {
    // The switches must be current before the fills run, since the fills read them.
    computeSwitches();
    for (TRoutineTableFill fill : tables) fill();
  }
};

// Built on first use, so that tables filled by other units' start-up code always see
// final flags whatever order the units start in.
DispatchState& state() {
  static DispatchState s = [] {
    DispatchState d;
    d.computeSwitches();
    return d;
  }();
  return s;
}

}  // namespace

const TCPUFeatures& CPUFeatures() {
  static const TCPUFeatures features = detect();
  return features;
}

const TPixelSwitches& PixelSwitches() { return state().switches; }

TPixelSwitches PixelSwitchesFor(const TCPUFeatures& f, bool plain) {
  TPixelSwitches s;
  if (plain) return s;
  s.UseMMXSamplers = f.HasMMX;
  s.UseMMX = f.HasMMX;
  // From here each switch needs the one before it: without SSE, UseSSE2 and UseAVX2 stay false
  // even if the features list SSE2 and AVX2.
  s.UseSSEStreaming = s.UseMMX && f.HasSSE && f.SSEUsable;
  s.UseSSE2 = s.UseSSEStreaming && f.HasSSE2;
  s.UseAVX2 = s.UseSSE2 && f.HasAVX2;
  return s;
}

bool PlainRoutinesForced() { return state().plain; }

void ForcePlainRoutines(bool plain) {
  state().plain = plain;
  state().refill();
}

void ForceNoAVX2Routines(bool off) {
  state().noAvx2 = off;
  state().refill();
}

bool RegisterRoutineTable(TRoutineTableFill fill) {
  // Stored as well as run, so that a later refill reaches this table too.
  state().tables.push_back(fill);
  fill();
  return true;
}
