#pragma once
// The playback bar across the top of the table screen while a recorded game plays: a
// caption rolling through a window of the bar, play and pause, a button that copies the
// game's share text to the clipboard, and exit. Its buttons follow the reader of the
// global replay server: running (pause active), paused (play active), ended (neither).

#include <cstdint>
#include <functional>

#include "sprites/GameBase.h"
#include "widgets/ControlSprite.h"

// Rolls a caption bar from the left side of its window to the right end and round again:
// entering (its right part growing from the window's left side), crossing, and leaving
// (its left part shrinking into the window's right end). 2 pixels every 100 ms, unscaled.
// It never finishes by itself.
class TCaptionRollAnimation : public AbstractAnimation {
 public:
  static constexpr int32_t kStepMs = 100;
  static constexpr int32_t kPixelStep = 2;

  // The window runs from left to rightEnd - the caption's width; the caption goes to
  // x = -width at once.
  TCaptionRollAnimation(VProgressBarSprite* caption, int32_t left, int32_t rightEnd);

  bool Step(AbstractSprite* sprite, int ms) override;

  int32_t GetOffset() const { return Offset; }

 private:
  VProgressBarSprite* Caption;
  int32_t Left;
  int32_t Width;
  int32_t RightEnd;
  int32_t Elapsed = 0;
  int32_t Offset = 0;
};

class VReplayControlSprite : public AbstractSprite {
 public:
  using TPauseEvent = std::function<void(uint8_t paused)>;

  // The bar at (0, 0) in its base picture's size, playback taken as running. Raises when
  // the playback list lacks a picture or clip.
  explicit VReplayControlSprite(VGameBase& game);

  // Fired with 1 when the player pauses and with 0 when the player resumes.
  void SetOnPauseChanged(TPauseEvent e) { OnPauseChanged = std::move(e); }
  // At the end of the playback: play loses its click and play and pause are disabled.
  void DisablePlayPause();

  // The buttons' actions.
  void PlayClicked();
  void PauseClicked();
  void ExitClicked();
  void CopyClicked();

  VBitmapSprite* GetBackgroundBar() const { return BackgroundBar; }
  VBitmapSprite* GetBase() const { return Base; }
  VButtonSprite* GetPlayButton() const { return PlayButton; }
  VButtonSprite* GetPauseButton() const { return PauseButton; }
  VButtonSprite* GetSaveButton() const { return SaveButton; }
  VButtonSprite* GetExitButton() const { return ExitButton; }
  VProgressBarSprite* GetCaption() const { return Caption; }
  TCaptionRollAnimation* GetCaptionRoll() const { return CaptionRoll; }

 private:
  VBitmapSprite* BackgroundBar = nullptr;
  VBitmapSprite* Base = nullptr;
  VButtonSprite* PlayButton = nullptr;
  VButtonSprite* PauseButton = nullptr;
  VButtonSprite* SaveButton = nullptr;
  VButtonSprite* ExitButton = nullptr;
  VProgressBarSprite* Caption = nullptr;
  TCaptionRollAnimation* CaptionRoll = nullptr;
  TPauseEvent OnPauseChanged;
};

// What the copy button shows after copying.
inline constexpr const char* kReplayCopiedText = "本局的数据已复制到剪切板中！";  // UTF-8
inline constexpr uint32_t kReplayCopiedShowMs = 3000;
