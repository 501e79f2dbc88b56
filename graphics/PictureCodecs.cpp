/*
 * Turns PNG, JPEG and GIF bytes held in memory into a picture of 32-bit pixels laid out as B, G,
 * R, A, and packs such pixels into a PNG. The public functions prepare what must survive a long
 * jump and leave the library calls to the helpers above them. For PNG and JPEG, an error handler
 * copies the message into the context and jumps back to the helper, which frees the library's
 * state and returns false; the public function then hands the message on. GIF works by return
 * codes instead, and its helpers close the file themselves. Sizes are checked before pixels are
 * allocated.
 */
#include "graphics/PictureCodecs.h"

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

// The library calls below run in functions whose locals are all trivial, so a long jump
// out of the library skips no destructor; what they fill is owned by the caller.

bool PictureSizeAllowed(int64_t width, int64_t height) {
  // Both sides are bounded before they are multiplied, and the arithmetic is 64-bit, so the
  // product cannot wrap. Zero passes: a GIF may declare an empty logical screen, so a caller that
  // needs pixels must test for zero itself.
  return width >= 0 && height >= 0 && width <= MaxPictureSide && height <= MaxPictureSide &&
         width * height <= MaxPicturePixels;
}

namespace {

// A fixed array instead of a string, so that the error handlers can fill it without allocating.
// Longer messages are cut to fit and a null one becomes "error".
struct MessageBuffer {
  char text[JMSG_LENGTH_MAX > 256 ? JMSG_LENGTH_MAX : 256] = {};
  void set(const char* message) { std::snprintf(text, sizeof text, "%s", message != nullptr ? message : "error"); }
};

// ---- PNG ---------------------------------------------------------------------------------

struct PngContext {
  // Reading uses data, size and position, where position never passes size; writing uses only out.
  // The message serves both directions.
  const uint8_t* data;
  size_t size;
  size_t position;
  MessageBuffer message;
  std::vector<uint8_t>* out;  // writing
};

// libpng does not allow its error handler to return, so this ends in a jump to the setjmp of
// readPng or writePng. The text is copied first because those functions destroy the png struct
// right after landing.
void pngError(png_structp png, png_const_charp message) {
  static_cast<PngContext*>(png_get_error_ptr(png))->message.set(message);
  png_longjmp(png, 1);
}

// Warnings are dropped and the work goes on; without a handler libpng would print them to stderr.
void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, png_size_t count) {
  auto* c = static_cast<PngContext*>(png_get_io_ptr(png));
  // Comparing with the bytes left, rather than adding count to position, cannot overflow.
  // png_error does not return, so a short file never reaches the copy.
  if (count > c->size - c->position) png_error(png, "unexpected end of file");
  if (count == 0) return;
  std::memcpy(out, c->data + c->position, count);
  c->position += count;
}

// Brings a transparent-colour sample to the 8-bit scale of the decoded pixels. 16-bit samples keep
// their high byte, as png_set_strip_16 does; smaller ones are stretched over the full range, so a
// 4-bit 5 gives 5 * 255 / 15 = 85, the value the grey expansion gives such a pixel. Samples above
// the depth's maximum are clamped to it.
uint8_t sampleTo8(uint16_t v, int bitDepth) {
  if (bitDepth == 16) return static_cast<uint8_t>(v >> 8);
  if (bitDepth >= 8) return static_cast<uint8_t>(v);
  const int max = (1 << bitDepth) - 1;
  return static_cast<uint8_t>(std::min<int>(v, max) * 255 / max);
}

uint32_t opaque(uint8_t r, uint8_t g, uint8_t b) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b; }

