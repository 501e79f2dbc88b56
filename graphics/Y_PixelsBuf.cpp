/*
 * Holds the bitmap and the surfaces' sizing, copying, loading and saving. A load picks its reader
 * by the lower-case file extension, decodes into a temporary picture or straight into the surface,
 * and for most formats ends with a step that sets the alpha. TBmpSurface keeps buf_ as a cached
 * view of its bitmap's storage, so whatever reallocates the bitmap must be followed by refresh
 * before buf_ is used. TPixelsSurface owns its block directly and replaces block and view
 * together.
 */
#include "graphics/Y_PixelsBuf.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>

#include "foundation/StreamBase.h"
#include "foundation/VirtualFileSystem.h"
#include "graphics/PictureCodecs.h"
#include "graphics/Y_BmpFile.h"
#include "graphics/Y_Graphic.h"
#include "graphics/Y_RLE.h"
#include "graphics/fheReader.h"
#include "graphics/Y_Stream.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

namespace {

// Larger files are not pictures the client shows; they are refused before being read.
constexpr int64_t maxPictureFileBytes = int64_t(256) << 20;

// Looks only at the last part of the name, so a dot in an earlier part does not count. "Hero.PNG"
// gives ".png", dot included; a name without a dot gives an empty string, which
// TBmpSurface::LoadFromFile sends to the BMP reader.
std::string lowerExtensionOf(const std::string& fileName) {
  const std::vector<std::string> parts = SplitClientName(fileName);
  if (parts.empty()) return {};
  const std::string& last = parts.back();
  const size_t dot = last.rfind('.');
  return dot == std::string::npos ? std::string() : GbkLowerAscii(std::string_view(last).substr(dot));
}

std::vector<uint8_t> readWhole(TStream& stream) {
  const int64_t size = stream.GetSize();
  // Checked before the vector is allocated, because the size comes from the file. Exactly 256 MiB
  // still passes.
  if (size < 0 || size > maxPictureFileBytes) throw EInvalidGraphic("picture file too large");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  stream.SetPosition(0);
  if (size > 0) stream.ReadBuffer(bytes.data(), size);
  return bytes;
}

std::vector<uint8_t> readDiskFile(const std::string& fileName) {
  TFileStream stream(DiskPath(fileName));
  return readWhole(stream);
}

// A PNG the picture package holds is read from there; the package's failure to read a
// name it lists is the loader's "packge open file fail!".
std::vector<uint8_t> readPngFile(const std::string& fileName) {
  TClientFile file = ReadClientFile(fileName, maxPictureFileBytes);
  switch (file.Status) {
    case TClientFileStatus::Read: return std::move(file.Bytes);
    case TClientFileStatus::TooLarge: throw EInvalidGraphic("picture file too large");
    // Only a failure inside the package is final; an unreadable file outside it gets another try
    // from disk below, as a missing one does.
    case TClientFileStatus::Unreadable:
      if (file.InPackage) throw EInvalidGraphic("packge open file fail!");
      break;
    case TClientFileStatus::Missing: break;
  }
  // The disk stream's own error for a file it cannot open or read.
  return readDiskFile(fileName);
}

using Decoder = bool (*)(std::span<const uint8_t>, TDecodedPicture&, std::string&);

// Turns a decoder's false into EInvalidGraphic. The file name is GBK, so it is converted before it
// joins the message.
TDecodedPicture decodeOrRaise(Decoder decode, const std::vector<uint8_t>& bytes, const std::string& fileName) {
  TDecodedPicture picture;
  std::string error;
  if (!decode(bytes, picture, error)) throw EInvalidGraphic(GbkToUtf8(fileName) + ": " + error);
  return picture;
}

// Runs PixelsChanged however the load ends.
class PixelsChangedGuard {
 public:
  explicit PixelsChangedGuard(TAbstractPixelsSurface& surface) : surface_(surface) {}
  // The buffer is fetched here and not in the constructor, because the load in between replaces
  // the storage. This also runs while an exception unwinds, so neither call may throw.
  ~PixelsChangedGuard() {
    TPixelsBuf buf;
    surface_.GetPixelsBuf(buf);
    surface_.PixelsChanged(buf);
  }
  PixelsChangedGuard(const PixelsChangedGuard&) = delete;
  PixelsChangedGuard& operator=(const PixelsChangedGuard&) = delete;

