#pragma once
// Avatars stacked from layer pictures: the user record names five layers (head, front hair,
// back hair, body, decoration) by number, each a picture file under the avatar folder
// (LocalCfg.VisualizePath, put in front of the file name as it stands). The cards compose
// the stack once per change of the record; nothing here is cached, every composition reads
// the files again.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "graphics/GraphicInter.h"
#include "protocol/ServerRecords.h"
#include "sprites/Sprites.h"
#include "widgets/ControlSprite.h"

// The first part of each layer's file name.
inline constexpr const char* kVisualizeHeadName = "head";
inline constexpr const char* kVisualizeFrontHairName = "QianHair";
inline constexpr const char* kVisualizeBackHairName = "houhair";
inline constexpr const char* kVisualizeBodyName = "BigBody";
inline constexpr const char* kVisualizeDecorationName = "BigDecorate";

// The disk path of the first of avatar folder + name + "_bmp.fh", "_png.fh", ".png", ".bmp"
// that exists on disk (never the picture package), or empty.
std::string FindAvatarFile(std::string_view name);
// Empty for a number <= 0, else FindAvatarFile(layer name + the number in decimal).
std::string AvatarLayerFile(std::string_view layerName, int32_t number);

class VPlayerVisualizeFactory {
 public:
  // A picture sprite owning a new transparent surface read from the file, sized to it.
  // Raises what the picture reading raises for a file it cannot read.
  std::unique_ptr<VBitmapSprite> LoadLayer(const std::string& path);
  // The target's children become the record's layers, bottom to top back hair, body, head,
  // front hair, decoration; the target takes the size of the body, else the head, else the
  // hair slot (the front hair when there is one), else the decoration, else keeps its size.
  // A layer file that exists but cannot be read is left out like a missing one, and logged
  // once per file.
  void Compose(AbstractSprite& target, const TVisualizeInfo& record);
  // The hook the scene controllers call when they go; there is nothing to clear.
  void Clear() {}
};

// The one factory of the run.
VPlayerVisualizeFactory& PlayerVisualizeFactory();

// A new transparent surface with the whole composite (the size of a new empty sprite when
// no layer exists).
std::unique_ptr<AbstractSurface> RenderVisualize(const TVisualizeInfo& record);
// A new surface of width x height with the face of source stretched into it (bicubic): the
// middle 23/30 of the width, as high as keeps the result's proportions, centred at 10/31 of
// the height. An empty source, or a width or height below 1, gives an empty surface.
std::unique_ptr<AbstractSurface> CropAvatarFace(AbstractSurface& source, int32_t width, int32_t height);
std::unique_ptr<AbstractSurface> RenderAvatarFace(const TVisualizeInfo& record, int32_t width, int32_t height);
// Fades the pixels of rows [firstRow, endRow) outside the four corner circles of radius to
// transparent, with a rim about one and a half pixels wide; colour bytes stay. Marks the
// surface transparent.
void RoundCorners(AbstractSurface& surface, int32_t radius, int32_t firstRow, int32_t endRow);
// RoundCorners over all rows; a negative radius is width div 2. Returns surface.
AbstractSurface& RoundAvatar(AbstractSurface& surface, int32_t radius);
std::unique_ptr<AbstractSurface> RenderRoundFace(const TVisualizeInfo& record, int32_t width, int32_t height,
                                                 int32_t radius);
