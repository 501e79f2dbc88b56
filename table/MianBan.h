#pragma once
// The table's information panels: the bid panel (winning bid, multiple, trump suit), the
// points-won panel (the catching side's points rolled like a counter, three levels, the
// point cards won so far) and the bottom-factor sign. They raise no events.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "graphics/Y_Types.h"
#include "model/CardType.h"
#include "sprites/ActionList.h"
#include "sprites/GameBase.h"
#include "sprites/Sprites.h"

class VBitmapSprite;
class VBmpNumberSprite;
class VHandCardSprite;
class VSpriteWithBitmapClip;
class VStrMotiveFrame;

class VJiaoFenMianBan : public AbstractSprite {
 public:
  // A missing picture or clip raises.
  explicit VJiaoFenMianBan(VGameBase& game);

  void SetBid(int32_t points);
  // 2, 3, 4 pick the multiple pictures 0-2; anything else shows none.
  void SetMultipleKind(int32_t kind);
  void ShowMultiple();
  // 1 diamonds, 2 clubs, 3 hearts, 4 spades; any other value keeps the strip shown.
  void SetTrumpSuit(uint8_t suit);
  void PlayTrump();
  // A playing strip pauses on its last frame.
  void StopTrumpAtLast();
  TRect GetTrumpRect();
  TRect GetBidRect();
  // The bid number's reveal (900 ms); the caller runs and owns it.
  std::unique_ptr<TAbstractAction> BuildBidShowAction();

  VBitmapSprite* GetBackground() const { return Background; }
  VBitmapSprite* GetBidWord() const { return BidWord; }
  VBmpNumberSprite* GetBidNumber() const { return BidNumber; }
  VBmpNumberSprite* GetBidLight() const { return BidLight; }
  VStrMotiveFrame* GetTrumpStrip() const { return TrumpStrip; }
  VSpriteWithBitmapClip* GetMultipleSign() const { return MultipleSign; }

 private:
  VGameBase& Game;
  VBitmapSprite* Background = nullptr;
  VStrMotiveFrame* TrumpStrip = nullptr;
  VBitmapSprite* BidWord = nullptr;
  VBmpNumberSprite* BidNumber = nullptr;
  VBmpNumberSprite* BidLight = nullptr;
  VSpriteWithBitmapClip* MultipleSign = nullptr;
};

class VDeFenMianBan : public AbstractSprite {
 public:
  static constexpr int32_t kFirstRowCards = 12;

  using SoundEvent = std::function<void(std::string_view name)>;

  explicit VDeFenMianBan(VGameBase& game);
  // Cancels the running roll (its calls settle the numbers).
  ~VDeFenMianBan() override;

  void SetAnimated(bool flag) { Animated = flag ? 1 : 0; }
  bool GetAnimated() const { return Animated != 0; }
  // A roll (and a level animation when the kind rises to 3-5) only when the points grow
  // and animation is on; otherwise the number changes at once, silently.
  void SetPoints(int32_t points, uint8_t kind);
  // Added to the rows (12 in the first, the rest in the second), each bouncing once.
  void SetPointCards(const TCardNoArray& cards);
  int32_t GetPoints() const;
  uint8_t GetKind() const { return Kind; }
  // Where the panel's sounds go; unset, the program's sound manager plays them.
  void SetOnSound(SoundEvent e) { OnSound = std::move(e); }

  VStrMotiveFrame* GetBackgroundStrip() const { return BackgroundStrip; }
  VStrMotiveFrame* GetMotiveStrip() const { return MotiveStrip; }
  VBmpNumberSprite* GetNumber() const { return Number; }
  VBmpNumberSprite* GetNextNumber() const { return NextNumber; }
  VBmpNumberSprite* GetNumberLight() const { return NumberLight; }
  VBmpNumberSprite* GetNextLight() const { return NextLight; }
  VHandCardSprite* GetFirstRow() const { return FirstRow; }
  VHandCardSprite* GetSecondRow() const { return SecondRow; }
  TAbstractAction* GetRunningChain() const { return Running.get(); }
  int32_t GetDigitHeight() const { return DigitHeight; }

 private:
  void restBackground();
  void restMotive();
  void resetNumbers();
  void applyBackground();
  void playLevelBackground();
  void playMotive();
  void setAction(std::unique_ptr<TAbstractAction> chain);
  void playSound(const char* name);

  VGameBase& Game;
  std::unique_ptr<TAbstractAction> Running;
  uint8_t Animated = 1;
  VStrMotiveFrame* BackgroundStrip = nullptr;
  VStrMotiveFrame* MotiveStrip = nullptr;
  VBmpNumberSprite* Number = nullptr;
  VBmpNumberSprite* NextNumber = nullptr;
  VBmpNumberSprite* NumberLight = nullptr;
  VBmpNumberSprite* NextLight = nullptr;
  int32_t DigitHeight = 0;
  AbstractSprite* CardArea = nullptr;
  VHandCardSprite* FirstRow = nullptr;
  VHandCardSprite* SecondRow = nullptr;
  uint8_t Kind = 0;
  SoundEvent OnSound;
};

class VKouDiSprite : public AbstractSprite {
 public:
  explicit VKouDiSprite(VGameBase& game);

  // The numbers and their sign cells show only for a factor above 1.
  void SetFactor(int32_t factor);
  // The second sign blinks (200 ms on, 150 off) for 5000 ms, then stays.
  void Flash();

  VBitmapSprite* GetFirstSign() const { return FirstSign; }
  VBitmapSprite* GetSecondSign() const { return SecondSign; }
  VBitmapSprite* GetFirstSignCell() const { return FirstSignCell; }
  VBitmapSprite* GetSecondSignCell() const { return SecondSignCell; }
  VBmpNumberSprite* GetFirstNumber() const { return FirstNumber; }
  VBmpNumberSprite* GetSecondNumber() const { return SecondNumber; }

 private:
  VBitmapSprite* FirstSign = nullptr;
  VBitmapSprite* SecondSign = nullptr;
  VBitmapSprite* FirstSignCell = nullptr;
  VBitmapSprite* SecondSignCell = nullptr;
  VBmpNumberSprite* FirstNumber = nullptr;
  VBmpNumberSprite* SecondNumber = nullptr;
};