 private:
  TAbstractPixelsSurface& surface_;
};

// A block-coded picture into the surface; false when the content is not one or does not
// decode. The decoder writes only when the surface took the header's size.
bool loadFhe(IARGBColor32Surface& surface, const uint8_t* content, uint32_t size) {
  TFheImageInfo info;
  if (!FheReadHeader(content, content + size, &info) || !FheHeaderIsSane(info, size)) return false;
  // Allocated before SetSize, so running out of memory here leaves the surface as it was.
  std::vector<uint8_t> work(info.WorkSize);
  surface.SetSize(static_cast<int32_t>(info.Width), static_cast<int32_t>(info.Height));
  TPixelsBuf buf;
  surface.GetPixelsBuf(buf);
  bool decoded = false;
  // SetSize may do nothing, as in TPixelsSurfaceRef; such a view is decoded into only if it
  // already has the picture's size.
  if (buf.Width == static_cast<int32_t>(info.Width) && buf.Height == static_cast<int32_t>(info.Height)) {
    const TFheTarget target{buf.Bits, buf.Width, buf.Height, buf.Pitch, 1};
    decoded = FheDecode(content, content + size, target, work.data(), work.data() + work.size());
  }
  // Reported even when decoding failed, since the surface may have been resized or partly written
  // by then.
  surface.PixelsChanged(buf);
  return decoded;
}

}  // namespace

// ---- TBitmap -----------------------------------------------------------------------------

void TBitmap::setSize(int32_t width, int32_t height) {
  CheckSurfaceSize(width, height);
  if (width == width_ && height == height_) return;
  std::vector<uint8_t> bits(rowBytes(width) * static_cast<size_t>(height), 0);
  const size_t keepBytes = static_cast<size_t>(std::min(width, width_)) * static_cast<size_t>(bitsPerPixel_ / 8);
  const int32_t keepRows = std::min(height, height_);
  // Rows lie bottom-up, so the top row is the last in memory and its place depends on the height.
  // Growing from 2 rows to 3 moves row 0 from stored row 1 to stored row 2, and the new bottom row
  // stays zero.
  for (int32_t y = 0; y < keepRows && keepBytes > 0; ++y)
    std::memcpy(bits.data() + static_cast<size_t>(height - 1 - y) * rowBytes(width),
                bits_.data() + static_cast<size_t>(height_ - 1 - y) * rowBytes(width_), keepBytes);
  bits_.swap(bits);
  width_ = width;
  height_ = height;
}

void TBitmap::SetBitsPerPixel(int32_t bitsPerPixel) {
  if (bitsPerPixel != 32 && bitsPerPixel != 8)
    throw std::invalid_argument("bitmap depth " + std::to_string(bitsPerPixel) + " is not 32 or 8");
  // The pixels survive a call with the current depth; GetBitmapPixelsBuf relies on this, as it
  // asks for 32 bits each time a view is taken.
  if (bitsPerPixel == bitsPerPixel_) return;
  // Must be set before the next line, because rowBytes reads it.
  bitsPerPixel_ = bitsPerPixel;
  bits_.assign(rowBytes(width_) * static_cast<size_t>(height_), 0);
}

void GetBitmapPixelsBuf(TBitmap* bitmap, TPixelsBuf& buf) {
  buf = TPixelsBuf{};
  if (bitmap == nullptr || bitmap->Empty()) return;
  bitmap->SetBitsPerPixel(32);
  buf.Bits = bitmap->ScanLine(0);
  buf.Width = bitmap->GetWidth();
  buf.Height = bitmap->GetHeight();
  // Row 1 lies before row 0 in memory, so the distance is negative: a width of 10 gives -40. A
  // single row has no neighbour to measure against.
  buf.Pitch = buf.Height > 1 ? static_cast<int32_t>(bitmap->ScanLine(1) - bitmap->ScanLine(0)) : buf.Width * 4;
}

