#pragma once
// The two choice panels of the bidding: the bid box (115 down to 0 in steps of 5, or a
// pass) and the trump box (one button per suit). They only report the choice; the table
// controller sends it. A panel reports one choice per hook: a second click before the
// server's answer replaces the panel fires nothing, so a double click never sends twice.

#include <array>
#include <cstdint>
#include <functional>

#include "sprites/GameBase.h"
#include "sprites/Sprites.h"

class VBitmapSprite;
class VButtonSprite;
class VStrMotiveFrame;

class VJiaoFenSprite : public AbstractSprite {
 public:
  static constexpr int32_t kBidButtons = 25;
  // Points 120 - 5 * button index; -5 for a pass.
  using BidEvent = std::function<void(int32_t points)>;

  // A missing picture or clip raises.
  explicit VJiaoFenSprite(VGameBase& game);

  // Disables the buttons above the highest allowed bid: n := (120 - Points) div 5, kept
  // within the 25 buttons; nothing is ever enabled again.
  void SetMaxBid(int32_t points);
  // The pass button takes input exactly when passing is allowed.
  void SetMustBid(bool flag);
  // A new hook arms the panel for one report.
  void SetOnBid(BidEvent e);

  void BidButtonClick(AbstractSprite* sender);
  void PassButtonClick(AbstractSprite* sender);

  VBitmapSprite* GetBackground() const { return Background; }
  VBitmapSprite* GetCover() const { return Cover; }
  VStrMotiveFrame* GetTitle() const { return Title; }
  VButtonSprite* GetBidButton(int32_t i) const { return BidButtons.at(static_cast<size_t>(i)); }
  VButtonSprite* GetPassButton() const { return PassButton; }
  bool HasReported() const { return Reported; }

 private:
  void report(int32_t points);

  VBitmapSprite* Background = nullptr;
  VBitmapSprite* Cover = nullptr;
  VStrMotiveFrame* Title = nullptr;
  std::array<VButtonSprite*, kBidButtons> BidButtons{};
  VButtonSprite* PassButton = nullptr;
  BidEvent OnBid;
  bool Reported = false;
};

class VJiaoZhuSprite : public AbstractSprite {
 public:
  // Suit 4 spades, 3 hearts, 2 clubs, 1 diamonds.
  using TrumpEvent = std::function<void(uint8_t suit)>;

  explicit VJiaoZhuSprite(VGameBase& game);

  // A new hook arms the panel for one report.
  void SetOnTrump(TrumpEvent e);
  void SuitButtonClick(AbstractSprite* sender);

  VBitmapSprite* GetBackground() const { return Background; }
  VBitmapSprite* GetCover() const { return Cover; }
  VStrMotiveFrame* GetTitle() const { return Title; }
  VButtonSprite* GetSuitButton(int32_t i) const { return SuitButtons.at(static_cast<size_t>(i)); }
  bool HasReported() const { return Reported; }

 private:
  VBitmapSprite* Background = nullptr;
  VBitmapSprite* Cover = nullptr;
  VStrMotiveFrame* Title = nullptr;
  std::array<VButtonSprite*, 4> SuitButtons{};
  TrumpEvent OnTrump;
  bool Reported = false;
};
