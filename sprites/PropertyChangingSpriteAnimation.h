#pragma once
// "PropertyChanging": each value is written to the sprite's property PropertyName through
// its property face, as the decimal text of a number of PropertyType ("Integer" when
// absent, "Int64", "Float", "Double"); with IsAbsChange=true it is added to the value the
// property holds. A value that does not read as that type is skipped.

#include "sprites/AnimationExt.h"

class VPropertyChangingSpriteAnimation : public VAnimationExt {
 public:
  enum class TValueType : uint8_t { Integer, Int64, Single, Double, Unknown };

  explicit VPropertyChangingSpriteAnimation(std::string_view text);
  void Apply(AbstractSprite* sprite, const std::string& value) override;

 private:
  std::string PropertyName;
  bool IsAbsChange = false;
  TValueType ValueType = TValueType::Integer;
};
