#pragma once
// The one concrete editable surface and canvas of the sprite layer, over a 32-bit pixel
// surface, and the graphic factory that makes them. Every alpha the canvas draws with is
// scaled by its surface's opacity factor, which is how a translucent subtree is painted.

#include <memory>

#include "graphics/GraphicInter.h"
#include "graphics/Y_PixelsBuf.h"
#include "sprites/graphicFactoryInter.h"

class VYSurface;

class VYCanvas : public AbstractCanvas {
 public:
  explicit VYCanvas(VYSurface& surface) : surface_(surface) {}

  void TextOut(int32_t x, int32_t y, const std::string& text, TARGBColor32 colour) override;
  void TextOutClipped(int32_t x, int32_t y, const TRect& clipRect, const std::string& text,
                      TARGBColor32 colour) override;
  void TextRect(const TRect& rect, uint32_t flags, const std::string& text,
                TARGBColor32 colour) override;
  TYFont* GetFont() override;
  void SetFont(const TYFont& font) override;
  void DrawSurface(AbstractSurface& src, int32_t x, int32_t y, uint8_t alpha) override;
  void StretchDrawSurface(AbstractSurface& src, const TRect& srcRect, const TRect& destRect,
                          uint8_t alpha) override;
  void RotateCW(AbstractSurface& dest) override;
  void Rotate180(AbstractSurface& dest) override;
  void RotateCCW(AbstractSurface& dest) override;
  void Clear(TARGBColor32 colour, bool blend) override;
  void FillRect(const TRect& rect, TARGBColor32 colour, bool blend) override;
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TARGBColor32 colour) override;
  void DrawBevel(const TRect& rect, int32_t depth) override;
  void TextExtent(const std::string& text, TSize& size) override;
  void GetPixelsBuf(TPixelsBuf& buf) override;
  void AddDrawSurface(AbstractSurface& src, int32_t x, int32_t y, uint8_t alpha) override;
  void StretchAddDrawSurface(AbstractSurface& src, const TRect& srcRect, const TRect& destRect,
                             uint8_t alpha) override;
  void DrawSurfaceTinted(AbstractSurface& src, int32_t x, int32_t y, TARGBColor32 colour,
                         bool withAlpha) override;
  void StretchDrawSurfaceTinted(AbstractSurface& src, const TRect& srcRect, const TRect& destRect,
                                TARGBColor32 colour, bool withAlpha) override;
  void BlendFillRect(const TRect& rect, TARGBColor32 colour) override;

 private:
  TPixelsBuf own();
  uint8_t scaled(uint8_t alpha) const;
  TARGBColor32 scaled(TARGBColor32 colour) const;
  // Turns the own picture into dest, sized width x height first.
  template <typename Rotate>
  void rotateInto(AbstractSurface& dest, bool quarter, Rotate rotate);

  VYSurface& surface_;
};

class VYSurface : public AbstractSurface {
 public:
  // An empty surface with pixels of its own.
  VYSurface();
  // Over the given pixels, owned from now on.
  explicit VYSurface(std::unique_ptr<TAbstractPixelsSurface> pixels);
  // Over pixels that someone else owns and that outlive the surface.
  explicit VYSurface(TAbstractPixelsSurface& pixels);

  void Assign(AbstractSurface& src) override;
  int32_t GetWidth() override { return pixels_->GetWidth(); }
  int32_t GetHeight() override { return pixels_->GetHeight(); }
  void SetWidth(int32_t width) override;
  void SetHeight(int32_t height) override;
  bool IsOpaqueAt(int32_t x, int32_t y, int32_t threshold) override;
  void LoadFromFile(const std::string& fileName, int32_t rows, int32_t cols) override;
  void SaveToFile(const std::string& fileName) override;
  AbstractCanvas& GetCanvas() override { return canvas_; }

  TAbstractPixelsSurface& Pixels() { return *pixels_; }

 private:
  std::unique_ptr<TAbstractPixelsSurface> owned_;
  TAbstractPixelsSurface* pixels_;
  VYCanvas canvas_{*this};
};

class VYFactory : public AbstractGraphicFactory {
 public:
  std::unique_ptr<AbstractSurface> CreateSurface() override;
  std::unique_ptr<AbstractSurface> CreateSubSurface(AbstractSurface& surface,
                                                    const TRect& rect) override;
};
