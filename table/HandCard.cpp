/*
 * Lays out, sorts and selects the cards of a hand. The cards are children of an inner owner
 * sprite; adding or removing one leads to Rearrange, which sorts when AutoSort is on and then
 * calls Layout to place every card afresh. Subclasses steer this through CardBefore and
 * GroupBreak. The controllable hand adds a set of selected card pointers, fed by clicks and
 * completed by extra and forced cards, and the host variant orders by trumps.
 */
#include "table/HandCard.h"

#include <algorithm>

#include "graphics/Y_Types.h"

namespace {

TCardNo numberOf(const AbstractSprite* sprite) {
  const auto* card = dynamic_cast<const VCardSprite*>(sprite);
  return card ? card->GetCardNumber() : kNoCard;
}

// The suit test keeps out suitless cards whose rank might also read as 1.
bool isAce(TCardNo card) { return CardSuitOf(card) != kSuitNone && CardRankOf(card) == 1; }

}  // namespace

// ---- VHandCardSprite ---------------------------------------------------------------------------

VHandCardSprite::VHandCardSprite(int32_t cardWidth, double stepX, double stepY, double groupStepX,
                                 double groupStepY, int32_t cardHeight, double originX, double originY,
                                 bool centred)
    : Align(centred ? 2 : 0),
      StepX(stepX),
      StepY(stepY),
      GroupStepX(groupStepX),
      GroupStepY(groupStepY),
      OriginX(originX),
      OriginY(originY),
      CardWidth(cardWidth),
      CardHeight(cardHeight),
      Centred(centred) {
  Owner = AddChild(std::make_unique<VOwnerSprite>());
}

VHandCardSprite::~VHandCardSprite() = default;

void VHandCardSprite::RemoveCard(VCardSprite* card) {
  // A null card, or one that sits in another parent, is ignored.
  if (card && card->GetParent() == Owner) Owner->DeleteChild(card);
}

void VHandCardSprite::Rearrange() {
  if (AutoSort) SortSprites();
  Layout();
}

void VHandCardSprite::SortSprites() {
  Owner->GetChildren().Sort([this](const AbstractSprite* a, const AbstractSprite* b) {
    const TCardNo na = numberOf(a), nb = numberOf(b);
    if (CardBefore(na, nb)) return -1;
    if (CardBefore(nb, na)) return 1;
    // Cards of equal order keep their left-to-right places on the screen, so a re-sort does not
    // swap twins.
    if (a->GetX() < b->GetX()) return -1;
    if (b->GetX() < a->GetX()) return 1;
    return 0;
  });
}

// Places the cards from the origin, then shifts them all by one offset for the alignment.
// Positions are set absolutely, so calling it again never adds up shifts.
void VHandCardSprite::Layout() {
  const int32_t count = CardCount();
  double x = OriginX, y = OriginY;
  // Starts as one card at the origin, so an empty hand still has a sensible extent.
  TRect extent = TRect::FromSize(RoundToInt32(OriginX), RoundToInt32(OriginY), CardWidth, CardHeight);
  for (int32_t i = 0; i < count; ++i) {
    VCardSprite* card = GetCard(i);
    // Only the placed position is rounded; x and y keep their fractions, so two steps of 12.5
    // advance exactly 25.
    card->SetPos(RoundToInt32(x), RoundToInt32(y));
    card->SetWidth(CardWidth);
    card->SetHeight(CardHeight);
    extent = extent.United(card->GetBoundsRect());
    if (i + 1 < count && GroupBreak(card->GetCardNumber(), GetCard(i + 1)->GetCardNumber())) {
      // The normal step is added below as well, so a break advances by the group step alone: with
      // steps 20 and 30, 10 here and 20 there make 30.
      x += GroupStepX - StepX;
      y += GroupStepY - StepY;
    }
    x += StepX;
    y += StepY;
  }
  int32_t dx = 0, dy = 0;
  if (Align == 1) {
    // Flush with the right and bottom edges: width 800, extent 500 and origin 10 give 290, so the
    // first card lands at 300.
    dx = RoundToInt32(GetWidth() - extent.Width() - OriginX);
    dy = RoundToInt32(GetHeight() - extent.Height() - OriginY);
  } else if (Align == 2) {
    // Subtracting the origin cancels it: width 800, extent 500 and origin 10 give 150 - 10 = 140,
    // and the first card lands at 150.
    dx = RoundToInt32(RoundToInt32((GetWidth() - extent.Width()) / 2.0) - OriginX);
    dy = RoundToInt32(RoundToInt32((GetHeight() - extent.Height()) / 2.0) - OriginY);
  }
  if (dx == 0 && dy == 0) return;
  for (int32_t i = 0; i < count; ++i) {
    VCardSprite* card = GetCard(i);
    card->SetPos(card->GetX() + dx, card->GetY() + dy);
  }
}

