#pragma once
// Hands of cards: a sprite that holds card sprites and lays them out in a row with a fixed
// step, broken into groups, optionally sorted and aligned in its own rectangle; the
// player's selection of cards by mouse with the raise of unselected cards, forced cards
// and the play event; and the trump-aware order and groups of the own hand.
//
// Sorting uses std::stable_sort with a comparison that holds its hand, so no process-wide
// "current hand" is needed. Two decks give equal cards: stable keeps them in the order
// they had, as the row's own bubble sort would.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>

#include "model/CardType.h"
#include "sprites/Sprites.h"
#include "table/CardSprite.h"

// The card container of a hand: its children are the cards, in the hand's order.
class VOwnerSprite : public AbstractSprite {};

class VHandCardSprite : public AbstractSprite {
 public:
  // Auto sort on; align 2 when centred, else 0.
  VHandCardSprite(int32_t cardWidth, double stepX, double stepY, double groupStepX, double groupStepY,
                  int32_t cardHeight, double originX, double originY, bool centred);
  ~VHandCardSprite() override;

  // Frees the card; no layout.
  virtual void RemoveCard(VCardSprite* card);
  // SortSprites when auto sort is on, then Layout.
  virtual void Rearrange();
  // The cards by CardBefore, then by X (smaller first); equal ones keep their order.
  virtual void SortSprites();
  virtual void Layout();
  // a comes before b in the hand; equal numbers never do.
  virtual bool CardBefore(TCardNo a, TCardNo b);
  // A group break lies between the neighbours a (first) and b.
  virtual bool GroupBreak(TCardNo a, TCardNo b);
  // Adds the card on top of the container, then Rearrange.
  virtual void AddCard(std::unique_ptr<VCardSprite> card);
  // The first card (from the left) with the number, else the first face-down card, else
  // nothing; then Rearrange.
  virtual void RemoveCardByNumber(TCardNo card);

  // The owner follows the hand's size, the hand is laid out, then the inherited resize.
  void DoResize() override;
  // Frees the cards and every other child; the container stays.
  void ClearChildren() override;

  // Frees all cards, then Rearrange.
  void ClearCards();
  int32_t CardCount() const;
  // Index from 0 in the hand's order; null outside.
  VCardSprite* GetCard(int32_t index) const;
  VOwnerSprite* GetOwner() const { return Owner; }

  bool GetAutoSort() const { return AutoSort; }
  void SetAutoSort(bool autoSort) { AutoSort = autoSort; }
  // 0 none, 1 to the end (right and bottom), 2 centred; no layout.
  uint8_t GetAlign() const { return Align; }
  void SetAlign(uint8_t align) { Align = align; }
  // Align 2 or 0; a changed flag is stored and the hand laid out.
  void SetCentred(bool centred);
  bool GetCentred() const { return Centred; }
  void SetCardStep(double stepX);
  void SetCardStepY(double stepY);
  double GetStepX() const { return StepX; }
  double GetStepY() const { return StepY; }
  int32_t GetCardWidth() const { return CardWidth; }
  int32_t GetCardHeight() const { return CardHeight; }

  // A sorted copy of card numbers in the hand's order.
  void SortCards(const TCardNoArray& cards, TCardNoArray& sorted);

 private:
  VOwnerSprite* Owner = nullptr;
  bool AutoSort = true;
  uint8_t Align = 0;
  double StepX, StepY;
  double GroupStepX, GroupStepY;
  double OriginX, OriginY;
  int32_t CardWidth, CardHeight;
  bool Centred;
};

class VCtrlHandCardSprite : public VHandCardSprite {
 public:
  using SelectionEvent = std::function<void(VCtrlHandCardSprite* sender, VCardSprite* card)>;
  using PlayEvent = std::function<void(VCtrlHandCardSprite* sender)>;

  using VHandCardSprite::VHandCardSprite;
  ~VCtrlHandCardSprite() override;

