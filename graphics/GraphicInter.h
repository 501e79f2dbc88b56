#pragma once
// What the sprite layer knows of a picture: a named surface with a file name, a transparent
// flag, an auto-scale flag and an opacity factor, whose pixels are reached only through its
// canvas. Concrete surfaces and canvases come from the graphic factory.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/PropertyInterface.h"
#include "graphics/Y_Types.h"

class TYFont;
class AbstractCanvas;

// An alpha byte times a surface's opacity, rounded to the nearest integer (halves to even)
// and kept within 0..255. Every concrete canvas scales its alphas through these.
uint8_t OpacityAlpha(uint32_t alpha, float opacity);
// The same for a colour's alpha byte; the colour bytes are kept.
TARGBColor32 OpacityColor(TARGBColor32 colour, float opacity);

class AbstractSurface : public AbstractPropertyObject {
 public:
  AbstractSurface() = default;

  // Multiplied into the alpha of every drawing operation of the surface's canvas; the
  // sprite tree paints a translucent subtree through it.
  float Opacity = 1.0f;
  // Loading scales the picture by the global screen scale.
  bool AutoScale = true;

  virtual void Assign(AbstractSurface& src) = 0;
  virtual int32_t GetWidth() = 0;
  virtual int32_t GetHeight() = 0;
  virtual void SetWidth(int32_t width) = 0;
  virtual void SetHeight(int32_t height) = 0;
  // A read-only view; the sprite tree then skips its opacity copy.
  virtual bool IsConstant() { return false; }
  virtual void SetTransparent(bool transparent) { Transparent = transparent; }
  virtual bool GetTransparent() { return Transparent; }
  // (x, y) lies inside and the pixel's alpha exceeds threshold: the hit test of pictures.
  virtual bool IsOpaqueAt(int32_t x, int32_t y, int32_t threshold) = 0;
  // rows x cols is the cell grid the picture will be cut into: scaling keeps whole cells.
  virtual void LoadFromFile(const std::string& fileName, int32_t rows, int32_t cols) = 0;
  virtual void SaveToFile(const std::string& fileName) = 0;
  // Owned by the surface.
  virtual AbstractCanvas& GetCanvas() = 0;

  // The pixels go; the file name stays.
  void Clear();
  bool IsEmpty();
  void LoadForGrid(int32_t rows, int32_t cols);
  const std::string& GetFileName() const { return FileName; }
  // Stores the name; a surface that holds a picture reloads at once as one cell.
  void SetFileName(const std::string& fileName);
  const std::string& GetAliasName() const { return AliasName; }
  void SetAliasName(const std::string& aliasName) { AliasName = aliasName; }

  // After the name: "是否透明", "图片文件名", "宽度", "高度".
  int GetPropCount() override;
  std::string GetPropName(int index) override;
  TPropKind GetPropKind(const std::string& propName) override;
  std::string GetPropValue(const std::string& propName) override;
  void SetPropValue(const std::string& propName, const std::string& value) override;
  bool CheckPropValue(const std::string& propName, std::string& value) override;

 protected:
  std::string FileName;
  // The second name an XML resource list may give the picture; only kept.
  std::string AliasName;
  // Meaningful alpha (drawn by blending) rather than an opaque picture.
  bool Transparent = false;
};

// Every drawing on a surface goes through its canvas. Alphas are bytes 0..255, colours
// 32-bit ARGB. Operations without a default are what every canvas must implement.
class AbstractCanvas : public VObject {
 public:
  virtual void TextOut(int32_t x, int32_t y, const std::string& text, TARGBColor32 colour) = 0;
  virtual void TextOutClipped(int32_t x, int32_t y, const TRect& clipRect, const std::string& text,
                              TARGBColor32 colour) = 0;
  // Laid out in rect with the text-layout flags (kTextCentred, kTextRightAligned; always
  // centred vertically) and clipped to it.
  virtual void TextRect(const TRect& rect, uint32_t flags, const std::string& text,
                        TARGBColor32 colour) = 0;
  virtual TYFont* GetFont() = 0;
  virtual void SetFont(const TYFont& font) = 0;
  virtual void DrawSurface(AbstractSurface& src, int32_t x, int32_t y, uint8_t alpha) = 0;
  virtual void StretchDrawSurface(AbstractSurface& src, const TRect& srcRect, const TRect& destRect,
                                  uint8_t alpha) = 0;
  // This canvas's pixels (GetPixelsBuf), turned, into dest, which is resized to the turned
  // size first. Every canvas turns its picture this way.
  virtual void RotateCW(AbstractSurface& dest);
  virtual void Rotate180(AbstractSurface& dest);
  virtual void RotateCCW(AbstractSurface& dest);
  virtual void Clear(TARGBColor32 colour, bool blend) = 0;
  virtual void FillRect(const TRect& rect, TARGBColor32 colour, bool blend) = 0;
  virtual void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TARGBColor32 colour) = 0;
  // A raised (depth > 0) or sunken frame through the corners (Left, Top) and (Right, Bottom),
  // both included.
  virtual void DrawBevel(const TRect& rect, int32_t depth) = 0;
  virtual void TextExtent(const std::string& text, TSize& size) = 0;

  // Default: no pixels.
  virtual void GetPixelsBuf(TPixelsBuf& buf);
  // Default: the clipped part of GetPixelsBuf, sharing its pixels.
  virtual void GetSubPixelsBuf(const TRect& rect, TPixelsBuf& buf);
  // The rest draw nothing unless a canvas implements them.
  virtual void AddDrawSurface(AbstractSurface& src, int32_t x, int32_t y, uint8_t alpha);
  virtual void StretchAddDrawSurface(AbstractSurface& src, const TRect& srcRect,
                                     const TRect& destRect, uint8_t alpha);
  virtual void DrawSurfaceTinted(AbstractSurface& src, int32_t x, int32_t y, TARGBColor32 colour,
                                 bool withAlpha);
  virtual void StretchDrawSurfaceTinted(AbstractSurface& src, const TRect& srcRect,
                                        const TRect& destRect, TARGBColor32 colour, bool withAlpha);
  virtual void BlendFillRect(const TRect& rect, TARGBColor32 colour);
};

