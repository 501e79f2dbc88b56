/*
 * Draws a tree of sprites into a software pixel buffer and shows that buffer in a platform window.
 * Window events arrive at the paint box, which turns them into control coordinates and passes them
 * to the attached engine. Each repaint first runs a recording pass to learn which rectangles
 * changed, then paints those rectangles into the buffer and invalidates the same place on the
 * window. The window's own paint event later copies the buffer out, so drawing and showing are
 * separate steps joined by BufferValid and PendingRegion. The canvas and surface classes adapt
 * pixel buffers to the interface sprites draw through, scaling colours and alphas by the target
 * surface's opacity.
 */
#include "sprites/y_Impl.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "foundation/GamePublic.h"
#include "foundation/VirtualFileSystem.h"
#include "graphics/ScreenScale.h"
#include "graphics/Y_Draw.h"
#include "graphics/Y_Graphic.h"
#include "graphics/Y_RLE.h"
#include "platform/CursorFile.h"
#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "platform/Tick.h"

namespace {

// Takes the descriptor through the canvas, so it works for every AbstractSurface. Fetch it anew
// after a resize, since the pixels may have moved.
TPixelsBuf bufferOf(AbstractSurface& surface) {
  TPixelsBuf buf;
  surface.GetCanvas().GetPixelsBuf(buf);
  return buf;
}

bool existsOnDisk(const std::string& name) {
  // The error_code overload does not throw, so a path that cannot be queried counts as absent.
  std::error_code ec;
  return std::filesystem::is_regular_file(DiskPath(name), ec);
}

// The size check keeps substr in range for names under three characters. A name ending in ".fhe"
// does not match, because its last three characters are "fhe".
bool hasFhExtension(const std::string& name) {
  return name.size() >= 3 && GbkEqualsNoCase(std::string_view(name).substr(name.size() - 3), ".fh");
}

}  // namespace

// ---- VYCanvas --------------------------------------------------------------------------

TPixelsBuf VYCanvas::own() {
  TPixelsBuf buf;
  surface_.Pixels().GetPixelsBuf(buf);
  return buf;
}

// Drawing calls pass their alpha or colour through one of these two overloads, so the opacity of
// the surface drawn on applies to text, fills, lines and pictures alike.
uint8_t VYCanvas::scaled(uint8_t alpha) const { return OpacityAlpha(alpha, surface_.Opacity); }

TARGBColor32 VYCanvas::scaled(TARGBColor32 colour) const {
  return OpacityColor(colour, surface_.Opacity);
}

// The colour travels in the surface's own font, so that font keeps the scaled colour after the
// call. Code that shares the font must set its colour again or restore a saved copy.
void VYCanvas::TextOut(int32_t x, int32_t y, const std::string& text, TARGBColor32 colour) {
  TAbstractPixelsSurface& pixels = surface_.Pixels();
  pixels.GetFont().SetColor(scaled(colour));
  pixels.TextOut(x, y, text, surface_.GetTransparent());
}

void VYCanvas::TextOutClipped(int32_t x, int32_t y, const TRect& clipRect, const std::string& text,
                              TARGBColor32 colour) {
  TAbstractPixelsSurface& pixels = surface_.Pixels();
  pixels.GetFont().SetColor(scaled(colour));
  pixels.TextOutClipped(x, y, clipRect.Left, clipRect.Top, clipRect.Right, clipRect.Bottom, text,
                        surface_.GetTransparent());
}

void VYCanvas::TextRect(const TRect& rect, uint32_t flags, const std::string& text,
                        TARGBColor32 colour) {
  TAbstractPixelsSurface& pixels = surface_.Pixels();
  pixels.GetFont().SetColor(scaled(colour));
  pixels.TextRect(rect.Left, rect.Top, rect.Right, rect.Bottom, flags, text,
                  surface_.GetTransparent());
}

TYFont* VYCanvas::GetFont() { return &surface_.Pixels().GetFont(); }

void VYCanvas::SetFont(const TYFont& font) { surface_.Pixels().SetFont(font); }

void VYCanvas::TextExtent(const std::string& text, TSize& size) {
  surface_.Pixels().TextExtent(text, size.cx, size.cy);
}

// The source's transparency picks the routine: a transparent source is blended with its own
// pixels' alpha, any other is faded as a whole by the one alpha. The source's opacity is not
// consulted, only the target's.
void VYCanvas::DrawSurface(AbstractSurface& src, int32_t x, int32_t y, uint8_t alpha) {
  const TPixelsBuf s = bufferOf(src);
  if (src.GetTransparent()) {
    BlendDraw(own(), x, y, s, 0, 0, s.Width, s.Height, scaled(alpha));
  } else {
    FadeDraw(own(), x, y, s, 0, 0, s.Width, s.Height, scaled(alpha));
  }
}

void VYCanvas::StretchDrawSurface(AbstractSurface& src, const TRect& srcRect, const TRect& destRect,
                                  uint8_t alpha) {
  const TPixelsBuf s = bufferOf(src);
  const TRect& d = destRect;
  if (src.GetTransparent()) {
    StretchBlendDraw(own(), d.Left, d.Top, d.Right, d.Bottom, s, srcRect.Left, srcRect.Top,
                     srcRect.Right, srcRect.Bottom, scaled(alpha));
  } else {
    StretchFadeDraw(own(), d.Left, d.Top, d.Right, d.Bottom, s, srcRect.Left, srcRect.Top,
                    srcRect.Right, srcRect.Bottom, scaled(alpha));
  }
}

