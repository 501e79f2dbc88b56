#pragma once
// The picture fuzz targets run their input through the surface loader, as a file of the
// kind's extension in a scratch program folder, loading once opaque and once transparent.
// A load may fail only with the loader's own exceptions.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/StreamBase.h"
#include "graphics/Y_BmpFile.h"
#include "graphics/Y_PixelsBuf.h"
#include "platform/Paths.h"
#include "tests/fuzz/FuzzScratchFolder.h"

inline const std::filesystem::path& PictureFuzzFolder() {
  const std::filesystem::path& dir = FuzzScratchFolder("fuzz-picture-");
  static const bool programFolder = (SetProgramFolder(dir), true);
  (void)programFolder;
  return dir;
}

inline void LoadPictureForFuzzing(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream(PictureFuzzFolder() / name, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  for (bool transparent : {false, true}) {
    TPixelsSurface surface;
    try {
      surface.LoadFromFile(name, transparent);
    } catch (const EInvalidGraphic&) {
    } catch (const EStreamError&) {
    } catch (const ESurfaceSizeError&) {
    }
    TPixelsBuf buf;
    surface.GetPixelsBuf(buf);
    if (buf.Width != surface.GetWidth() || (buf.Width > 0 && buf.Height > 0 && buf.Bits == nullptr)) __builtin_trap();
  }
}
