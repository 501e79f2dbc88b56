#pragma once
// The standard widgets every screen is built from: text labels (plain and with a glow
// ring), progress bars, pictures, cell pictures of bitmap clips, buttons, picture numbers
// and count-downs. Each setter compares before it changes anything: every change renews
// the paint id and costs a repaint of the old and the new rectangle.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GraphicInter.h"
#include "graphics/Y_DrawText.h"
#include "sprites/ActionList.h"
#include "sprites/AnimationInterfaces.h"
#include "sprites/BitmapClip.h"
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
  // The byte alpha of this sprite's own drawing; the sprite's opacity stays SetAlpha(float).
  using AbstractSprite::SetAlpha;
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
  // The byte alpha of this sprite's own drawing; the sprite's opacity stays SetAlpha(float).
  using AbstractSprite::SetAlpha;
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

// ---- Pictures ----------------------------------------------------------------------------

// A whole surface, drawn at its natural size or stretched into the sprite; without a
// picture the sprite's rectangle is filled with FillColor.
class VBitmapSprite : public AbstractSprite, public ISpriteAlpha {
 public:
  // Size := the surface's; the surface is borrowed.
  explicit VBitmapSprite(AbstractSurface* surface);
  ~VBitmapSprite() override;
  // The registry's constructor: no surface, 0 x 0.
  static std::unique_ptr<VBitmapSprite> CreateEmpty();

  AbstractSurface* GetSurface() const { return Surface; }
  // A different surface renews the paint id and frees an owned current one. The sprite
  // owns the new one only after SetOwnsSurface(true).
  void SetSurface(AbstractSurface* surface);
  bool GetOwnsSurface() const { return Owned != nullptr; }
  // Hands the current surface over to the sprite, or takes it back from it.
  void SetOwnsSurface(bool owns);
  uint8_t GetBitmapAlpha() const { return Alpha; }
  // The byte alpha of this sprite's own drawing; the sprite's opacity stays SetAlpha(float).
  using AbstractSprite::SetAlpha;
  void SetAlpha(uint8_t alpha) override;
  bool GetStretch() const { return Stretch; }
  void SetStretch(bool stretch);
  uint8_t GetHitThreshold() const { return HitThreshold; }
  void SetHitThreshold(uint8_t threshold) { HitThreshold = threshold; }
  TARGBColor32 GetFillColor() const { return FillColor; }
  void SetFillColor(TARGBColor32 colour);
  void FitToSurface();

  // No editable properties of its own, nor inherited ones.
  int GetPropCount() override { return 0; }
  bool HitTest(int x, int y) override;
  void Paint(AbstractSurface& surface) override;

 private:
  uint8_t HitThreshold = 0;
  uint8_t Alpha = 255;
  AbstractSurface* Surface = nullptr;
  std::unique_ptr<AbstractSurface> Owned;  // holds Surface while the sprite owns it
  bool Stretch = false;
  TARGBColor32 FillColor = 0;
};

// One cell of a bitmap clip, chosen by GetFrameIndex (-1 here: nothing is drawn until a
// subclass supplies an index).
class VBaseSpriteWithBitmapClip : public AbstractSprite, public ISpriteAlpha {
 public:
  // The clip is borrowed; it belongs to the screen's resource lists.
  explicit VBaseSpriteWithBitmapClip(VBitmapClip* clip);
  ~VBaseSpriteWithBitmapClip() override;

  VBitmapClip* GetClip() const { return Clip; }
  virtual void SetClip(VBitmapClip* clip);
  virtual int GetFrameIndex() { return -1; }

  uint8_t GetClipAlpha() const { return Alpha; }
  // The byte alpha of this sprite's own drawing; the sprite's opacity stays SetAlpha(float).
  using AbstractSprite::SetAlpha;
  void SetAlpha(uint8_t alpha) override;
  bool GetStretch() const { return Stretch; }
  void SetStretch(bool stretch);
  // 0 stretches while painting; 1 bilinear, 2 bicubic keep a pre-scaled copy.
  uint8_t GetScaleFilter() const { return ScaleFilter; }
  void SetScaleFilter(uint8_t filter);
  int32_t GetScaledIndex() const { return ScaledIndex; }
  void FitToClip();

