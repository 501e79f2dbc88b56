/*
 * Draws a single card picture in one of three forms: as it is, zoomed through a rotary helper, or
 * mapped onto a quad. A change of card marks the sprite dirty, and the next paint, hit test or
 * clone calls the virtual Rebuild, which brings the derived picture up to date and clears the
 * flag. The plain form has no derived picture, while the other two make theirs from
 * GetPictureSurface. Tint stays outside this cycle because it is applied while drawing.
 */
#include "table/CardSprite.h"

// ---- VCardSprite -------------------------------------------------------------------------------

VCardSprite::VCardSprite(VBitmapClip* clip, TCardNo card) : CardNumber(card), Clip(clip) {
  // With no clip the constructor sets no size, and GetPictureSurface returns null, so nothing is
  // drawn.
  if (Clip) {
    SetWidth(Clip->GetCellWidth());
    SetHeight(Clip->GetCellHeight());
  }
}

VCardSprite::VCardSprite(TFixed, AbstractSurface* picture, TCardNo card) : CardNumber(card), FixedPicture(picture) {
  if (FixedPicture) {
    SetWidth(FixedPicture->GetWidth());
    SetHeight(FixedPicture->GetHeight());
  }
}

std::unique_ptr<VCardSprite> VCardSprite::CreateOnSurface(AbstractSurface* picture, TCardNo card) {
  return std::unique_ptr<VCardSprite>(new VCardSprite(TFixed{}, picture, card));
}

// The result is a plain VCardSprite even when the argument is a rotary or projected card; those
// forms override Clone to keep their own state.
std::unique_ptr<VCardSprite> VCardSprite::CreateCopy(VCardSprite& other) {
  std::unique_ptr<VCardSprite> copy(new VCardSprite(TFixed{}, nullptr, other.CardNumber));
  copy->CopyFrom(other);
  return copy;
}

void VCardSprite::CopyFrom(const VCardSprite& other) {
  CardNumber = other.CardNumber;
  Clip = other.Clip;
  FixedPicture = other.FixedPicture;
  SetWidth(other.GetWidth());
  SetHeight(other.GetHeight());
  // Taken over after the size, so that a flag raised by resizing is replaced by the source's
  // state. The clip and picture pointers are shared with the source, not duplicated.
  Dirty = other.Dirty;
  NewPaintId();
}

int32_t VCardSprite::PictureIndex() { return CardPicIndex(CardNumber); }

void VCardSprite::Rebuild() { Dirty = false; }

void VCardSprite::SetCardNumber(TCardNo card) {
  if (card == CardNumber) return;
  CardNumber = card;
  MarkDirty();
}

std::unique_ptr<VCardSprite> VCardSprite::Clone() {
  Rebuild();
  std::unique_ptr<VCardSprite> copy = CreateCopy(*this);
  copy->SetPos(GetX(), GetY());
  return copy;
}

AbstractSurface* VCardSprite::GetPicture() { return GetPictureSurface(); }

AbstractSurface* VCardSprite::GetPictureSurface() {
  // The fixed picture wins over the clip, so a new card number on such a sprite does not change
  // what is drawn.
  if (FixedPicture) return FixedPicture;
  const int32_t index = PictureIndex();
  // A number outside the deck, or a clip with fewer cells than the deck: nothing to draw.
  if (!Clip || index < 0 || index >= Clip->CellCount()) return nullptr;
  return Clip->GetCellSurface(index);
}

void VCardSprite::SetTint(TARGBColor32 colour) {
  if (colour == Tint) return;
  Tint = colour;
  // The picture itself is unaffected by tint, so a new paint id is enough and no rebuild is
  // requested.
  NewPaintId();
}

void VCardSprite::SetStretched(bool stretched) {
  if (stretched == Stretched) return;
  Stretched = stretched;
  MarkDirty();
}

void VCardSprite::MarkDirty() {
  Dirty = true;
  NewPaintId();
}

// Gives the card's size before any zoom or stretch, which can differ from the sprite's own width
// and height. Both are 0 without a usable picture, so callers that divide must check.
void VCardSprite::BaseSize(int32_t& width, int32_t& height) {
  if (FixedPicture) {
    width = FixedPicture->GetWidth();
    height = FixedPicture->GetHeight();
  } else if (Clip && Clip->CellCount() > 0) {
    width = Clip->GetCellWidth();
    height = Clip->GetCellHeight();
  } else {
    width = 0;
    height = 0;
  }
}

