#pragma once
// The standard widgets every screen is built from: text labels (plain and with a glow
// ring), progress bars, pictures, cell pictures of bitmap clips, buttons, picture numbers
// and count-downs. Each setter compares before it changes anything: every change renews
// the paint id and costs a repaint of the old and the new rectangle.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphics/GraphicInter.h"
#include "graphics/Y_DrawText.h"
#include "sprites/AnimationInterfaces.h"
#include "sprites/Sprites.h"

// ---- Labels ----------------------------------------------------------------------------

// One line of text in the client's own font renderer, rendered once into a transparent
// surface and drawn from there until text, alignment, alpha or font change. The owner
// sets position and size; the label does not size itself to its text.
class VLabelSprite : public AbstractSprite {
 public:
  VLabelSprite();
  ~VLabelSprite() override;

  const std::string& GetCaption() const { return Caption; }
  void SetCaption(const std::string& text);
  // 0 left, 1 right, 2 centre; any other value acts as right.
  uint8_t GetAlignment() const { return Alignment; }
  void SetAlignment(uint8_t alignment);
  uint8_t GetLabelAlpha() const { return Alpha; }
  void SetAlpha(uint8_t alpha);

  TYFont& GetFont() { return Font; }
  void SetFontColor(TARGBColor32 colour) { Font.SetColor(colour); }
  void SetFontSize(int32_t points) { Font.SetSize(points); }
  // Bits: 1 bold, 2 italic, 4 underline, 8 strike-out.
  void SetFontStyle(uint8_t style) { Font.SetStyle(style); }
  int32_t GetFontSize() const { return Font.GetSize(); }
  uint8_t GetFontStyle() const { return Font.GetStyle(); }

  int32_t GetMargin() const { return Margin; }
  bool IsDirty() const { return Dirty; }
  // Null until the first paint.
  AbstractSurface* GetRendering() const { return Rendering.get(); }

  // Rebuilds the rendering when dirty; flags gets the text-layout flags either way.
  virtual void Render(AbstractSurface& target, uint32_t& flags);
  virtual void AfterRender(AbstractSurface& /*rendered*/) {}

  // "FontSize": the font size in decimal; text that is not an integer is ignored.
  std::string GetPropValue(const std::string& propName) override;
  void SetPropValue(const std::string& propName, const std::string& value) override;

  void Paint(AbstractSurface& surface) override;

 protected:
  // Marks the rendering for a rebuild and repaints.
  void Invalidate();

  std::string Caption;
  uint8_t Alignment = 0;
  TYFont Font;
  bool Dirty = true;
  std::unique_ptr<AbstractSurface> Rendering;
  uint8_t Alpha = 255;
  int32_t Margin = 0;
};

// A label whose letters get a ring of glow pixels, GlowWidth rings wide, fading from
// InnerAlpha next to the letters to OuterAlpha outside.
class VBlareLabelSprite : public VLabelSprite {
 public:
  VBlareLabelSprite();
  ~VBlareLabelSprite() override;

  TARGBColor32 GetGlowColor() const { return GlowColor; }
  // Only red, green and blue are used.
  void SetGlowColor(TARGBColor32 colour);
  int32_t GetGlowWidth() const { return Margin - 1; }
  void SetGlowWidth(int32_t rings);
  uint8_t GetOuterAlpha() const { return OuterAlpha; }
  void SetOuterAlpha(uint8_t alpha);
  uint8_t GetInnerAlpha() const { return InnerAlpha; }
  void SetInnerAlpha(uint8_t alpha);

  void AfterRender(AbstractSurface& rendered) override;

 private:
  TARGBColor32 GlowColor = 0xFFFFFFFFu;
  uint8_t OuterAlpha = 224;
  uint8_t InnerAlpha = 224;
  std::unique_ptr<AbstractSurface> Work;
};

// ---- Progress bar ----------------------------------------------------------------------

// Reveals the part of its picture that the position stands for; without a picture it
// fills that part with FillColor. The picture is expected to be the sprite's size.
class VProgressBarSprite : public AbstractSprite, public ISpriteAlpha {
 public:
  // Direction: 0 fills from the left, 1 from the right, 2 from the top, any other value
  // from the bottom. The surface is borrowed.
  VProgressBarSprite(AbstractSurface* surface, uint8_t direction, int32_t max, int32_t min,
                     int32_t position);

  AbstractSurface* GetSurface() const { return Surface; }
  void SetSurface(AbstractSurface* surface);
  int32_t GetPosition() const { return Position; }
  // Clamped to [Min, Max].
  void SetPosition(int32_t value);
  int32_t GetMin() const { return Min; }
  int32_t GetMax() const { return Max; }
  // Both keep Min <= Max by moving the other bound; neither moves the position.
  void SetMin(int32_t value);
  void SetMax(int32_t value);
  uint8_t GetDirection() const { return Direction; }
  void SetDirection(uint8_t direction);
  TARGBColor32 GetFillColor() const { return FillColor; }
  void SetFillColor(TARGBColor32 colour);
  uint8_t GetBarAlpha() const { return Alpha; }
  void SetAlpha(uint8_t alpha) override;
  void FitToSurface();

  void Paint(AbstractSurface& surface) override;

 private:
  AbstractSurface* Surface = nullptr;
  int32_t Position = 0;
  TARGBColor32 FillColor = 0;
  int32_t Min = 0;
  int32_t Max = 0;
  uint8_t Direction = 0;
  uint8_t Alpha = 255;
};
