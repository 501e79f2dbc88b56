/*
 * Holds the common behaviour of surfaces and canvases: scaling alpha, reaching surface properties
 * by name, rotating through raw pixel buffers, and a view onto part of another surface.
 * AbstractSurface serves its own property names through its getters and setters and hands the rest
 * to AbstractPropertyObject. VConstPixelsSurface pairs a source with a rectangle in it. Its canvas
 * paints nothing: drawing calls are turned into the rectangle they would touch and given to
 * OnChange, while fonts and text measurements come from the source's canvas. Pixels are read from
 * the source only when no OnChange is set.
 */
#include "graphics/GraphicInter.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <vector>

#include "foundation/NumberText.h"
#include "graphics/Y_Draw.h"
#include "graphics/Y_Graphic.h"
#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"

namespace {

// The names pass through Gbk once and are then compared byte for byte, so callers must give
// property names in that same encoding.
struct SurfaceProps {
  std::string transparent = Gbk("是否透明");
  std::string fileName = Gbk("图片文件名");
  std::string width = Gbk("宽度");
  std::string height = Gbk("高度");
};

const SurfaceProps& surfaceProps() {
  static const SurfaceProps props;
  return props;
}

// Must equal the number of cases in GetPropName, or the last properties are not listed.
constexpr int kSurfacePropCount = 4;

std::string decimal(int32_t v) {
  // The longest value, -2147483648, takes 11 characters, so 16 are enough. to_chars writes no
  // terminator; the returned pointer marks the end.
  char digits[16];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}

}  // namespace

uint8_t OpacityAlpha(uint32_t alpha, float opacity) {
  // In the default rounding mode halves go to the even number: 255 at opacity 0.5 is 127.5 and
  // gives 128, while 5 at 0.5 is 2.5 and gives 2.
  const double v = std::nearbyint(static_cast<double>(alpha) * static_cast<double>(opacity));
  if (!(v > 0)) return 0;  // also a NaN opacity
  if (v >= 255) return 255;
  return static_cast<uint8_t>(v);
}

TARGBColor32 OpacityColor(TARGBColor32 colour, float opacity) {
  // The colour bits stay and only the top byte is replaced: 0x80FF0000 at opacity 0.5 becomes
  // 0x40FF0000.
  return (colour & 0x00FFFFFF) | uint32_t{OpacityAlpha(AlphaOf(colour), opacity)} << 24;
}

// ---- AbstractSurface ------------------------------------------------------------------

void AbstractSurface::Clear() {
  SetHeight(0);
  SetWidth(0);
}

bool AbstractSurface::IsEmpty() { return GetWidth() == 0 || GetHeight() == 0; }

// Uses the name remembered by SetFileName, which is how a surface that was empty at that time gets
// its picture later.
void AbstractSurface::LoadForGrid(int32_t rows, int32_t cols) { LoadFromFile(FileName, rows, cols); }

void AbstractSurface::SetFileName(const std::string& fileName) {
  FileName = fileName;
  // An empty surface only remembers the name. One that already has a size reloads at once, as a
  // grid of one row and one column.
  if (!IsEmpty()) LoadFromFile(fileName, 1, 1);
}

int AbstractSurface::GetPropCount() {
  return AbstractPropertyObject::GetPropCount() + kSurfacePropCount;
}

std::string AbstractSurface::GetPropName(int index) {
  const SurfaceProps& p = surfaceProps();
  // The surface's own properties follow the inherited ones. With 3 inherited, index 3 is the
  // transparency and 6 the height, while index 2 gives -1 here and goes to the base class.
  switch (index - AbstractPropertyObject::GetPropCount()) {
    case 0: return p.transparent;
    case 1: return p.fileName;
    case 2: return p.width;
    case 3: return p.height;
    default: return AbstractPropertyObject::GetPropName(index);
  }
}

// The transparency name is not matched here, so the base class decides its kind.
TPropKind AbstractSurface::GetPropKind(const std::string& propName) {
  const SurfaceProps& p = surfaceProps();
  if (propName == p.fileName) return TPropKind::FileName;
  if (propName == p.width || propName == p.height) return TPropKind::Number;
  return AbstractPropertyObject::GetPropKind(propName);
}

std::string AbstractSurface::GetPropValue(const std::string& propName) {
  const SurfaceProps& p = surfaceProps();
  if (propName == p.transparent) return GetTransparent() ? "True" : "False";
  if (propName == p.fileName) return FileName;
  if (propName == p.width) return decimal(GetWidth());
  if (propName == p.height) return decimal(GetHeight());
  return AbstractPropertyObject::GetPropValue(propName);
}