  void Update(int ms) override { AbstractSprite::Update(ms); }
  void Paint(AbstractSurface& surface) override;
  // Drops the pre-scaled copy's index, so the next paint rebuilds it.
  void Changed() override;

 protected:
  // The clip's cell i, or null without a clip or for an index outside its grid.
  AbstractSurface* cellSurface(int i);

 private:
  bool scaledInUse(int i);
  void refreshScaled(int i);

  uint8_t Alpha = 255;
  bool Stretch = false;
  uint8_t ScaleFilter = 0;
  int32_t ScaledIndex = -1;
  std::unique_ptr<AbstractSurface> ScaledSurface;
  VBitmapClip* Clip = nullptr;
};

// A clip sprite showing the cell it is told.
class VSpriteWithBitmapClip : public VBaseSpriteWithBitmapClip {
 public:
  VSpriteWithBitmapClip(VBitmapClip* clip, int32_t frameIndex);
  void SetFrame(int32_t index);
  int GetFrameIndex() override { return FrameIndex; }

 private:
  int32_t FrameIndex = 0;
};

// The state a button shows; its number times the frame step picks the state's picture.
enum TButtonState : int { bsNormal = 0, bsHover = 1, bsPressed = 2, bsDisabled = 3 };

// A button whose clip holds its four state pictures FrameStep cells apart, normal first:
// normal, hover, pressed, disabled.
class VButtonSprite : public VBaseSpriteWithBitmapClip {
 public:
  using NotifyEvent = std::function<void(VButtonSprite* sender)>;

  VButtonSprite(VBitmapClip* clip, int32_t firstFrame, int32_t frameStep);

  // A new button with the same clip, frames and threshold, visibility, input flag,
  // position and size, in no tree.
  std::unique_ptr<VButtonSprite> Clone();

  // Held down by the program: pressed; else disabled, pressed while the mouse holds it,
  // hover, or normal.
  virtual TButtonState GetState();
  int GetFrameIndex() override;

  int32_t GetFirstFrame() const { return FirstFrame; }
  int32_t GetFrameStep() const { return FrameStep; }
  int32_t GetHitAlphaThreshold() const { return HitAlphaThreshold; }
  // 0 or less: the whole rectangle hits.
  void SetHitAlphaThreshold(int32_t value) { HitAlphaThreshold = value; }
  bool GetDown() const { return Down; }
  // Held down by the program; always repaints.
  void SetDown(bool down);
  bool GetButtonEnabled() const { return Enabled; }
  // A disabled button shows the disabled frame and fires no click.
  void SetButtonEnabled(bool enabled);
  bool GetPressed() const { return Pressed; }
  void SetOnStateChange(NotifyEvent e) { OnStateChange = std::move(e); }

  void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void DoMouseEnter() override;
  void DoMouseLeave() override;
  void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void DoClick() override;
  bool HitTest(int x, int y) override;
  void Changed() override;

 private:
  int32_t FrameStep = 0;
  int32_t HitAlphaThreshold = 32;
  bool Down = false;
  NotifyEvent OnStateChange;
  bool Enabled = true;
  int32_t FirstFrame = 0;
  bool Pressed = false;
};

// Invisible, takes no input, and frees itself (and the action chain it owns) on the
// frame after its first tick: the way to drop a chain that may still be running.
class AutoFreeObjectSprite : public AbstractSprite {
 public:
  explicit AutoFreeObjectSprite(std::unique_ptr<TAbstractAction> action);
  ~AutoFreeObjectSprite() override;
  TAbstractAction* GetAction() const { return Action.get(); }
  void Update(int ms) override;

 private:
  std::unique_ptr<TAbstractAction> Action;
};

// ---- Numbers and count-downs -------------------------------------------------------------

// One drawn cell of a number: the clip cell and the advance after it.
struct TNumberDrawPicIndex {
  int32_t Index = 0;
  int32_t Advance = 0;
  bool operator==(const TNumberDrawPicIndex&) const = default;
};
// Least significant digit first, the sign last.
using TNumberDrawPicIndexList = std::vector<TNumberDrawPicIndex>;