template <typename Rotate>
void VYCanvas::rotateInto(AbstractSurface& dest, bool quarter, Rotate rotate) {
  // Only the size is used from this descriptor. It is read before dest is resized; both pixel
  // buffers are fetched after the two resizes. A quarter turn swaps the sides, so a 40 x 30
  // picture needs a 30 x 40 dest.
  const TPixelsBuf src = own();
  dest.SetWidth(quarter ? src.Height : src.Width);
  dest.SetHeight(quarter ? src.Width : src.Height);
  rotate(bufferOf(dest), own());
}

void VYCanvas::RotateCW(AbstractSurface& dest) { rotateInto(dest, true, RotatePixelsBufCW); }
void VYCanvas::Rotate180(AbstractSurface& dest) { rotateInto(dest, false, RotatePixelsBuf180); }
void VYCanvas::RotateCCW(AbstractSurface& dest) { rotateInto(dest, true, RotatePixelsBufCCW); }

// Goes through FillRect, so the colour is scaled by the opacity here too: a surface at partial
// opacity is not cleared to the exact colour given.
void VYCanvas::Clear(TARGBColor32 colour, bool blend) {
  FillRect({0, 0, surface_.GetWidth(), surface_.GetHeight()}, colour, blend);
}

void VYCanvas::FillRect(const TRect& rect, TARGBColor32 colour, bool blend) {
  if (blend) {
    ::BlendFillRect(own(), rect.Left, rect.Top, rect.Right, rect.Bottom, scaled(colour));
  } else {
    FillRectColor(own(), rect.Left, rect.Top, rect.Right, rect.Bottom, scaled(colour));
  }
}

void VYCanvas::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TARGBColor32 colour) {
  DrawLineOpaque(own(), x1, y1, x2, y2, scaled(colour));
}

void VYCanvas::DrawBevel(const TRect& rect, int32_t depth) {
  DrawBevelFrame(own(), rect.Left, rect.Top, rect.Right, rect.Bottom, depth);
}

void VYCanvas::GetPixelsBuf(TPixelsBuf& buf) { buf = own(); }

// The additive counterpart of DrawSurface, with the same choice by the source's transparency.
void VYCanvas::AddDrawSurface(AbstractSurface& src, int32_t x, int32_t y, uint8_t alpha) {
  const TPixelsBuf s = bufferOf(src);
  if (src.GetTransparent()) {
    AddDrawByAlphaWhole(own(), x, y, s, scaled(alpha));
  } else {
    AddDrawWhole(own(), x, y, s, scaled(alpha));
  }
}

void VYCanvas::StretchAddDrawSurface(AbstractSurface& src, const TRect& srcRect,
                                     const TRect& destRect, uint8_t alpha) {
  const TPixelsBuf s = bufferOf(src);
  const TRect& d = destRect;
  if (src.GetTransparent()) {
    StretchAddDrawByAlpha(own(), d.Left, d.Top, d.Right, d.Bottom, s, srcRect.Left, srcRect.Top,
                          srcRect.Right, srcRect.Bottom, scaled(alpha));
  } else {
    StretchAddDraw(own(), d.Left, d.Top, d.Right, d.Bottom, s, srcRect.Left, srcRect.Top,
                   srcRect.Right, srcRect.Bottom, scaled(alpha));
  }
}

void VYCanvas::DrawSurfaceTinted(AbstractSurface& src, int32_t x, int32_t y, TARGBColor32 colour,
                                 bool withAlpha) {
  BlendDrawTintedWhole(own(), x, y, scaled(colour), bufferOf(src), withAlpha);
}

void VYCanvas::StretchDrawSurfaceTinted(AbstractSurface& src, const TRect& srcRect,
                                        const TRect& destRect, TARGBColor32 colour,
                                        bool withAlpha) {
  const TRect& d = destRect;
  StretchBlendDrawTinted(own(), d.Left, d.Top, d.Right, d.Bottom, scaled(colour), bufferOf(src),
                         srcRect.Left, srcRect.Top, srcRect.Right, srcRect.Bottom, withAlpha);
}

void VYCanvas::BlendFillRect(const TRect& rect, TARGBColor32 colour) {
  // Clipping first yields a sub-buffer that holds just the visible part of rect, so the fill needs
  // no coordinates or bounds of its own.
  TPixelsBuf sub;
  GetSubPixelsBufClipped(own(), rect.Left, rect.Top, rect.Right, rect.Bottom, sub);
  BlendFill(sub, scaled(colour));
}

// ---- VYSurface -------------------------------------------------------------------------

VYSurface::VYSurface() : VYSurface(std::make_unique<TPixelsSurface>()) {}

// The second initializer reads owned_, since the parameter has already been moved from. This
// relies on owned_ being declared before pixels_, because members are initialized in declaration
// order.
VYSurface::VYSurface(std::unique_ptr<TAbstractPixelsSurface> pixels)
    : owned_(std::move(pixels)), pixels_(owned_.get()) {}

// Borrows the pixels: owned_ stays empty, so the caller must keep them alive as long as this
// surface.
VYSurface::VYSurface(TAbstractPixelsSurface& pixels) : pixels_(&pixels) {}

void VYSurface::Assign(AbstractSurface& src) {
  // Assigning a surface to itself would hand the pixel store its own buffer as the source.
  if (&src == this) return;
  FileName = src.GetFileName();
  SetName(src.GetName());
  // Transparency is taken over with the pixels and names; Opacity keeps the value this surface
  // had.
  Transparent = src.GetTransparent();
  pixels_->Assign(bufferOf(src));
}

