#pragma once
// The table's concrete card rows: the own hand (the card-group rules at level rank 7)
// whose cards carry a drop shadow along their visible right and bottom edges, recomputed
// at every layout; and the rows without selection (played cards, bottom cards, free
// rows) with a nine-cell shadow box behind their cards and the trick winner's light.

#include <array>
#include <cstdint>
#include <memory>

#include "sprites/BitmapClip.h"
#include "sprites/GameBase.h"
#include "table/CardSprite.h"
#include "table/MBNHandCard.h"
#include "widgets/ControlSprite.h"
#include "widgets/Grid9BackBox.h"

class VKRTCardSprite : public VCardSprite {
 public:
  // A card on the card clip with the nine pieces of the shadow clip (borrowed, 3 x 3
  // cells); only the right edge, the bottom edge and the two bottom corners are used.
  VKRTCardSprite(VBitmapClip* shadowClip, VBitmapClip* cardClip, TCardNo card);

  // Show or hide the bottom-left (cell 6) or bottom-right (cell 8) corner.
  void SetLeftCorner(bool shown);
  void SetRightCorner(bool shown);
  bool GetLeftCorner() const { return LeftCorner; }
  bool GetRightCorner() const { return RightCorner; }
  // The bottom strip (cell 7) between start and end in card coordinates; hidden when the
  // span is empty.
  void SetBottomSpan(int32_t start, int32_t end);

  AbstractSprite* GetShadowContainer() const { return ShadowContainer; }
  VBitmapSprite* GetShadowPiece(int32_t i) const { return Pieces.at(static_cast<size_t>(i)); }

 private:
  AbstractSprite* ShadowContainer = nullptr;
  std::array<VBitmapSprite*, 9> Pieces{};
  bool LeftCorner = false;
  bool RightCorner = false;
};

class VKRTHandCardSprite : public VMBNHandCardSprite {
 public:
  // The card-group hand with level rank 7 and level cards. The table passes step 22,
  // group step 32, cards 92 x 125 and raise 20, all scaled.
  VKRTHandCardSprite(double step, double groupStep, int32_t cardWidth, int32_t cardHeight, int32_t raise);

  // The selection layout, then the shadows.
  void Layout() override;
  // Each shadowed card shows the corners and the part of its bottom strip that no card
  // above it covers.
  void UpdateCardShadows();
};

class VHandCardSpriteEx : public VHandCardSprite {
 public:
  // The game (borrowed) gives the clip "CardShadow" for the box and the picture
  // "WinnerLight".
  VHandCardSpriteEx(VGameBase& game, double stepX, double stepY, double groupStepX, double groupStepY,
                    int32_t cardWidth, int32_t cardHeight, double originX, double originY, bool centred);

  // The row layout, then the shadow box behind the cards, visible while the row has cards.
  void Layout() override;
  // The box and the light go with the other children.
  void ClearChildren() override;

  // The light centred on the cards, blinking 300 ms shown and 200 ms hidden for 500 ms,
  // then left visible; nothing on an empty row.
  void ShowWinnerLight();
  void FreeWinnerLight();

  VGrid9BackBoxBitmapSprite* GetShadowBox() const { return ShadowBox; }
  VBitmapSprite* GetWinnerLight() const { return WinnerLight; }

 private:
  VGameBase& Game;
  VGrid9BackBoxBitmapSprite* ShadowBox = nullptr;
  VBitmapSprite* WinnerLight = nullptr;
};
