/*
 * Turns each animation value into a zoom factor and hands it to sprites that offer ISpriteZoom,
 * leaving others alone. When the centre is kept, the sprite is first moved using its old zoom,
 * then zoomed.
 */
#include "sprites/ZoomingSpriteAnimation.h"

#include "foundation/NumberText.h"
#include "platform/TextCodec.h"
#include "sprites/AnimationInterfaces.h"

VZoomingSpriteAnimation::VZoomingSpriteAnimation(std::string_view text)
    : VAnimationExt(text), KeepCenter(GbkEqualsNoCase(Description->GetParam("Keep"), "Center")) {}

void VZoomingSpriteAnimation::Apply(AbstractSprite* sprite, const std::string& value) {
  const double zoom = ParseDouble(value).value_or(0.0);
  ISpriteZoom* target = SpriteCapability<ISpriteZoom>(sprite);
  if (!target) return;
  if (KeepCenter) {
    // The centre of the zoomed sprite before and after, truncated like the layout's.
    const double oldZoom = target->GetZoom();
    const double w = sprite->GetWidth(), h = sprite->GetHeight();
    const int32_t cx = TruncToInt32(sprite->GetX() + w * oldZoom / 2);
    const int32_t cy = TruncToInt32(sprite->GetY() + h * oldZoom / 2);
    // With X 100, width 40 and zoom 1 the centre is 120; zoom 2 moves X to 120 - 40 = 80. SetZoom
    // must come after this, since the old centre depends on the old zoom.
    sprite->SetPos(TruncToInt32(cx - w * zoom / 2), TruncToInt32(cy - h * zoom / 2));
  }
  target->SetZoom(zoom);
}
