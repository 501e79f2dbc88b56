#include "sprites/y_Impl.h"

#include <filesystem>

#include "foundation/VirtualFileSystem.h"
#include "graphics/ScreenScale.h"
#include "graphics/Y_Draw.h"
#include "graphics/Y_Graphic.h"
#include "graphics/Y_RLE.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

namespace {

TPixelsBuf bufferOf(AbstractSurface& surface) {
  TPixelsBuf buf;
  surface.GetCanvas().GetPixelsBuf(buf);
  return buf;
}

// A client name ("pic\\a.png", under the program folder) or an absolute path, on disk.
bool existsOnDisk(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path path = !name.empty() && name[0] == '/'
                                         ? std::filesystem::path(GbkToUtf8(name))
                                         : ClientPath(name);
  return std::filesystem::is_regular_file(path, ec);
}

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

uint8_t VYCanvas::scaled(uint8_t alpha) const { return OpacityAlpha(alpha, surface_.Opacity); }

TARGBColor32 VYCanvas::scaled(TARGBColor32 colour) const {
  return OpacityColor(colour, surface_.Opacity);
}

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
  const TPixelsBuf src = own();
  dest.SetWidth(quarter ? src.Height : src.Width);
  dest.SetHeight(quarter ? src.Width : src.Height);
  rotate(bufferOf(dest), own());
}

void VYCanvas::RotateCW(AbstractSurface& dest) { rotateInto(dest, true, RotatePixelsBufCW); }
void VYCanvas::Rotate180(AbstractSurface& dest) { rotateInto(dest, false, RotatePixelsBuf180); }
void VYCanvas::RotateCCW(AbstractSurface& dest) { rotateInto(dest, true, RotatePixelsBufCCW); }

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
  TPixelsBuf sub;
  GetSubPixelsBufClipped(own(), rect.Left, rect.Top, rect.Right, rect.Bottom, sub);
  BlendFill(sub, scaled(colour));
}

// ---- VYSurface -------------------------------------------------------------------------

VYSurface::VYSurface() : VYSurface(std::make_unique<TPixelsSurface>()) {}

VYSurface::VYSurface(std::unique_ptr<TAbstractPixelsSurface> pixels)
    : owned_(std::move(pixels)), pixels_(owned_.get()) {}

VYSurface::VYSurface(TAbstractPixelsSurface& pixels) : pixels_(&pixels) {}

void VYSurface::Assign(AbstractSurface& src) {
  if (&src == this) return;
  FileName = src.GetFileName();
  SetName(src.GetName());
  Transparent = src.GetTransparent();
  pixels_->Assign(bufferOf(src));
}

void VYSurface::SetWidth(int32_t width) { pixels_->Resize(width, GetHeight()); }

void VYSurface::SetHeight(int32_t height) { pixels_->Resize(GetWidth(), height); }

bool VYSurface::IsOpaqueAt(int32_t x, int32_t y, int32_t threshold) {
  if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return false;
  return static_cast<int32_t>(AlphaOf(pixels_->GetPixel(x, y))) > threshold;
}

void VYSurface::LoadFromFile(const std::string& fileName, int32_t rows, int32_t cols) {
  // The client's own coded pictures stand in for the formats they were made from.
  std::string name = fileName;
  if (!hasFhExtension(name)) {
    const std::string fh = MakeFhFileName(name);
    if (VFSFileExists(fh) || existsOnDisk(fh)) {
      name = fh;
    } else {
      const std::string fhe = ChangeFileExtToFhe(name);
      if (existsOnDisk(fhe)) name = fhe;
    }
  }
  if (AutoScale && IsScreenScaled()) {
    TPixelsSurface unscaled;
    unscaled.LoadFromFile(name, Transparent);
    ScaleGridSurface(*pixels_, unscaled, rows, cols);
    return;
  }
  pixels_->LoadFromFile(name, Transparent);
}

void VYSurface::SaveToFile(const std::string& fileName) {
  TBmpSurface copy;
  copy.Assign(bufferOf(*this));
  SaveSurfaceAsPng(copy, fileName);
}

// ---- VYFactory -------------------------------------------------------------------------

std::unique_ptr<AbstractSurface> VYFactory::CreateSurface() { return std::make_unique<VYSurface>(); }

std::unique_ptr<AbstractSurface> VYFactory::CreateSubSurface(AbstractSurface& surface,
                                                             const TRect& rect) {
  TPixelsBuf sub;
  surface.GetCanvas().GetSubPixelsBuf(rect, sub);
  auto result = std::make_unique<VYSurface>(std::make_unique<TPixelsSurfaceRef>(sub));
  result->SetTransparent(surface.GetTransparent());
  return result;
}

AbstractGraphicFactory& GraphicFactory() {
  static VYFactory factory;
  return factory;
}