// Each setter resizes at once with the other side unchanged, so setting both sides resizes the
// pixels twice.
void VYSurface::SetWidth(int32_t width) { pixels_->Resize(width, GetHeight()); }

void VYSurface::SetHeight(int32_t height) { pixels_->Resize(GetWidth(), height); }

// A point outside the picture counts as not opaque. The comparison is strict: with threshold 0 an
// alpha of 1 is enough, and with threshold 128 an alpha of 128 is not.
bool VYSurface::IsOpaqueAt(int32_t x, int32_t y, int32_t threshold) {
  if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return false;
  return static_cast<int32_t>(AlphaOf(pixels_->GetPixel(x, y))) > threshold;
}

void VYSurface::LoadFromFile(const std::string& fileName, int32_t rows, int32_t cols) {
  // The client's own coded pictures stand in for the formats they were made from.
  std::string name = fileName;
  // A name that already ends in .fh is used as given. Otherwise the .fh name is tried first, among
  // the client's files, then the .fhe name, on disk only; with neither present the original name
  // is loaded.
  if (!hasFhExtension(name)) {
    const std::string fh = MakeFhFileName(name);
    if (ClientFileExists(fh)) {
      name = fh;
    } else {
      const std::string fhe = ChangeFileExtToFhe(name);
      if (existsOnDisk(fhe)) name = fhe;
    }
  }
  // The picture is loaded at its own size into a temporary and scaled from there cell by cell,
  // which is the only use of rows and cols. Without scaling they are ignored.
  if (AutoScale && IsScreenScaled()) {
    TPixelsSurface unscaled;
    unscaled.LoadFromFile(name, Transparent);
    ScaleGridSurface(*pixels_, unscaled, rows, cols);
    return;
  }
  pixels_->LoadFromFile(name, Transparent);
}

void VYSurface::SaveToFile(const std::string& fileName) {
  // The pixels are copied into a bitmap surface because that is what is handed to the PNG writer;
  // this surface is left unchanged.
  TBmpSurface copy;
  copy.Assign(bufferOf(*this));
  SaveSurfaceAsPng(copy, fileName);
}

// ---- VYFactory -------------------------------------------------------------------------

std::unique_ptr<AbstractSurface> VYFactory::CreateSurface() { return std::make_unique<VYSurface>(); }

// The result is built over the buffer of the rectangle instead of a new picture, so surface should
// outlive it. Transparency is copied once, and a later change on the parent does not reach the
// result.
std::unique_ptr<AbstractSurface> VYFactory::CreateSubSurface(AbstractSurface& surface,
                                                             const TRect& rect) {
  TPixelsBuf sub;
  surface.GetCanvas().GetSubPixelsBuf(rect, sub);
  auto result = std::make_unique<VYSurface>(std::make_unique<TPixelsSurfaceRef>(sub));
  result->SetTransparent(surface.GetTransparent());
  return result;
}

AbstractGraphicFactory& GraphicFactory() {
  // Built on first call and shared from then on, so callers may keep the reference.
  static VYFactory factory;
  return factory;
}

std::unique_ptr<AbstractScreen> VYFactory::CreateScreen(PlatformWindow& parent) {
  return std::make_unique<VYScreen>(parent);
}

// ---- The host's own sprites ------------------------------------------------------------

namespace {

// The window handlers below pass shift to the engine unconverted, which works only while both sets
// of bits agree. A mismatch stops the build here.
static_assert(ssShift == kInputShift && ssAlt == kInputAlt && ssCtrl == kInputCtrl && ssLeft == kInputLeft &&
              ssRight == kInputRight && ssMiddle == kInputMiddle && ssDouble == kInputDouble,
              "the window's modifier bits are the engine's shift state");

// The frame-rate label: white text at alpha 200, font size 11, left-aligned in 100 x 20.
class TFpsLabelSprite : public AbstractSprite {
 public:
  TFpsLabelSprite() {
    SetEnabled(false);  // never takes input
    SetWidth(100);
    SetHeight(20);
  }
  void SetText(const std::string& text) {
    // The screen sets the text on every repaint, so without this test the label would report a
    // change each frame even when the number stands still.
    if (text == text_) return;
    text_ = text;
    Changed();
  }
  const std::string& GetText() const { return text_; }
  bool HitTest(int, int) override { return false; }
  void Paint(AbstractSurface& surface) override {
    AbstractCanvas& canvas = surface.GetCanvas();
    TYFont* font = canvas.GetFont();
    if (font == nullptr) return;
    // The canvas font is shared with the sprites drawn later, and TextRect also writes its colour.
    // A copy is therefore changed and the saved font put back at the end.
    TYFont saved;
    saved.Assign(*font);
    TYFont own;
    own.Assign(saved);
    own.SetSize(11);
    canvas.SetFont(own);
    canvas.TextRect(GetAbsoluteRect(), kTextLeft, text_, MakeARGBColor32(255, 255, 255, 200));
    canvas.SetFont(saved);
  }

