#pragma once
// The picture fuzz targets run their input through the surface loader, as a file of the
// kind's extension in a scratch program folder, loading once opaque and once transparent.
// A load may fail only with the loader's own exceptions.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "foundation/StreamBase.h"
#include "graphics/Y_BmpFile.h"
#include "graphics/Y_PixelsBuf.h"
#include "platform/Paths.h"

inline const std::filesystem::path& PictureFuzzFolder() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("fuzz-picture-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    SetProgramFolder(d);
    return d;
  }();
  // Registered once the path exists, so it runs while the path still does.
  static const bool cleanup = std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(PictureFuzzFolder(), ec);
  }) == 0;
  (void)cleanup;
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