// Sorts the picture into full alpha (Partial), one transparent colour (Bit) or the default mode
// when nothing is transparent. It has to see the file's own colour type and depth, so readPng
// calls it before asking for any conversion.
void readTransparency(png_structp png, png_infop info, int colorType, int bitDepth, TDecodedPicture& picture) {
  picture.ColorType = colorType;
  if ((colorType & PNG_COLOR_MASK_ALPHA) != 0) {
    picture.TransparencyMode = TPngTransparencyMode::Partial;
    return;
  }
  png_bytep trans = nullptr;
  int numTrans = 0;
  png_color_16p transColor = nullptr;
  if (png_get_tRNS(png, info, &trans, &numTrans, &transColor) == 0) return;
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp palette = nullptr;
    int numPalette = 0;
    png_get_PLTE(png, info, &palette, &numPalette);
    // A palette counts as Bit only if exactly one entry is below 255 and that entry is 0. Alphas
    // {255, 0, 255} give below = 1 and zeroAt = 1, so palette[1] becomes the transparent colour;
    // {0, 128} gives below = 2 and a lone 128 leaves zeroAt at -1, so both are Partial. Entries
    // past numTrans are opaque by the PNG standard.
    int below = 0, zeroAt = -1;
    for (int i = 0; i < numTrans; ++i) {
      if (trans[i] == 255) continue;
      ++below;
      if (trans[i] == 0) zeroAt = i;
    }
    if (below == 0) return;
    if (below == 1 && zeroAt >= 0 && zeroAt < numPalette) {
      picture.TransparencyMode = TPngTransparencyMode::Bit;
      picture.TransparentColor = opaque(palette[zeroAt].red, palette[zeroAt].green, palette[zeroAt].blue);
    } else {
      picture.TransparencyMode = TPngTransparencyMode::Partial;
    }
    return;
  }
  if (transColor == nullptr) return;
  // Grey and RGB pictures can name just one transparent colour, never graded alpha.
  picture.TransparencyMode = TPngTransparencyMode::Bit;
  if (colorType == PNG_COLOR_TYPE_GRAY) {
    const uint8_t g = sampleTo8(transColor->gray, bitDepth);
    picture.TransparentColor = opaque(g, g, g);
  } else {
    picture.TransparentColor = opaque(sampleTo8(transColor->red, bitDepth), sampleTo8(transColor->green, bitDepth),
                                      sampleTo8(transColor->blue, bitDepth));
  }
}

