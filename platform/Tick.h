#pragma once
// The millisecond tick: steady-clock milliseconds as an unsigned 32-bit value. It wraps
// after 49.7 days, so elapsed time is always TickElapsed(now, then), never a comparison.

#include <cstdint>

uint32_t GetTickCount32();

constexpr uint32_t TickElapsed(uint32_t now, uint32_t then) { return now - then; }
