#pragma once
// The replay list of the hall screen: the recorded games five rows at a time, each row
// with its recorder, levels, money change and time, a keep or delete button on hover, and
// a click that plays the game back. Every action goes to the reader of the global replay
// server and does nothing without one.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ReplayFile.h"
#include "sprites/GameBase.h"
#include "widgets/ControlSprite.h"
#include "widgets/ScrollBarSprite.h"

// Digits on a clip whose cells 0 to 9 are the digits and cell 10 the separator: a time
// "hh:mm:ss" or a date "yyyy-mm-dd" (any character in the separators' places).
class VReplayDateTimeSprite : public VBaseSpriteWithBitmapClip {
 public:
  explicit VReplayDateTimeSprite(VBitmapClip* clip);

  // An 8-character time or a 10-character date; any other text changes nothing.
  void SetText(std::string_view text);
  void Clear();
  int32_t GetDigitAdvance() const { return DigitAdvance; }
  void SetDigitAdvance(int32_t advance);
  int32_t GetNumber(int index) const { return Numbers.at(static_cast<size_t>(index)); }
  bool GetDateMode() const { return DateMode; }
  // The clip cells painted, left to right; empty while a number is missing.
  std::vector<int32_t> Cells() const;

  void Paint(AbstractSurface& surface) override;

 private:
  int32_t DigitAdvance = 0;
  std::array<int32_t, 3> Numbers{-1, -1, -1};
  bool DateMode = false;
};

// A row's ground: its picture over the whole row only while the mouse is over it.
class VReplayCellBGSprite : public AbstractSprite {
 public:
  explicit VReplayCellBGSprite(AbstractSurface* picture) : Picture(picture) {}
  void Paint(AbstractSurface& surface) override;

 private:
  AbstractSurface* Picture;
};

// Whether the seven identity texts of a recorded game are all there.
bool IsValidReplayBlock(const TReplayRecordHeader& block);

class VReplayCellSprite : public AbstractSprite {
 public:
  using TEvent = std::function<void()>;

  // 440 x 32, cleared. Raises when the replay list lacks a picture or clip.
  explicit VReplayCellSprite(VGameBase& game);

  void Clear();
  void SetData(const TReplayRecordHeader& block);
  // Fired after a keep or a delete; it may clear this cell.
  void SetOnChanged(TEvent e) { OnChanged = std::move(e); }
  // Fired just before a chosen game starts playing.
  void SetOnPlay(TEvent e) { OnPlay = std::move(e); }

  // The row's actions, as its buttons and its ground run them.
  void KeepClicked();
  void DeleteClicked();
  void PlayClicked();

  const TReplayRecordHeader& GetBlock() const { return Block; }
  bool IsValid() const { return Valid; }
  VReplayCellBGSprite* GetBackground() const { return Background; }
  VBitmapSprite* GetKeptDot() const { return KeptDot; }
  VButtonSprite* GetKeepButton() const { return KeepButton; }
  VButtonSprite* GetDeleteButton() const { return DeleteButton; }
  VLabelSprite* GetNameLabel() const { return NameLabel; }
  VBitmapSprite* GetDeclarerSign() const { return DeclarerSign; }
  VBmpNumberSprite* GetLevelNumber(int index) const { return LevelNumbers.at(static_cast<size_t>(index)); }
  VBmpNumberSprite* GetWinNumber() const { return WinNumber; }
  VBmpNumberSprite* GetLoseNumber() const { return LoseNumber; }
  VReplayDateTimeSprite* GetDate() const { return Date; }
  VReplayDateTimeSprite* GetTime() const { return Time; }

 private:
  void showButtons();
  void hideButtons();

  TReplayRecordHeader Block;
  bool Valid = false;
  VReplayCellBGSprite* Background = nullptr;
  VBitmapSprite* KeptDot = nullptr;
  VButtonSprite* KeepButton = nullptr;
  VButtonSprite* DeleteButton = nullptr;
  VLabelSprite* NameLabel = nullptr;
  VBitmapSprite* DeclarerSign = nullptr;
  std::array<VBmpNumberSprite*, 2> LevelNumbers{};
  VBmpNumberSprite* WinNumber = nullptr;
  VBmpNumberSprite* LoseNumber = nullptr;
  VReplayDateTimeSprite* Date = nullptr;
  VReplayDateTimeSprite* Time = nullptr;
  TEvent OnChanged;
  TEvent OnPlay;
};

inline constexpr int kReplayListRows = 5;

class VReplayListSprite : public AbstractSprite {
 public:
  using TEvent = std::function<void()>;

  // The window of 1024 x 665 at y 42, a click beside the panel hiding it. Raises when the
  // replay list lacks a picture or clip.
  explicit VReplayListSprite(VGameBase& game);

  // The owner whose games are listed (the local player's name).
  void SetFilter(std::string_view owner) { Owner = owner; }
  // Fired, with no argument, just before a chosen game starts playing.
  void SetOnPlay(TEvent e) { OnPlay = std::move(e); }
  // Re-reads the replay file: the games not kept, newest first, then the kept ones, newest
  // first; nothing for a blank owner or without a replay server.
  void Reload();
  void Hide() { SetVisible(false); }
  // The rows from the scroll bar's position on.
  void ShowPage();

  const std::string& GetFilter() const { return Owner; }
  const std::vector<TReplayRecordHeader>& GetEntries() const { return Entries; }
  VBitmapSprite* GetBackground() const { return Background; }
  VReplayCellSprite* GetCell(int index) const { return Cells.at(static_cast<size_t>(index)); }
  VButtonSprite* GetCloseButton() const { return CloseButton; }
  VScrollBarSprite* GetScrollBar() const { return ScrollBar; }

 private:
  void firePlay();

  std::string Owner;
  std::vector<TReplayRecordHeader> Entries;
  VBitmapSprite* Background = nullptr;
  VBitmapSprite* Caption = nullptr;
  std::array<VReplayCellSprite*, kReplayListRows> Cells{};
  VButtonSprite* CloseButton = nullptr;
  std::array<VBitmapSprite*, 2> Stripes{};
  VScrollBarSprite* ScrollBar = nullptr;
  TEvent OnPlay;
  std::array<VSpriteWithBitmapClip*, 5> Headers{};
};
