/*
 * Turns pixels into PNG files on disk. SaveEnginePicture paints a sprite tree onto a fresh surface
 * and hands its pixels to SaveScreenPicture, which makes the folder, copies them into a bitmap
 * surface and saves that.
 */
#include "tests/support/ScreenPictures.h"

#include <memory>
#include <string>

#include "graphics/GraphicInter.h"
#include "graphics/Y_PixelsBuf.h"
#include "sprites/Sprites.h"
#include "sprites/graphicFactoryInter.h"

std::filesystem::path SaveScreenPicture(const std::filesystem::path& folder, std::string_view name,
                                        const TPixelsBuf& pixels) {
  // Does nothing when the folder already exists.
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / (std::string(name) + ".png");
  TBmpSurface picture;
  picture.Assign(pixels);
  SaveSurfaceAsPng(picture, path.string());
  return path;
}

std::filesystem::path SaveEnginePicture(const std::filesystem::path& folder, std::string_view name,
                                        VSpriteEngine& engine, int32_t width, int32_t height, TARGBColor32 floor) {
  std::unique_ptr<AbstractSurface> surface = GraphicFactory().CreateSurface();
  surface->SetWidth(width);
  surface->SetHeight(height);
  // Cleared before painting, so places the tree leaves untouched show floor.
  surface->GetCanvas().Clear(floor, false);
  engine.GetRoot().PaintTo(*surface, {}, 0, 0);
  return SaveScreenPicture(folder, name, SurfacePixels(*surface));
}
