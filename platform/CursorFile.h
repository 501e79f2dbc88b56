#pragma once
// Colour mouse cursors: the Windows ".cur" file format read into ARGB pixels with a hot
// spot, and SDL colour cursors made from such pixels.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Cursor;

struct CursorImage {
  int Width = 0;
  int Height = 0;
  int HotX = 0;  // inside the image
  int HotY = 0;
  std::vector<uint32_t> Pixels;  // ARGB, not premultiplied, top row first
};

// Cursor pictures are at most 256 x 256; larger entries are refused.
inline constexpr int kMaxCursorSide = 256;

// A ".cur" file: the icon directory, then the entry closest to the standard 32 x 32 size
// (the first of equally close ones), either a DIB of 1, 4, 8, 24 or 32 bits with its AND
// mask or a PNG. 32-bit pixels with any alpha use their alpha; otherwise the AND mask
// makes a pixel transparent (black under the mask) or, for the screen-inverting pixels a
// colour cursor cannot show, black. A hot spot outside the picture moves to its edge.
// nullopt with error set when the bytes are not such a file.
std::optional<CursorImage> DecodeCursorFile(std::string_view bytes, std::string& error);

// A cursor picture and the SDL colour cursor made from it, freed with the object. The SDL
// cursor is made on first use, once the video system can make one; until then, and on a
// video driver without cursors, Handle() is nullptr (the default cursor stays).
class ColorCursor {
 public:
  explicit ColorCursor(CursorImage image) : image_(std::move(image)) {}
  ~ColorCursor();
  ColorCursor(const ColorCursor&) = delete;
  ColorCursor& operator=(const ColorCursor&) = delete;

  const CursorImage& Image() const { return image_; }
  SDL_Cursor* Handle();

 private:
  CursorImage image_;
  SDL_Cursor* cursor_ = nullptr;
};

// The cursor of a ".cur" file; nullptr with error set when the file is missing,
// unreadable or not a cursor.
std::unique_ptr<ColorCursor> LoadCursorFile(const std::filesystem::path& path, std::string& error);