// The higher key goes first. The 13 added to an ace lifts it past cards of its suit numbered up to
// 12 higher. Equal cards are not before each other, as sorting requires.
bool VHandCardSprite::CardBefore(TCardNo a, TCardNo b) {
  auto key = [](TCardNo c) { return int32_t{c} + 56 * CardSuitOf(c) + (isAce(c) ? 13 : 0); };
  return key(a) > key(b);
}

bool VHandCardSprite::GroupBreak(TCardNo, TCardNo) { return false; }

void VHandCardSprite::AddCard(std::unique_ptr<VCardSprite> card) {
  if (!card) return;
  Owner->AddChild(std::move(card));
  Rearrange();
}

// Prefers a card showing the number; failing that, the first face-down card stands for it, as in a
// hand whose cards are not known. With neither, the hand is only rearranged.
void VHandCardSprite::RemoveCardByNumber(TCardNo number) {
  VCardSprite* found = nullptr;
  VCardSprite* faceDown = nullptr;
  for (int32_t i = 0; i < CardCount() && !found; ++i) {
    VCardSprite* card = GetCard(i);
    if (card->GetCardNumber() == number)
      found = card;
    else if (!faceDown && card->GetCardNumber() == kNoCard)
      faceDown = card;
  }
  if (!found) found = faceDown;
  if (found) RemoveCard(found);
  Rearrange();
}

void VHandCardSprite::DoResize() {
  // The owner covers the whole hand, so card positions inside it equal positions in the hand.
  Owner->SetPos(0, 0);
  Owner->SetWidth(GetWidth());
  Owner->SetHeight(GetHeight());
  Layout();
  AbstractSprite::DoResize();
}

void VHandCardSprite::ClearChildren() {
  // Taken out first so that the base clears the other children but not the owner. The local
  // pointer keeps it alive, and Owner stays usable for the loop below.
  std::unique_ptr<AbstractSprite> owner = RemoveChild(Owner);
  AbstractSprite::ClearChildren();
  // The cards go one by one through RemoveCard, so subclasses forget them too.
  while (CardCount() > 0) RemoveCard(GetCard(CardCount() - 1));
  // Back at index 0, the place it had as the first child added by the constructor.
  InsertChild(0, std::move(owner));
}

void VHandCardSprite::ClearCards() {
  while (CardCount() > 0) RemoveCard(GetCard(CardCount() - 1));
  Rearrange();
}

int32_t VHandCardSprite::CardCount() const { return Owner->GetChildren().Count(); }

// Null for an index out of range. The loops here use the result unchecked, so the owner must hold
// nothing but card sprites.
VCardSprite* VHandCardSprite::GetCard(int32_t index) const {
  if (index < 0 || index >= CardCount()) return nullptr;
  return dynamic_cast<VCardSprite*>(Owner->GetChildren().GetItem(index));
}

void VHandCardSprite::SetCentred(bool centred) {
  Align = centred ? 2 : 0;
  if (centred == Centred) return;
  Centred = centred;
  Layout();
}

void VHandCardSprite::SetCardStep(double stepX) {
  StepX = stepX;
  Layout();
}

void VHandCardSprite::SetCardStepY(double stepY) {
  StepY = stepY;
  Layout();
}

void VHandCardSprite::SortCards(const TCardNoArray& cards, TCardNoArray& sorted) {
  sorted = cards;
  // Uses the same order as the sprites on screen; equal numbers keep their input order.
  std::stable_sort(sorted.begin(), sorted.end(), [this](TCardNo a, TCardNo b) { return CardBefore(a, b); });
}

// ---- VCtrlHandCardSprite -----------------------------------------------------------------------

VCtrlHandCardSprite::~VCtrlHandCardSprite() = default;

TCardNoArray VCtrlHandCardSprite::ExtraSelection(const TCardNoArray&, const TCardNoArray&) { return {}; }

// Forced copies are counted by number, not by sprite: with one copy forced and two selected,
// either may be dropped, but the last one may not.
bool VCtrlHandCardSprite::CanDeselect(VCardSprite* card) {
  if (!IsSelected(card)) return false;
  const int32_t forced = CardCountOf(ForcedCards, card->GetCardNumber());
  return forced == 0 || selectedCountOf(card->GetCardNumber()) > forced;
}