  // Cards to select with a newly selected one; none here.
  virtual TCardNoArray ExtraSelection(const TCardNoArray& allCards, const TCardNoArray& selectedCards);
  // Selected, and its number not forced or more copies selected than forced.
  virtual bool CanDeselect(VCardSprite* card);
  // Not selected yet.
  virtual bool CanSelect(VCardSprite* card);
  // Whether the selection may be played; true here.
  virtual bool IsLegal(const TCardNoArray& allCards, const TCardNoArray& selectedCards);
  // Selects or unselects the card while selectable, then lays out.
  virtual void ToggleCard(VCardSprite* card);
  // Fires OnPlay when set.
  virtual void DoPlay();

  void RemoveCard(VCardSprite* card) override;
  // The row layout, then the raise added to every card that is not selected.
  void Layout() override;
  // The card gets the hand's click handler for both buttons, then is added.
  void AddCard(std::unique_ptr<VCardSprite> card) override;

  bool GetSelectable() const { return Selectable; }
  // A change clears the selection and lays out.
  void SetSelectable(bool selectable);
  int32_t GetRaiseX() const { return RaiseX; }
  int32_t GetRaiseY() const { return RaiseY; }
  void SetRaise(int32_t raiseY);
  bool IsSelected(const VCardSprite* card) const { return Selection.count(card) != 0; }
  // In the hand's order.
  void GetSelectedCards(TCardNoArray& cards) const;
  void GetAllCards(TCardNoArray& cards) const;
  bool IsSelectionLegal();
  void SetOnSelectionChanged(SelectionEvent e) { OnSelectionChanged = std::move(e); }
  void SetOnPlay(PlayEvent e) { OnPlay = std::move(e); }
  // The numbers (with their counts) that must stay selected; an empty array clears them.
  // Selects the forced copies and lays out.
  void SetForcedCards(const TCardNoArray& cards);
  void GetForcedCards(TCardNoArray& cards) const { cards = ForcedCards; }
  // Empties the selection without events.
  void ClearSelection();

 protected:
  // ExtraSelection's cards and the forced cards selected, then the layout.
  void AutoComplete();
  // For each forced number, unselected copies from the left selected until the forced
  // count is selected, each with its event.
  void ApplyForcedCards();

 private:
  void cardClicked(AbstractSprite* sender);
  int32_t selectedCountOf(TCardNo card) const;
  void selectCopies(TCardNo card, int32_t count);

  std::unordered_set<const VCardSprite*> Selection;
  TCardNoArray ForcedCards;
  bool Selectable = false;
  int32_t RaiseX = 0;
  int32_t RaiseY = 0;
  SelectionEvent OnSelectionChanged;
  PlayEvent OnPlay;
};

class VHostCtrlHandCardSprite : public VCtrlHandCardSprite {
 public:
  using VCtrlHandCardSprite::VCtrlHandCardSprite;

  // 0 none, 1 diamonds, 2 clubs, 3 hearts, 4 spades; any other value counts as none. A
  // change is stored and the hand rearranged.
  virtual void SetTrumpSuit(uint8_t suit);
  // In the permanent list, or of the trump suit.
  virtual bool IsTrump(TCardNo card);

  // Permanent trumps first in list order, then the trump suit, then the other suits with
  // their colours alternating; ace high.
  bool CardBefore(TCardNo a, TCardNo b) override;
  // Between a trump and a card that is not, and between two non-trumps of different suits.
  bool GroupBreak(TCardNo a, TCardNo b) override;

  uint8_t GetTrumpSuit() const { return TrumpSuit; }
  const TCardNoArray& GetPermanentTrumps() const { return PermanentList; }
  // -1 when absent.
  int32_t PermanentIndex(TCardNo card) const;
  // 0 for a trump, else the card's suit.
  uint8_t PlaySuit(TCardNo card);
  // The value the order compares: the larger comes first.
  int64_t CardRank(TCardNo card);

 protected:
  void StoreTrumpSuit(uint8_t suit);
  TCardNoArray PermanentList;

 private:
  uint8_t TrumpSuit = kSuitNone;
};