// A boolean or number that does not parse is reported to the debugger output and leaves the
// property as it was. A name matched here returns without reaching the base class.
void AbstractSurface::SetPropValue(const std::string& propName, const std::string& value) {
  const SurfaceProps& p = surfaceProps();
  if (propName == p.transparent) {
    if (std::optional<bool> b = ParseBool(value)) {
      SetTransparent(*b);
    } else {
      DebugOutput("AbstractSurface: not a boolean for " + propName + ": " + value);
    }
    return;
  }
  if (propName == p.fileName) {
    // Goes through the setter, so writing this property can load a picture.
    SetFileName(value);
    return;
  }
  if (propName == p.width || propName == p.height) {
    const std::optional<int32_t> v = ParseInt32(value);
    if (!v) {
      DebugOutput("AbstractSurface: not an integer for " + propName + ": " + value);
    } else if (propName == p.width) {
      SetWidth(*v);
    } else {
      SetHeight(*v);
    }
    return;
  }
  AbstractPropertyObject::SetPropValue(propName, value);
}

bool AbstractSurface::CheckPropValue(const std::string& propName, std::string& value) {
  const SurfaceProps& p = surfaceProps();
  // Both are accepted unchecked and value is left as given; a bad boolean is caught later, in
  // SetPropValue. Width and height take the base class's check.
  if (propName == p.transparent || propName == p.fileName) return true;
  return AbstractPropertyObject::CheckPropValue(propName, value);
}

// ---- AbstractCanvas -------------------------------------------------------------------

void AbstractCanvas::GetPixelsBuf(TPixelsBuf& buf) { buf = TPixelsBuf{}; }

void AbstractCanvas::GetSubPixelsBuf(const TRect& rect, TPixelsBuf& buf) {
  TPixelsBuf whole;
  // Fetches the whole buffer and cuts it down, so a canvas that supplies GetPixelsBuf gets this
  // method as well.
  GetPixelsBuf(whole);
  GetSubPixelsBufClipped(whole, rect.Left, rect.Top, rect.Right, rect.Bottom, buf);
}

namespace {

enum class Turn { Clockwise, Half, Anticlockwise };

void rotateInto(AbstractCanvas& canvas, AbstractSurface& dest, Turn turn) {
  TPixelsBuf src;
  canvas.GetPixelsBuf(src);
  // Turning a surface into itself: resizing dest would free the pixels being read.
  std::vector<TARGBColor32> copy;
  if (&dest.GetCanvas() == &canvas && src.Width > 0 && src.Height > 0) {
    copy.resize(static_cast<size_t>(src.Width) * src.Height);
    // Rows are packed at 4 bytes a pixel, so a width of 10 gives a pitch of 40. The vector owns
    // this memory and has to live until the rotation below is done.
    const TPixelsBuf temp{copy.data(), src.Width * 4, src.Width, src.Height};
    CopyWhole(temp, 0, 0, src);
    src = temp;
  }
  // A quarter turn swaps the sides: 100 x 50 becomes 50 x 100. A half turn keeps them.
  const bool quarter = turn != Turn::Half;
  dest.SetWidth(quarter ? src.Height : src.Width);
  dest.SetHeight(quarter ? src.Width : src.Height);
  TPixelsBuf dst;
  // Fetched after the resize, because a buffer taken earlier could point to freed pixels.
  dest.GetCanvas().GetPixelsBuf(dst);
  switch (turn) {
    case Turn::Clockwise: RotatePixelsBufCW(dst, src); break;
    case Turn::Half: RotatePixelsBuf180(dst, src); break;
    case Turn::Anticlockwise: RotatePixelsBufCCW(dst, src); break;
  }
}

}  // namespace

void AbstractCanvas::RotateCW(AbstractSurface& dest) { rotateInto(*this, dest, Turn::Clockwise); }

void AbstractCanvas::Rotate180(AbstractSurface& dest) { rotateInto(*this, dest, Turn::Half); }

void AbstractCanvas::RotateCCW(AbstractSurface& dest) { rotateInto(*this, dest, Turn::Anticlockwise); }

// This and the empty methods that follow are defaults: a canvas that does not override them
// ignores the call.
void AbstractCanvas::AddDrawSurface(AbstractSurface&, int32_t, int32_t, uint8_t) {}

void AbstractCanvas::StretchAddDrawSurface(AbstractSurface&, const TRect&, const TRect&, uint8_t) {}

void AbstractCanvas::DrawSurfaceTinted(AbstractSurface&, int32_t, int32_t, TARGBColor32, bool) {}

void AbstractCanvas::StretchDrawSurfaceTinted(AbstractSurface&, const TRect&, const TRect&,
                                              TARGBColor32, bool) {}

void AbstractCanvas::BlendFillRect(const TRect&, TARGBColor32) {}

