/*
 * Parses each value as an angle, converts it to radians when needed, and sets it on or adds it to
 * the sprite's rotation; unreadable values and sprites without that capability are skipped.
 */
#include "sprites/RotaryingSpriteAnimation.h"

#include <optional>

#include "foundation/NumberText.h"
#include "platform/TextCodec.h"
#include "sprites/AnimationInterfaces.h"

VRotaryingSpriteAnimation::VRotaryingSpriteAnimation(std::string_view text)
    : VAnimationExt(text),
      Radians(GbkEqualsNoCase(Description->GetParam("AngleType"), "radian")),
      Increase(GbkEqualsNoCase(Description->GetParam("Increase"), "true")) {}

void VRotaryingSpriteAnimation::Apply(AbstractSprite* sprite, const std::string& value) {
  const std::optional<double> parsed = ParseDouble(value);
  if (!parsed) return;
  double angle = *parsed;
  ISpriteRotation* target = SpriteCapability<ISpriteRotation>(sprite);
  if (!target) return;
  // pi / 180 in extended precision, as the angle was computed before.
  if (!Radians) angle = static_cast<double>(static_cast<long double>(angle) * 0.017453292519943295769L);
  // Added after the conversion: 90 degrees on a current angle of 1.0 gives about 2.571.
  if (Increase) angle = target->GetAngle() + angle;
  target->SetAngle(angle);
}