 private:
  std::string text_;
};

// The software cursor: its picture drawn at its place.
class TCursorPictureSprite : public AbstractSprite {
 public:
  TCursorPictureSprite() : picture_(GraphicFactory().CreateSurface()) {
    SetEnabled(false);
    picture_->SetTransparent(true);
  }
  bool HitTest(int, int) override { return false; }
  void Paint(AbstractSurface& surface) override {
    if (picture_->IsEmpty()) return;
    const TPoint p = GetAbsolutePos();
    surface.GetCanvas().DrawSurface(*picture_, p.X, p.Y, 255);
  }
  // picture must not be null, as its size is read at once and Paint relies on picture_ being set.
  // The sprite takes the picture's size.
  void SetPicture(std::unique_ptr<AbstractSurface> picture) {
    picture_ = std::move(picture);
    SetWidth(picture_->GetWidth());
    SetHeight(picture_->GetHeight());
    Changed();
  }

 private:
  std::unique_ptr<AbstractSurface> picture_;
};

// A local static is built on first use, so makers can be installed even while other globals are
// still being initialized.
THostOverlayMakers& overlayMakers() {
  static THostOverlayMakers makers;
  return makers;
}

// The four functions are accepted only as a set. Each setter casts the sprite to the class its own
// maker creates, so a mix of two sets would cast to the wrong class.
bool completeMakers(const THostOverlayMakers& m) {
  return m.MakeFpsLabel && m.SetFpsText && m.MakeCursorSprite && m.SetCursorPicture;
}

// The stand-ins of a layer without widgets.
THostOverlayMakers plainMakers() {
  THostOverlayMakers m;
  m.MakeFpsLabel = [] { return std::make_unique<TFpsLabelSprite>(); };
  // The cast is valid because the label comes from MakeFpsLabel of the same set.
  m.SetFpsText = [](AbstractSprite& label, const std::string& text) {
    static_cast<TFpsLabelSprite&>(label).SetText(text);
  };
  m.MakeCursorSprite = [] { return std::make_unique<TCursorPictureSprite>(); };
  m.SetCursorPicture = [](AbstractSprite& cursor, std::unique_ptr<AbstractSurface> picture) {
    static_cast<TCursorPictureSprite&>(cursor).SetPicture(std::move(picture));
  };
  return m;
}

THostOverlayMakers currentMakers() {  // a copy: a host keeps the makers it was made with
  return completeMakers(overlayMakers()) ? overlayMakers() : plainMakers();
}

// The client's hand cursor (number 1), loaded once for every window.
void registerHandCursor() {
  // The cursor is registered by raw pointer, so this static keeps it alive for later windows.
  static std::unique_ptr<ColorCursor> hand;
  static bool tried = false;
  // A cursor already registered under number 1 is kept. tried is set before loading, so a failed
  // load is not repeated for each new window.
  if (tried || HasNumberedCursor(1)) return;
  tried = true;
  hand = LoadHandCursor();
  if (hand) SetNumberedCursor(1, hand.get());
}

}  // namespace

// An incomplete set clears the installed one, which brings the plain makers back. Hosts that
// already exist are not affected, since each holds its own copy.
void SetHostOverlayMakers(THostOverlayMakers makers) {
  overlayMakers() = completeMakers(makers) ? std::move(makers) : THostOverlayMakers{};
}

bool HostOverlayMakersInstalled() { return completeMakers(overlayMakers()); }

// Gives one decimal and a point whatever the locale: 59.94 becomes "59.9fps". A number too long
// for the 64 characters falls back to "0.0fps".
std::string FormatFpsText(double fps) {
  char digits[64];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, fps, std::chars_format::fixed, 1);
  std::string text = ec == std::errc() ? std::string(digits, end) : std::string("0.0");
  if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
  return text + "fps";
}

// ---- TCustomPaintBox32 -----------------------------------------------------------------

TCustomPaintBox32::TCustomPaintBox32(PlatformWindow& parent) : Parent(parent) { Parent.SetEvents(this); }

// Takes the handler off the window so that no later event reaches a destroyed control.
TCustomPaintBox32::~TCustomPaintBox32() { Parent.SetEvents(nullptr); }

// Grows the buffer as soon as it is too small but shrinks it only when it exceeds the control by
// more than ResizeMargin, so dragging a window edge does not reallocate at every step. With a
// margin of 10, say, an 800 wide buffer serves controls 790 to 800 wide; at 789 it is resized.
void TCustomPaintBox32::ResizeBuffer() {
  const int32_t w = std::max(Width, 0), h = std::max(Height, 0);
  const int32_t bw = Buffer.GetWidth(), bh = Buffer.GetHeight();
  const bool widthChanges = bw < w || bw > w + ResizeMargin;
  const bool heightChanges = bh < h || bh > h + ResizeMargin;
  if (!widthChanges && !heightChanges) return;
  // Both sides are set to the exact size even if only one was out of range. The old pixels are
  // lost, so BufferResized makes the next Repaint of the fast paint box a full one.
  Buffer.SetSizeClear(w, h);
  BufferResized = true;
  BufferValid = false;
}

void TCustomPaintBox32::Invalidate() {
  BufferValid = false;
  Parent.Invalidate(boundsOnParent());
}

void TCustomPaintBox32::InvalidateArea(const TRect& rect) {
  // rect is relative to the control, the window's region to the window: with the control at (100,
  // 50), a corner at (5, 5) becomes (105, 55). The part outside the control is cut off.
  TRegion r(ToRegionRect(rect.Translated(Left, Top)));
  r.Intersect(boundsOnParent());
  Parent.Invalidate(r);
  BufferValid = false;
}

