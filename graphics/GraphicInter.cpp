#include "graphics/GraphicInter.h"

#include <charconv>
#include <cmath>

#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"

namespace {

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

constexpr int kSurfacePropCount = 4;

std::string decimal(int32_t v) {
  char digits[16];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}

bool parseInt(const std::string& text, int32_t& v) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  return ec == std::errc() && ptr == end && !text.empty();
}

// The boolean texts property lists write ("True", "False", in any case) and numbers
// (0 false, others true).
bool parseBool(const std::string& text, bool& b) {
  const std::string lower = GbkLowerAscii(text);
  if (lower == "true" || lower == "false") {
    b = lower == "true";
    return true;
  }
  int32_t v = 0;
  if (!parseInt(text, v)) return false;
  b = v != 0;
  return true;
}

}  // namespace

uint8_t OpacityAlpha(uint32_t alpha, float opacity) {
  const double v = std::nearbyint(static_cast<double>(alpha) * static_cast<double>(opacity));
  if (!(v > 0)) return 0;  // also a NaN opacity
  if (v >= 255) return 255;
  return static_cast<uint8_t>(v);
}

TARGBColor32 OpacityColor(TARGBColor32 colour, float opacity) {
  return (colour & 0x00FFFFFF) | uint32_t{OpacityAlpha(AlphaOf(colour), opacity)} << 24;
}

// ---- AbstractSurface ------------------------------------------------------------------

void AbstractSurface::Clear() {
  SetHeight(0);
  SetWidth(0);
}

bool AbstractSurface::IsEmpty() { return GetWidth() == 0 || GetHeight() == 0; }

void AbstractSurface::LoadForGrid(int32_t rows, int32_t cols) { LoadFromFile(FileName, rows, cols); }

void AbstractSurface::SetFileName(const std::string& fileName) {
  FileName = fileName;
  if (!IsEmpty()) LoadFromFile(fileName, 1, 1);
}

int AbstractSurface::GetPropCount() {
  return AbstractPropertyObject::GetPropCount() + kSurfacePropCount;
}

std::string AbstractSurface::GetPropName(int index) {
  const SurfaceProps& p = surfaceProps();
  switch (index - AbstractPropertyObject::GetPropCount()) {
    case 0: return p.transparent;
    case 1: return p.fileName;
    case 2: return p.width;
    case 3: return p.height;
    default: return AbstractPropertyObject::GetPropName(index);
  }
}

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

void AbstractSurface::SetPropValue(const std::string& propName, const std::string& value) {
  const SurfaceProps& p = surfaceProps();
  if (propName == p.transparent) {
    bool b = false;
    if (parseBool(value, b)) {
      SetTransparent(b);
    } else {
      DebugOutput("AbstractSurface: not a boolean for " + propName + ": " + value);
    }
    return;
  }
  if (propName == p.fileName) {
    SetFileName(value);
    return;
  }
  if (propName == p.width || propName == p.height) {
    int32_t v = 0;
    if (!parseInt(value, v)) {
      DebugOutput("AbstractSurface: not an integer for " + propName + ": " + value);
    } else if (propName == p.width) {
      SetWidth(v);
    } else {
      SetHeight(v);
    }
    return;
  }
  AbstractPropertyObject::SetPropValue(propName, value);
}

bool AbstractSurface::CheckPropValue(const std::string& propName, std::string& value) {
  const SurfaceProps& p = surfaceProps();
  if (propName == p.transparent || propName == p.fileName) return true;
  return AbstractPropertyObject::CheckPropValue(propName, value);
}

// ---- AbstractCanvas -------------------------------------------------------------------

void AbstractCanvas::GetPixelsBuf(TPixelsBuf& buf) { buf = TPixelsBuf{}; }

void AbstractCanvas::GetSubPixelsBuf(const TRect& rect, TPixelsBuf& buf) {
  TPixelsBuf whole;
  GetPixelsBuf(whole);
  GetSubPixelsBufClipped(whole, rect.Left, rect.Top, rect.Right, rect.Bottom, buf);
}

void AbstractCanvas::AddDrawSurface(AbstractSurface&, int32_t, int32_t, uint8_t) {}

void AbstractCanvas::StretchAddDrawSurface(AbstractSurface&, const TRect&, const TRect&, uint8_t) {}

void AbstractCanvas::DrawSurfaceTinted(AbstractSurface&, int32_t, int32_t, TARGBColor32, bool) {}

void AbstractCanvas::StretchDrawSurfaceTinted(AbstractSurface&, const TRect&, const TRect&,
                                              TARGBColor32, bool) {}

void AbstractCanvas::BlendFillRect(const TRect&, TARGBColor32) {}

void DrawFrame(AbstractCanvas& canvas, const TRect& rect, TARGBColor32 colour) {
  canvas.DrawLine(rect.Left, rect.Top, rect.Right, rect.Top, colour);
  canvas.DrawLine(rect.Right - 1, rect.Top, rect.Right - 1, rect.Bottom, colour);
  canvas.DrawLine(rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom - 1, colour);
  canvas.DrawLine(rect.Left, rect.Top, rect.Left, rect.Bottom, colour);
}
