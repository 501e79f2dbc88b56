/*
 * Draws the shadows of card hands in two ways. In the first, each card carries its own shadow
 * pieces, and the hand decides after every layout which stretch of each bottom edge is left
 * uncovered and which corners show. In the second, one stretched box lies behind the whole row,
 * and a flaring light can be added for a winner. Both depend on final card positions, so the base
 * layout has to run before any shadow is placed.
 */
#include "table/KRTHandCard.h"

#include <algorithm>

#include "graphics/ScreenScale.h"
#include "graphics/Y_Types.h"
#include "sprites/Animations.h"

namespace {

// The shadow clip's cells, row by row.
enum : int32_t { kTopRight = 2, kRight = 5, kBottomLeft = 6, kBottom = 7, kBottomRight = 8 };

}  // namespace

// ---- VKRTCardSprite ----------------------------------------------------------------------------

VKRTCardSprite::VKRTCardSprite(VBitmapClip* shadowClip, VBitmapClip* cardClip, TCardNo card)
    : VCardSprite(cardClip, card) {
  ShadowContainer = AddChild(std::make_unique<AbstractSprite>());
  ShadowContainer->SetEnabled(false);
  const int32_t cw = cardClip ? cardClip->GetCellWidth() : 0;
  const int32_t ch = cardClip ? cardClip->GetCellHeight() : 0;
  // The shadow clip must exist, while a missing card clip just counts as a card of size 0.
  const int32_t sw = shadowClip->GetCellWidth();
  const int32_t sh = shadowClip->GetCellHeight();
  const int32_t d = ScaleSize(4);
  ShadowContainer->SetWidth(cw + d);
  ShadowContainer->SetHeight(ch + d);
  for (int32_t i = 0; i < 9; ++i) {
    // A clip with fewer than nine cells yields pieces without a picture, so the piece indexes stay
    // valid.
    AbstractSurface* cell = i < shadowClip->CellCount() ? shadowClip->GetCellSurface(i) : nullptr;
    auto piece = std::make_unique<VBitmapSprite>(cell);
    piece->SetEnabled(false);
    Pieces[static_cast<size_t>(i)] = ShadowContainer->AddChild(std::move(piece));
  }
  // The shadow falls to the right and below, so the top left, top, left and centre cells stay
  // hidden.
  for (int32_t hidden : {0, 1, 3, 4}) GetShadowPiece(hidden)->SetVisible(false);

  // With a card of 80 by 100, cells of 10 by 10 and d = 4, rightX is 74 and bottomY 94. The right
  // strip then runs 84 down from y 10, and the bottom strip 64 across from x 10.
  const int32_t rightX = cw + d - sw;
  const int32_t bottomY = ch + d - sh;
  GetShadowPiece(kTopRight)->SetPos(rightX, 0);
  GetShadowPiece(kBottomLeft)->SetPos(0, bottomY);
  GetShadowPiece(kBottomRight)->SetPos(rightX, bottomY);
  VBitmapSprite* right = GetShadowPiece(kRight);
  right->SetPos(rightX, sh);
  right->SetStretch(true);
  right->SetWidth(sw);
  right->SetHeight(bottomY - sh);
  VBitmapSprite* bottom = GetShadowPiece(kBottom);
  bottom->SetPos(sw, bottomY);
  bottom->SetStretch(true);
  bottom->SetWidth(std::max(0, rightX - sw));
  bottom->SetHeight(sh);
  GetShadowPiece(kBottomLeft)->SetVisible(false);
  GetShadowPiece(kBottomRight)->SetVisible(false);
}

void VKRTCardSprite::SetLeftCorner(bool shown) {
  LeftCorner = shown;
  GetShadowPiece(kBottomLeft)->SetVisible(shown);
}

void VKRTCardSprite::SetRightCorner(bool shown) {
  RightCorner = shown;
  GetShadowPiece(kBottomRight)->SetVisible(shown);
}

