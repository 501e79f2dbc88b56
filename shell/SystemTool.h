#pragma once
// The window tool bar every scene of the borderless main window carries along its top
// edge (logo, name, version, a few labels and the window buttons), and the window-size
// chooser it opens in the server list. The bar drags the window, fades while the mouse is
// away, switches the sound and restarts the scene's music; what return and exit mean is
// the owning scene's, through two events; window operations go to the main form through
// IMainFormControl.
//
// Dragging has no cursor confinement here: the window system offers none for the whole
// desktop, so the window itself is kept inside the usable bounds of its display instead.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Region.h"
#include "sprites/GameBase.h"
#include "sprites/Sprites.h"

class PlatformWindow;
class TAlphaFlareAnimation;
class VBitmapSprite;
class VBlareLabelSprite;
class VButtonHintSprite;
class VButtonSprite;
class VHintSprite;
class VLayerAlphaAnimation;
class VStrMotiveFrame;

// Scene kinds of the bar.
inline constexpr uint8_t kToolBarServerList = 0;
inline constexpr uint8_t kToolBarHall = 1;
inline constexpr uint8_t kToolBarTable = 2;

// The per-user value that says the player has chosen a window size once.
inline constexpr std::string_view kScreenIsSettedKey = "_ScreenIsSetted";
inline constexpr std::string_view kToolBarGameCode = "KRT";

// What dragging needs of the window under the bar.
class IToolBarWindow {
 public:
  virtual ~IToolBarWindow() = default;
  // The pointer in desktop coordinates; false when it cannot be read.
  virtual bool GetPointer(int32_t& x, int32_t& y) = 0;
  virtual void GetPosition(int32_t& x, int32_t& y) = 0;
  virtual void SetPosition(int32_t x, int32_t y) = 0;
  virtual int32_t GetWidth() = 0;
  virtual int32_t GetHeight() = 0;
  // The usable part of the window's display; false when unknown (then nothing bounds it).
  virtual bool GetUsableBounds(TRegionRect& bounds) = 0;
  // Full screen or minimised: such a window is never moved.
  virtual bool IsFixed() = 0;
};

// The platform window seen as the bar needs it; the window is borrowed.
std::unique_ptr<IToolBarWindow> ToolBarWindowOf(PlatformWindow& window);

// Opens a page in the embedded browser window of the given size; set by the layer that
// has the browser. Empty: the help button only logs.
using THelpPageOpener = std::function<void(const std::string& url, int32_t width, int32_t height)>;
void SetHelpPageOpener(THelpPageOpener opener);

// The window-size chooser: a transparent sprite over the screen below the bar with entries
// for full screen (index 0), window 1024 x 768 (3) and window 800 x 600 (2); a click on its
// free area closes it.
class VScreenSelectSprite : public AbstractSprite {
 public:
  static constexpr int kEntries = 8;

  explicit VScreenSelectSprite(VGameBase& game);

  void SetUserName(const std::string& userName) { UserName = userName; }
  // Each existing check mark shows only for its own index.
  void SetCurrent(uint8_t index);
  uint8_t GetCurrent() const { return Current; }
  // The entry of the index; null for the indexes without one.
  VButtonSprite* GetEntry(int index) const;
  AbstractSprite* GetCheck(int index) const;
  VBitmapSprite* GetBackground() const { return Background; }

  void DoClick() override;
  // The entry becomes current and the chooser closes; "_ScreenIsSetted" := 1 and the main
  // form switches to the type, the current one too.
  void Choose(uint8_t index);

 private:
  VGameBase& Game;
  VButtonSprite* Entries[kEntries] = {};
  AbstractSprite* Checks[kEntries] = {};
  uint8_t Current = 0;
  VBitmapSprite* Background = nullptr;
  std::string UserName;
};

class VSystemTool : public AbstractSprite {
 public:
  // Fade times of the bar, in ms, and its alpha bounds.
  static constexpr int kFadeInMs = 200, kFadeHoldMs = 2000, kFadeOutMs = 800;
  static constexpr double kMaxAlpha = 1.0, kMinAlpha = 0.4;
  // The first bar of a run stays opaque this long.
  static constexpr int kFirstBarOpaqueMs = 8000;
  static constexpr int64_t kHighlightPulseMs = 6000000;
  static constexpr int64_t kHighlightHalfPeriodMs = 500;

  // hostControl (borrowed, may be null: no dragging) is the main window. The chooser is
  // put at the top level of the game's engine; the caller adds the bar itself.
  VSystemTool(VGameBase& game, PlatformWindow* hostControl, const std::string& userName, uint8_t sceneKind);
  // Keeps the fade state for the next bar and frees the chooser.
  ~VSystemTool() override;

  void SetOnReturn(NotifyEvent e) { OnReturn = std::move(e); }
  void SetOnExit(NotifyEvent e) { OnExit = std::move(e); }
  void SetCaption(const std::string& text);
  void SetNumber(int64_t value);
  // The text followed by "桌".
  void SetDeskNumber(const std::string& text);
  void SetReturnEnabled(bool flag);
  void SetSizeChoiceEnabled(bool flag);
  // Only decides which music comes back with the sound.
  void SetGameRunning(bool flag) { GameRunning = flag; }
  void SetSoundOff(bool flag);
  void SetCurrentScreenType(uint8_t type);
  void SetScreenTypeSet(uint8_t types);