bool VCardSprite::HitTest(int x, int y) {
  if (GetWidth() <= 0 || GetHeight() <= 0) return false;
  Rebuild();
  AbstractSurface* picture = GetPicture();
  if (!picture) return false;
  int64_t px = x, py = y;
  // A stretched card maps the point back to picture pixels: x 20 in a sprite 50 wide over a
  // picture 100 wide becomes 40. Otherwise the point is used directly, and the range check below
  // rejects parts of the sprite beyond the picture.
  if (Stretched) {
    px = px * picture->GetWidth() / GetWidth();
    py = py * picture->GetHeight() / GetHeight();
  }
  if (px < 0 || py < 0 || px >= picture->GetWidth() || py >= picture->GetHeight()) return false;
  return picture->IsOpaqueAt(static_cast<int32_t>(px), static_cast<int32_t>(py), 32);
}

void VCardSprite::Paint(AbstractSurface& surface) {
  AbstractSprite::Paint(surface);
  Rebuild();
  AbstractSurface* picture = GetPicture();
  if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return;
  const TRect rect = GetAbsoluteRect();
  AbstractCanvas& canvas = surface.GetCanvas();
  if (Stretched) {
    const TRect source{0, 0, picture->GetWidth(), picture->GetHeight()};
    if (Tint == kNoTint)
      canvas.StretchDrawSurface(*picture, source, rect, 255);
    else
      canvas.StretchDrawSurfaceTinted(*picture, source, rect, Tint, true);
  } else if (Tint == kNoTint) {
    canvas.DrawSurface(*picture, rect.Left, rect.Top, 255);
  } else {
    canvas.DrawSurfaceTinted(*picture, rect.Left, rect.Top, Tint, true);
  }
}

// ---- VRotaryCardSprite -------------------------------------------------------------------------

VRotaryCardSprite::VRotaryCardSprite(VBitmapClip* clip, TCardNo card, uint8_t sampleMode)
    : VCardSprite(clip, card), Rotary(std::make_unique<VRotarySprite>(GetPictureSurface(), sampleMode)) {
  MarkDirty();
}

VRotaryCardSprite::~VRotaryCardSprite() = default;

void VRotaryCardSprite::SetZoomX(double zoom) {
  if (zoom == Rotary->GetZoomX()) return;
  Rotary->SetZoomX(zoom);
  MarkDirty();
}

void VRotaryCardSprite::SetZoomY(double zoom) {
  if (zoom == Rotary->GetZoomY()) return;
  Rotary->SetZoomY(zoom);
  MarkDirty();
}

void VRotaryCardSprite::Rebuild() {
  // GetPicture, Paint and HitTest all come through here, so the source is handed over again only
  // after a change.
  if (!IsDirty()) return;
  ClearDirty();
  Rotary->SetSource(GetPictureSurface());
}

std::unique_ptr<VCardSprite> VRotaryCardSprite::Clone() {
  Rebuild();
  // The sample mode given here does not last, because the next line replaces the whole helper with
  // a copy of this one. CopyFrom then brings the flag that Rebuild has just cleared, so the copied
  // helper is used as it is.
  std::unique_ptr<VRotaryCardSprite> copy(new VRotaryCardSprite(GetClip(), GetCardNumber(), 0));
  copy->Rotary = VRotarySprite::CreateCopy(*Rotary);
  copy->CopyFrom(*this);
  copy->SetPos(GetX(), GetY());
  return copy;
}

AbstractSurface* VRotaryCardSprite::GetPicture() {
  Rebuild();
  if (!Rotary->GetSource()) return nullptr;
  return &Rotary->GetRotatedSurface();
}

void VRotaryCardSprite::SizeChanged() {
  VCardSprite::SizeChanged();
  if (!Rotary) return;  // still being built
  if (GetStretched()) {
    int32_t width = 0, height = 0;
    // Zoom is measured against the unzoomed size: a cell 80 wide in a sprite 120 wide gives 1.5.
    // Measuring against the already zoomed picture would compound the factor at each resize.
    BaseSize(width, height);
    // A picture without cells keeps its zoom instead of dividing by nothing.
    if (width > 0) Rotary->SetZoomX(static_cast<double>(GetWidth()) / width);
    if (height > 0) Rotary->SetZoomY(static_cast<double>(GetHeight()) / height);
  }
  MarkDirty();
}

