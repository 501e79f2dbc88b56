/*
 * Draws the design-time frame of a display object and keeps the list of sprite classes, which
 * static registration reaches through one shared instance.
 */
#include "sprites/EditingPropertyInterface.h"

#include "graphics/Y_DrawText.h"
#include "graphics/Y_DrawTextCache.h"

void AbstractDisplayPropertyObject::DrawDesignFrame(AbstractSurface& surface) {
  AbstractCanvas& canvas = surface.GetCanvas();
  const int left = GetLeft();
  const int top = GetTop();
  // Left 10 with the default width 32 gives a right edge of 41, the last column covered.
  canvas.DrawBevel({left, top, left + GetDisplayWidth() - 1, top + GetDisplayHeight() - 1}, 50);
  // Always this class's name, whatever the subclass: it labels the design object.
  const std::string label = GetName() + ": AbstractDisplayPropertyObject";
  TYFont* font = canvas.GetFont();
  const uint8_t style = font ? font->GetStyle() : 0;
  if (font) font->SetStyle(style | fsBold);
  canvas.TextOut(left + 2, top + 2, label, MakeARGBColor32(0, 0, 0, 255));
  // This clears bold even from a font that was already bold, so the saved style has to be put back
  // afterwards.
  if (font) font->SetStyle(style & ~fsBold);
  canvas.TextOut(left + 2, top + 2, label, WhiteColor32);
  if (font) font->SetStyle(style);
}

TSpriteReg& TSpriteReg::Instance() {
  static TSpriteReg reg;
  return reg;
}

void TSpriteReg::RegisterSpriteClass(const TSpriteClassRef& spriteClass,
                                     const std::string& caption, const std::string& iconFile) {
  TSpriteReg& reg = Instance();
  // Both lists grow together, so one index names the same class in each; a repeated registration
  // is appended again.
  reg.classes_.push_back(spriteClass);
  reg.entries_.push_back({spriteClass.ClassName, caption, iconFile, spriteClass.Editable});
}

void TSpriteReg::Clear() {
  classes_.clear();
  entries_.clear();
}
