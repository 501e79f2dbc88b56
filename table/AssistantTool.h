#pragma once
// The table's assistant tool in the lower right corner: a desk-colour button that opens the
// colour chooser, and a save button that keeps the current game's recording for good. The
// tool fades to 40 % opacity while the mouse is away.

#include <array>
#include <cstdint>
#include <functional>

#include "sprites/GameBase.h"
#include "sprites/Sprites.h"

class VBitmapSprite;
class VButtonHintSprite;
class VButtonSprite;
class VHintSprite;
class VLayerAlphaAnimation;
class VStrMotiveFrame;

// Covers the table below the window tool bar and catches every click there; a click on a
// colour chooses it, any other click hides the chooser.
class VColorSelectSprite : public AbstractSprite {
 public:
  using ColorEvent = std::function<void(int32_t index)>;

  explicit VColorSelectSprite(VGameBase& game);

  // Holds button index down and releases the others; an index above 3 releases all four.
  void SetSelected(int32_t index);
  int32_t GetSelected() const { return Selected; }
  void SetOnColorSelected(ColorEvent e) { OnColorSelected = std::move(e); }
  VButtonSprite* GetButton(int32_t i) const { return Buttons.at(static_cast<size_t>(i)); }
  VBitmapSprite* GetBackground() const { return Background; }

  void DoClick() override;

 private:
  void colorButtonClick(int32_t index);

  VBitmapSprite* Background = nullptr;
  std::array<VButtonSprite*, 4> Buttons{};
  uint8_t Selected = 0;
  ColorEvent OnColorSelected;
};

class VPaiRoomAssistantToolSprite : public AbstractSprite {
 public:
  // Puts its colour chooser, hidden, on the top level of the game's engine (the tool does
  // not free it: it stays until the engine's sprites are cleared).
  explicit VPaiRoomAssistantToolSprite(VGameBase& game);

  // The save button takes input exactly when set.
  void SetSaveEnabled(bool enabled);
  bool GetSaveEnabled() const { return SaveEnabled != 0; }

  VColorSelectSprite* GetColorChooser() const { return Chooser; }
  VButtonHintSprite* GetColorButton() const { return ColorButton; }
  VButtonSprite* GetSaveButton() const { return SaveButton; }
  VBitmapSprite* GetRecordSign() const { return RecordSign; }
  VStrMotiveFrame* GetSaveStrip() const { return SaveStrip; }
  VHintSprite* GetHint() const { return Hint; }
  VLayerAlphaAnimation* GetFade() const { return Fade; }

 private:
  void hoverIn();
  void hoverOut();
  void saveHoverIn();
  void saveHoverOut();
  void colorButtonClick();
  void saveButtonClick();

  VBitmapSprite* Background = nullptr;
  VButtonHintSprite* ColorButton = nullptr;
  VColorSelectSprite* Chooser = nullptr;
  VButtonSprite* SaveButton = nullptr;
  VStrMotiveFrame* SaveStrip = nullptr;
  VBitmapSprite* RecordSign = nullptr;
  VHintSprite* Hint = nullptr;
  uint8_t SaveEnabled = 0;
  VLayerAlphaAnimation* Fade = nullptr;
};
