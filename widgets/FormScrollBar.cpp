/*
 * Paints the scroll bar's parts into surfaces at run time and builds bars from them. Each part is
 * a strip of four 16 by 16 cells stacked downwards, one per button state, which is cut into a
 * clip. The constructor fills all four clips for one orientation, and CreateBar then hands their
 * addresses to the new bar.
 */
#include "widgets/FormScrollBar.h"

#include "sprites/graphicFactoryInter.h"
#include "widgets/FormControls.h"

namespace {

constexpr int32_t kSize = kFormScrollBarSize;
constexpr int32_t kStates = 4;  // normal, hover, pressed, disabled

enum class Arrow { None, Up, Down, Left, Right };

// A small filled triangle pointing the arrow's way, centred in the cell at top.
void drawArrow(AbstractCanvas& canvas, Arrow arrow, int32_t top, int32_t shift, TARGBColor32 colour) {
  const int32_t cx = kSize / 2 - 1 + shift, cy = top + kSize / 2 - 1 + shift;
  for (int32_t i = 0; i < 4; ++i) {
    switch (arrow) {
      case Arrow::Up: canvas.DrawLine(cx - i, cy - 2 + i, cx + i, cy - 2 + i, colour); break;
      case Arrow::Down: canvas.DrawLine(cx - 3 + i, cy - 1 + i, cx + 3 - i, cy - 1 + i, colour); break;
      case Arrow::Left: canvas.DrawLine(cx - 2 + i, cy - i, cx - 2 + i, cy + i, colour); break;
      case Arrow::Right: canvas.DrawLine(cx - 1 + i, cy - 3 + i, cx - 1 + i, cy + 3 - i, colour); break;
      case Arrow::None: break;
    }
  }
}

// The four states of a raised button (a flat frame while pressed), with its arrow.
void makeButtonClip(VBitmapClip& clip, Arrow arrow) {
  std::unique_ptr<AbstractSurface> surface = GraphicFactory().CreateSurface();
  surface->SetWidth(kSize);
  surface->SetHeight(kSize * kStates);
  AbstractCanvas& canvas = surface->GetCanvas();
  canvas.Clear(kFormFaceColor, false);
  for (int32_t state = 0; state < kStates; ++state) {
    const int32_t top = state * kSize;
    const TRect r{0, top, kSize, top + kSize};
    const bool pressed = state == bsPressed;
    if (pressed) DrawFrame(canvas, r, kFormShadowColor);
    else DrawFormRaisedEdge(canvas, r);
    if (arrow == Arrow::None) continue;
    // The highlight copy goes first, one pixel down and right, and the shadow copy over it gives
    // the engraved look; the other order would cover the shadow.
    if (state == bsDisabled) {
      drawArrow(canvas, arrow, top, 1, kFormHighlightColor);
      drawArrow(canvas, arrow, top, 0, kFormShadowColor);
    } else {
      drawArrow(canvas, arrow, top, pressed ? 1 : 0, kFormTextColor);
    }
  }
  clip.SetSurface(kStates, 1, surface.get(), true);
}

void makeTrackClip(VBitmapClip& clip) {
  std::unique_ptr<AbstractSurface> surface = GraphicFactory().CreateSurface();
  surface->SetWidth(kSize);
  surface->SetHeight(kSize * kStates);
  surface->GetCanvas().Clear(kFormLightColor, false);
  clip.SetSurface(kStates, 1, surface.get(), true);
}

}  // namespace

// Any orientation but 0 is vertical. On a horizontal bar Up holds the left arrow and Down the
// right one.
TFormScrollBarClips::TFormScrollBarClips(uint8_t orientation) : Orientation(orientation) {
  makeTrackClip(Track);
  makeButtonClip(Up, orientation != 0 ? Arrow::Up : Arrow::Left);
  makeButtonClip(Down, orientation != 0 ? Arrow::Down : Arrow::Right);
  makeButtonClip(Thumb, Arrow::None);
}

std::unique_ptr<VScrollBarSprite> TFormScrollBarClips::CreateBar() {
  std::unique_ptr<VScrollBarSprite> bar =
      VScrollBarSprite::CreateWithClips(&Track, &Up, &Down, &Thumb, Orientation, 0, 0, 0);
  bar->GetTrack()->SetStretch(true);
  // Only the thickness is fixed here; the length is left to the caller.
  if (Orientation != 0) bar->SetWidth(kSize);
  else bar->SetHeight(kSize);
  return bar;
}
