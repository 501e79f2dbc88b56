#pragma once
// The area tab of the league panel: one board with the player's standing in the current
// area-match period, or the final standing of the last one.

#include <cstdint>
#include <string>
#include <string_view>

#include "hall/BusinessAbstractSprite.h"
#include "sprites/GameBase.h"
#include "widgets/ControlSprite.h"

class VAreaMatchPanel_RankIndex : public VBusinessAbstractSprite {
 public:
  VAreaMatchPanel_RankIndex(VGameBase& game, int32_t x, int32_t y, int32_t width, int32_t height);
  // "[s_RegionMatch_Curr_Rank]" or "[s_RegionMatch_Final_Rank]" while stored.
  bool HandleBusiness(std::string_view name) override;

  VLabelSprite* GetMatchName() const { return MatchName; }
  VLabelSprite* GetPeriod() const { return Period; }
  VLabelSprite* GetGames() const { return Games; }
  VBmpNumberSprite* GetRankNumber() const { return RankNumber; }

 private:
  VBitmapSprite* BoardBack = nullptr;
  VBitmapSprite* NameBack = nullptr;
  VLabelSprite* MatchName = nullptr;
  VLabelSprite* Period = nullptr;
  VBmpNumberSprite* RankNumber = nullptr;
  VLabelSprite* Games = nullptr;
};

class VAreaMatchPanel : public VBusinessAbstractSprite {
 public:
  explicit VAreaMatchPanel(VGameBase& game);
  // "RegionMatch" names only, handed to the board.
  bool HandleBusiness(std::string_view name) override;

  VAreaMatchPanel_RankIndex* GetBoard() const { return Board; }

 private:
  VBitmapSprite* Background = nullptr;
  VAreaMatchPanel_RankIndex* Board = nullptr;
};

// The period line: "第 <period> 期".
std::string PeriodText(const std::string& period);