void GetBitmapPixelsBufRef8(TBitmap* bitmap, TPixelsBufRef& ref) {
  ref = TPixelsBufRef{};
  ref.BitsPerPixel = 8;
  ref.Format = 8;
  if (bitmap == nullptr || bitmap->Empty()) return;
  // A 32-bit bitmap loses its pixels here, and views taken of it earlier no longer hold.
  bitmap->SetBitsPerPixel(8);
  ref.Bits = bitmap->ScanLine(0);
  ref.Width = bitmap->GetWidth();
  ref.Height = bitmap->GetHeight();
  // Includes the row padding: a width of 10 is stored in 12 bytes, so Pitch is -12.
  ref.Pitch = ref.Height > 1 ? static_cast<int32_t>(bitmap->ScanLine(1) - bitmap->ScanLine(0)) : ref.Width;
}

// ---- TPixelsSurface ----------------------------------------------------------------------

void TPixelsSurface::SetSize(int32_t width, int32_t height) {
  CheckSurfaceSize(width, height);
  // Going from 4 x 6 to 8 x 3 keeps the block of 24 pixels, and the old pixels stay in it in a new
  // row layout. Callers that need a blank surface use SetSizeClear.
  if (int64_t(width) * height == int64_t(buf_.Width) * buf_.Height) {
    buf_.Width = width;
    buf_.Height = height;
    buf_.Pitch = width * 4;
    return;
  }
  auto block = std::make_unique<TARGBColor32[]>(static_cast<size_t>(width) * static_cast<size_t>(height));
  TPixelsBuf fresh{block.get(), width * 4, width, height};
  // After the two swaps the locals hold the old view and block, and the block is freed on return.
  SwapPixelsBuf(buf_, fresh);
  block_.swap(block);
}

void TPixelsSurface::Resize(int32_t width, int32_t height) {
  CheckSurfaceSize(width, height);
  if (width == buf_.Width && height == buf_.Height) return;
  auto block = std::make_unique<TARGBColor32[]>(static_cast<size_t>(width) * static_cast<size_t>(height));
  TPixelsBuf fresh{block.get(), width * 4, width, height};
  // The whole old picture is the source and the destination side is clipped: shrinking from 8
  // columns to 5 drops the right three, while growing leaves the added pixels at the zero they
  // were created with.
  CopyRect(fresh, 0, 0, buf_, 0, 0, buf_.Width, buf_.Height);
  SwapPixelsBuf(buf_, fresh);
  block_.swap(block);
}

void TPixelsSurface::SetSizeClear(int32_t width, int32_t height) {
  SetSize(width, height);
  // Needed because SetSize keeps the old pixels when the pixel count is unchanged.
  FillColor(buf_, 0);
}

void TPixelsSurface::Assign(const TPixelsBuf& buf) {
  SetSize(buf.Width, buf.Height);
  CopyRect(buf_, 0, 0, buf, 0, 0, buf.Width, buf.Height);
}

void TPixelsSurface::LoadFromFile(const std::string& fileName, bool transparent) {
  // ".fhe" is not caught here but reaches LoadFhPicture through the TBmpSurface below. The
  // transparent flag has no effect on either.
  if (lowerExtensionOf(fileName) == ".fh") {
    LoadFhPicture(*this, fileName);
    return;
  }
  // Loading into a temporary means that an exception leaves this surface untouched. The copy also
  // turns the bottom-up rows into top-down ones.
  TBmpSurface loaded;
  loaded.LoadFromFile(fileName, transparent);
  TPixelsBuf src;
  loaded.GetPixelsBuf(src);
  SetSize(src.Width, src.Height);
  CopyRect(buf_, 0, 0, src, 0, 0, src.Width, src.Height);
  PixelsChanged(buf_);
}

// ---- TBmpSurface -------------------------------------------------------------------------

