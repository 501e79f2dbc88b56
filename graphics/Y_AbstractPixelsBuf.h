#pragma once
// A pixel surface: an object that owns or wraps one 32-bit ARGB buffer, can be sized, loads
// pictures and draws text through its own text drawer.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/unitInter.h"
#include "graphics/Y_DrawText.h"
#include "graphics/Y_Types.h"

// A surface size beyond what any picture needs (from a broken file, as a rule).
class ESurfaceSizeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Negative sides become 0; a size over the picture limits raises ESurfaceSizeError before
// anything is allocated.
void CheckSurfaceSize(int32_t& width, int32_t& height);

class TAbstractPixelsSurface : public VObject, public IARGBColor32Surface {
 public:
  TAbstractPixelsSurface();
  ~TAbstractPixelsSurface() override;

  // No bounds checks.
  virtual TARGBColor32 GetPixel(int32_t x, int32_t y) = 0;
  virtual void SetPixel(int32_t x, int32_t y, TARGBColor32 colour) = 0;
  virtual int32_t GetHeight() = 0;
  virtual int32_t GetWidth() = 0;
  // By the lower-cased extension; errors are exceptions and leave the surface usable.
  virtual void LoadFromFile(const std::string& fileName, bool transparent) = 0;
  // Becomes a copy of buf.
  virtual void Assign(const TPixelsBuf& buf) = 0;
  void GetPixelsBuf(TPixelsBuf& buf) override = 0;
  void PixelsChanged(const TPixelsBuf& buf) override = 0;
  // Keeps the old content at the top-left; new areas are ClearColor32.
  virtual void Resize(int32_t width, int32_t height) = 0;
  void SetSize(int32_t width, int32_t height) override = 0;
  // SetSize, then every pixel 0.
  virtual void SetSizeClear(int32_t width, int32_t height) = 0;

  virtual TYFont& GetFont();
  virtual void SetFont(const TYFont& font);
  virtual void TextOutClipped(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom,
                              std::string_view text, bool replace);
  virtual void TextOut(int32_t x, int32_t y, std::string_view text, bool replace);
  virtual void TextRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t flags,
                        std::string_view text, bool replace);
  virtual void TextExtent(std::string_view text, int32_t& width, int32_t& height);

 private:
  TDrawText& drawText();
  std::unique_ptr<TDrawText> drawText_;  // made on first use
};