// The right and bottom edges lie one pixel inside the rectangle's limits: {0, 0, 10, 5} has them
// at x = 9 and y = 4.
void DrawFrame(AbstractCanvas& canvas, const TRect& rect, TARGBColor32 colour) {
  canvas.DrawLine(rect.Left, rect.Top, rect.Right, rect.Top, colour);
  canvas.DrawLine(rect.Right - 1, rect.Top, rect.Right - 1, rect.Bottom, colour);
  canvas.DrawLine(rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom - 1, colour);
  canvas.DrawLine(rect.Left, rect.Top, rect.Left, rect.Bottom, colour);
}

// ---- VConstPixelsSurface --------------------------------------------------------------

VConstPixelsSurface::VConstPixelsSurface(AbstractSurface* source, const TRect& rect)
    : Source(source), ViewRect(rect), Canvas(std::make_unique<VConstPixelsCanvas>(*this)) {}

VConstPixelsSurface::~VConstPixelsSurface() = default;

// The canvas asks the view for its source and rectangle on each call, so the change takes effect
// at once. Nothing is reported to OnChange from here.
void VConstPixelsSurface::SetSource(AbstractSurface* source, const TRect& rect) {
  Source = source;
  ViewRect = rect;
}

bool VConstPixelsSurface::GetTransparent() { return Source != nullptr && Source->GetTransparent(); }

bool VConstPixelsSurface::IsOpaqueAt(int32_t x, int32_t y, int32_t threshold) {
  // x and y count from the view's corner and are checked against the view's size before the shift.
  // With ViewRect.Left 30, x = 5 tests column 35 of the source.
  if (Source == nullptr || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return false;
  return Source->IsOpaqueAt(x + ViewRect.Left, y + ViewRect.Top, threshold);
}

AbstractCanvas& VConstPixelsSurface::GetCanvas() { return *Canvas; }

// ---- VConstPixelsCanvas ---------------------------------------------------------------

namespace {

int32_t clampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// (x, y) extended by w x h, in 64 bits so that no coordinate overflows.
TRect boxAt(int64_t x, int64_t y, int64_t w, int64_t h) {
  // A box at x = 2147483640 with a width of 100 ends at 2147483647 instead of wrapping to a
  // negative number.
  return {clampToInt32(x), clampToInt32(y), clampToInt32(x + w), clampToInt32(y + h)};
}

}  // namespace

void VConstPixelsCanvas::report(const TRect& rect) {
  // Dropped only when width and height are both zero; a rectangle 0 wide and 5 high is still
  // passed on.
  if ((rect.Right != rect.Left || rect.Bottom != rect.Top) && OnChange) OnChange(&View, rect);
}

// Gives nullptr while the view has no source, which the callers have to test.
AbstractCanvas* VConstPixelsCanvas::sourceCanvas() {
  AbstractSurface* source = View.GetSource();
  return source != nullptr ? &source->GetCanvas() : nullptr;
}

TYFont* VConstPixelsCanvas::GetFont() {
  AbstractCanvas* canvas = sourceCanvas();
  return canvas != nullptr ? canvas->GetFont() : nullptr;
}

void VConstPixelsCanvas::SetFont(const TYFont& font) {
  if (AbstractCanvas* canvas = sourceCanvas()) canvas->SetFont(font);
}

void VConstPixelsCanvas::TextExtent(const std::string& text, TSize& size) {
  // Cleared first, so without a source the text measures 0 x 0 and TextOut has nothing to report.
  size = TSize{};
  if (AbstractCanvas* canvas = sourceCanvas()) canvas->TextExtent(text, size);
}

void VConstPixelsCanvas::TextOut(int32_t x, int32_t y, const std::string& text, TARGBColor32 colour) {
  // Fully transparent text changes no pixel, so it is neither measured nor reported.
  if (AlphaOf(colour) == 0) return;
  TSize size;
  TextExtent(text, size);
  report(boxAt(x, y, size.cx, size.cy));
}

void VConstPixelsCanvas::TextOutClipped(int32_t x, int32_t y, const TRect& clipRect,
                                        const std::string& text, TARGBColor32 colour) {
  if (AlphaOf(colour) == 0) return;
  TSize size;
  TextExtent(text, size);
  report(boxAt(x, y, size.cx, size.cy).Intersected(clipRect));
}

// Where the text layout puts the text: centred or right-aligned by the flags, always
// centred vertically. The rectangle's corner alone would miss a centred or right-aligned
// text, and the repaint would leave it stale.
void VConstPixelsCanvas::TextRect(const TRect& rect, uint32_t flags, const std::string& text,
                                  TARGBColor32 colour) {
  if (AlphaOf(colour) == 0) return;
  TSize size;
  TextExtent(text, size);
  const TTextOrigin at = TextRectOrigin(rect, size.cx, size.cy, flags);
  report(boxAt(at.X, at.Y, size.cx, size.cy).Intersected(rect));
}

void VConstPixelsCanvas::DrawSurface(AbstractSurface& src, int32_t x, int32_t y, uint8_t alpha) {
  if (alpha > 0) report(boxAt(x, y, src.GetWidth(), src.GetHeight()));
}

void VConstPixelsCanvas::StretchDrawSurface(AbstractSurface&, const TRect&, const TRect& destRect,
                                            uint8_t alpha) {
  if (alpha > 0) report(destRect);
}

void VConstPixelsCanvas::AddDrawSurface(AbstractSurface& src, int32_t x, int32_t y, uint8_t alpha) {
  // Adding covers the same area as plain drawing, so the report is the same, and so is the skip at
  // alpha 0.
  DrawSurface(src, x, y, alpha);
}

void VConstPixelsCanvas::StretchAddDrawSurface(AbstractSurface& src, const TRect& srcRect,
                                               const TRect& destRect, uint8_t alpha) {
  StretchDrawSurface(src, srcRect, destRect, alpha);
}

void VConstPixelsCanvas::DrawSurfaceTinted(AbstractSurface& src, int32_t x, int32_t y, TARGBColor32,
                                           bool) {
  // The tint is not looked at, so the area is reported whatever its alpha.
  report(boxAt(x, y, src.GetWidth(), src.GetHeight()));
}

void VConstPixelsCanvas::StretchDrawSurfaceTinted(AbstractSurface&, const TRect&,
                                                  const TRect& destRect, TARGBColor32, bool) {
  report(destRect);
}

void VConstPixelsCanvas::Clear(TARGBColor32, bool) { report({0, 0, View.GetWidth(), View.GetHeight()}); }

void VConstPixelsCanvas::FillRect(const TRect& rect, TARGBColor32, bool) { report(rect); }

void VConstPixelsCanvas::BlendFillRect(const TRect& rect, TARGBColor32) { report(rect); }

void VConstPixelsCanvas::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TARGBColor32) {
  // Both end points count, hence the + 1: a line from (8, 3) to (2, 3) reports {2, 3, 9, 4}. The
  // subtraction is done in 64 bits because the distance between two far coordinates can exceed an
  // int32_t.
  report(boxAt(std::min(x1, x2), std::min(y1, y2), int64_t{std::max(x1, x2)} - std::min(x1, x2) + 1,
               int64_t{std::max(y1, y2)} - std::min(y1, y2) + 1));
}

