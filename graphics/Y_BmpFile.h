#pragma once
// Windows bitmap files read straight into a pixel surface.

#include <filesystem>
#include <stdexcept>

#include "foundation/StreamBase.h"
#include "graphics/Y_Types.h"

// A picture file that is not what it claims to be.
class EInvalidGraphic : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The largest picture read; sizes come from the file, and the surface and the file's
// pixel block are allocated whole.
inline constexpr int32_t kBmpMaxSide = 32768;
inline constexpr int64_t kBmpMaxPixels = int64_t{1} << 26;

class TBmpFile {
 public:
  explicit TBmpFile(IARGBColor32Surface& Surface) : surface_(Surface) {}
  virtual ~TBmpFile() = default;

  // Raises EStreamError when the file cannot be opened.
  virtual void LoadFromFile(const std::filesystem::path& FileName);
  // Reads one picture from the stream's position into the surface. Raises EInvalidGraphic
  // "bmp file "BM" tag error!" (surface untouched), "bmp file size error!" for a width of
  // 0 or less, a height of 0 or INT_MIN, or a picture too large (surface untouched), and
  // "bmp file BitCount error!" (after the surface was sized). Rows the file does not hold
  // are black; palette entries it does not hold are opaque black.
  void LoadFromStream(TStream& Stream);

 protected:
  IARGBColor32Surface& surface_;
};