bool VRotaryCardSprite::HitTest(int x, int y) {
  if (GetWidth() <= 0 || GetHeight() <= 0) return false;
  Rebuild();
  if (!Rotary->GetSource()) return false;
  // Paint subtracts the draw offset, so the hit test adds it back: with an offset of 10, sprite x
  // 0 is column 10 of the rotated picture.
  return Rotary->HitTest(x + DrawOffsetX(), y + DrawOffsetY());
}

void VRotaryCardSprite::Paint(AbstractSurface& surface) {
  Rebuild();
  if (!Rotary->GetSource()) return;
  const TPoint at = GetAbsolutePos();
  Rotary->DrawTo(surface, at.X - DrawOffsetX(), at.Y - DrawOffsetY(), GetTint(), true);
}

// ---- VProjecCardSprite -------------------------------------------------------------------------

VProjecCardSprite::VProjecCardSprite(VBitmapClip* clip, TCardNo card, uint8_t sampleMode)
    : VCardSprite(clip, card), SampleMode(sampleMode) {
  int32_t width = 0, height = 0;
  BaseSize(width, height);
  Quad = TProjectionQuad::OfSize(width, height);
  // Projection is still null here; the flag makes the first use create it.
  MarkDirty();
}

VProjecCardSprite::~VProjecCardSprite() = default;

void VProjecCardSprite::SetQuad(const TProjectionQuad& quad) {
  if (quad == Quad) return;
  Quad = quad;
  // A live, current projection just takes the new corners. Otherwise the stored quad waits for
  // Rebuild, which passes it to the new projection.
  if (IsDirty() || !Projection)
    MarkDirty();
  else
    Projection->SetQuad(quad);
  NewPaintId();
}

void VProjecCardSprite::Rebuild() {
  if (!IsDirty()) return;
  ClearDirty();
  // Dropped first, so a card without a picture ends with no projection rather than the previous
  // card's.
  Projection.reset();
  if (AbstractSurface* picture = GetPictureSurface())
    Projection = std::make_unique<VProjecSprite>(*picture, Quad, SampleMode);
}

std::unique_ptr<VCardSprite> VProjecCardSprite::Clone() {
  Rebuild();
  std::unique_ptr<VProjecCardSprite> copy(new VProjecCardSprite(GetClip(), GetCardNumber(), SampleMode));
  copy->Quad = Quad;
  copy->CopyFrom(*this);
  // CopyFrom has carried over a cleared flag, so the copy would not build a projection by itself
  // and needs this one.
  if (Projection) copy->Projection = VProjecSprite::CreateCopy(*Projection);
  copy->SetPos(GetX(), GetY());
  return copy;
}

AbstractSurface* VProjecCardSprite::GetPicture() {
  Rebuild();
  return Projection ? &Projection->GetMappedSurface() : nullptr;
}

bool VProjecCardSprite::HitTest(int x, int y) {
  if (GetWidth() <= 0 || GetHeight() <= 0) return false;
  Rebuild();
  if (!Projection) return false;
  // The projection is given the sprite's current size before it tests the point.
  Projection->SetWidth(GetWidth());
  Projection->SetHeight(GetHeight());
  return Projection->HitTest(x, y);
}

void VProjecCardSprite::Paint(AbstractSurface& surface) {
  Rebuild();
  if (!Projection) return;
  const TPoint at = GetAbsolutePos();
  if (GetTint() == kNoTint) {
    Projection->DrawAt(surface, at.X, at.Y, 255);
    return;
  }
  int32_t dx = 0, dy = 0;
  TRect shown;
  Projection->GetDrawOffset(dx, dy, shown);
  AbstractSurface& mapped = Projection->GetMappedSurface();
  // Keeps the source area inside the mapped surface; an empty remainder means there is nothing to
  // draw.
  shown = shown.Intersected({0, 0, mapped.GetWidth(), mapped.GetHeight()});
  if (shown.IsEmpty()) return;
  // Source and target have equal size, so nothing is scaled: at.X 100, dx -6 and a width of 40
  // cover x 94 up to 134.
  surface.GetCanvas().StretchDrawSurfaceTinted(
      mapped, shown, TRect::FromSize(at.X + dx, at.Y + dy, shown.Width(), shown.Height()), GetTint(), true);
}