void TCustomPaintBox32::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  if (left == Left && top == Top && width == Width && height == Height) return;
  // Invalidated once before and once after the fields change, so that the window redraws both the
  // place left behind and the new one.
  Parent.Invalidate(boundsOnParent());
  Left = left;
  Top = top;
  Width = std::max(width, 0);
  Height = std::max(height, 0);
  BufferValid = false;
  Parent.Invalidate(boundsOnParent());
}

// Only alClient moves the control here; WindowResized then keeps it as large as the window.
void TCustomPaintBox32::SetAlign(TAlign a) {
  Align = a;
  if (a == TAlign::alClient) SetBounds(0, 0, Parent.ClientWidth(), Parent.ClientHeight());
}

void TCustomPaintBox32::SetCursor(TCursor c) {
  // Mouse moves set the cursor each time, so an unchanged number must not reach the window again.
  if (c == Cursor) return;
  Cursor = c;
  Parent.SetCursorNumber(c);
}

void TCustomPaintBox32::WindowResized(int32_t width, int32_t height) {
  if (Align == TAlign::alClient) SetBounds(0, 0, width, height);
}

// The order matters: the buffer must have its size and be marked valid before its pixels are
// presented. AfterPut runs even when there was nothing to show.
void TCustomPaintBox32::WindowPaint() {
  ResizeBuffer();
  if (!BufferValid) PaintBuffer();
  // The window shows the buffer where it is invalid, inside the control.
  TRegion shown = Parent.InvalidRegion();
  shown.Intersect(boundsOnParent());
  // Present takes these rectangles in buffer coordinates, hence the shift back by Left and Top.
  // The buffer may be larger than the control by the resize margin, so the size passed on is the
  // smaller of the two.
  const std::vector<TRegionRect> rects = shown.Translated(-Left, -Top).Rects();
  TPixelsBuf buf;
  Buffer.GetPixelsBuf(buf);
  if (!rects.empty() && buf.Bits != nullptr)
    Parent.Present(buf.Bits, buf.Pitch, std::min(buf.Width, Width), std::min(buf.Height, Height), Left, Top,
                   rects);
  AfterPut();
}

// ---- VYPaintBox ------------------------------------------------------------------------

VYPaintBox::VYPaintBox(PlatformWindow& parent)
    : TCustomPaintBox32(parent),
      Makers(currentMakers()) {
  FpsLabel = Makers.MakeFpsLabel();
  CursorSprite = Makers.MakeCursorSprite();
  // The raw pointers stay usable while ownership moves into the sprite tree and back during each
  // repaint, when the unique pointers are empty.
  FpsLabelSprite = FpsLabel.get();
  CursorSpriteRaw = CursorSprite.get();
  BufferSurface.SetTransparent(false);
  FpsWindowStart = GetTickCount32();
  registerHandCursor();
}

// Removes the shortcut, whose handler holds a pointer to this box. The engine must still exist at
// this point unless it was detached before.
VYPaintBox::~VYPaintBox() { SetEngine(nullptr); }

void VYPaintBox::SetEngine(VSpriteEngine* engine) {
  if (engine == Engine) return;
  // The shortcut is registered under this box as owner, so the old engine must drop it before the
  // pointer is replaced; otherwise Ctrl+R there would still call into this box.
  if (Engine != nullptr) Engine->ShortCuts().UnregisterOwner(this);
  if (engine != nullptr)
    engine->ShortCuts().Register(this, engine->ShortCuts().TextToShortCut("Ctrl+R"),
                                 [this](VObject*, TShortCut) { ToggleFps(); });
  Engine = engine;
}

void VYPaintBox::SetFpsText(const std::string& text) { Makers.SetFpsText(*FpsLabelSprite, text); }

void VYPaintBox::SetSoftCursor(bool b) {
  SoftCursor = b;
  // The default picture is loaded only if none has been set, with its hot spot at (1, 2). Without
  // the file the software cursor stays on but has no picture to draw.
  if (!b || CursorHasPicture) return;
  std::error_code ec;
  if (std::filesystem::is_regular_file(ClientPath("Cursor.PNG"), ec)) SetCursorPicture("Cursor.PNG", 1, 2);
}

void VYPaintBox::SetCursorPicture(const std::string& fileName, int32_t hotX, int32_t hotY) {
  CursorHotX = hotX;
  CursorHotY = hotY;
  std::unique_ptr<AbstractSurface> picture = GraphicFactory().CreateSurface();
  picture->SetTransparent(true);
  try {
    picture->LoadFromFile(fileName, 1, 1);
  } catch (const std::exception& e) {
    // A picture that cannot be loaded is logged and not raised. The former picture stays, and
    // CursorHasPicture is unchanged, so without one a later SetSoftCursor(true) tries the default
    // again.
    DebugOutput("SetCursorPicture " + fileName + ": " + e.what());
    return;
  }
  Makers.SetCursorPicture(*CursorSpriteRaw, std::move(picture));
  CursorHasPicture = true;
}

void VYPaintBox::WindowMouseDown(TInputButton button, uint16_t shift, int32_t x, int32_t y) {
  // Taking the focus on a click lets the key events that follow arrive at this window. The
  // position is made relative to the control: x 120 with Left 100 reaches the engine as 20.
  Parent.TakeFocus();
  if (Engine) Engine->MouseDown(static_cast<TMouseButton>(button), shift, x - Left, y - Top);
}

void VYPaintBox::WindowMouseUp(TInputButton button, uint16_t shift, int32_t x, int32_t y) {
  if (Engine) Engine->MouseUp(static_cast<TMouseButton>(button), shift, x - Left, y - Top);
}

