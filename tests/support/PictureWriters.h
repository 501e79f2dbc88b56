/*
 * Encodes in-memory fixtures into complete PNG, JPEG or GIF byte strings. The PNG and GIF writers
 * hand their library a callback that appends to a local string, while the JPEG writer lets libjpeg
 * grow a buffer and copies it at the end. Each library wants its settings before the first header
 * or scanline goes out, so the order of calls in the three writers matters.
 */
#pragma once
// Writes PNG, JPEG and GIF fixtures with the libraries themselves, so tests and fuzz seeds
// see real files. Header-only: the fuzz targets use it without the test support library.

#include <gif_lib.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <jpeglib.h>

// Rows must hold Height rows of equal length. An empty Palette, Trans or TransColor leaves that
// setting out of the file.
struct TPngFixture {
  uint32_t Width = 0;
  uint32_t Height = 0;
  int ColorType = PNG_COLOR_TYPE_RGB;
  int BitDepth = 8;
  std::vector<uint8_t> Rows;  // packed samples of every row, top row first, no filter byte
  std::vector<png_color> Palette;
  std::vector<uint8_t> Trans;               // tRNS of a palette
  std::optional<png_color_16> TransColor;   // tRNS of a grey or RGB picture
  bool Interlaced = false;
};

namespace picture_writers_detail {
// The I/O pointer is the output string given to png_set_write_fn.
inline void pngWrite(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
// Appending to a string leaves nothing to flush.
inline void pngFlush(png_structp) {}
inline int gifWrite(GifFileType* gif, const GifByteType* data, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
  // giflib takes a count other than n as a failed write.
  return n;
}
}  // namespace picture_writers_detail

inline std::string WritePng(const TPngFixture& f) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here; the caller then gets an empty string.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, picture_writers_detail::pngWrite, picture_writers_detail::pngFlush);
  png_set_IHDR(png, info, f.Width, f.Height, f.BitDepth, f.ColorType,
               f.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!f.Palette.empty()) png_set_PLTE(png, info, f.Palette.data(), static_cast<int>(f.Palette.size()));
  if (!f.Trans.empty()) png_set_tRNS(png, info, f.Trans.data(), static_cast<int>(f.Trans.size()), nullptr);
  if (f.TransColor) {
    png_color_16 c = *f.TransColor;
    png_set_tRNS(png, info, nullptr, 0, &c);
  }
  // Writes the chunks that precede the pixels, so palette and transparency must be set by now.
  png_write_info(png, info);
  // The row length comes from the data, not from the colour type: 8 bytes over 4 rows give 2 per
  // row, enough for ten 1-bit pixels. Zero height skips the division.
  const size_t rowBytes = f.Height > 0 ? f.Rows.size() / f.Height : 0;
  std::vector<png_bytep> rows(f.Height);
  for (uint32_t y = 0; y < f.Height; ++y) rows[y] = const_cast<png_bytep>(f.Rows.data() + y * rowBytes);
  // Takes whole rows even for an interlaced picture; libpng makes the Adam7 passes itself.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// An RGBA picture whose every sample (alpha included) is the same byte.
inline std::string UniformRgbaPng(uint32_t width, uint32_t height, uint8_t sample) {
  TPngFixture png;
  png.Width = width;
  png.Height = height;
  png.ColorType = PNG_COLOR_TYPE_RGBA;
  // Widened before multiplying: 40000 x 40000 x 4 is 6.4 billion, beyond 32 bits.
  png.Rows.assign(size_t{width} * height * 4, sample);
  return WritePng(png);
}

// rgb: 3 bytes per pixel (1 when grey), top row first.
inline std::string WriteJpeg(int width, int height, const std::vector<uint8_t>& rgb, bool grey = false,
                             bool progressive = false) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  // Must be in place before jpeg_create_compress, which can already report errors. The standard
  // handler exits the process on a fatal error, so there is no failure result here.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Starting from a null buffer, libjpeg allocates and grows the memory with malloc; it is ours to
  // free.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // Derives its defaults from in_color_space, so the colour space has to be set first.
  jpeg_set_defaults(&cinfo);
  // Quality 100 brings the quantization steps down to 1, keeping decoded samples close to the
  // input.
  jpeg_set_quality(&cinfo, 100, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  const size_t stride = static_cast<size_t>(width) * (grey ? 1 : 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    // next_scanline advances with each written row: at width 5 in RGB the stride is 15, so row 2
    // starts at byte 30.
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // Buffer and size hold their final values only after jpeg_finish_compress.
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

// Indexes must hold Width x Height entries, each a position in Palette.
struct TGifFixture {
  int ScreenWidth = 0;
  int ScreenHeight = 0;
  int Left = 0, Top = 0, Width = 0, Height = 0;  // the one image
  std::vector<GifColorType> Palette;             // 2, 4, ..., 256 colours
  std::vector<uint8_t> Indexes;                  // Width x Height, top row first
  int Transparent = NO_TRANSPARENT_COLOR;
  bool Interlaced = false;
};

inline std::string WriteGif(const TGifFixture& f) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, picture_writers_detail::gifWrite, &error);
  if (gif == nullptr) return {};
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(f.Palette.size()), f.Palette.data());
  // Selects GIF89a, the version that has the graphics control extension; it must precede the
  // screen descriptor, which writes the signature.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, f.ScreenWidth, f.ScreenHeight, 8, 0, map);
  // The extension applies to the image that follows it, so it goes out before the image
  // descriptor.
  if (f.Transparent != NO_TRANSPARENT_COLOR) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.DelayTime = 0;
    gcb.TransparentColor = f.Transparent;
    GifByteType ext[4];
    const size_t n = EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
  }
  // No local colour map: the image uses the global one.
  EGifPutImageDesc(gif, f.Left, f.Top, f.Width, f.Height, f.Interlaced, nullptr);
  std::vector<int> order;
  // giflib writes lines in the order given, so the interlace order is made here. Height 10 gives
  // rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
  if (f.Interlaced) {
    const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = start[pass]; y < f.Height; y += step[pass]) order.push_back(y);
  } else {
    for (int y = 0; y < f.Height; ++y) order.push_back(y);
  }
  for (int y : order)
    EGifPutLine(gif, const_cast<GifPixelType*>(f.Indexes.data() + static_cast<size_t>(y) * f.Width), f.Width);
  // Closing writes the trailer, so out is complete only after this.
  EGifCloseFile(gif, &error);
  // The screen descriptor call made its own copy of the map.
  GifFreeMapObject(map);
  return out;
}
