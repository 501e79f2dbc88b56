/*
 * Turns a user record's layer numbers into pictures. Compose looks up a file for each layer and
 * stacks what it can load as child sprites of a target, which a card can show as it is. The Render
 * functions go on from there: RenderVisualize paints a temporary stack into one surface,
 * CropAvatarFace stretches the face out of it, and RoundAvatar cuts the corners in place. A
 * missing or unreadable layer costs only that layer, so callers still get a result.
 */
#include "hall/PlayerVisualize.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <set>
#include <system_error>

#include "foundation/LocalCfg.h"
#include "graphics/Y_DrawZoom.h"
#include "graphics/Y_Types.h"
#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "sprites/graphicFactoryInter.h"

namespace {

bool existsOnDisk(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code overload keeps a failed disk query from raising; it counts as not there, as
  // does a directory.
  return std::filesystem::is_regular_file(path, error);
}

// A broken layer is reported the first time only: the table refreshes its cards on every
// seat event and would otherwise repeat the line each time.
void logUnreadableLayer(const std::string& path, const char* what) {
  static std::set<std::string> logged;
  // insert reports false in second for a path already in the set, so one lookup both tests and
  // records it.
  if (!logged.insert(path).second) return;
  DebugOutput("avatar layer " + path + " left out: " + what);
}

}  // namespace

std::string FindAvatarFile(std::string_view name) {
  const std::string base = LocalCfg.VisualizePath + std::string(name);
  // The order is the priority: with both head3_bmp.fh and head3.png on disk, the first is taken.
  for (const char* ext : {"_bmp.fh", "_png.fh", ".png", ".bmp"}) {
    const std::filesystem::path path = DiskPath(base + ext);
    if (existsOnDisk(path)) return path.string();
  }
  return {};
}

std::string AvatarLayerFile(std::string_view layerName, int32_t number) {
  if (number <= 0) return {};
  return FindAvatarFile(std::string(layerName) + std::to_string(number));
}

std::unique_ptr<VBitmapSprite> VPlayerVisualizeFactory::LoadLayer(const std::string& path) {
  std::unique_ptr<AbstractSurface> surface = CreateTransparentSurface();
  // Reading comes before release(), so a file that raises here still has its surface freed by the
  // unique_ptr.
  surface->LoadFromFile(path, 1, 1);
  auto sprite = std::make_unique<VBitmapSprite>(surface.release());
  // After release() nothing else owns the surface; without this flag it would leak.
  sprite->SetOwnsSurface(true);
  sprite->FitToSurface();
  return sprite;
}

void VPlayerVisualizeFactory::Compose(AbstractSprite& target, const TVisualizeInfo& record) {
  target.ClearChildren();
  AbstractSprite* body = nullptr;
  AbstractSprite* head = nullptr;
  AbstractSprite* hair = nullptr;
  AbstractSprite* decoration = nullptr;
  // The slot is written only after a successful load, so a layer left out keeps whatever the slot
  // held before.
  auto add = [&](const char* layerName, int32_t number, AbstractSprite*& slot) {
    const std::string path = AvatarLayerFile(layerName, number);
    if (path.empty()) return;
    std::unique_ptr<VBitmapSprite> layer;
    try {
      layer = LoadLayer(path);
    } catch (const std::exception& e) {
      logUnreadableLayer(path, e.what());
      return;
    }
    layer->SetPos(0, 0);
    slot = target.AddChild(std::move(layer));
  };
  // The calls run bottom to top, since later children cover earlier ones. Both hair layers share
  // one slot: the front hair replaces the back hair there, yet both stay children.
  add(kVisualizeBackHairName, record.BackHair, hair);
  add(kVisualizeBodyName, record.Body, body);
  add(kVisualizeHeadName, record.Head, head);
  add(kVisualizeFrontHairName, record.FrontHair, hair);
  add(kVisualizeDecorationName, record.Decoration, decoration);
  // This order picks the size and is separate from the stacking order; the first layer present
  // decides, even if others are larger.
  for (AbstractSprite* slot : {body, head, hair, decoration}) {
    if (slot == nullptr) continue;
    target.SetWidth(slot->GetWidth());
    target.SetHeight(slot->GetHeight());
    break;
  }
}

VPlayerVisualizeFactory& PlayerVisualizeFactory() {
  static VPlayerVisualizeFactory factory;
  return factory;
}

std::unique_ptr<AbstractSurface> RenderVisualize(const TVisualizeInfo& record) {
  AbstractSprite sprite;
  PlayerVisualizeFactory().Compose(sprite, record);
  std::unique_ptr<AbstractSurface> surface = GraphicFactory().CreateSurface();
  // The size is known only after Compose, which sets it from the layers.
  surface->SetWidth(sprite.GetWidth());
  surface->SetHeight(sprite.GetHeight());
  surface->GetCanvas().Clear(0, false);
  sprite.SetPos(0, 0);
  sprite.PaintTo(*surface, {}, 0, 0);
  surface->SetTransparent(true);
  return surface;
}

