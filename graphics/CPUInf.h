#pragma once
// The processor's features, read once, and the switches that pick the plain or the vector
// form of every pixel-loop table. Callers reach a loop through its table and never test
// the processor themselves.

// Detected once, on first use; all false on a processor without the identification
// instruction (or off x86).
struct TCPUFeatures {
  bool HasCPUID = false;
  bool HasMMX = false;
  bool HasSSE = false;
  bool SSEUsable = false;
  bool HasSSE2 = false;
  bool HasSSE3 = false;
  bool HasFPU = false;
  bool HasExtMMX = false;
  bool Has3DNow = false;
  bool HasExt3DNow = false;
  bool HasAVX2 = false;  // with the operating system saving the wide registers
  bool HasERMS = false;  // string moves of whole blocks, fast from a few hundred bytes on
};
const TCPUFeatures& CPUFeatures();

// The switches derived from the features. The switches named MMX select the SSE2 forms
// (the x86-64 baseline, so always present), with AVX2 forms where the processor has them.
struct TPixelSwitches {
  bool UseMMXSamplers = false;
  bool UseMMX = false;
  bool UseSSEStreaming = false;
  bool UseSSE2 = false;
  bool UseAVX2 = false;
};
const TPixelSwitches& PixelSwitches();
// The switches these features give (all off when plain is forced).
TPixelSwitches PixelSwitchesFor(const TCPUFeatures& features, bool plain);

inline constexpr bool ForcePlainBicubic = false;

// When this variable is set (to anything but "" or "0") at start-up, every table holds its
// plain forms.
inline constexpr const char* kPlainPixelsVariable = "KORVATH_PLAIN_PIXELS";

// Switches every table to its plain forms (true) or back to the processor's choice;
// for tests, which run both.
void ForcePlainRoutines(bool plain);
bool PlainRoutinesForced();
// Switches the AVX2 forms off (true), as on a processor without them, or back to the
// processor's choice; for benchmarks that measure the SSE2 forms beside them.
void ForceNoAVX2Routines(bool off);

// A unit that owns a routine table registers the function that fills it from
// PixelSwitches(); it runs at once and again whenever the switches change.
using TRoutineTableFill = void (*)();
bool RegisterRoutineTable(TRoutineTableFill fill);

// The vector loops use no MMX registers, so there is no MMX state to empty; kept so that
// drivers can end their rows the same way on every processor.
inline void EndMMX() {}