TBmpSurface::TBmpSurface(TBitmap* bitmap, bool ownsBitmap) {
  if (bitmap == nullptr) {
    owned_ = std::make_unique<TBitmap>();
    bitmap_ = owned_.get();
  } else {
    bitmap_ = bitmap;
    // Otherwise the bitmap is only borrowed and must outlive the surface.
    if (ownsBitmap) owned_.reset(bitmap);
  }
  refresh();
}

TBmpSurface::~TBmpSurface() {
  // A borrowed bitmap keeps its size and pixels.
  if (owned_) Resize(0, 0);
}

void TBmpSurface::Resize(int32_t width, int32_t height) {
  CheckSurfaceSize(width, height);
  // The bitmap can be changed from outside through GetBitmap, so the cached view is renewed before
  // it is relied on.
  refresh();
  const int32_t oldWidth = GetWidth(), oldHeight = GetHeight();
  if (width == oldWidth && height == oldHeight) return;
  bitmap_->SetWidth(width);
  bitmap_->SetHeight(height);
  // Each setter above may reallocate the bitmap, which leaves buf_ pointing at freed memory until
  // this call.
  refresh();
  // Growing from 4 x 3 to 6 x 5 fills columns 4 and 5 of rows 0 to 2 here, then rows 3 and 4 over
  // the full width below.
  if (width > oldWidth) FillRectColor(buf_, oldWidth, 0, width, std::min(height, oldHeight), ClearColor32);
  if (height > oldHeight) FillRectColor(buf_, 0, oldHeight, width, height, ClearColor32);
}

void TBmpSurface::SetSizeClear(int32_t width, int32_t height) {
  Resize(width, height);
  // Resize keeps the pixels both sizes share, so they have to be wiped separately.
  FillColor(buf_, 0);
}

void TBmpSurface::Assign(const TPixelsBuf& buf) {
  SetSize(buf.Width, buf.Height);
  CopyRect(buf_, 0, 0, buf, 0, 0, buf.Width, buf.Height);
}

void TBmpSurface::LoadFromGraphic(TBitmap* source) {
  if (source == nullptr) {
    SetSize(0, 0);
    return;
  }
  SetSize(source->GetWidth(), source->GetHeight());
  // If the source is the wrapped bitmap itself, size and pixels are already in place and there is
  // nothing to copy.
  if (!source->Empty() && source != bitmap_) {
    TPixelsBuf src;
    GetBitmapPixelsBuf(source, src);
    CopyRect(buf_, 0, 0, src, 0, 0, src.Width, src.Height);
  }
  refresh();
}

void TBmpSurface::loadDecoded(const TDecodedPicture& picture) {
  // Dropping the old picture first spares the resize from carrying its pixels over.
  Resize(0, 0);
  SetSize(picture.Width, picture.Height);
  if (picture.Width > 0 && picture.Height > 0) {
    // TPixelsBuf has no read-only form, hence the const_cast; the picture serves only as the
    // source of the copy.
    TPixelsBuf src{const_cast<uint32_t*>(picture.Pixels.data()), picture.Width * 4, picture.Width, picture.Height};
    CopyRect(buf_, 0, 0, src, 0, 0, src.Width, src.Height);
  }
  refresh();
}

void TBmpSurface::transparencyStep(bool transparent) {
  refresh();
  // Without transparency every pixel becomes opaque. With it, the top-left pixel supplies the key
  // colour, so an empty picture, which has no such pixel, is passed over.
  if (!transparent)
    SetAlphaRect(buf_, 0, 0, buf_.Width, buf_.Height, 255);
  else if (buf_.Width > 0 && buf_.Height > 0)
    ColorKeyAlpha(buf_, PixelsBufGetPixel(buf_, 0, 0));
}

