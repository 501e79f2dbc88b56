#pragma once
// The global screen scale. Every screen is laid out for 1024 x 768; when the window has
// another size the main form fits that base into it and every layout size, font size and
// cell-cut picture passes through the one factor kept here (1.0 at start).

#include <cstdint>

#include "graphics/Y_Types.h"

// Stores the factor when it differs from the current one.
void SetScreenScale(long double value);
// SetScreenScale(to / from), in extended precision.
void SetScreenScaleRatio(long double from, long double to);

// Sets the factor so that w x h fits into boxW x boxH keeping its aspect ratio and
// returns the scaled size: a relatively wider box lets the height decide, otherwise
// (ties included) the width decides.
void FitScale(int32_t w, int32_t h, int32_t boxW, int32_t boxH, int32_t& scaledW, int32_t& scaledH);

// v x factor rounded to the nearest integer, halves to the even neighbour.
int32_t ScaleSize(int32_t v);
// x x factor, unrounded (font sizes).
long double ScaleFloat(long double x);
// trunc(v x factor + 0.4999): halves go down, so cells never outgrow their picture.
int32_t ScaleSizeHalfDown(int32_t v);
// True when the factor is not exactly 1.
bool IsScreenScaled();

// ZoomBicubic of the whole of src into the whole of dst.
void ZoomBicubicWhole(const TPixelsBuf& dst, const TPixelsBuf& src);
// dst sized to rows x cols cells, each ScaleSizeHalfDown of src's cell, and src zoomed into
// it: a grid cut from the result keeps whole, equal cells. A grid of fewer than one row
// or column counts as one.
void ScaleGridSurface(IARGBColor32Surface& dst, IARGBColor32Surface& src, int32_t rows, int32_t cols);