void VYPaintBox::WindowMouseMove(uint16_t shift, int32_t x, int32_t y) {
  if (!Engine) return;
  Engine->MouseMove(shift, x - Left, y - Top);
  if (!Engine) return;  // a handler may have detached it
  SetCursor(Engine->GetCurrentCursor());
  // The drawn cursor stands in for the default cursor only and is hidden while the engine asks for
  // another one.
  if (SoftCursor) CursorSpriteRaw->SetVisible(Engine->GetCurrentCursor() == Engine->GetDefaultCursor());
}

void VYPaintBox::WindowMouseEnter() {
  // Without an engine the host's callback is not called either; with one, the engine hears of the
  // event first.
  if (!Engine) return;
  Engine->MouseEnter();
  if (OnHostMouseEnter) OnHostMouseEnter(this);
}

void VYPaintBox::WindowMouseLeave() {
  if (!Engine) return;
  Engine->MouseLeave();
  if (OnHostMouseLeave) OnHostMouseLeave(this);
}

void VYPaintBox::WindowKeyDown(uint16_t key, uint16_t shift) {
  if (Engine) Engine->KeyDown(key, shift);
}

void VYPaintBox::WindowKeyUp(uint16_t key, uint16_t shift) {
  if (Engine) Engine->KeyUp(key, shift);
}

void VYPaintBox::WindowChar(uint16_t code) {
  if (!Engine) return;
  // A double-byte character arrives as its lead byte, then its trail byte.
  if (code >= 256) {
    // Code 0xC4E3 gives two key presses, 0xC4 and then 0xE3; a code below 256 gives one. The
    // engine is tested again in between because the first press may have detached it.
    char lead = static_cast<char>(code >> 8);
    Engine->KeyPress(lead);
    if (!Engine) return;
  }
  char ch = static_cast<char>(code & 0xFF);
  Engine->KeyPress(ch);
}

void VYPaintBox::MeasurePaint() {
  ++FpsPaints;
  const uint32_t now = GetTickCount32();
  const uint32_t span = TickElapsed(now, FpsWindowStart);
  // The rate is taken over at least half a second and three paints: 31 paints in 500 ms give 62.0.
  // A slow window simply runs longer, so three paints in 3000 ms give 1.0. Until then PaintFps
  // keeps its last value.
  if (span >= 500 && FpsPaints > 2) {
    PaintFps = FpsPaints * 1000.0 / span;
    FpsWindowStart = now;
    FpsPaints = 0;
  }
}

// Lends the label and the cursor to the engine for one repaint; the returned object takes them
// back when it goes out of scope. Engine must not be null.
VYPaintBox::Overlay VYPaintBox::AddOverlay() {
  if (ShowFps) Engine->AddSprite(std::move(FpsLabel));
  int32_t px = 0, py = 0;
  if (SoftCursor && Parent.GetPointer(px, py)) {
    px -= Left;
    py -= Top;
    // The hot spot is subtracted so that it lies exactly under the pointer: pointer (50, 40) with
    // hot spot (1, 2) puts the picture at (49, 38). Whether the cursor is added depends on the
    // pointer being inside the control, not on the picture.
    CursorSpriteRaw->SetPos(px - CursorHotX, py - CursorHotY);
    if (TRect::FromSize(0, 0, Width, Height).Contains({px, py})) Engine->AddSprite(std::move(CursorSprite));
  }
  return Overlay{*this};
}

VYPaintBox::Overlay::~Overlay() {
  // Out of the tree again: they never take input and never stay in the engine's lists.
  if (!box.FpsLabel) box.FpsLabel = box.FpsLabelSprite->RemoveFromParent();
  // An empty unique pointer marks a sprite that was lent out; one that was never added is still
  // owned by the box and must not be removed from a parent.
  if (!box.CursorSprite) box.CursorSprite = box.CursorSpriteRaw->RemoveFromParent();
}

// ---- VYFastPaintBox --------------------------------------------------------------------

VYFastPaintBox::VYFastPaintBox(PlatformWindow& parent)
    : VYPaintBox(parent), RecordView(GraphicFactory().CreateConstView(BufferSurface, TRect{})) {
  // RecordView stands in for the real buffer during the recording pass: its canvas reports the
  // rectangle of a drawing call to RecordRect.
  static_cast<VConstPixelsSurface&>(*RecordView).GetConstCanvas().SetOnChange(
      [this](AbstractSurface* surface, const TRect& rect) { RecordRect(surface, rect); });
}

VYFastPaintBox::~VYFastPaintBox() = default;

// Draws nothing, because Repaint has already put the pixels in the buffer. It marks the buffer as
// current and forgets the pending region, which the window's paint is about to show.
void VYFastPaintBox::PaintBuffer() {
  BufferValid = true;
  PendingRegion.Clear();
}

void VYFastPaintBox::RecordRect(AbstractSurface*, const TRect& rect) {
  // A report without area covers no pixel.
  if (rect.IsEmpty()) return;
  // CurrentPaintId is set by the engine's callback during RecordPaint, so the rectangle is filed
  // under the sprite being recorded.
  Region.AddRect(CurrentPaintId, rect);
}

