#pragma once
// PNG, JPEG and GIF through libpng, libjpeg-turbo and giflib, from bytes in memory into
// 32-bit pixels, and PNG out. Every library error (libpng's and libjpeg's long jumps,
// giflib's error codes) comes back as false with a message; sizes are checked before
// anything is allocated.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Pictures above this many pixels (or wider or taller than MaxPictureSide) are refused.
inline constexpr int64_t MaxPicturePixels = int64_t(1) << 25;
inline constexpr int32_t MaxPictureSide = 32767;

// True when a width x height picture may be allocated (0 x 0 included).
bool PictureSizeAllowed(int64_t width, int64_t height);

// How a PNG marks what is transparent.
enum class TPngTransparencyMode {
  None,     // no tRNS chunk, no alpha channel
  Bit,      // one colour is transparent (tRNS of a grey or RGB picture, or of a palette
            // whose only entry below 255 is 0)
  Partial,  // an alpha channel, or a palette with other transparency entries
};

struct TDecodedPicture {
  int32_t Width = 0;
  int32_t Height = 0;
  // Top-down rows of A<<24 | R<<16 | G<<8 | B. Alpha is the picture's own where it has
  // an alpha channel, else 255; a GIF's transparent pixels are 0.
  std::vector<uint32_t> Pixels;
  // PNG only.
  TPngTransparencyMode TransparencyMode = TPngTransparencyMode::None;
  int ColorType = 0;                // the PNG colour type (4 grey + alpha, 6 RGB + alpha)
  uint32_t TransparentColor = 0;    // the colour of Bit mode, alpha 255
};

bool DecodePng(std::span<const uint8_t> bytes, TDecodedPicture& picture, std::string& error);
bool DecodeJpeg(std::span<const uint8_t> bytes, TDecodedPicture& picture, std::string& error);
// The first image of the file, placed on the logical screen.
bool DecodeGif(std::span<const uint8_t> bytes, TDecodedPicture& picture, std::string& error);

// An 8-bit RGBA PNG of width x height pixels read from rows pitch bytes apart (negative
// for bottom-up rows), each pixel A<<24 | R<<16 | G<<8 | B.
bool EncodePng(const void* bits, int32_t pitch, int32_t width, int32_t height, std::vector<uint8_t>& png,
               std::string& error);
