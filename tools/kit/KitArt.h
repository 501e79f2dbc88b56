#pragma once
// The kit's drawings. Every picture of the program folder is made here from gradients,
// bevels, discs and text of our own text renderer; nothing is random, so every run gives
// the same pixels.

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/GraphicInter.h"
#include "graphics/Y_Types.h"

// A picture being drawn: ARGB, top row first.
struct TKitPicture {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint32_t> Pixels;

  TKitPicture(int32_t width, int32_t height, TARGBColor32 fill = ClearColor32);
  TPixelsBuf Buf();
};

// The colour between a and b at step of steps (0 gives a, steps gives b), channel by channel.
TARGBColor32 MixColour(TARGBColor32 a, TARGBColor32 b, int32_t step, int32_t steps);
// Each channel moved by delta (clamped), alpha kept.
TARGBColor32 ShadeColour(TARGBColor32 colour, int32_t delta);

// Rows from top to bottom colour over the rectangle (clipped).
void DrawGradient(TKitPicture& picture, const TRect& rect, TARGBColor32 top, TARGBColor32 bottom);
// A raised panel: the gradient, then a bevel of depth pixels (sunken when depth < 0).
void DrawPanel(TKitPicture& picture, const TRect& rect, TARGBColor32 base, int32_t depth);
// A filled disc with a soft one-pixel edge, blended over what is there.
void DrawDisc(TKitPicture& picture, double cx, double cy, double radius, TARGBColor32 colour);
// A filled polygon (points in order, either winding), shrunk by inset pixels, blended.
void DrawPolygon(TKitPicture& picture, const std::vector<std::pair<double, double>>& points, TARGBColor32 colour,
                 double inset = 0);
// gbkText centred in the rectangle, blended (or written with its coverage as alpha when
// replace, for cells that start transparent).
void DrawCaption(TKitPicture& picture, const TRect& rect, const std::string& gbkText, TARGBColor32 colour,
                 int32_t points, bool bold = false, bool replace = false);
// The same at (x, y), the text's top-left corner.
void DrawTextAt(TKitPicture& picture, int32_t x, int32_t y, const std::string& gbkText, TARGBColor32 colour,
                int32_t points, bool bold = false);
// picture copied into target at (x, y).
void PastePicture(TKitPicture& target, int32_t x, int32_t y, TKitPicture& picture);

// ---- Whole pictures ---------------------------------------------------------------------

// A full-screen backdrop: a gradient in the base colour with a faint lattice and the
// caption in a corner.
TKitPicture DrawBackdrop(int32_t width, int32_t height, TARGBColor32 base, const std::string& gbkCaption);
// A framed panel with its caption centred (no caption: none).
TKitPicture DrawPanelPicture(int32_t width, int32_t height, TARGBColor32 base, const std::string& gbkCaption);
// cols x rows button cells, each a bevelled panel with its caption. frameStep 0: the states
// (normal, hover, pressed, disabled) of each button follow each other, all with the first
// caption; otherwise cell i shows button i % frameStep in state i / frameStep, captioned by
// that button's part of the "|"-separated captions.
TKitPicture DrawButtonCells(int32_t cellWidth, int32_t cellHeight, int32_t cols, int32_t rows, TARGBColor32 base,
                            const std::string& gbkCaptions, int32_t frameStep = 0);
// Digit cells "0".."9", "+", "-" (as many as the grid holds) on a transparent ground; a
// separator, when given, takes the place of "+" as cell 10.
TKitPicture DrawDigitCells(int32_t cellWidth, int32_t cellHeight, int32_t cols, int32_t rows, TARGBColor32 colour,
                           const std::string& gbkSeparator = {});
// Animation frames: a glow that swells and fades over the cells, with the caption on top.
TKitPicture DrawStripCells(int32_t cellWidth, int32_t cellHeight, int32_t cols, int32_t rows, TARGBColor32 colour,
                           const std::string& gbkCaption);
// The card grid: cell n - 1 shows card n (rank and suit by the text renderer), the last the back.
TKitPicture DrawCardCells(int32_t cellWidth, int32_t cellHeight, int32_t cols, int32_t rows);
// One card back.
TKitPicture DrawCardBack(int32_t width, int32_t height);
// A horizontal bar that fills left to right.
TKitPicture DrawBar(int32_t width, int32_t height, TARGBColor32 colour);
// A soft translucent shadow ellipse.
TKitPicture DrawShade(int32_t width, int32_t height);
// The pointer cursor: an arrow whose tip is at (1, 2), black edged.
TKitPicture DrawArrowCursor();
// The hand cursor: a pointing hand whose finger tip is at (6, 1).
TKitPicture DrawHandCursor();
// A round icon with a letter or sign.
TKitPicture DrawIcon(int32_t width, int32_t height, TARGBColor32 colour, const std::string& gbkCaption);