bool VCtrlHandCardSprite::CanSelect(VCardSprite* card) { return !IsSelected(card); }

bool VCtrlHandCardSprite::IsLegal(const TCardNoArray&, const TCardNoArray&) { return true; }

void VCtrlHandCardSprite::ToggleCard(VCardSprite* card) {
  if (!Selectable || !card) return;
  if (CanSelect(card)) {
    Selection.insert(card);
    // Runs before the handler, which thus sees the selection with its extra and forced cards.
    // Those cards have raised their own events by then.
    AutoComplete();
    if (OnSelectionChanged) OnSelectionChanged(this, card);
  } else if (CanDeselect(card)) {
    Selection.erase(card);
    if (OnSelectionChanged) OnSelectionChanged(this, card);
  }
  Layout();
}

void VCtrlHandCardSprite::DoPlay() {
  if (OnPlay) OnPlay(this);
}

void VCtrlHandCardSprite::RemoveCard(VCardSprite* card) {
  // The set holds plain pointers, so the card must leave it before the base deletes the sprite.
  Selection.erase(card);
  VHandCardSprite::RemoveCard(card);
}

void VCtrlHandCardSprite::Layout() {
  VHandCardSprite::Layout();
  if (RaiseX == 0 && RaiseY == 0) return;
  for (int32_t i = 0; i < CardCount(); ++i) {
    VCardSprite* card = GetCard(i);
    // Selected cards look raised because the others are moved: with RaiseY 20 a selected card
    // stays at y 0 and the rest go to 20. The base layout has just reset the positions, so the
    // shift does not accumulate.
    if (!IsSelected(card)) card->SetPos(card->GetX() + RaiseX, card->GetY() + RaiseY);
  }
}

void VCtrlHandCardSprite::AddCard(std::unique_ptr<VCardSprite> card) {
  if (!card) return;
  const TMouseButtons buttons = MouseButtonBit(TMouseButton::mbLeft) | MouseButtonBit(TMouseButton::mbRight);
  auto clicked = [this](AbstractSprite* sender) { cardClicked(sender); };
  card->SetClickButtons(buttons);
  card->SetOnClick(clicked);
  // The owner gets the handler too, so that a right click between the cards also plays the
  // selection.
  GetOwner()->SetClickButtons(buttons);
  GetOwner()->SetOnClick(clicked);
  VHandCardSprite::AddCard(std::move(card));
}

void VCtrlHandCardSprite::cardClicked(AbstractSprite* sender) {
  if (!Selectable) return;
  if (sender->GetLastButton() == TMouseButton::mbRight) {
    if (IsSelectionLegal()) DoPlay();
    return;
  }
  // A left click on the free area of the hand selects nothing.
  if (sender->GetLastButton() == TMouseButton::mbLeft && sender != GetOwner())
    ToggleCard(dynamic_cast<VCardSprite*>(sender));
}

void VCtrlHandCardSprite::SetSelectable(bool selectable) {
  if (selectable == Selectable) return;
  Selectable = selectable;
  // Switching in either direction drops the selection, without calling OnSelectionChanged.
  Selection.clear();
  Layout();
}

void VCtrlHandCardSprite::SetRaise(int32_t raiseY) {
  if (raiseY == RaiseY) return;
  RaiseY = raiseY;
  Layout();
}

void VCtrlHandCardSprite::GetSelectedCards(TCardNoArray& cards) const {
  cards.clear();
  for (int32_t i = 0; i < CardCount(); ++i)
    if (IsSelected(GetCard(i))) cards.push_back(GetCard(i)->GetCardNumber());
}

void VCtrlHandCardSprite::GetAllCards(TCardNoArray& cards) const {
  cards.clear();
  for (int32_t i = 0; i < CardCount(); ++i) cards.push_back(GetCard(i)->GetCardNumber());
}

bool VCtrlHandCardSprite::IsSelectionLegal() {
  TCardNoArray all, selected;
  GetAllCards(all);
  GetSelectedCards(selected);
  return IsLegal(all, selected);
}

// Only adds to the selection: cards selected for an earlier forced list stay selected.
void VCtrlHandCardSprite::SetForcedCards(const TCardNoArray& cards) {
  ForcedCards = cards;
  ApplyForcedCards();
  Layout();
}

// Neither moves cards nor calls the handler; lowered and raised cards keep their places until the
// next Layout.
void VCtrlHandCardSprite::ClearSelection() { Selection.clear(); }