bool readPng(PngContext& c, TDecodedPicture& picture, std::vector<png_bytep>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &c, pngError, pngWarning);
  if (png == nullptr) {
    c.message.set("out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    c.message.set("out of memory");
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // Any libpng error from here on comes back to this test with a non-zero value. png and info are
  // not changed between here and such a jump, so their values are still good for the cleanup.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &c, pngRead);
  // Lets libpng refuse an oversized side while it reads the header; the area is checked after that
  // by PictureSizeAllowed.
  png_set_user_limits(png, MaxPictureSide, MaxPictureSide);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
  if (!PictureSizeAllowed(width, height)) png_error(png, "picture too large");
  readTransparency(png, info, colorType, bitDepth, picture);

  // Everything becomes 8-bit B, G, R, A; only grey + alpha and RGB + alpha keep their alpha
  // (a palette's transparency entries come out as alpha too, but the loader never reads it).
  if (bitDepth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  // True for plain grey and for grey with alpha, so both end up with three colour bytes.
  if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  // Adds an opaque fourth byte only where the row has no alpha of its own.
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  // The pass count can be ignored because png_read_image runs the passes itself, but interlaced
  // files need the handling switched on before the update below.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The row pointers below are spaced for four bytes a pixel, 400 bytes for a width of 100. Any
  // other row size would make libpng write outside its row, so it ends the decoding.
  if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected row format");

  picture.Width = static_cast<int32_t>(width);
  picture.Height = static_cast<int32_t>(height);
  picture.Pixels.assign(size_t(width) * height, 0);
  // The pointers lead into picture.Pixels, which must not be resized until the image is read. All
  // rows are needed at once because an interlaced file returns to them in every pass.
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(picture.Pixels.data() + size_t(y) * width);
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

void pngWrite(png_structp png, png_bytep data, png_size_t count) {
  auto* c = static_cast<PngContext*>(png_get_io_ptr(png));
  // A failed allocation is turned into a libpng error here, since an exception must not travel
  // through the library's C frames.
  try {
    c->out->insert(c->out->end(), data, data + count);
  } catch (...) {
    png_error(png, "out of memory");
  }
}

// Must exist although it does nothing: given a null flush function, libpng falls back on one that
// treats the context as a FILE.
void pngFlush(png_structp) {}

// Expects rows to hold height entries already. pitch is the distance in bytes between rows and is
// applied as a signed offset, so a negative one walks a bottom-up bitmap: with -400, row 2 starts
// 800 bytes before bits.
bool writePng(PngContext& c, const uint8_t* bits, int32_t pitch, int32_t width, int32_t height,
              std::vector<png_bytep>& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &c, pngError, pngWarning);
  if (png == nullptr) {
    c.message.set("out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    c.message.set("out of memory");
    png_destroy_write_struct(&png, &info);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &c, pngWrite, pngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The header already says RGBA; this makes libpng swap the B, G, R, A input while writing, in
  // its own row buffer and not in the caller's pixels.
  png_set_bgr(png);
  for (int32_t y = 0; y < height; ++y)
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(bits + static_cast<ptrdiff_t>(y) * pitch);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// ---- JPEG --------------------------------------------------------------------------------

struct JpegError {
  // Has to stay the first member: libjpeg only knows the address of manager, and jpegErrorExit
  // casts it back to the whole JpegError.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  MessageBuffer message;
};

// Replaces libjpeg's default handler, which would end the process.
void jpegErrorExit(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  e->message.set(text);
  std::longjmp(e->jump, 1);
}

// Keeps libjpeg's messages off stderr. Damage that the library only warns about does not fail the
// decoding.
void jpegSilent(j_common_ptr) {}

// libjpeg's own work areas (progressive pictures keep every coefficient) stay below this.
constexpr long jpegMemoryLimit = 512L << 20;

bool readJpeg(const uint8_t* data, size_t size, JpegError& err, TDecodedPicture& picture) {
  jpeg_decompress_struct cinfo;
  // The error manager must be in place before jpeg_create_decompress, which already reports
  // through it.
  cinfo.err = jpeg_std_error(&err.manager);
  err.manager.error_exit = jpegErrorExit;
  err.manager.output_message = jpegSilent;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  // cinfo.mem exists only once the decompressor has been created.
  cinfo.mem->max_memory_to_use = jpegMemoryLimit;
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  // Tested on the header alone, before jpeg_start_decompress allocates its work areas.
  if (!PictureSizeAllowed(cinfo.image_width, cinfo.image_height)) {
    err.message.set("picture too large");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // jpeg_read_header sets a default colour space, so this must come after it and before the start.
  cinfo.out_color_space = JCS_EXT_BGRA;  // B, G, R, 255: the pixel layout itself
  jpeg_start_decompress(&cinfo);
  // The buffer is sized from the output dimensions, so these are checked as well, and four
  // components guarantee that a scanline fills exactly one row of it.
  if (cinfo.output_components != 4 || !PictureSizeAllowed(cinfo.output_width, cinfo.output_height)) {
    err.message.set("unexpected output format");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  picture.Width = static_cast<int32_t>(cinfo.output_width);
  picture.Height = static_cast<int32_t>(cinfo.output_height);
  picture.Pixels.assign(size_t(cinfo.output_width) * cinfo.output_height, 0);
  // libjpeg advances output_scanline itself. The break avoids spinning if no line arrives;
  // jpeg_finish_decompress then raises an error for the missing lines and the function returns
  // false.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(picture.Pixels.data() + size_t(cinfo.output_scanline) * cinfo.output_width);
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// ---- GIF ---------------------------------------------------------------------------------

struct GifSource {
  const uint8_t* data;
  size_t size;
  size_t position;
};

// Returns fewer bytes than asked for near the end and 0 at the end, which giflib takes as a read
// error.
int gifRead(GifFileType* gif, GifByteType* out, int count) {
  auto* s = static_cast<GifSource*>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(std::max(count, 0)), s->size - s->position);
  if (n == 0) return 0;  // an empty file has no data pointer at all
  std::memcpy(out, s->data + s->position, n);
  s->position += n;
  return static_cast<int>(n);
}

// Closes and frees gif, so the caller must return without touching it again. The constant false
// lets callers fail in a single return statement.
bool gifFail(GifFileType* gif, const char* message, std::string& error) {
  error = message;
  int ignored = 0;
  DGifCloseFile(gif, &ignored);
  return false;
}

bool gifLibFail(GifFileType* gif, std::string& error) {
  const char* text = GifErrorString(gif->Error);
  return gifFail(gif, text != nullptr ? text : "GIF error", error);
}

// Rows of an interlaced image arrive in four passes.
int32_t gifRowOf(int32_t line, int32_t height, bool interlaced) {
  if (!interlaced) return line;
  static constexpr int32_t start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    const int32_t rows = start[pass] < height ? (height - start[pass] + step[pass] - 1) / step[pass] : 0;
    if (line < rows) return start[pass] + line * step[pass];
    line -= rows;
  }
  return -1;
}

// Decodes one image onto the logical screen and closes gif on every path, whether it succeeds or
// fails. The image's own colour map wins over the global one.
bool readGifImage(GifFileType* gif, int transparent, TDecodedPicture& picture, std::string& error) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) return gifLibFail(gif, error);
  const GifImageDesc& desc = gif->Image;
  if (desc.Width <= 0 || desc.Height <= 0 || !PictureSizeAllowed(desc.Width, desc.Height))
    return gifFail(gif, "bad image size", error);
  const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
  if (map == nullptr || map->Colors == nullptr) return gifFail(gif, "no colour map", error);
  if (picture.Width == 0 || picture.Height == 0) {  // no logical screen: the image is the picture
    picture.Width = desc.Width;
    picture.Height = desc.Height;
  }
  // Zero is fully transparent: pixels the image does not cover, and those of the transparent
  // index, simply keep it.
  picture.Pixels.assign(size_t(picture.Width) * picture.Height, 0);
  std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
  for (int32_t i = 0; i < desc.Height; ++i) {
    // Each line is read even if its row falls outside the picture, because the compressed data can
    // only be decoded in sequence.
    if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) return gifLibFail(gif, error);
    const int64_t y = int64_t(desc.Top) + gifRowOf(i, desc.Height, desc.Interlace);
    if (y < 0 || y >= picture.Height) continue;
    for (int32_t x = 0; x < desc.Width; ++x) {
      const int64_t px = int64_t(desc.Left) + x;
      const int index = line[static_cast<size_t>(x)];
      // With no transparent colour set, transparent is negative and matches no index.
      if (px >= picture.Width || index == transparent) continue;
      // An index beyond the colour map becomes opaque black instead of a read past its end.
      const GifColorType c = index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
      picture.Pixels[size_t(y) * picture.Width + size_t(px)] = opaque(c.Red, c.Green, c.Blue);
    }
  }
  int ignored = 0;
  DGifCloseFile(gif, &ignored);
  return true;
}

}  // namespace

// The picture is emptied first and again on failure, so a half-read one never gets out. error is
// written only on failure.
bool DecodePng(std::span<const uint8_t> bytes, TDecodedPicture& picture, std::string& error) {
  picture = TDecodedPicture{};
  PngContext c{bytes.data(), bytes.size(), 0, {}, nullptr};
  std::vector<png_bytep> rows;
  if (readPng(c, picture, rows)) return true;
  error = c.message.text;
  picture = TDecodedPicture{};
  return false;
}

bool DecodeJpeg(std::span<const uint8_t> bytes, TDecodedPicture& picture, std::string& error) {
  picture = TDecodedPicture{};
  if (bytes.empty()) {
    error = "empty file";
    return false;
  }
  JpegError err;
  if (readJpeg(bytes.data(), bytes.size(), err, picture)) return true;
  error = err.message.text;
  picture = TDecodedPicture{};
  return false;
}

bool DecodeGif(std::span<const uint8_t> bytes, TDecodedPicture& picture, std::string& error) {
  picture = TDecodedPicture{};
  GifSource source{bytes.data(), bytes.size(), 0};
  int code = 0;
  GifFileType* gif = DGifOpen(&source, gifRead, &code);
  if (gif == nullptr) {
    const char* text = GifErrorString(code);
    error = text != nullptr ? text : "GIF error";
    return false;
  }
  // A 0 x 0 screen passes, and readGifImage then takes the size from the image.
  if (!PictureSizeAllowed(gif->SWidth, gif->SHeight)) return gifFail(gif, "picture too large", error);
  picture.Width = gif->SWidth;
  picture.Height = gif->SHeight;
  // Set by a graphics control extension, which stands before the image it applies to; the last one
  // read before the image counts.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) break;
    if (record == IMAGE_DESC_RECORD_TYPE) {
      // The first image ends the decoding, so an animation yields its first frame only.
      if (readGifImage(gif, transparent, picture, error)) return true;
      picture = TDecodedPicture{};
      return false;
    }
    if (record == EXTENSION_RECORD_TYPE) {
      int extCode = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &extCode, &ext) == GIF_ERROR) break;
      // ext[0] is the length of the block and its data begins at ext + 1; a block that giflib
      // rejects leaves transparent as it was.
      if (extCode == GRAPHICS_EXT_FUNC_CODE && ext != nullptr) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
      }
      // The remaining sub-blocks have to be read to their end, where ext turns null, before the
      // next record can be.
      while (ext != nullptr)
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return gifLibFail(gif, error);
      continue;
    }
    if (record == TERMINATE_RECORD_TYPE) return gifFail(gif, "no image", error);
  }
  picture = TDecodedPicture{};
  return gifLibFail(gif, error);
}

// bits holds B, G, R, A rows, pitch bytes apart, and pitch is not checked against width. png loses
// its old content at once and is left empty on failure.
bool EncodePng(const void* bits, int32_t pitch, int32_t width, int32_t height, std::vector<uint8_t>& png,
               std::string& error) {
  png.clear();
  if (width <= 0 || height <= 0 || bits == nullptr || !PictureSizeAllowed(width, height)) {
    error = "nothing to write";
    return false;
  }
  PngContext c{nullptr, 0, 0, {}, &png};
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  if (writePng(c, static_cast<const uint8_t*>(bits), pitch, width, height, rows)) return true;
  error = c.message.text;
  png.clear();
  return false;
}