  // The size highlight exists only in the server list.
  bool IsSizeHighlightVisible() const;
  void ShowSizeHighlight(bool flag);
  void HideSizeHighlight() { ShowSizeHighlight(false); }

  // Replaces the window dragging moves (tests); null: no dragging.
  void SetHostWindow(std::unique_ptr<IToolBarWindow> window);

  bool GetSoundOff() const { return SoundOff; }
  bool GetSizeChoiceEnabled() const { return SizeChoiceEnabled; }
  bool GetGameRunning() const { return GameRunning; }
  bool GetFadeEnabled() const { return FadeEnabled; }
  bool GetDragging() const { return Dragging; }
  uint8_t GetSceneKind() const { return SceneKind; }
  const std::string& GetUserName() const { return UserName; }
  uint8_t GetScreenTypeSet() const { return ScreenTypeSet; }
  uint8_t GetCurrentScreenType() const { return CurrentScreenType; }
  VBitmapSprite* GetBackground() const { return Background; }
  VBitmapSprite* GetInfoBackground() const { return InfoBackground; }
  VBlareLabelSprite* GetVersionLabel() const { return VersionLabel; }
  VBlareLabelSprite* GetCaptionLabel() const { return CaptionLabel; }
  VBlareLabelSprite* GetNumberLabel() const { return NumberLabel; }
  VBlareLabelSprite* GetDeskLabel() const { return DeskLabel; }
  VButtonHintSprite* GetReturnButton() const { return ReturnButton; }
  VButtonHintSprite* GetHelpButton() const { return HelpButton; }
  VButtonHintSprite* GetSoundButton() const { return SoundButton; }
  VButtonHintSprite* GetMinimizeButton() const { return MinimizeButton; }
  VButtonHintSprite* GetFullScreenButton() const { return FullScreenButton; }
  VButtonHintSprite* GetRestoreButton() const { return RestoreButton; }
  VButtonHintSprite* GetSizeButton() const { return SizeButton; }
  VButtonHintSprite* GetExitButton() const { return ExitButton; }
  VBitmapSprite* GetStopSign() const { return StopSign; }
  AbstractSprite* GetHintArea() const { return HintArea; }
  VHintSprite* GetHint() const { return Hint; }
  VBitmapSprite* GetSizeHighlight() const { return SizeHighlight; }
  VStrMotiveFrame* GetHighlightMotive() const { return HighlightMotive; }
  TAlphaFlareAnimation* GetHighlightPulse() const { return HighlightPulse; }
  VLayerAlphaAnimation* GetFade() const { return Fade; }
  // Null once the chooser is gone.
  VScreenSelectSprite* GetChooser() const;

  // The fade state the next bar starts from (0 at program start, when a bar stays opaque
  // for its first seconds).
  static int SavedFadeState();
  static void SetSavedFadeState(int state);

 private:
  VBitmapSprite* picture(const std::string& name, int32_t x, int32_t y);
  VBlareLabelSprite* label(AbstractSprite& parent, int32_t width, int32_t x, int32_t y, uint8_t alignment);
  VButtonHintSprite* button(int32_t firstFrame, const std::string& hintUtf8, int32_t x);
  void fadeIn();
  void fadeOut();
  void startDrag();
  void dragTo();
  void endDrag() { Dragging = false; }
  void chooseScreenType(uint8_t type);
  void toggleChooser();
  void openHelp();

  VGameBase& Game;
  std::unique_ptr<IToolBarWindow> HostWindow;
  VBitmapSprite* Background = nullptr;
  VBitmapSprite* Logo = nullptr;
  VBitmapSprite* GameName = nullptr;
  VBlareLabelSprite* VersionLabel = nullptr;
  uint8_t SceneKind;
  VBitmapSprite* InfoBackground = nullptr;
  VBlareLabelSprite* CaptionLabel = nullptr;
  VBlareLabelSprite* NumberLabel = nullptr;
  VBlareLabelSprite* DeskLabel = nullptr;
  VButtonHintSprite* ReturnButton = nullptr;
  VButtonHintSprite* HelpButton = nullptr;
  VButtonHintSprite* SoundButton = nullptr;
  VButtonHintSprite* MinimizeButton = nullptr;
  VButtonHintSprite* FullScreenButton = nullptr;
  VButtonHintSprite* RestoreButton = nullptr;
  VButtonHintSprite* ExitButton = nullptr;
  VBitmapSprite* StopSign = nullptr;
  bool SoundOff = false;
  bool GameRunning = false;
  VLayerAlphaAnimation* Fade = nullptr;  // owned by the bar
  NotifyEvent OnReturn, OnExit;
  bool Dragging = false;
  int32_t LastCursorX = 0, LastCursorY = 0;
  AbstractSprite* HintArea = nullptr;
  VBitmapSprite* SizeHighlight = nullptr;
  VStrMotiveFrame* HighlightMotive = nullptr;
  TAlphaFlareAnimation* HighlightPulse = nullptr;  // owned by the highlight
  VHintSprite* Hint = nullptr;
  VButtonHintSprite* SizeButton = nullptr;
  VScreenSelectSprite* Chooser = nullptr;  // a top-level sprite of the engine
  std::weak_ptr<const void> ChooserLife;
  uint8_t ScreenTypeSet = 0;
  uint8_t CurrentScreenType = 0;
  std::string UserName;
  bool FadeEnabled = false;
  bool ReturnEnabled = true;
  bool SizeChoiceEnabled = true;
};
