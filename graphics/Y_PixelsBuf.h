#pragma once
// The three pixel surfaces: TPixelsSurface owns a plain block, TBmpSurface wraps a 32-bit
// bitmap (rows bottom-up, as a device-independent bitmap lies), TPixelsSurfaceRef views a
// caller's buffer. Pictures load here: BMP, PNG, JPEG and GIF.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Y_AbstractPixelsBuf.h"

struct TDecodedPicture;

// A bitmap of 32 or 8 bits per pixel with rows bottom-up in memory, each row padded to
// four bytes as a device-independent bitmap's. Changing a side keeps the pixels the old
// and the new size share, at the top-left; changing the depth keeps the size and starts
// from zero bytes (the 8-bit form has no palette: it holds coverage, as the text path uses it).
class TBitmap {
 public:
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  void SetWidth(int32_t width) { setSize(width, height_); }
  void SetHeight(int32_t height) { setSize(width_, height); }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  int32_t GetBitsPerPixel() const { return bitsPerPixel_; }
  // 32 or 8; anything else is std::invalid_argument.
  void SetBitsPerPixel(int32_t bitsPerPixel);
  // The first byte of row y (0 = the top row).
  uint8_t* ScanLine(int32_t y) { return bits_.data() + static_cast<size_t>(height_ - 1 - y) * rowBytes(width_); }

 private:
  size_t rowBytes(int32_t width) const {
    return (static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel_ / 8) + 3) & ~size_t{3};
  }
  void setSize(int32_t width, int32_t height);

  std::vector<uint8_t> bits_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t bitsPerPixel_ = 32;
};

// The bitmap's pixels, the bitmap made 32 bits first: zeros for an absent or empty bitmap;
// Pitch negative (bottom-up) or Width x 4 for a single row.
void GetBitmapPixelsBuf(TBitmap* bitmap, TPixelsBuf& buf);
// The same as an 8-bit view, the bitmap made 8 bits first: Pitch the scan-line distance
// (Width for a single row), BitsPerPixel and Format 8, no palette; an absent or empty
// bitmap gives zeros with BitsPerPixel and Format still 8.
void GetBitmapPixelsBufRef8(TBitmap* bitmap, TPixelsBufRef& ref);

class TPixelsSurface : public TAbstractPixelsSurface {
 public:
  TPixelsSurface() = default;

  TARGBColor32 GetPixel(int32_t x, int32_t y) override { return PixelsBufGetPixel(buf_, x, y); }
  void SetPixel(int32_t x, int32_t y, TARGBColor32 colour) override { PixelsBufSetPixel(buf_, x, y, colour); }
  int32_t GetHeight() override { return buf_.Height; }
  int32_t GetWidth() override { return buf_.Width; }
  // ".fh" through the tile-picture reader; everything else through a TBmpSurface.
  void LoadFromFile(const std::string& fileName, bool transparent) override;
  void Assign(const TPixelsBuf& buf) override;
  void GetPixelsBuf(TPixelsBuf& buf) override { buf = buf_; }
  void PixelsChanged(const TPixelsBuf&) override {}
  void Resize(int32_t width, int32_t height) override;
  // The same pixel count only reinterprets the block; any other size gets a new block of
  // ClearColor32.
  void SetSize(int32_t width, int32_t height) override;
  void SetSizeClear(int32_t width, int32_t height) override;

 private:
  std::unique_ptr<TARGBColor32[]> block_;
  TPixelsBuf buf_;  // Pitch = Width x 4, top-down
};

// A view of a caller's buffer: it reads and writes pixels but never sizes or loads.
class TPixelsSurfaceRef : public TAbstractPixelsSurface {
 public:
  explicit TPixelsSurfaceRef(const TPixelsBuf& buf) : buf_(buf) {}

  TARGBColor32 GetPixel(int32_t x, int32_t y) override { return PixelsBufGetPixel(buf_, x, y); }
  void SetPixel(int32_t x, int32_t y, TARGBColor32 colour) override { PixelsBufSetPixel(buf_, x, y, colour); }
  int32_t GetHeight() override { return buf_.Height; }
  int32_t GetWidth() override { return buf_.Width; }
  void LoadFromFile(const std::string&, bool) override {}
  void Assign(const TPixelsBuf&) override {}
  void GetPixelsBuf(TPixelsBuf& buf) override { buf = buf_; }
  void PixelsChanged(const TPixelsBuf&) override {}
  void Resize(int32_t, int32_t) override {}
  void SetSize(int32_t, int32_t) override {}
  void SetSizeClear(int32_t, int32_t) override {}

 private:
  TPixelsBuf buf_;
};

class TBmpSurface : public TAbstractPixelsSurface {
 public:
  // Without a bitmap the surface makes and owns one.
  explicit TBmpSurface(TBitmap* bitmap = nullptr, bool ownsBitmap = false);
  ~TBmpSurface() override;

  TARGBColor32 GetPixel(int32_t x, int32_t y) override { return PixelsBufGetPixel(buf_, x, y); }
  void SetPixel(int32_t x, int32_t y, TARGBColor32 colour) override { PixelsBufSetPixel(buf_, x, y, colour); }
  int32_t GetHeight() override { return bitmap_ != nullptr ? bitmap_->GetHeight() : 0; }
  int32_t GetWidth() override { return bitmap_ != nullptr ? bitmap_->GetWidth() : 0; }
  void LoadFromFile(const std::string& fileName, bool transparent) override;
  void Assign(const TPixelsBuf& buf) override;
  void GetPixelsBuf(TPixelsBuf& buf) override { buf = buf_; }
  void PixelsChanged(const TPixelsBuf&) override {}
  void Resize(int32_t width, int32_t height) override;
  void SetSize(int32_t width, int32_t height) override { Resize(width, height); }
  void SetSizeClear(int32_t width, int32_t height) override;

  // nullptr empties the surface; a bitmap is copied.
  void LoadFromGraphic(TBitmap* source);
  TBitmap* GetBitmap() { return bitmap_; }

 private:
  void refresh() { GetBitmapPixelsBuf(bitmap_, buf_); }
  void loadDecoded(const TDecodedPicture& picture);
  void transparencyStep(bool transparent);
  void loadPng(const std::string& fileName, bool transparent);

  std::unique_ptr<TBitmap> owned_;
  TBitmap* bitmap_ = nullptr;
  TPixelsBuf buf_;
};

// Reads a tile picture (".fh") from the picture package or the disk into any surface.
// Raises the tile reader's ExceptionLoadFromStream for a file it cannot take.
void LoadFhPicture(IARGBColor32Surface& surface, const std::string& fileName);

// Writes the surface's pixels, alpha included, as an 8-bit RGBA PNG. Raises EInvalidGraphic
// when the surface is empty or the file cannot be written.
void SaveSurfaceAsPng(TBmpSurface& surface, const std::string& fileName);