// Records, compares and paints one frame. Nothing appears on the window yet: the changed area is
// only invalidated, and WindowPaint shows it later.
void VYFastPaintBox::Repaint(bool full) {
  ResizeBuffer();
  // A resized buffer has lost its pixels, so dirty rectangles alone would leave the rest blank.
  // The flag is consumed here and forces one full paint.
  RepaintAll = full || BufferResized;
  BufferResized = false;
  PaintedRects.clear();
  MeasurePaint();
  if (Engine == nullptr) return;
  // Must live to the end of the method: the label and cursor have to be in the tree for the
  // recording pass and for the painting alike.
  Overlay overlay = AddOverlay();
  const TRect r{0, 0, Buffer.GetWidth(), Buffer.GetHeight()};
  static_cast<VConstPixelsSurface&>(*RecordView).SetSource(&BufferSurface, r);
  // Old dirty rectangles are cleared before the recording and the new ones computed after it. The
  // dirty list and the query below are valid only once Compute has run.
  CurrentPaintId = 0;
  Region.ClearDirty();
  Engine->RecordPaint(RecordView.get(), r, [this](TPaintId id) { SetCurrentPaintId(id); });
  Region.Compute();
  // Lets the engine look up the rectangle recorded for a paint id while it paints.
  const TRegionQuery query = [this](TPaintId id, TRect& rect) { return Region.TryGetRect(id, rect); };
  if (RepaintAll) {
    Parent.Invalidate(boundsOnParent());
    BufferValid = false;
    PaintedRects.push_back(r);
    Engine->Paint(&BufferSurface, r, query);
    return;
  }
  std::vector<TRegionRect> dirtyRects;
  dirtyRects.reserve(Region.GetDirtyList().size());
  for (const TRect& d : Region.GetDirtyList()) dirtyRects.push_back(ToRegionRect(d));
  // United with what earlier repaints left, since several may run before the window paints once.
  // PaintBuffer empties it.
  PendingRegion.Unite(PaintDirty(std::move(dirtyRects)));
  // Nothing changed and nothing is waiting, so the window is left alone and the buffer keeps its
  // state.
  if (PendingRegion.IsEmpty()) return;
  TRegion onWindow = PendingRegion.Translated(Left, Top);
  onWindow.Intersect(boundsOnParent());
  Parent.Invalidate(onWindow);
  BufferValid = false;
}

// Paints the given rectangles into the buffer and returns the region the window has to show. It
// picks the cheapest of three ways: a few separate rectangles, the boxes of clusters, or one
// bounding box.
TRegion VYFastPaintBox::PaintDirty(std::vector<TRegionRect> pieces) {
  if (Engine == nullptr) return {};
  const TRegionRect buffer{0, 0, Buffer.GetWidth(), Buffer.GetHeight()};
  for (TRegionRect& p : pieces)
    p = {std::max(p.X1, buffer.X1), std::max(p.Y1, buffer.Y1), std::min(p.X2, buffer.X2), std::min(p.Y2, buffer.Y2)};
  // A piece from (-5, 0) to (10, 10) was cut to start at (0, 0); one wholly outside the buffer now
  // has its edges crossed and is dropped. The steps below rely on at least one piece with a
  // positive area.
  std::erase_if(pieces, [](const TRegionRect& p) { return p.X1 >= p.X2 || p.Y1 >= p.Y2; });
  if (pieces.empty()) return {};
  const TRegionQuery query = [this](TPaintId id, TRect& rect) { return Region.TryGetRect(id, rect); };
  auto paint = [&](const TRegionRect& rect) {
    PaintedRects.push_back(FromRegionRect(rect));
    Engine->Paint(&BufferSurface, FromRegionRect(rect), query);
  };
  // One row more below each rectangle.
  auto taller = [](TRegionRect r) {
    ++r.Y2;
    return r;
  };
  // Rectangles are painted in one walk of the tree, with the same pixels as one by one.
  // The row added below a band overlaps the band under it: overlapping ones are painted
  // as the bands of their union, each pixel once (a walk per rectangle cost as much as
  // the pixels of a few small changes).
  auto paintAll = [&](const std::vector<TRegionRect>& rects) {
    bool overlap = false;
    // Tests pairs until the first overlap is found. Rectangles that merely touch, one ending at 10
    // and the next starting at 10, do not count.
    for (size_t i = 0; i < rects.size() && !overlap; ++i)
      for (size_t j = i + 1; j < rects.size() && !overlap; ++j)
        overlap = rects[i].X1 < rects[j].X2 && rects[j].X1 < rects[i].X2 && rects[i].Y1 < rects[j].Y2 &&
                  rects[j].Y1 < rects[i].Y2;
    const std::vector<TRegionRect> bands = overlap ? TRegion::UnionOf(rects).Rects() : std::vector<TRegionRect>{};
    std::vector<TRect> areas;
    areas.reserve(rects.size());
    for (const TRegionRect& r : overlap ? bands : rects) areas.push_back(FromRegionRect(r));
    PaintedRects.insert(PaintedRects.end(), areas.begin(), areas.end());
    Engine->PaintAreas(&BufferSurface, areas, query);
  };
  // A sprite moved by a little gives its old and new place one after the other; where the
  // two together make a rectangle, that one stands for them (the same clusters, with half
  // the rectangles to sort).
  auto area = [](const TRegionRect& r) { return int64_t(r.X2 - r.X1) * (r.Y2 - r.Y1); };
  std::vector<TRegionRect> grown;
  grown.reserve(pieces.size());
  // Compares each piece only with the one kept last. Pieces (0, 0, 10, 10) and (2, 0, 12, 10) grow
  // by a row to 110 pixels each and share 88; their box has 132, which equals 110 + 110 - 88, so
  // it replaces both. Moved down by one as well, the box has 144 against 140 covered, and they
  // stay apart.
  for (const TRegionRect& p : pieces) {
    const TRegionRect t = taller(p);
    if (!grown.empty()) {
      TRegionRect& last = grown.back();
      const TRegionRect both{std::min(last.X1, t.X1), std::min(last.Y1, t.Y1), std::max(last.X2, t.X2),
                             std::max(last.Y2, t.Y2)};
      const TRegionRect common{std::max(last.X1, t.X1), std::max(last.Y1, t.Y1), std::min(last.X2, t.X2),
                               std::min(last.Y2, t.Y2)};
      // The overlap must be tested first: for rectangles that are apart, common has crossed edges
      // and its area means nothing.
      if (common.X1 < common.X2 && common.Y1 < common.Y2 &&
          area(both) == area(last) + area(t) - area(common)) {
        last = both;
        continue;
      }
    }
    grown.push_back(t);
  }
  const std::vector<TRegionRect> clusters = DisjointBoxes(std::move(grown));
  // Every rectangle of the region lies in one cluster and every cluster holds one, so with
  // more clusters than separate rectangles the region itself is never needed.
  if (static_cast<int>(clusters.size()) <= kMaxSeparateRects) {
    // Built from the pieces without the added row; the row is put on each resulting rectangle
    // afterwards.
    TRegion region = TRegion::UnionOf(pieces);
    if (static_cast<int>(region.Rects().size()) <= kMaxSeparateRects) {
      std::vector<TRegionRect> separate;
      for (const TRegionRect& rr : region.Rects()) separate.push_back(taller(rr));
      paintAll(separate);
      return region;
    }
  }
  // More: their bounding box, or the boxes of the clusters they form when that costs
  // less (scattered moving sprites cut a region in many bands, but form few clusters).
  TRegionRect box = pieces.front();
  for (const TRegionRect& p : pieces)
    box = {std::min(box.X1, p.X1), std::min(box.Y1, p.Y1), std::max(box.X2, p.X2), std::max(box.Y2, p.Y2)};
  box = taller(box);
  // The fixed price of one more painted area, which depends on how many entries were recorded.
  const int64_t perArea = AreaOverhead(Region.RecordedCount());
  int64_t clustersCost = 0;
  // The weight counts in halves of a pixel. With a weight of 3 and an overhead of 1000, say, two
  // 20 x 20 clusters cost 2 * (600 + 1000) = 3200, while a 100 x 100 box around them costs 11000,
  // so the clusters win.
  for (const TRegionRect& c : clusters) clustersCost += area(c) * kClusterPixelWeight / 2 + perArea;
  // With a single cluster there is nothing to save over the box, so the choice is open only from
  // two on.
  if (clusters.size() > 1 && clustersCost < area(box) + perArea) {
    paintAll(clusters);
    return TRegion::UnionOf(clusters);
  }
  paint(box);
  return TRegion(box);
}

