#pragma once
// Private to the span unit: the SSE2 and AVX2 forms of the span table.

#include "graphics/Y_Blend.h"

// Writes the vector forms into table over the plain ones it already holds (AVX2 forms
// only with avx2); does nothing off x86.
void FillVectorSpanRoutines(TSpanRoutines& table, bool avx2);

// The streaming (non-temporal) fill and copy, kept for the benchmark that decides where
// they win; the table uses ordinary stores.
void StreamFillSpan(TARGBColor32* dst, TARGBColor32 colour, int32_t count);
void StreamCopySpan(TARGBColor32* dst, const TARGBColor32* src, int32_t count);