// A signed number drawn with digit pictures: cells 0-9 the digits, 10 the plus sign, 11
// the minus sign (each sign only when the clip has that many columns or rows).
class VBmpNumberSprite : public AbstractSprite, public ISpriteAlpha, public ISpriteZoom {
 public:
  using ValueEvent = std::function<void(VBmpNumberSprite* sender, int64_t newValue, int64_t oldValue)>;

  VBmpNumberSprite(VBitmapClip* clip, int64_t value);

  int64_t GetValue() const { return Value; }
  void SetValue(int64_t value);
  void SetOnValueChanged(ValueEvent e) { OnValueChanged = std::move(e); }
  // 0 left, 1 right, 2 centre.
  uint8_t GetAlign() const { return Align; }
  void SetAlign(uint8_t align);
  bool GetShowPlus() const { return ShowPlus; }
  void SetShowPlus(bool show);
  int32_t GetDigitAdvance() const { return DigitAdvance; }
  void SetDigitSpacing(int32_t advance);
  int32_t GetVerticalStep() const { return VerticalStep; }
  void SetVerticalStep(int32_t step);
  uint8_t GetNumberAlpha() const { return Alpha; }
  // The byte alpha of this sprite's own drawing; the sprite's opacity stays SetAlpha(float).
  using AbstractSprite::SetAlpha;
  void SetAlpha(uint8_t alpha) override;
  VBitmapClip* GetClip() const { return Clip; }
  void SetClip(VBitmapClip* clip);
  double GetScale() const { return Scale; }
  void SetScale(double scale);
  void SetZoom(double zoom) override { SetScale(zoom); }
  double GetZoom() override { return Scale; }

  virtual void BuildDigits();
  const TNumberDrawPicIndexList& GetDigits() const { return Digits; }
  // The number at natural size with its top-left corner at (x, y): no scale, no alignment.
  void DrawTo(AbstractSurface& surface, int32_t x, int32_t y);

  void Paint(AbstractSurface& surface) override;

 private:
  int64_t Value = 0;
  ValueEvent OnValueChanged;
  int32_t DigitAdvance = 0;
  bool ShowPlus = false;
  uint8_t Align = 1;
  int32_t VerticalStep = 0;
  uint8_t Alpha = 255;
  double Scale = 1.0;
  VBitmapClip* Clip = nullptr;
  TNumberDrawPicIndexList Digits;
};

// A digit count-down driven by the frame clock: from Start it counts StartValue down by
// one every StepMs of frame time, firing OnWarning at WarningValue and OnTimeOut at 0.
class VCountDownSprite : public VBaseSpriteWithBitmapClip {
 public:
  using NotifyEvent = std::function<void(VCountDownSprite* sender)>;
  using TickEvent = std::function<void(VCountDownSprite* sender, int32_t msLeft)>;

  // Hidden until started.
  explicit VCountDownSprite(VBitmapClip* clip);

  void Start(int32_t startValue, int32_t warningValue, int32_t digitCount, int32_t stepMs);
  // Hides, drops the time-out and warning handlers, and shows 0 without events.
  void Stop();
  bool GetPaused() const { return Paused; }
  void SetPaused(bool paused) { Paused = paused; }
  int32_t GetDigitSpacing() const { return DigitSpacing; }
  void SetDigitSpacing(int32_t pixels);
  int32_t GetValue() const { return Value; }
  // Below 0 becomes 0.
  virtual void SetValue(int32_t value);
  int32_t GetElapsed() const { return Elapsed; }
  int32_t GetDigitCount() const { return DigitCount; }

  NotifyEvent OnTimeOut;
  NotifyEvent OnWarning;
  TickEvent OnTick;

  void Update(int ms) override;
  void Paint(AbstractSurface& surface) override;

 private:
  int32_t Elapsed = 0;
  int32_t StartValue = 0;
  int32_t WarningValue = 0;
  int32_t DigitCount = 1;
  int32_t StepMs = 1000;
  int32_t DigitSpacing = 0;
  bool Paused = false;
  int32_t Value = 0;
};
