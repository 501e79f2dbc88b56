/*
 * Implements the basic display sprites: text labels, progress bars, bitmaps, clip frames, buttons,
 * bitmap numbers and a count-down. Setters compare, store and then announce the change through
 * NewPaintId, Changed or Invalidate; the drawing itself waits for Paint. Two results are cached
 * between paints: a label's rendered text, guarded by Dirty, and a clip sprite's filtered cell,
 * guarded by ScaledIndex. Clip sprites share one Paint, which asks GetFrameIndex for the cell, so
 * buttons and frame sprites differ mainly in how they pick that index. Code that alters what a
 * cache was built from has to invalidate it as well.
 */
#include "widgets/ControlSprite.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "foundation/NumberText.h"
#include "graphics/Y_DrawZoom.h"
#include "sprites/EditingPropertyInterface.h"
#include "sprites/graphicFactoryInter.h"

namespace {

const std::string kFontSizeProp = "FontSize";

// Pitch is in bytes, so the row is found with byte arithmetic before the cast; widening y first
// keeps the product from overflowing 32 bits on 64-bit builds.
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
  // src and dst must be different buffers: written in place, a pixel just given the glow colour
  // would count as set for the next one, and the glow would run on across the picture. Missing or
  // unequal buffers leave dst untouched.
  if (!src.Bits || !dst.Bits || src.Width != dst.Width || src.Height != dst.Height) return;
  // Starts at 1 and stops one short of the edge, so all eight neighbours lie inside src. The
  // border of dst is therefore not written and keeps what the caller put there.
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

// Replaces the top byte only: 0xFF102030 with alpha 0x80 becomes 0x80102030.
TARGBColor32 withAlpha(TARGBColor32 colour, uint32_t alpha) {
  return (colour & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24);
}

// In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t roundEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace

// ---- VLabelSprite ----------------------------------------------------------------------

VLabelSprite::VLabelSprite() {
  Font.SetColor(MakeARGBColor32(176, 165, 0, 255));
  // A direct change to the font has to drop the cached rendering just as the label's own setters
  // do.
  Font.SetOnChange([this](TYFont&) { Invalidate(); });
}

// The callback captures this, so it is removed before the rest of the label is torn down.
VLabelSprite::~VLabelSprite() { Font.SetOnChange(nullptr); }

// Only marks the rendering as stale; the next Render rebuilds it, so several changes between two
// paints cost one rendering.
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
  // Worked out before the Dirty test, because the caller receives the flags even when the cached
  // rendering is kept. Alignment 0 adds no flag and so stays left, 2 is centred, and other values
  // go right.
  flags = kTextVCentred | kTextSingleLine;
  if (Alignment == 2) {
    flags |= kTextCentred;
  } else if (Alignment != 0) {
    flags |= kTextRightAligned;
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
  // The margin is added on both sides to leave room for a glow. A label of 100 x 20 with Margin 2
  // gets a surface of 104 x 24 and a text box from (2, 2) to (102, 22).
  rendering->SetWidth(GetWidth() + 2 * Margin);
  rendering->SetHeight(GetHeight() + 2 * Margin);
  canvasFont->Assign(Font);
  const TRect box{Margin, Margin, rendering->GetWidth() - Margin, rendering->GetHeight() - Margin};
  canvas.TextRect(box, flags, Caption, Font.GetColor());
  // The hook works on the finished text before it is stored, so whatever it adds is cached too and
  // is not redone on each paint.
  AfterRender(*rendering);
  Rendering = std::move(rendering);
}

void VLabelSprite::Paint(AbstractSurface& surface) {
  uint32_t flags = 0;
  Render(surface, flags);
  if (Rendering) {
    const TPoint at = GetAbsolutePos();
    // Shifted back by the margin, so the text box falls on the label's own rectangle and the glow
    // spills outside it.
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
  // Text that does not parse as a 32-bit number is ignored and the font keeps its size.
  if (std::optional<int32_t> size = ParseInt32(value)) SetFontSize(*size);
}

// ---- VBlareLabelSprite -----------------------------------------------------------------

VBlareLabelSprite::VBlareLabelSprite() {
  // Margin is the number of rings plus one, so this is one ring. The extra pixel is needed because
  // glowPass does not write the outermost border.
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
  // The ring count is stored only as Margin: 3 rings give 4, and 0 rings give 1, for which
  // AfterRender adds nothing.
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

// Grows the glow outwards from the text, one ring for each glowPass. Each pass treats the ring
// before it as set pixels, so the rings follow one another without any distance being computed.
// Work is created once and reused by later renderings.
void VBlareLabelSprite::AfterRender(AbstractSurface& rendered) {
  const int32_t rings = Margin - 1;
  if (rings <= 0) return;
  if (!Work) {
    Work = GraphicFactory().CreateSurface();
    Work->SetTransparent(true);
  }
  if (rings == 1) {
    // A single ring takes the mean of both alphas, since the gradient below divides by rings - 1,
    // which would be 0 here.
    const uint32_t alpha = (static_cast<uint32_t>(OuterAlpha) + InnerAlpha) / 2;
    if (alpha == 0) return;
    // The copy serves as the unchanged source while the pass writes into the rendering.
    Work->Assign(rendered);
    glowPass(pixelsOf(*Work), pixelsOf(rendered), withAlpha(GlowColor, alpha));
    return;
  }
  // The passes alternate between the rendering and the work surface; the start is chosen
  // so that the last one writes into the rendering.
  bool intoRendered = (rings % 2) == 1;
  // The first pass reads from whichever surface holds the text: Work when the count is odd, the
  // rendering when it is even. Three rings write rendering, Work, rendering; four write Work,
  // rendering, Work, rendering.
  if (intoRendered) {
    Work->Assign(rendered);
  } else {
    // glowPass needs equal sizes and skips the border, so Work is sized to match and cleared to
    // leave no old pixels at its edge.
    Work->SetWidth(rendered.GetWidth());
    Work->SetHeight(rendered.GetHeight());
    Work->GetCanvas().Clear(ClearColor32, false);
  }
  for (int32_t k = 0; k < rings; ++k) {
    // Runs from InnerAlpha next to the text to OuterAlpha at the rim: 200 to 50 over four rings
    // gives 200, 150, 100, 50.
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
  // The limits go in before the position, which SetPosition clamps to them. If min is above max,
  // SetMin raises Max: max 10 and min 20 end as 20 and 20.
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
  // Clamped to the limits of this moment; later calls to SetMin or SetMax do not clamp it again.
  Position = value < Min ? Min : (value > Max ? Max : value);
  NewPaintId();
}

void VProgressBarSprite::SetMin(int32_t value) {
  if (value == Min) return;
  Min = value;
  // The limit set last wins and drags the other along, so Min stays at or below Max.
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
  // An empty range, with Min equal to Max, counts as full and avoids dividing by zero. The
  // subtractions are done in double because the span of two 32-bit limits may not fit in 32 bits.
  double f = 1.0;
  if (Min < Max) {
    f = (static_cast<double>(Position) - Min) / (static_cast<double>(Max) - Min);
  }
  // Position can lie outside limits that were moved after it was set. Position 5 with limits 10
  // and 20 gives -0.5 and draws nothing, while anything above 1 is drawn as a full bar.
  if (f < 0) return;
  if (f > 1) f = 1;
  const int32_t w = GetWidth();
  const int32_t h = GetHeight();
  const TPoint at = GetAbsolutePos();
  TRect src{0, 0, w, h};
  // Direction picks the edge that moves: 0 fills from the left, 1 from the right, 2 from the top,
  // and other values from the bottom. With a width of 200 and f at 0.25, direction 0 covers 0 to
  // 50 and direction 1 covers 150 to 200.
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
  // The same rectangle moved to the sprite's position, so the picture is uncovered bit by bit and
  // not squeezed into the filled part.
  const TRect dest{at.X + src.Left, at.Y + src.Top, at.X + src.Right, at.Y + src.Bottom};
  AbstractCanvas& canvas = surface.GetCanvas();
  if (!Surface || Surface->IsEmpty()) {
    canvas.FillRect(dest, FillColor, false);
    return;
  }
  canvas.StretchDrawSurface(*Surface, src, dest, Alpha);
}

// ---- VBitmapSprite -----------------------------------------------------------------------

VBitmapSprite::VBitmapSprite(AbstractSurface* surface) : Surface(surface) { FitToSurface(); }

VBitmapSprite::~VBitmapSprite() = default;

std::unique_ptr<VBitmapSprite> VBitmapSprite::CreateEmpty() {
  return std::make_unique<VBitmapSprite>(nullptr);
}

// Surface is the pointer that is drawn, and Owned holds the same pointer only while the sprite
// must free it. A different surface frees the old one if it was owned, and the new one starts out
// borrowed until SetOwnsSurface(true).
void VBitmapSprite::SetSurface(AbstractSurface* surface) {
  if (surface != Surface) {
    NewPaintId();
    Owned.reset();
    Surface = surface;
  }
  // The same surface handed in again stays, but is no longer the sprite's to free.
  Owned.release();
}

void VBitmapSprite::SetOwnsSurface(bool owns) {
  if (owns == GetOwnsSurface()) return;
  if (owns) {
    // Without a surface this stores null, so ownership does not carry over to one set later.
    Owned.reset(Surface);
  } else {
    // Gives up ownership without freeing: the sprite goes on drawing the surface, which the caller
    // must now keep alive and free.
    Owned.release();
  }
}

void VBitmapSprite::SetAlpha(uint8_t alpha) {
  if (alpha == Alpha) return;
  Alpha = alpha;
  NewPaintId();
}

void VBitmapSprite::SetStretch(bool stretch) {
  if (stretch == Stretch) return;
  Stretch = stretch;
  Changed();
}

void VBitmapSprite::SetFillColor(TARGBColor32 colour) {
  if (colour == FillColor) return;
  FillColor = colour;
  NewPaintId();
}

void VBitmapSprite::FitToSurface() {
  SetWidth(Surface ? Surface->GetWidth() : 0);
  SetHeight(Surface ? Surface->GetHeight() : 0);
}

bool VBitmapSprite::HitTest(int x, int y) {
  if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return false;
  // Without a surface or a threshold the whole rectangle counts as hit; otherwise the pixel under
  // the point decides.
  if (!Surface || HitThreshold == 0) return true;
  return Surface->IsOpaqueAt(x, y, HitThreshold);
}

void VBitmapSprite::Paint(AbstractSurface& surface) {
  const TRect r = GetAbsoluteRect();
  AbstractCanvas& canvas = surface.GetCanvas();
  if (!Surface || Surface->GetWidth() == 0 || Surface->GetHeight() == 0) {
    canvas.FillRect(r, FillColor, false);
    return;
  }
  if (Stretch) {
    canvas.StretchDrawSurface(*Surface, {0, 0, Surface->GetWidth(), Surface->GetHeight()}, r, Alpha);
  } else {
    canvas.DrawSurface(*Surface, r.Left, r.Top, Alpha);
  }
  AbstractSprite::Paint(surface);
}

namespace {
// Runs during static initialisation, for its side effect. The comma operator turns the call into
// true, which gives the constant something to hold.
const bool bitmapSpriteRegistered =
    (TSpriteReg::RegisterSpriteClass({"VBitmapSprite", true}, "bmpPage", "Bitmap.ico"), true);
}  // namespace

// ---- VBaseSpriteWithBitmapClip ---------------------------------------------------------

VBaseSpriteWithBitmapClip::VBaseSpriteWithBitmapClip(VBitmapClip* clip) { SetClip(clip); }

VBaseSpriteWithBitmapClip::~VBaseSpriteWithBitmapClip() = default;

void VBaseSpriteWithBitmapClip::SetClip(VBitmapClip* clip) {
  if (clip == Clip) return;
  Clip = clip;
  Changed();
}

void VBaseSpriteWithBitmapClip::SetAlpha(uint8_t alpha) {
  if (alpha == Alpha) return;
  Alpha = alpha;
  NewPaintId();
}

void VBaseSpriteWithBitmapClip::SetStretch(bool stretch) {
  if (stretch == Stretch) return;
  Stretch = stretch;
  Changed();
}

void VBaseSpriteWithBitmapClip::SetScaleFilter(uint8_t filter) {
  if (filter == ScaleFilter) return;
  ScaleFilter = filter;
  Changed();
}

void VBaseSpriteWithBitmapClip::FitToClip() {
  const bool hasCells = Clip && Clip->CellCount() > 0;
  SetWidth(hasCells ? Clip->GetCellWidth() : 0);
  SetHeight(hasCells ? Clip->GetCellHeight() : 0);
}

// Dropping ScaledIndex makes the next refreshScaled rebuild the filtered copy. Changes to the
// clip, stretching or filter come through here, while SetAlpha need not, as alpha is applied only
// when drawing.
void VBaseSpriteWithBitmapClip::Changed() {
  ScaledIndex = -1;
  AbstractSprite::Changed();
}

// An index outside the clip, or no clip at all, gives null, which Paint takes as no cell to draw
// and refreshScaled as nothing to scale.
AbstractSurface* VBaseSpriteWithBitmapClip::cellSurface(int i) {
  if (!Clip || i < 0 || i >= Clip->CellCount()) return nullptr;
  return Clip->GetCellSurface(i);
}

bool VBaseSpriteWithBitmapClip::scaledInUse(int i) {
  if (i < 0 || !Stretch || ScaleFilter == 0 || !Clip || Clip->CellCount() == 0) return false;
  return GetWidth() != Clip->GetCellWidth() && GetHeight() != Clip->GetCellHeight();
}

// Leaves ScaledIndex at the cell held in ScaledSurface, or at -1 when the plain cell is to be
// drawn; Paint reads it straight afterwards to choose between the two.
void VBaseSpriteWithBitmapClip::refreshScaled(int i) {
  if (!scaledInUse(i)) {
    ScaledIndex = -1;
    if (ScaledSurface) ScaledSurface->Clear();
    return;
  }
  // The filtered copy still matches this cell, so the costly stretch is skipped.
  if (ScaledIndex == i) return;
  ScaledIndex = i;
  if (!ScaledSurface) {
    ScaledSurface = GraphicFactory().CreateSurface();
    ScaledSurface->SetTransparent(true);
  }
  ScaledSurface->SetWidth(GetWidth());
  ScaledSurface->SetHeight(GetHeight());
  if (GetWidth() <= 0 || GetHeight() <= 0) return;
  AbstractSurface* cell = cellSurface(i);
  if (!cell) return;
  TPixelsBuf src = pixelsOf(*cell);
  TPixelsBuf dst = pixelsOf(*ScaledSurface);
  // Filters beyond bicubic do not exist; the highest one stands in for them.
  const int filter = ScaleFilter > 2 ? 2 : ScaleFilter;
  StretchDrawFiltered(dst, 0, 0, dst.Width, dst.Height, src, filter);
}

void VBaseSpriteWithBitmapClip::Paint(AbstractSurface& surface) {
  AbstractSprite::Paint(surface);
  const int i = GetFrameIndex();
  AbstractSurface* cell = cellSurface(i);
  if (!cell) return;
  const TRect r = GetAbsoluteRect();
  // Filter 0 needs no cached copy: the clip stretches the cell straight into the target.
  if (Stretch && ScaleFilter == 0) {
    Clip->DrawCellInto(surface, i, r, Alpha);
    return;
  }
  refreshScaled(i);
  AbstractSurface& picture = ScaledIndex >= 0 ? *ScaledSurface : *cell;
  surface.GetCanvas().DrawSurface(picture, r.Left, r.Top, Alpha);
}

// ---- VSpriteWithBitmapClip ---------------------------------------------------------------

VSpriteWithBitmapClip::VSpriteWithBitmapClip(VBitmapClip* clip, int32_t frameIndex)
    : VBaseSpriteWithBitmapClip(clip), FrameIndex(frameIndex) {}

void VSpriteWithBitmapClip::SetFrame(int32_t index) {
  if (index == FrameIndex) return;
  FrameIndex = index;
  // NewPaintId is enough here, since refreshScaled compares the frame index itself and rebuilds
  // when it differs.
  NewPaintId();
}

// ---- VButtonSprite -----------------------------------------------------------------------

VButtonSprite::VButtonSprite(VBitmapClip* clip, int32_t firstFrame, int32_t frameStep)
    : VBaseSpriteWithBitmapClip(clip), FrameStep(frameStep), FirstFrame(firstFrame) {
  SetEnabled(true);
}

// The copy shares the clip pointer and takes over frames, hit threshold, visibility, sprite
// enabling, position and size. Down, Pressed, the button's own Enabled flag and OnStateChange are
// not copied.
std::unique_ptr<VButtonSprite> VButtonSprite::Clone() {
  auto copy = std::make_unique<VButtonSprite>(GetClip(), FirstFrame, FrameStep);
  copy->SetHitAlphaThreshold(HitAlphaThreshold);
  copy->SetVisible(GetVisible());
  copy->SetEnabled(GetEnabled());
  copy->SetPos(GetX(), GetY());
  copy->SetWidth(GetWidth());
  copy->SetHeight(GetHeight());
  return copy;
}

// The order of the tests is the priority: Down shows as pressed even on a disabled button,
// disabled hides a press, and a press hides hovering.
TButtonState VButtonSprite::GetState() {
  if (Down) return bsPressed;
  if (!GetEnabled() || !Enabled) return bsDisabled;
  if (Pressed) return bsPressed;
  if (GetHovered()) return bsHover;
  return bsNormal;
}

// With FirstFrame 10 and FrameStep 2, a state whose value is 3 shows frame 3 * 2 + 10 = 16.
int VButtonSprite::GetFrameIndex() { return GetState() * FrameStep + FirstFrame; }

void VButtonSprite::SetDown(bool down) {
  Down = down;
  Changed();
}

void VButtonSprite::SetButtonEnabled(bool enabled) {
  if (enabled == Enabled) return;
  Enabled = enabled;
  Changed();
}

void VButtonSprite::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (!Pressed) {
    // Set before the base handler runs, so code called from there already sees the pressed state.
    Pressed = true;
    Changed();
  }
  VBaseSpriteWithBitmapClip::DoMouseDown(button, shift, x, y);
}

void VButtonSprite::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (Pressed) {
    Pressed = false;
    Changed();
  }
  VBaseSpriteWithBitmapClip::DoMouseUp(button, shift, x, y);
}

void VButtonSprite::DoMouseEnter() {
  Changed();
  VBaseSpriteWithBitmapClip::DoMouseEnter();
}

void VButtonSprite::DoMouseLeave() {
  Changed();
  VBaseSpriteWithBitmapClip::DoMouseLeave();
}

void VButtonSprite::DoClick() {
  // Enabled is the button's own flag, separate from GetEnabled of the sprite; a click on a button
  // switched off this way ends here.
  if (Enabled) VBaseSpriteWithBitmapClip::DoClick();
}

bool VButtonSprite::HitTest(int x, int y) {
  if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return false;
  if (HitAlphaThreshold <= 0) return true;
  // Tests the frame now shown, so the hit area can differ from state to state. A missing cell
  // counts as a miss.
  AbstractSurface* cell = cellSurface(GetFrameIndex());
  return cell && cell->IsOpaqueAt(x, y, HitAlphaThreshold);
}

void VButtonSprite::Changed() {
  VBaseSpriteWithBitmapClip::Changed();
  // Not a sign that the state differs: SetDown and the enter and leave handlers get here without
  // comparing, so a handler must cope with repeated calls for the same state.
  if (OnStateChange) OnStateChange(this);
}

// ---- AutoFreeObjectSprite ----------------------------------------------------------------

AutoFreeObjectSprite::AutoFreeObjectSprite(std::unique_ptr<TAbstractAction> action)
    : Action(std::move(action)) {
  SetEnabled(false);
  SetVisible(false);
}

AutoFreeObjectSprite::~AutoFreeObjectSprite() = default;

void AutoFreeObjectSprite::Update(int ms) {
  AbstractSprite::Update(ms);
  // An update of 0 ms does not end the sprite; the first one in which time passes does. Action is
  // owned, so it is destroyed together with the sprite.
  if (ms > 0) Kill();
}

// ---- VBmpNumberSprite --------------------------------------------------------------------

namespace {
// A zoom that is not a number, or one that leaves 32 bits, would make the cast undefined:
// such sizes are kept to the 32-bit range, NaN counting as 0.
int32_t scaledCeil(int64_t v, double scale) {
  // Rounds up, so a fraction of a pixel still gets a whole one: 10 at 1.25 is 12.5 and becomes 13.
  const double r = std::ceil(static_cast<double>(v) * scale);
  if (!(r == r)) return 0;
  return static_cast<int32_t>(std::clamp(r, double(INT32_MIN), double(INT32_MAX)));
}
// The sign cells count as present only when a single row or column has at least n cells.
bool clipReaches(VBitmapClip* clip, int32_t n) {
  return clip && (clip->GetCols() >= n || clip->GetRows() >= n);
}
}  // namespace

VBmpNumberSprite::VBmpNumberSprite(VBitmapClip* clip, int64_t value) : Value(value), Clip(clip) {
  if (Clip && Clip->CellCount() > 0) DigitAdvance = Clip->GetCellWidth();
}

void VBmpNumberSprite::SetValue(int64_t value) {
  if (value == Value) return;
  const int64_t old = Value;
  Value = value;
  // The new value is in place before the event, so a handler that reads the sprite sees it; the
  // old one is passed along.
  NewPaintId();
  if (OnValueChanged) OnValueChanged(this, value, old);
}

void VBmpNumberSprite::SetAlign(uint8_t align) {
  if (align == Align) return;
  Align = align;
  NewPaintId();
}

void VBmpNumberSprite::SetShowPlus(bool show) {
  if (show == ShowPlus) return;
  ShowPlus = show;
  NewPaintId();
}

void VBmpNumberSprite::SetDigitSpacing(int32_t advance) {
  if (advance == DigitAdvance) return;
  DigitAdvance = advance;
  NewPaintId();
}

void VBmpNumberSprite::SetVerticalStep(int32_t step) {
  if (step == VerticalStep) return;
  VerticalStep = step;
  NewPaintId();
}

void VBmpNumberSprite::SetAlpha(uint8_t alpha) {
  if (alpha == Alpha) return;
  Alpha = alpha;
  NewPaintId();
}

void VBmpNumberSprite::SetClip(VBitmapClip* clip) {
  if (clip == Clip) return;
  Clip = clip;
  NewPaintId();
}

void VBmpNumberSprite::SetScale(double scale) {
  if (scale == Scale) return;
  Scale = scale;
  NewPaintId();
}

// Collects cell indexes with the lowest digit first and the sign last; both drawing methods walk
// the list backwards. -205 is stored as 5, 0, 2, 11 and drawn as sign, 2, 0, 5. A sign the clip
// has no cell for is left out.
void VBmpNumberSprite::BuildDigits() {
  Digits.clear();
  // The magnitude as unsigned, so the most negative value has one too.
  uint64_t a = Value < 0 ? 0 - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
  auto add = [this](int32_t index) { Digits.push_back({index, DigitAdvance}); };
  // The loop below would add nothing for 0, so its single digit is added here.
  if (a == 0) {
    add(0);
    if (ShowPlus && clipReaches(Clip, 11)) add(10);
    return;
  }
  while (a > 0) {
    add(static_cast<int32_t>(a % 10));
    a /= 10;
  }
  if (Value < 0 && clipReaches(Clip, 12)) add(11);
  if (Value > 0 && ShowPlus && clipReaches(Clip, 11)) add(10);
}

// Draws at the given point in the cells' own size; Align and Scale play no part here.
void VBmpNumberSprite::DrawTo(AbstractSurface& surface, int32_t x, int32_t y) {
  BuildDigits();
  if (!Clip || Clip->CellCount() == 0) return;
  for (auto it = Digits.rbegin(); it != Digits.rend(); ++it) {
    Clip->DrawCell(surface, it->Index, x, y, Alpha);
    x += it->Advance;
    y += VerticalStep;
  }
}

void VBmpNumberSprite::Paint(AbstractSurface& surface) {
  BuildDigits();
  if (Digits.empty() || !Clip || Clip->CellCount() == 0) return;
  int64_t total = 0;
  // Each advance is rounded on its own, exactly as in the drawing loop, so the total matches the
  // real steps: three digits of 10 at 1.25 take 39 pixels, not 38.
  for (const TNumberDrawPicIndex& d : Digits) total += scaledCeil(d.Advance, Scale);
  const TRect r = GetAbsoluteRect();
  const int64_t width = static_cast<int64_t>(r.Right) - r.Left;
  int64_t x = r.Left;
  // Align 1 is flush right, 0 flush left, and other values centre. In a box 100 wide a total of 39
  // starts at 61 when right-aligned and at (100 - 39) / 2 = 30 when centred.
  if (Align == 1) {
    x = r.Right - total;
  } else if (Align != 0) {
    x = r.Left + (width - total) / 2;
  }
  int64_t y = r.Top;
  if (VerticalStep != 0 && Align == 2) {
    const int64_t height = static_cast<int64_t>(r.Bottom) - r.Top;
    const int64_t count = static_cast<int64_t>(Digits.size());
    y = r.Top + (height - scaledCeil(static_cast<int64_t>(VerticalStep) * count, Scale)) / 2;
  }
  const int32_t cellW = scaledCeil(Clip->GetCellWidth(), Scale);
  const int32_t cellH = scaledCeil(Clip->GetCellHeight(), Scale);
  for (auto it = Digits.rbegin(); it != Digits.rend(); ++it) {
    const TRect dest{static_cast<int32_t>(x), static_cast<int32_t>(y),
                     static_cast<int32_t>(x + cellW), static_cast<int32_t>(y + cellH)};
    Clip->DrawCellInto(surface, it->Index, dest, Alpha);
    x += scaledCeil(it->Advance, Scale);
    y += VerticalStep;
  }
  AbstractSprite::Paint(surface);
}

// ---- VCountDownSprite --------------------------------------------------------------------

VCountDownSprite::VCountDownSprite(VBitmapClip* clip) : VBaseSpriteWithBitmapClip(clip) {
  // Hidden until Start shows it; Stop hides it again.
  SetVisible(false);
  if (clip && clip->CellCount() > 0) DigitSpacing = clip->GetCellWidth();
}

void VCountDownSprite::Start(int32_t startValue, int32_t warningValue, int32_t digitCount,
                             int32_t stepMs) {
  SetVisible(true);
  StartValue = startValue;
  WarningValue = warningValue;
  DigitCount = digitCount;
  StepMs = stepMs;
  VBitmapClip* clip = GetClip();
  if (clip && clip->CellCount() > 0) {
    SetWidth(digitCount * clip->GetCellWidth());
    SetHeight(clip->GetCellHeight());
  }
  // Time and limits are reset before SetValue, because that call may fire events at once, for
  // example when the start value equals the warning value. A start value equal to the current
  // Value fires none.
  Elapsed = 0;
  SetValue(startValue);
  NewPaintId();
}

void VCountDownSprite::Stop() {
  SetVisible(false);
  OnTimeOut = nullptr;
  OnWarning = nullptr;
  // Written directly, since SetValue would treat reaching 0 as a change. OnTick stays attached,
  // but Update returns early while Value is 0.
  Value = 0;
  NewPaintId();
}

void VCountDownSprite::SetDigitSpacing(int32_t pixels) {
  if (pixels == DigitSpacing) return;
  DigitSpacing = pixels;
  NewPaintId();
}

void VCountDownSprite::SetValue(int32_t value) {
  // Update can overshoot after a long frame; the clamp makes such a step land on 0, where
  // OnTimeOut fires.
  if (value < 0) value = 0;
  if (value == Value) return;
  Value = value;
  Changed();
  if (Value == WarningValue && OnWarning) OnWarning(this);
  if (Value == 0 && OnTimeOut) OnTimeOut(this);
}

void VCountDownSprite::Update(int ms) {
  VBaseSpriteWithBitmapClip::Update(ms);
  // Returns before the time is added, so a pause does not shorten the count-down.
  if (Paused) return;
  // Kept within 32 bits however long the count-down runs.
  const int64_t elapsed = static_cast<int64_t>(Elapsed) + ms;
  Elapsed = static_cast<int32_t>(std::clamp<int64_t>(elapsed, 0, INT32_MAX));
  if (Value == 0) return;
  // A step of 0 ms or less would divide by zero: it counts as one millisecond.
  const int32_t step = StepMs > 0 ? StepMs : 1;
  // Derived from the total time and not from the last value: start 10, step 1000 and 3500 ms
  // elapsed give 10 - 3 = 7.
  SetValue(StartValue - Elapsed / step);
  if (OnTick) {
    const int64_t left = static_cast<int64_t>(StartValue) * 1000 - Elapsed;
    OnTick(this, static_cast<int32_t>(std::clamp<int64_t>(left, 0, INT32_MAX)));
  }
}

void VCountDownSprite::Paint(AbstractSurface& surface) {
  VBitmapClip* clip = GetClip();
  if (clip && clip->CellCount() > 0) {
    const TRect r = GetAbsoluteRect();
    int32_t v = Value;
    for (int32_t i = 0; i < DigitCount; ++i) {
      // Fills exactly DigitCount places from the right: with three places 45 is drawn as 045, and
      // 1234 shows only 234.
      clip->DrawCell(surface, v % 10, r.Left + DigitSpacing * (DigitCount - 1 - i), r.Top, 255);
      v /= 10;
    }
  }
  VBaseSpriteWithBitmapClip::Paint(surface);
}