// The bevel's corners are both drawn, so the frame covers one column and one row beyond
// a half-open reading of rect.
void VConstPixelsCanvas::DrawBevel(const TRect& rect, int32_t) {
  // Taking the smaller and larger sides accepts corners in either order. {0, 0, 10, 5} reports {0,
  // 0, 11, 6}.
  const int32_t left = std::min(rect.Left, rect.Right), top = std::min(rect.Top, rect.Bottom);
  report(boxAt(left, top, int64_t{std::max(rect.Left, rect.Right)} - left + 1,
               int64_t{std::max(rect.Top, rect.Bottom)} - top + 1));
}

void VConstPixelsCanvas::GetPixelsBuf(TPixelsBuf& buf) {
  GetSubPixelsBuf({0, 0, View.GetWidth(), View.GetHeight()}, buf);
}

void VConstPixelsCanvas::GetSubPixelsBuf(const TRect& rect, TPixelsBuf& buf) {
  buf = TPixelsBuf{};
  // With a listener set, a request for pixels counts as a change of that area. The caller gets the
  // cleared buffer and must cope with having no pixels.
  if (OnChange) {
    report(rect);
    return;
  }
  AbstractCanvas* canvas = sourceCanvas();
  if (canvas == nullptr) return;
  // The part of rect inside the view, in the source's pixels; the source clips to itself.
  const TRect& view = View.GetViewRect();
  // With a view of {30, 20, 80, 60}, the request {0, 0, 100, 10} shifts to {30, 20, 130, 30} and
  // is cut to {30, 20, 80, 30}.
  const TRect inSource =
      TRect{clampToInt32(int64_t{rect.Left} + view.Left), clampToInt32(int64_t{rect.Top} + view.Top),
            clampToInt32(int64_t{rect.Right} + view.Left), clampToInt32(int64_t{rect.Bottom} + view.Top)}
          .Intersected(view);
  // Nothing of the request lies inside the view; the buffer stays as cleared above.
  if (inSource.IsEmpty()) return;
  canvas->GetSubPixelsBuf(inSource, buf);
}

// The result describes pixels that the surface goes on managing, so fetch it again after a resize.
// It can be empty, as for a view whose canvas has OnChange set.
TPixelsBuf SurfacePixels(AbstractSurface& surface) {
  TPixelsBuf buf;
  surface.GetCanvas().GetPixelsBuf(buf);
  return buf;
}