void VCtrlHandCardSprite::AutoComplete() {
  TCardNoArray all, selected;
  GetAllCards(all);
  GetSelectedCards(selected);
  // Each entry selects one more copy, so a number listed twice takes two cards.
  for (TCardNo card : ExtraSelection(all, selected)) selectCopies(card, 1);
  // Comes after the extras, so that copies they selected count towards the forced ones.
  ApplyForcedCards();
  Layout();
}

void VCtrlHandCardSprite::ApplyForcedCards() {
  TCardNoArray done;
  for (TCardNo card : ForcedCards) {
    // CardCountOf already covers repeats, so each number is handled once: 7 forced twice with one
    // 7 selected leaves 2 - 1 = 1 to select.
    if (CardIndexOf(done, card) >= 0) continue;
    done.push_back(card);
    const int32_t missing = CardCountOf(ForcedCards, card) - selectedCountOf(card);
    if (missing > 0) selectCopies(card, missing);
  }
}

int32_t VCtrlHandCardSprite::selectedCountOf(TCardNo number) const {
  int32_t count = 0;
  for (int32_t i = 0; i < CardCount(); ++i)
    if (GetCard(i)->GetCardNumber() == number && IsSelected(GetCard(i))) ++count;
  return count;
}

// Takes unselected copies from the front of the hand and stops quietly when there are fewer than
// count.
void VCtrlHandCardSprite::selectCopies(TCardNo number, int32_t count) {
  for (int32_t i = 0; i < CardCount() && count > 0; ++i) {
    VCardSprite* card = GetCard(i);
    if (card->GetCardNumber() != number || IsSelected(card)) continue;
    Selection.insert(card);
    --count;
    if (OnSelectionChanged) OnSelectionChanged(this, card);
  }
}

// ---- VHostCtrlHandCardSprite -------------------------------------------------------------------

void VHostCtrlHandCardSprite::StoreTrumpSuit(uint8_t suit) {
  // The permanent lists exist for no trump and the four suits only.
  TrumpSuit = suit > kSuitSpades ? kSuitNone : suit;
}

void VHostCtrlHandCardSprite::SetTrumpSuit(uint8_t suit) {
  // Clamped before the comparison, so an out-of-range suit while no trump is set causes no
  // rearranging.
  const uint8_t stored = suit > kSuitSpades ? kSuitNone : suit;
  if (stored == TrumpSuit) return;
  StoreTrumpSuit(stored);
  Rearrange();
}

// With no trump suit, only the cards of the permanent list are trumps.
bool VHostCtrlHandCardSprite::IsTrump(TCardNo card) {
  if (PermanentIndex(card) >= 0) return true;
  return TrumpSuit != kSuitNone && CardSuitOf(card) == TrumpSuit;
}

int32_t VHostCtrlHandCardSprite::PermanentIndex(TCardNo card) const { return CardIndexOf(PermanentList, card); }

// Trumps all report kSuitNone, whatever suit they are printed with, and so compare as one suit.
uint8_t VHostCtrlHandCardSprite::PlaySuit(TCardNo card) { return IsTrump(card) ? kSuitNone : CardSuitOf(card); }

int64_t VHostCtrlHandCardSprite::CardRank(TCardNo card) {
  const uint8_t suit = CardSuitOf(card);
  // One suit step is 224. The shifts below are 1.5 and 2.5 steps, which puts the moved suit midway
  // between two others instead of level with one.
  int64_t a = int64_t{card} + 224 * suit;
  // Under hearts and clubs the colours alternate: diamonds move above clubs, spades below.
  if (TrumpSuit == kSuitHearts && suit == kSuitDiamonds) a += 336;
  if (TrumpSuit == kSuitClubs && suit == kSuitSpades) a -= 560;
  if (isAce(card)) a += 13;
  if (!IsTrump(card)) return a;
  const int32_t index = PermanentIndex(card);
  if (index < 0) return a + 2240;
  const int64_t n = static_cast<int64_t>(PermanentList.size());
  // Earlier entries rank higher, and the whole list ranks above the trump suit, which gets 2240
  // once. With three entries the first gets 5 * 2240 = 11200 and the last 3 * 2240 = 6720.
  return a + (n + 2 - index) * 2240;
}

bool VHostCtrlHandCardSprite::CardBefore(TCardNo a, TCardNo b) { return CardRank(a) > CardRank(b); }

bool VHostCtrlHandCardSprite::GroupBreak(TCardNo a, TCardNo b) {
  const bool trumpA = IsTrump(a), trumpB = IsTrump(b);
  if (trumpA != trumpB) return true;
  // Trumps form a single group even across suits; other cards break wherever the suit changes.
  return !trumpA && CardSuitOf(a) != CardSuitOf(b);
}