void TBmpSurface::loadPng(const std::string& fileName, bool transparent) {
  // Declared first so that it is destroyed last, after the alpha work below is done.
  PixelsChangedGuard changed(*this);
  const TDecodedPicture picture = decodeOrRaise(DecodePng, readPngFile(fileName), fileName);
  loadDecoded(picture);
  // Overrides whatever alpha the file itself carries.
  if (!transparent) {
    SetAlphaRect(buf_, 0, 0, buf_.Width, buf_.Height, 255);
    return;
  }
  // Bit means the file names its own key colour; with None the top-left pixel has to serve.
  switch (picture.TransparencyMode) {
    case TPngTransparencyMode::Bit:
      ColorKeyAlpha(buf_, picture.TransparentColor);
      break;
    case TPngTransparencyMode::None:
      transparencyStep(true);
      break;
    // Colour types 4 and 6 are PNG's grey and RGB with an alpha channel; a palette picture, type
    // 3, takes the corner key instead.
    case TPngTransparencyMode::Partial:
      // An alpha channel is already in the pixels; a palette's entries are not used.
      if (picture.ColorType != 4 && picture.ColorType != 6) transparencyStep(true);
      break;
  }
}

void TBmpSurface::LoadFromFile(const std::string& fileName, bool transparent) {
  const std::string ext = lowerExtensionOf(fileName);
  if (ext == ".fh" || ext == ".fhe") {
    LoadFhPicture(*this, fileName);
    return;
  }
  // PNG returns early because loadPng settles the alpha itself; transparencyStep would override
  // the file's own transparency.
  if (ext == ".png") {
    loadPng(fileName, transparent);
    return;
  }
  if (ext == ".jpg" || ext == ".jpeg") {
    loadDecoded(decodeOrRaise(DecodeJpeg, readDiskFile(fileName), fileName));
  } else if (ext == ".gif") {
    // Only a ".bmp" name is tried as a virtual file; when that does not open, the branch below
    // reads the disk.
    loadDecoded(decodeOrRaise(DecodeGif, readDiskFile(fileName), fileName));
  } else if (TVirtualFile file; ext == ".bmp" && file.TryOpen(fileName)) {
    TBmpFile(*this).LoadFromStream(file);
  } else {
    // A ".bmp" on disk, and any other name: the bitmap's own format.
    TBmpFile(*this).LoadFromFile(DiskPath(fileName));
  }
  transparencyStep(transparent);
}

void LoadFhPicture(IARGBColor32Surface& surface, const std::string& fileName) {
  std::unique_ptr<TGameFileReadStream> stream;
  // The virtual file wins over a disk file of the same name.
  if (TVirtualFile file; file.TryOpen(fileName)) {
    stream = TGameFileReadStream::CreateFromVirtualFile(file);
  } else {
    stream = TGameFileReadStream::Create(DiskPath(fileName));
  }
  if (loadFhe(surface, stream->AddressAt(0), stream->GetSize())) return;
  // Not a block-coded picture (whatever the name says): a tile picture, or the tile
  // reader's exception.
  TRLEPixelsBuf picture;
  // The tile reader has to start from the first byte.
  stream->SetPosition(0);
  picture.LoadFromStream(TGameReadStream::ReadProc, *stream);
  // Set again even if loadFhe already sized the surface from a header that then failed to decode.
  surface.SetSize(picture.GetWidth(), picture.GetHeight());
  TPixelsBuf buf;
  surface.GetPixelsBuf(buf);
  picture.DrawTo(buf, 0, 0);
}

void SaveSurfaceAsPng(TBmpSurface& surface, const std::string& fileName) {
  TPixelsBuf buf;
  surface.GetPixelsBuf(buf);
  std::vector<uint8_t> png;
  std::string error;
  // Encoding comes before the file is opened, so a failure here does not truncate an existing
  // file. The negative pitch goes along with Bits at the top row.
  if (!EncodePng(buf.Bits, buf.Pitch, buf.Width, buf.Height, png, error)) throw EInvalidGraphic(error);
  std::ofstream out(DiskPath(fileName), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  out.close();
  // Tested after close, which flushes, so that a failed open, a short write and a full disk all
  // show up here.
  if (!out) throw EInvalidGraphic("cannot write " + GbkToUtf8(fileName));
}