// ---- VYScreen --------------------------------------------------------------------------

VYScreen::VYScreen(PlatformWindow& parent) : Host(std::make_unique<VYFastPaintBox>(parent)) {
  Host->SetBounds(0, 0, parent.ClientWidth(), parent.ClientHeight());
}

VYScreen::~VYScreen() {
  // The engine is detached while the host is still whole, then the host is destroyed before the
  // screen's own members, which its paint handler refers to.
  Host->SetEngine(nullptr);
  Host.reset();
}

void VYScreen::Repaint() {
  // The host has no rate until its first measuring period is over; the screen's measured rate
  // fills in until then. The text is set before the repaint so that this same frame records and
  // shows it.
  if (Host->GetPaintFps() == 0) Host->SetPaintFps(GetMeasuredFps());
  Host->SetFpsText(FormatFpsText(Host->GetPaintFps()));
  Host->Repaint(FullRepaint);
}

// These four setters go through SetBounds with the other three values unchanged, so each one
// invalidates the old and the new place.
void VYScreen::SetHeight(int32_t v) { Host->SetBounds(Host->GetLeft(), Host->GetTop(), Host->GetWidth(), v); }
void VYScreen::SetLeft(int32_t v) { Host->SetBounds(v, Host->GetTop(), Host->GetWidth(), Host->GetHeight()); }
void VYScreen::SetTop(int32_t v) { Host->SetBounds(Host->GetLeft(), v, Host->GetWidth(), Host->GetHeight()); }
void VYScreen::SetWidth(int32_t v) { Host->SetBounds(Host->GetLeft(), Host->GetTop(), v, Host->GetHeight()); }

void VYScreen::SetOnPaint(NotifyEvent handler) {
  // The handler is stored here, and the host gets a small wrapper that reads it at call time and
  // passes the screen as sender. An empty handler also clears the wrapper, so the host never calls
  // through an empty OnPaint.
  OnPaint = std::move(handler);
  if (OnPaint)
    Host->SetOnPaint([this] { OnPaint(this); });
  else
    Host->SetOnPaint(nullptr);
}

void VYScreen::SetEngine(VSpriteEngine* engine) {
  // The base class and the host each keep their own engine pointer, so both must be told, also
  // when detaching with null.
  AbstractScreen::SetEngine(engine);
  Host->SetEngine(engine);
}

void VYScreen::Refresh() {
  // In full mode the whole control is invalidated up front, which holds even when the host has no
  // engine and its Repaint returns early. Unlike Repaint, this leaves the frame-rate text as it
  // is.
  if (FullRepaint) Host->Invalidate();
  Host->Repaint(FullRepaint);
}
