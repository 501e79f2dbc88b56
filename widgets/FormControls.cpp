/*
 * Draws the panels, push buttons and check boxes of dialog forms from plain lines and fills, and
 * handles their input. Edges are built from one bevel helper, called twice with the rectangle
 * drawn in by a pixel. Setters compare first and ask for a repaint only on a real change; Paint
 * then reads the stored state. Space goes through Click, the same way in as a click from code, and
 * the check box flips itself in DoClick before the base class carries on.
 */
#include "widgets/FormControls.h"

#include "graphics/GraphicInter.h"

namespace {

constexpr uint16_t kKeySpace = 0x20;

// Right and Bottom lie just outside the rectangle, hence the - 1. The bottom and right lines come
// last, so the corners they share with the first two take the darker or lighter colour of that
// side.
void bevel(AbstractCanvas& canvas, const TRect& r, TARGBColor32 topLeft, TARGBColor32 bottomRight) {
  canvas.DrawLine(r.Left, r.Top, r.Right - 1, r.Top, topLeft);
  canvas.DrawLine(r.Left, r.Top, r.Left, r.Bottom - 1, topLeft);
  canvas.DrawLine(r.Left, r.Bottom - 1, r.Right - 1, r.Bottom - 1, bottomRight);
  canvas.DrawLine(r.Right - 1, r.Top, r.Right - 1, r.Bottom - 1, bottomRight);
}

// A positive value moves each edge inward: {10, 10, 50, 30} by 1 becomes {11, 11, 49, 29}.
TRect inflated(const TRect& r, int32_t by) { return {r.Left + by, r.Top + by, r.Right - by, r.Bottom - by}; }

// The dotted frame of the focused control.
void focusDots(AbstractCanvas& canvas, const TRect& f) {
  // Each dot is a line whose two ends are the same pixel, and the step of 2 leaves every other
  // pixel free.
  for (int32_t px = f.Left; px < f.Right; px += 2) {
    canvas.DrawLine(px, f.Top, px, f.Top, kFormDarkColor);
    canvas.DrawLine(px, f.Bottom - 1, px, f.Bottom - 1, kFormDarkColor);
  }
  for (int32_t py = f.Top; py < f.Bottom; py += 2) {
    canvas.DrawLine(f.Left, py, f.Left, py, kFormDarkColor);
    canvas.DrawLine(f.Right - 1, py, f.Right - 1, py, kFormDarkColor);
  }
}

}  // namespace

// The outer ring is drawn on r and the inner one a pixel further in, so content has to stay two
// pixels away from the edge.
void DrawFormRaisedEdge(AbstractCanvas& canvas, const TRect& r) {
  bevel(canvas, r, kFormHighlightColor, kFormDarkColor);
  bevel(canvas, inflated(r, 1), kFormLightColor, kFormShadowColor);
}

void DrawFormSunkenEdge(AbstractCanvas& canvas, const TRect& r) {
  bevel(canvas, r, kFormShadowColor, kFormHighlightColor);
  bevel(canvas, inflated(r, 1), kFormDarkColor, kFormLightColor);
}

void VFormPanelSprite::Paint(AbstractSurface& surface) {
  AbstractSprite::Paint(surface);
  AbstractCanvas& canvas = surface.GetCanvas();
  const TRect r = GetAbsoluteRect();
  if (!SunkenField) {
    canvas.FillRect(r, kFormFaceColor, false);
    return;
  }
  canvas.FillRect(r, kFormWindowColor, false);
  DrawFormSunkenEdge(canvas, r);
}

VFormButtonSprite::VFormButtonSprite() {
  Font.SetSize(9);
  Font.SetColor(kFormTextColor);
  // The callback holds this, so the destructor clears it before the members go.
  Font.SetOnChange([this](TYFont&) { NewPaintId(); });
  SetCanFocus(true);
}

VFormButtonSprite::~VFormButtonSprite() { Font.SetOnChange(nullptr); }

void VFormButtonSprite::SetCaption(const std::string& caption) {
  if (caption == Caption) return;
  Caption = caption;
  NewPaintId();
}

void VFormButtonSprite::SetDefault(bool b) {
  if (b == Default) return;
  Default = b;
  NewPaintId();
}