std::unique_ptr<AbstractSurface> CropAvatarFace(AbstractSurface& source, int32_t width, int32_t height) {
  std::unique_ptr<AbstractSurface> result = GraphicFactory().CreateSurface();
  const int32_t sourceWidth = source.GetWidth();
  const int32_t sourceHeight = source.GetHeight();
  // The face's height is worked out per pixel of the requested width: no width or height,
  // no face.
  if (sourceWidth <= 0 || sourceHeight <= 0 || width < 1 || height < 1) {
    result->SetWidth(0);
    result->SetHeight(0);
    return result;
  }
  result->SetTransparent(true);
  result->SetWidth(width);
  result->SetHeight(height);
  result->GetCanvas().Clear(0, false);
  const int32_t left = RoundToInt32(sourceWidth * 7.0 / 30.0 * 0.5);
  const int32_t right = sourceWidth - left;
  // Half the face's height in source rows, in 64 bits so the product cannot overflow. For a 300 x
  // 310 source and a 100 x 80 result: left 35, right 265, half 230 * 80 / 200 = 92, centre 100, so
  // rows 8 to 192 are read.
  const int64_t half = static_cast<int64_t>(right - left) * height / (2 * static_cast<int64_t>(width));
  const double centre = sourceHeight * 10.0 / 31.0;
  const int32_t top = RoundToInt32(centre - static_cast<double>(half));
  const int32_t bottom = RoundToInt32(centre + static_cast<double>(half));
  // A result far taller than wide asks for rows above or below the picture: only the
  // picture's own rows are read.
  const TRect face{left, std::max(top, 0), right, std::min(bottom, sourceHeight)};
  // The result already has its full size and is cleared, so a face without rows comes back blank
  // rather than empty.
  if (face.Right <= face.Left || face.Bottom <= face.Top) return result;
  TPixelsBuf sub;
  source.GetCanvas().GetSubPixelsBuf(face, sub);
  StretchDrawFiltered(SurfacePixels(*result), 0, 0, width, height, sub, 2);
  return result;
}

std::unique_ptr<AbstractSurface> RenderAvatarFace(const TVisualizeInfo& record, int32_t width, int32_t height) {
  std::unique_ptr<AbstractSurface> whole = RenderVisualize(record);
  return CropAvatarFace(*whole, width, height);
}

void RoundCorners(AbstractSurface& surface, int32_t radius, int32_t firstRow, int32_t endRow) {
  surface.SetTransparent(true);
  if (endRow - 1 < firstRow) return;
  const TPixelsBuf buf = SurfacePixels(surface);
  const int32_t w = buf.Width;
  const int32_t h = buf.Height;
  const int32_t r = radius;
  // This is 256 * ((r + 1.5)^2 - r^2), the width of the rim in squared distance, kept in integers.
  // scale is its fixed-point reciprocal, which saves a division per pixel.
  const uint32_t d = 768u * static_cast<uint32_t>(r) + 576u;
  const uint32_t scale = (1u << 28) / d;
  for (int32_t i = std::max(firstRow, 0); i <= endRow - 1 && i < h; ++i) {
    // Only rows and columns within the radius of an edge can lie in a corner; the rest are skipped
    // untouched.
    if (!(i <= r || i + r >= h)) continue;
    const int32_t g = std::min(i, h - 1 - i);
    const int32_t k = r * r - (r - g) * (r - g);
    TARGBColor32* row = GetPixelPtr(buf, 0, i);
    for (int32_t j = 0; j < w; ++j) {
      if (!(j <= r || j + r >= w)) continue;
      const int32_t e = std::min(j, w - 1 - j);
      // q is the squared distance from the corner circle's centre minus r^2, so zero or less means
      // inside. With r = 10, row 6, column 0: k = 100 - 16 = 84 and q = 100 - 84 = 16.
      const int32_t q = (r - e) * (r - e) - k;
      if (q <= 0) continue;
      const uint32_t alpha = row[j] >> 24;
      uint32_t newAlpha = 0;
      // Beyond the rim alpha stays 0. Inside it the test bounds q * scale below 2^20, so the
      // product fits 32 bits and the subtraction cannot go below zero. For r = 10 and q = 16,
      // alpha 255 becomes 255 - 126 = 129.
      if (static_cast<uint32_t>(q) * 256u < d)
        newAlpha = alpha - ((static_cast<uint32_t>(q) * alpha * scale) >> 20);
      row[j] = (row[j] & 0x00FFFFFFu) | ((newAlpha & 0xFFu) << 24);
    }
  }
}

AbstractSurface& RoundAvatar(AbstractSurface& surface, int32_t radius) {
  if (radius < 0) radius = surface.GetWidth() / 2;
  RoundCorners(surface, radius, 0, surface.GetHeight());
  return surface;
}

std::unique_ptr<AbstractSurface> RenderRoundFace(const TVisualizeInfo& record, int32_t width, int32_t height,
                                                 int32_t radius) {
  std::unique_ptr<AbstractSurface> face = RenderAvatarFace(record, width, height);
  // Works on the same surface, so the returned reference can be dropped. An empty face has no
  // rows, and RoundCorners returns before touching pixels.
  RoundAvatar(*face, radius);
  return face;
}
