#pragma once
// The controls of the client's dialog forms (login, proxy settings, the debugging forms):
// they draw themselves in the system's classic colours, so a form needs no resource list.

#include <cstdint>
#include <functional>
#include <string>

#include "graphics/Y_DrawText.h"
#include "sprites/Sprites.h"

// The classic system colours the forms are drawn in.
inline constexpr TARGBColor32 kFormFaceColor = 0xFFD4D0C8u;
inline constexpr TARGBColor32 kFormHighlightColor = 0xFFFFFFFFu;
inline constexpr TARGBColor32 kFormLightColor = 0xFFE8E6E2u;
inline constexpr TARGBColor32 kFormShadowColor = 0xFF808080u;
inline constexpr TARGBColor32 kFormDarkColor = 0xFF404040u;
inline constexpr TARGBColor32 kFormWindowColor = 0xFFFFFFFFu;
inline constexpr TARGBColor32 kFormTextColor = 0xFF000000u;

// The two-pixel edges of the classic look: a raised button face, a sunken field.
void DrawFormRaisedEdge(AbstractCanvas& canvas, const TRect& r);
void DrawFormSunkenEdge(AbstractCanvas& canvas, const TRect& r);

// The face of a form, or a field's sunken frame with a white inside.
class VFormPanelSprite : public AbstractSprite {
 public:
  explicit VFormPanelSprite(bool sunkenField = false) : SunkenField(sunkenField) {}
  void Paint(AbstractSurface& surface) override;

 private:
  bool SunkenField;
};

// A push button: a raised bevel that sinks while pressed, its caption centred, a dotted
// frame while it has the focus and a dark frame when it is the form's default button.
// A click, or Space while focused, fires the sprite's click event.
class VFormButtonSprite : public AbstractSprite {
 public:
  VFormButtonSprite();
  ~VFormButtonSprite() override;

  const std::string& GetCaption() const { return Caption; }
  void SetCaption(const std::string& caption);
  bool GetDefault() const { return Default; }
  void SetDefault(bool b);
  bool GetPressed() const { return Pressed; }
  TYFont& GetFont() { return Font; }

  void Paint(AbstractSurface& surface) override;
  void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;

 private:
  std::string Caption;
  bool Default = false;
  bool Pressed = false;
  TYFont Font;
};

// A check box: the sunken square with its tick, the caption to its right. A click or
// Space while focused turns it over and reports the change.
class VFormCheckBoxSprite : public AbstractSprite {
 public:
  using NotifyEvent = std::function<void(VFormCheckBoxSprite* sender)>;

  static constexpr int32_t kBoxSize = 13;

  VFormCheckBoxSprite();
  ~VFormCheckBoxSprite() override;

  const std::string& GetCaption() const { return Caption; }
  void SetCaption(const std::string& caption);
  bool GetChecked() const { return Checked; }
  // Reports the change like a click does.
  void SetChecked(bool b);
  void SetOnChange(NotifyEvent e) { OnChange = std::move(e); }
  TYFont& GetFont() { return Font; }

  void Paint(AbstractSurface& surface) override;
  void DoClick() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;

 private:
  std::string Caption;
  bool Checked = false;
  TYFont Font;
  NotifyEvent OnChange;
};