void VFormButtonSprite::Paint(AbstractSurface& surface) {
  AbstractSprite::Paint(surface);
  AbstractCanvas& canvas = surface.GetCanvas();
  TRect r = GetAbsoluteRect();
  canvas.FillRect(r, kFormFaceColor, false);
  // The dark frame uses up the outermost pixel, so everything after it, caption included, is laid
  // out in the rectangle one pixel smaller.
  if (Default || GetFocused()) {
    DrawFrame(canvas, r, kFormDarkColor);
    r = inflated(r, 1);
  }
  if (Pressed) {
    DrawFrame(canvas, r, kFormShadowColor);
  } else {
    DrawFormRaisedEdge(canvas, r);
  }
  canvas.SetFont(Font);
  TSize extent;
  canvas.TextExtent(Caption, extent);
  // The caption moves one pixel right and down while pressed. In a width of 80 a caption 30 wide
  // starts at 25, or at 26 when pressed.
  const int32_t shift = Pressed ? 1 : 0;
  const int32_t x = r.Left + (r.Right - r.Left - extent.cx) / 2 + shift;
  const int32_t y = r.Top + (r.Bottom - r.Top - extent.cy) / 2 + shift;
  canvas.TextOut(x, y, Caption, Font.GetColor());
  if (GetFocused()) focusDots(canvas, inflated(r, 3));
}

void VFormButtonSprite::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  AbstractSprite::DoMouseDown(button, shift, x, y);
  // Other buttons reach the base class but do not sink the button.
  if (button != TMouseButton::mbLeft) return;
  Pressed = true;
  NewPaintId();
}

void VFormButtonSprite::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Releasing any mouse button raises it again. Pressed is cleared before the base call, so code
  // run from there already finds the button up.
  if (Pressed) {
    Pressed = false;
    NewPaintId();
  }
  AbstractSprite::DoMouseUp(button, shift, x, y);
}

void VFormButtonSprite::KeyDown(uint16_t& key, TShiftState shift) {
  AbstractSprite::KeyDown(key, shift);
  // The base class takes the key by reference and runs first, so this tests what it left there.
  // Space with a modifier held does nothing here.
  if (key == kKeySpace && shift == 0) Click();
}

VFormCheckBoxSprite::VFormCheckBoxSprite() {
  Font.SetSize(9);
  Font.SetColor(kFormTextColor);
  Font.SetOnChange([this](TYFont&) { NewPaintId(); });
  SetCanFocus(true);
}

VFormCheckBoxSprite::~VFormCheckBoxSprite() { Font.SetOnChange(nullptr); }

void VFormCheckBoxSprite::SetCaption(const std::string& caption) {
  if (caption == Caption) return;
  Caption = caption;
  NewPaintId();
}

void VFormCheckBoxSprite::SetChecked(bool b) {
  // Setting the present value reports nothing, so a handler that sets the same state again does
  // not call itself without end.
  if (b == Checked) return;
  Checked = b;
  NewPaintId();
  if (OnChange) OnChange(this);
}

void VFormCheckBoxSprite::DoClick() {
  // Flipped before the base class handles the click, so code run from there reads the new state.
  // OnChange has been called by then.
  SetChecked(!Checked);
  AbstractSprite::DoClick();
}

void VFormCheckBoxSprite::KeyDown(uint16_t& key, TShiftState shift) {
  AbstractSprite::KeyDown(key, shift);
  if (key == kKeySpace && shift == 0) Click();
}

void VFormCheckBoxSprite::Paint(AbstractSurface& surface) {
  AbstractSprite::Paint(surface);
  AbstractCanvas& canvas = surface.GetCanvas();
  const TRect r = GetAbsoluteRect();
  // Centres the box in the height: a control 21 high leaves (21 - 13) / 2 = 4 pixels above it.
  const int32_t top = r.Top + (r.Bottom - r.Top - kBoxSize) / 2;
  const TRect box{r.Left, top, r.Left + kBoxSize, top + kBoxSize};
  canvas.FillRect(box, kFormWindowColor, false);
  DrawFormSunkenEdge(canvas, box);
  if (Checked) {
    // The tick: three strokes down to the right, then up, each three pixels thick.
    const int32_t x = box.Left + 3, y = box.Top + 5;
    // With the box at 0, 0 the first pass goes from (3, 5) to (5, 7) and up to (9, 3); the next
    // two repeat it one pixel lower each. The lowest point is row 9, clear of the two-pixel edge.
    for (int32_t d = 0; d < 3; ++d) {
      canvas.DrawLine(x, y + d, x + 2, y + 2 + d, kFormTextColor);
      canvas.DrawLine(x + 2, y + 2 + d, x + 6, y - 2 + d, kFormTextColor);
    }
  }
  canvas.SetFont(Font);
  TSize extent;
  canvas.TextExtent(Caption, extent);
  const int32_t textX = box.Right + 4;
  const int32_t textY = r.Top + (r.Bottom - r.Top - extent.cy) / 2;
  canvas.TextOut(textX, textY, Caption, Font.GetColor());
  // The frame surrounds the caption, not the box, with one pixel to spare on each side.
  if (GetFocused()) focusDots(canvas, {textX - 1, textY - 1, textX + extent.cx + 1, textY + extent.cy + 1});
}