// The surface's pixels through its canvas: what the drawing routines take.
TPixelsBuf SurfacePixels(AbstractSurface& surface);

// The outline of rect as four one-pixel lines through canvas.DrawLine.
void DrawFrame(AbstractCanvas& canvas, const TRect& rect, TARGBColor32 colour);

class VConstPixelsCanvas;

// A read-only view of a rectangle of another surface: the cells of bitmap clips and, with
// a change handler on its canvas, the recording canvas of the repaint.
class VConstPixelsSurface : public AbstractSurface {
 public:
  // source is borrowed and must outlive the view; rect is in source's pixels.
  VConstPixelsSurface(AbstractSurface* source, const TRect& rect);
  ~VConstPixelsSurface() override;

  // Re-points the view; rect is not checked against the source.
  void SetSource(AbstractSurface* source, const TRect& rect);
  AbstractSurface* GetSource() const { return Source; }
  const TRect& GetViewRect() const { return ViewRect; }
  VConstPixelsCanvas& GetConstCanvas() { return *Canvas; }

  // The view rectangle's size; the source's transparent flag and hit test.
  int32_t GetWidth() override { return ViewRect.Width(); }
  int32_t GetHeight() override { return ViewRect.Height(); }
  bool IsConstant() override { return true; }
  bool GetTransparent() override;
  bool IsOpaqueAt(int32_t x, int32_t y, int32_t threshold) override;
  AbstractCanvas& GetCanvas() override;
  // A view changes nothing of its own.
  void Assign(AbstractSurface&) override {}
  void SetWidth(int32_t) override {}
  void SetHeight(int32_t) override {}
  void SetTransparent(bool) override {}
  void LoadFromFile(const std::string&, int32_t, int32_t) override {}
  void SaveToFile(const std::string&) override {}

 private:
  AbstractSurface* Source = nullptr;
  TRect ViewRect;
  std::unique_ptr<VConstPixelsCanvas> Canvas;
};

// Never changes pixels. With a change handler set, every drawing operation reports the
// rectangle (in the view's coordinates) it would touch, and so does every request for
// pixels, since whoever asks for them is about to write them. Without one, drawing does
// nothing and pixel requests see the source's memory.
class VConstPixelsCanvas : public AbstractCanvas {
 public:
  using ChangeEvent = std::function<void(AbstractSurface* surface, const TRect& rect)>;

  explicit VConstPixelsCanvas(VConstPixelsSurface& view) : View(view) {}
  void SetOnChange(ChangeEvent handler) { OnChange = std::move(handler); }

  void TextOut(int32_t x, int32_t y, const std::string& text, TARGBColor32 colour) override;
  void TextOutClipped(int32_t x, int32_t y, const TRect& clipRect, const std::string& text,
                      TARGBColor32 colour) override;
  void TextRect(const TRect& rect, uint32_t flags, const std::string& text,
                TARGBColor32 colour) override;
  // Font and text extent are those of the source's canvas.
  TYFont* GetFont() override;
  void SetFont(const TYFont& font) override;
  void TextExtent(const std::string& text, TSize& size) override;
  void DrawSurface(AbstractSurface& src, int32_t x, int32_t y, uint8_t alpha) override;
  void StretchDrawSurface(AbstractSurface& src, const TRect& srcRect, const TRect& destRect,
                          uint8_t alpha) override;
  void AddDrawSurface(AbstractSurface& src, int32_t x, int32_t y, uint8_t alpha) override;
  void StretchAddDrawSurface(AbstractSurface& src, const TRect& srcRect, const TRect& destRect,
                             uint8_t alpha) override;
  void DrawSurfaceTinted(AbstractSurface& src, int32_t x, int32_t y, TARGBColor32 colour,
                         bool withAlpha) override;
  void StretchDrawSurfaceTinted(AbstractSurface& src, const TRect& srcRect, const TRect& destRect,
                                TARGBColor32 colour, bool withAlpha) override;
  void Clear(TARGBColor32 colour, bool blend) override;
  void FillRect(const TRect& rect, TARGBColor32 colour, bool blend) override;
  void BlendFillRect(const TRect& rect, TARGBColor32 colour) override;
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TARGBColor32 colour) override;
  void DrawBevel(const TRect& rect, int32_t depth) override;
  void GetPixelsBuf(TPixelsBuf& buf) override;
  void GetSubPixelsBuf(const TRect& rect, TPixelsBuf& buf) override;

 private:
  void report(const TRect& rect);
  AbstractCanvas* sourceCanvas();

  VConstPixelsSurface& View;
  ChangeEvent OnChange;
};
