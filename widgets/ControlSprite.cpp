#include "widgets/ControlSprite.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "sprites/graphicFactoryInter.h"

namespace {

const std::string kFontSizeProp = "FontSize";

TARGBColor32* pixelAt(const TPixelsBuf& buf, int32_t x, int32_t y) {
  return reinterpret_cast<TARGBColor32*>(static_cast<uint8_t*>(buf.Bits) +
                                         static_cast<intptr_t>(y) * buf.Pitch) +
         x;
}

TPixelsBuf pixelsOf(AbstractSurface& surface) {
  TPixelsBuf buf;
  surface.GetCanvas().GetPixelsBuf(buf);
  return buf;
}

// One ring of glow: every pixel but the outermost border is copied when set, and an empty
// one next to a set one (of its eight neighbours) becomes the glow colour.
void glowPass(const TPixelsBuf& src, const TPixelsBuf& dst, TARGBColor32 glow) {
  if (!src.Bits || !dst.Bits || src.Width != dst.Width || src.Height != dst.Height) return;
  for (int32_t y = 1; y + 1 < src.Height; ++y) {
    for (int32_t x = 1; x + 1 < src.Width; ++x) {
      const TARGBColor32 value = *pixelAt(src, x, y);
      TARGBColor32 out = value;
      if (value == 0) {
        bool nearSet = false;
        for (int32_t dy = -1; dy <= 1 && !nearSet; ++dy) {
          for (int32_t dx = -1; dx <= 1; ++dx) {
            if ((dx != 0 || dy != 0) && *pixelAt(src, x + dx, y + dy) != 0) {
              nearSet = true;
              break;
            }
          }
        }
        out = nearSet ? glow : 0;
      }
      *pixelAt(dst, x, y) = out;
    }
  }
}

TARGBColor32 withAlpha(TARGBColor32 colour, uint32_t alpha) {
  return (colour & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24);
}

int32_t roundEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace

// ---- VLabelSprite ----------------------------------------------------------------------

VLabelSprite::VLabelSprite() {
  Font.SetColor(MakeARGBColor32(176, 165, 0, 255));
  Font.SetOnChange([this](TYFont&) { Invalidate(); });
}

VLabelSprite::~VLabelSprite() { Font.SetOnChange(nullptr); }

void VLabelSprite::Invalidate() {
  Dirty = true;
  Changed();
  NewPaintId();
}

void VLabelSprite::SetCaption(const std::string& text) {
  if (text == Caption) return;
  Caption = text;
  Invalidate();
}

void VLabelSprite::SetAlignment(uint8_t alignment) {
  if (alignment == Alignment) return;
  Alignment = alignment;
  Invalidate();
}

void VLabelSprite::SetAlpha(uint8_t alpha) {
  if (alpha == Alpha) return;
  Alpha = alpha;
  Invalidate();
}

void VLabelSprite::Render(AbstractSurface& /*target*/, uint32_t& flags) {
  flags = 0x24;
  if (Alignment == 2) {
    flags |= 1;
  } else if (Alignment != 0) {
    flags |= 2;
  }
  if (!Dirty) return;
  Dirty = false;
  Rendering.reset();

  std::unique_ptr<AbstractSurface> rendering = GraphicFactory().CreateSurface();
  rendering->SetTransparent(true);
  AbstractCanvas& canvas = rendering->GetCanvas();
  TYFont* canvasFont = canvas.GetFont();
  canvasFont->SetName(Font.GetName());
  canvasFont->SetSize(Font.GetSize());
  rendering->SetWidth(GetWidth() + 2 * Margin);
  rendering->SetHeight(GetHeight() + 2 * Margin);
  canvasFont->Assign(Font);
  const TRect box{Margin, Margin, rendering->GetWidth() - Margin, rendering->GetHeight() - Margin};
  canvas.TextRect(box, flags, Caption, Font.GetColor());
  AfterRender(*rendering);
  Rendering = std::move(rendering);
}

void VLabelSprite::Paint(AbstractSurface& surface) {
  uint32_t flags = 0;
  Render(surface, flags);
  if (Rendering) {
    const TPoint at = GetAbsolutePos();
    surface.GetCanvas().DrawSurface(*Rendering, at.X - Margin, at.Y - Margin, Alpha);
  }
  AbstractSprite::Paint(surface);
}

std::string VLabelSprite::GetPropValue(const std::string& propName) {
  if (propName == kFontSizeProp) return std::to_string(Font.GetSize());
  return AbstractSprite::GetPropValue(propName);
}

void VLabelSprite::SetPropValue(const std::string& propName, const std::string& value) {
  if (propName != kFontSizeProp) {
    AbstractSprite::SetPropValue(propName, value);
    return;
  }
  int32_t size = 0;
  const char* first = value.data();
  const char* last = first + value.size();
  auto [ptr, ec] = std::from_chars(first, last, size);
  if (ec != std::errc() || ptr != last) return;
  SetFontSize(size);
}

// ---- VBlareLabelSprite -----------------------------------------------------------------

VBlareLabelSprite::VBlareLabelSprite() {
  Margin = 2;
  Font.SetSmooth(0);
  Dirty = true;
}

VBlareLabelSprite::~VBlareLabelSprite() = default;

void VBlareLabelSprite::SetGlowColor(TARGBColor32 colour) {
  if (colour == GlowColor) return;
  GlowColor = colour;
  Invalidate();
}

void VBlareLabelSprite::SetGlowWidth(int32_t rings) {
  if (rings + 1 == Margin) return;
  Margin = rings + 1;
  Invalidate();
}

void VBlareLabelSprite::SetOuterAlpha(uint8_t alpha) {
  if (alpha == OuterAlpha) return;
  OuterAlpha = alpha;
  Invalidate();
}

void VBlareLabelSprite::SetInnerAlpha(uint8_t alpha) {
  if (alpha == InnerAlpha) return;
  InnerAlpha = alpha;
  Invalidate();
}

void VBlareLabelSprite::AfterRender(AbstractSurface& rendered) {
  const int32_t rings = Margin - 1;
  if (rings <= 0) return;
  if (!Work) {
    Work = GraphicFactory().CreateSurface();
    Work->SetTransparent(true);
  }
  if (rings == 1) {
    const uint32_t alpha = (static_cast<uint32_t>(OuterAlpha) + InnerAlpha) / 2;
    if (alpha == 0) return;
    Work->Assign(rendered);
    glowPass(pixelsOf(*Work), pixelsOf(rendered), withAlpha(GlowColor, alpha));
    return;
  }
  // The passes alternate between the rendering and the work surface; the start is chosen
  // so that the last one writes into the rendering.
  bool intoRendered = (rings % 2) == 1;
  if (intoRendered) {
    Work->Assign(rendered);
  } else {
    Work->SetWidth(rendered.GetWidth());
    Work->SetHeight(rendered.GetHeight());
    Work->GetCanvas().Clear(ClearColor32, false);
  }
  for (int32_t k = 0; k < rings; ++k) {
    const int32_t alpha = InnerAlpha + (OuterAlpha - InnerAlpha) * k / (rings - 1);
    const TPixelsBuf work = pixelsOf(*Work);
    const TPixelsBuf own = pixelsOf(rendered);
    const TARGBColor32 glow = withAlpha(GlowColor, static_cast<uint32_t>(alpha));
    if (intoRendered) {
      glowPass(work, own, glow);
    } else {
      glowPass(own, work, glow);
    }
    intoRendered = !intoRendered;
  }
}

// ---- VProgressBarSprite ----------------------------------------------------------------

VProgressBarSprite::VProgressBarSprite(AbstractSurface* surface, uint8_t direction, int32_t max,
                                       int32_t min, int32_t position)
    : Surface(surface), Direction(direction) {
  SetMax(max);
  SetMin(min);
  SetPosition(position);
}

void VProgressBarSprite::SetSurface(AbstractSurface* surface) {
  if (surface == Surface) return;
  Surface = surface;
  NewPaintId();
}

void VProgressBarSprite::SetPosition(int32_t value) {
  if (value == Position) return;
  Position = value < Min ? Min : (value > Max ? Max : value);
  NewPaintId();
}

void VProgressBarSprite::SetMin(int32_t value) {
  if (value == Min) return;
  Min = value;
  if (Max < Min) Max = Min;
  NewPaintId();
}

void VProgressBarSprite::SetMax(int32_t value) {
  if (value == Max) return;
  Max = value;
  if (Max < Min) Min = Max;
  NewPaintId();
}

void VProgressBarSprite::SetDirection(uint8_t direction) {
  if (direction == Direction) return;
  Direction = direction;
  NewPaintId();
}

void VProgressBarSprite::SetFillColor(TARGBColor32 colour) {
  if (colour == FillColor) return;
  FillColor = colour;
  NewPaintId();
}

void VProgressBarSprite::SetAlpha(uint8_t alpha) {
  if (alpha == Alpha) return;
  Alpha = alpha;
  NewPaintId();
}

void VProgressBarSprite::FitToSurface() {
  SetWidth(Surface ? Surface->GetWidth() : 0);
  SetHeight(Surface ? Surface->GetHeight() : 0);
}

void VProgressBarSprite::Paint(AbstractSurface& surface) {
  double f = 1.0;
  if (Min < Max) {
    f = (static_cast<double>(Position) - Min) / (static_cast<double>(Max) - Min);
  }
  if (f < 0) return;
  if (f > 1) f = 1;
  const int32_t w = GetWidth();
  const int32_t h = GetHeight();
  const TPoint at = GetAbsolutePos();
  TRect src{0, 0, w, h};
  switch (Direction) {
    case 0:
      src.Right = roundEven(w * f);
      break;
    case 1:
      src.Left = roundEven(w * (1 - f));
      break;
    case 2:
      src.Bottom = roundEven(h * f);
      break;
    default:
      src.Top = roundEven(h * (1 - f));
      break;
  }
  const TRect dest{at.X + src.Left, at.Y + src.Top, at.X + src.Right, at.Y + src.Bottom};
  AbstractCanvas& canvas = surface.GetCanvas();
  if (!Surface || Surface->IsEmpty()) {
    canvas.FillRect(dest, FillColor, false);
    return;
  }
  canvas.StretchDrawSurface(*Surface, src, dest, Alpha);
}
