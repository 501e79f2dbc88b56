#include "sprites/EditingPropertyInterface.h"

TSpriteReg& TSpriteReg::Instance() {
  static TSpriteReg reg;
  return reg;
}

void TSpriteReg::RegisterSpriteClass(const TSpriteClassRef& spriteClass,
                                     const std::string& caption, const std::string& iconFile) {
  TSpriteReg& reg = Instance();
  reg.classes_.push_back(spriteClass);
  reg.entries_.push_back({spriteClass.ClassName, caption, iconFile, spriteClass.Editable});
}

void TSpriteReg::Clear() {
  classes_.clear();
  entries_.clear();
}