// Start and end count from the card's left edge. A start of 0 leaves room for the left corner
// piece, and the end is pushed out by that piece's width, but not past a shown right corner. With
// corner pieces 10 wide and the right one at 74, the span 0 to 80 gives a strip from 10 to 74;
// without a right corner, 0 to 20 gives 10 to 30. SetRightCorner must be called first, since its
// flag is read here.
void VKRTCardSprite::SetBottomSpan(int32_t start, int32_t end) {
  VBitmapSprite* strip = GetShadowPiece(kBottom);
  if (end - start <= 0) {
    strip->SetVisible(false);
    return;
  }
  const int32_t leftWidth = GetShadowPiece(kBottomLeft)->GetWidth();
  const int32_t left = start == 0 ? leftWidth : start;
  int32_t right = end + leftWidth;
  if (RightCorner) right = std::min(right, GetShadowPiece(kBottomRight)->GetX());
  // A short span at the far right can vanish behind the corner: 76 to 80 with the corner at 74
  // leaves nothing to draw.
  if (right - left <= 0) {
    strip->SetVisible(false);
    return;
  }
  strip->SetX(left);
  strip->SetWidth(right - left);
  strip->SetVisible(true);
}

// ---- VKRTHandCardSprite ------------------------------------------------------------------------

VKRTHandCardSprite::VKRTHandCardSprite(double step, double groupStep, int32_t cardWidth, int32_t cardHeight,
                                       int32_t raise)
    : VMBNHandCardSprite(step, groupStep, cardWidth, cardHeight, raise) {
  SetLevelRank(7);
  SetLevelFlag(true);
}

void VKRTHandCardSprite::Layout() {
  VMBNHandCardSprite::Layout();
  UpdateCardShadows();
}

// Finds for each card the open stretch a to b of its bottom edge, in the hand's coordinates, and
// passes it on relative to the card. Cards of another class get no shadow but still count as
// neighbours.
void VKRTHandCardSprite::UpdateCardShadows() {
  const int32_t n = CardCount();
  auto end = [this](int32_t i) { return GetCard(i)->GetX() + GetCard(i)->GetWidth(); };
  auto unselectedLeftOf = [this](int32_t i) {
    for (int32_t j = i - 1; j >= 0; --j)
      if (!IsSelected(GetCard(j))) return j;
    return -1;
  };
  auto unselectedRightOf = [this, n](int32_t i) {
    for (int32_t j = i + 1; j < n; ++j)
      if (!IsSelected(GetCard(j))) return j;
    return -1;
  };
  for (int32_t i = 0; i < n; ++i) {
    auto* card = dynamic_cast<VKRTCardSprite*>(GetCard(i));
    if (!card) continue;
    const int32_t x = card->GetX();
    const int32_t w = card->GetWidth();
    const bool selected = IsSelected(card);
    const int32_t left = unselectedLeftOf(i);
    bool leftCorner = i == 0;
    int32_t a = x;
    // A selected card's strip starts only where the nearest unselected card on its left ends. With
    // cards 80 wide at 0 and 20 and the second selected, a is 80; if a third lies at 40, b is 40
    // and the strip is hidden.
    if (selected) {
      if (left >= 0 && end(left) > x) a = end(left);
    } else if (i > 0 && IsSelected(GetCard(i - 1))) {
      // Selected neighbours don't count as cover here: the corner shows unless an unselected card
      // further left reaches this one.
      leftCorner = !(left >= 0 && end(left) >= x);
    }
    card->SetLeftCorner(leftCorner);
    // The card whose picture lies over this one's bottom edge.
    int32_t covering = -1;
    // For an unselected card the selected ones to its right are passed over, whereas a selected
    // card is cut by its direct neighbour in either state.
    if (i < n - 1) covering = selected ? i + 1 : unselectedRightOf(i);
    int32_t b = x + w;
    if (covering >= 0) b = std::min(b, GetCard(covering)->GetX());
    // The right corner shows only if nothing cut the edge short, which always holds for the last
    // card.
    card->SetRightCorner(b == x + w);
    card->SetBottomSpan(a - x, b - x);
  }
}

// ---- VHandCardSpriteEx -------------------------------------------------------------------------

