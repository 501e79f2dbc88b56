#include "widgets/FormControls.h"

#include "graphics/GraphicInter.h"

namespace {

constexpr uint16_t kKeySpace = 0x20;

void bevel(AbstractCanvas& canvas, const TRect& r, TARGBColor32 topLeft, TARGBColor32 bottomRight) {
  canvas.DrawLine(r.Left, r.Top, r.Right - 1, r.Top, topLeft);
  canvas.DrawLine(r.Left, r.Top, r.Left, r.Bottom - 1, topLeft);
  canvas.DrawLine(r.Left, r.Bottom - 1, r.Right - 1, r.Bottom - 1, bottomRight);
  canvas.DrawLine(r.Right - 1, r.Top, r.Right - 1, r.Bottom - 1, bottomRight);
}

TRect inflated(const TRect& r, int32_t by) { return {r.Left + by, r.Top + by, r.Right - by, r.Bottom - by}; }

}  // namespace

void VFormPanelSprite::Paint(AbstractSurface& surface) {
  AbstractSprite::Paint(surface);
  AbstractCanvas& canvas = surface.GetCanvas();
  const TRect r = GetAbsoluteRect();
  if (!SunkenField) {
    canvas.FillRect(r, kFormFaceColor, false);
    return;
  }
  canvas.FillRect(r, kFormWindowColor, false);
  bevel(canvas, r, kFormShadowColor, kFormHighlightColor);
  bevel(canvas, inflated(r, 1), kFormDarkColor, kFormLightColor);
}

VFormButtonSprite::VFormButtonSprite() {
  Font.SetSize(9);
  Font.SetColor(kFormTextColor);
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
  if (Default || GetFocused()) {
    DrawFrame(canvas, r, kFormDarkColor);
    r = inflated(r, 1);
  }
  if (Pressed) {
    DrawFrame(canvas, r, kFormShadowColor);
  } else {
    bevel(canvas, r, kFormHighlightColor, kFormDarkColor);
    bevel(canvas, inflated(r, 1), kFormLightColor, kFormShadowColor);
  }
  canvas.SetFont(Font);
  TSize extent;
  canvas.TextExtent(Caption, extent);
  const int32_t shift = Pressed ? 1 : 0;
  const int32_t x = r.Left + (r.Right - r.Left - extent.cx) / 2 + shift;
  const int32_t y = r.Top + (r.Bottom - r.Top - extent.cy) / 2 + shift;
  canvas.TextOut(x, y, Caption, Font.GetColor());
  if (GetFocused()) {
    const TRect f = inflated(r, 3);
    for (int32_t px = f.Left; px < f.Right; px += 2) {
      canvas.DrawLine(px, f.Top, px, f.Top, kFormDarkColor);
      canvas.DrawLine(px, f.Bottom - 1, px, f.Bottom - 1, kFormDarkColor);
    }
    for (int32_t py = f.Top; py < f.Bottom; py += 2) {
      canvas.DrawLine(f.Left, py, f.Left, py, kFormDarkColor);
      canvas.DrawLine(f.Right - 1, py, f.Right - 1, py, kFormDarkColor);
    }
  }
}

void VFormButtonSprite::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  AbstractSprite::DoMouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  Pressed = true;
  NewPaintId();
}

void VFormButtonSprite::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (Pressed) {
    Pressed = false;
    NewPaintId();
  }
  AbstractSprite::DoMouseUp(button, shift, x, y);
}

void VFormButtonSprite::KeyDown(uint16_t& key, TShiftState shift) {
  AbstractSprite::KeyDown(key, shift);
  if (key == kKeySpace && shift == 0) Click();
}