VHandCardSpriteEx::VHandCardSpriteEx(VGameBase& game, double stepX, double stepY, double groupStepX,
                                     double groupStepY, int32_t cardWidth, int32_t cardHeight, double originX,
                                     double originY, bool centred)
    : VHandCardSprite(cardWidth, stepX, stepY, groupStepX, groupStepY, cardHeight, originX, originY, centred),
      Game(game) {
  auto box = std::make_unique<VGrid9BackBoxBitmapSprite>(game.GetClips().GetClip("CardShadow"), 1);
  box->SetEnabled(false);
  box->SetVisible(false);
  ShadowBox = AddChild(std::move(box));
}

void VHandCardSpriteEx::Layout() {
  VHandCardSprite::Layout();
  // ClearChildren sets this to null; from then on only the cards are laid out.
  if (!ShadowBox) return;
  if (CardCount() == 0) {
    ShadowBox->SetVisible(false);
    return;
  }
  VCardSprite* first = GetCard(0);
  VCardSprite* last = GetCard(CardCount() - 1);
  const int32_t d = ScaleSize(4);
  int32_t x = first->GetX(), y = first->GetY();
  // A zoomed rotary card draws its picture centred in its unzoomed box.
  if (auto* rotary = dynamic_cast<VRotaryCardSprite*>(first)) {
    const double zx = rotary->GetZoomX(), zy = rotary->GetZoomY();
    // The card's width is its zoomed one. At zoom 0.5 a width of 40 means a box of 80, so the
    // picture starts 40 * 0.5 * 0.5 / 0.5 = 20 further right. A zoom of 0 is skipped because it
    // would divide by zero.
    if (zx != 0) x += TruncToInt32(first->GetWidth() * 0.5 * (1 - zx) / zx);
    if (zy != 0) y += TruncToInt32(first->GetHeight() * 0.5 * (1 - zy) / zy);
  }
  ShadowBox->SetPos(x, y);
  // Spans from the first card's left edge to the last one's right edge plus the shadow's overhang,
  // taking all cards to be as wide as the first: cards 80 wide at 0 and 100 with d = 4 give 184.
  ShadowBox->SetWidth(last->GetX() + first->GetWidth() + d - first->GetX());
  ShadowBox->SetHeight(first->GetHeight() + d);
  ShadowBox->SendToBack();
  ShadowBox->SetVisible(true);
}

void VHandCardSpriteEx::ClearChildren() {
  VHandCardSprite::ClearChildren();
  // Both pointers refer to children that the base call has removed, so keeping them would leave
  // them dangling.
  ShadowBox = nullptr;
  WinnerLight = nullptr;
}

void VHandCardSpriteEx::ShowWinnerLight() {
  // Drops an earlier light first, so repeated calls never stack two.
  FreeWinnerLight();
  if (CardCount() == 0) return;
  auto light = std::make_unique<VBitmapSprite>(Game.GetSurfaces().GetSurface("WinnerLight", 1, 1, true));
  light->FitToSurface();
  light->SetEnabled(false);
  const int32_t lw = light->GetWidth(), lh = light->GetHeight();
  if (ShadowBox) {
    // Centred on the shadow box, then lowered by a third of a card's height; without a box,
    // centred in the hand itself.
    light->SetPos(ShadowBox->GetX() + (ShadowBox->GetWidth() - lw) / 2,
                  GetCard(0)->GetHeight() / 3 + ShadowBox->GetY() + (ShadowBox->GetHeight() - lh) / 2);
  } else {
    light->SetPos((GetWidth() - lw) / 2, (GetHeight() - lh) / 2);
  }
  WinnerLight = AddChild(std::move(light));
  WinnerLight->SendToBack();
  WinnerLight->AddAnimation(std::make_unique<VFlareExAnimation>(500, 300, 200, true));
}

void VHandCardSpriteEx::FreeWinnerLight() {
  if (!WinnerLight) return;
  VBitmapSprite* light = WinnerLight;
  // Cleared before the delete, so the member never points at a freed sprite.
  WinnerLight = nullptr;
  DeleteChild(light);
}
