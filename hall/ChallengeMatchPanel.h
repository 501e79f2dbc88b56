#pragma once
// The challenge tab of the league panel: a background with four stacked sub-panels of which
// the last challenge-match message shows one: the rank board while the match runs, the
// queue counter while the player waits, the result after the match, and a notice for state
// and failure texts. Every panel reads the stored lines of its message.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hall/BusinessAbstractSprite.h"
#include "sprites/ActionList.h"
#include "sprites/GameBase.h"
#include "widgets/ControlSprite.h"
#include "widgets/FrameSwitchSprite.h"
#include "widgets/MemoSprite.h"

// One "rank;part1;part2;part3" entry of the rank board; fewer than four parts are no entry.
struct TRankEntry {
  std::string Rank, Part1, Part2, Part3;
};
std::optional<TRankEntry> ParseRankEntry(std::string_view field);

class VMatchPanel_Update : public VBusinessAbstractSprite {
 public:
  static constexpr int kRows = 4, kColumns = 3, kOwnRow = 3;

  VMatchPanel_Update(VGameBase& game, int32_t x, int32_t y, int32_t width, int32_t height);
  ~VMatchPanel_Update() override;

  // "[s_Match_Update]" while stored: the board's rows, or the rank animation first when the
  // own rank changed since the previous update (false then: the rows fill when it ends).
  bool HandleBusiness(std::string_view name) override;

  // False unless both ranks are integers that differ.
  bool StartRankAnimation(const std::string& oldRank, const std::string& newRank);
  void ResetRankFont();
  void SetOwnRank(const std::string& rank);
  // Forgets the previous update and shows the current one; hides the arrows.
  void ReapplyUpdate();
  // The league sprite's button glows.
  void NotifyLeagueSprite();

  VLabelSprite* GetLabel(int row, int column) const { return Labels[row][column]; }
  VLabelSprite* GetGamesLabel() const { return GamesLabel; }
  VFrameSwitchSprite* GetUpArrow() const { return UpArrow; }
  VFrameSwitchSprite* GetDownArrow() const { return DownArrow; }
  TAbstractAction* GetRunningAction() const { return Running.get(); }

 private:
  void fillRow(int row, const TRankEntry& entry);

  VGameBase& Game;
  VBitmapSprite* Background = nullptr;
  VFrameSwitchSprite* UpArrow = nullptr;
  VFrameSwitchSprite* DownArrow = nullptr;
  std::array<std::array<VLabelSprite*, kColumns>, kRows> Labels{};
  VLabelSprite* GamesLabel = nullptr;
  std::unique_ptr<TAbstractAction> Running;
};

class VMatchPanel_Queueing : public VBusinessAbstractSprite {
 public:
  VMatchPanel_Queueing(VGameBase& game, int32_t x, int32_t y, int32_t width, int32_t height);
  // "[s_Match_QueueNum]" while stored: the bound (field 0) and the players already in (field 1).
  bool HandleBusiness(std::string_view name) override;

  VBmpNumberSprite* GetLeftNumber() const { return LeftNumber; }
  VBmpNumberSprite* GetRightNumber() const { return RightNumber; }

 private:
  VBmpNumberSprite* LeftNumber = nullptr;
  VBmpNumberSprite* RightNumber = nullptr;
};

// A heart picture with a prize number after it; tells its owner when its width changes.
class VHeartAndNumberSprite : public AbstractSprite {
 public:
  using WidthEvent = std::function<void(int32_t oldRight, int32_t newRight)>;

  explicit VHeartAndNumberSprite(VGameBase& game);

  int64_t GetValue() const { return Number->GetValue(); }
  void SetValue(int64_t value);
  // The right edge of heart and digits.
  int32_t ContentRight() const;
  void SetOnWidthChanged(WidthEvent e) { OnWidthChanged = std::move(e); }

  VBitmapSprite* GetHeart() const { return Heart; }
  VBmpNumberSprite* GetNumber() const { return Number; }

 private:
  VBitmapSprite* Heart = nullptr;
  VBmpNumberSprite* Number = nullptr;
  WidthEvent OnWidthChanged;
};

class VMatchPanel_Finish : public VBusinessAbstractSprite {
 public:
  VMatchPanel_Finish(VGameBase& game, int32_t x, int32_t y, int32_t width, int32_t height);
  // "[s_Match_Finish]" or "[s_Match_LastRank]" while stored: the rank and the hearts won.
  bool HandleBusiness(std::string_view name) override;

  VBmpNumberSprite* GetRankNumber() const { return RankNumber; }
  VHeartAndNumberSprite* GetHearts() const { return Hearts; }

 private:
  VBitmapSprite* Background = nullptr;
  VBmpNumberSprite* RankNumber = nullptr;
  VHeartAndNumberSprite* Hearts = nullptr;
};

class VZelvarLeagueNoticePanel : public VBusinessAbstractSprite {
 public:
  VZelvarLeagueNoticePanel(VGameBase& game, int32_t x, int32_t y, int32_t width, int32_t height);
  // "[s_Match_State]" shows field 1, "[s_Match_Begin]" and "[s_Match_QueueFail]" field 0.
  bool HandleBusiness(std::string_view name) override;
  // The server's text, shown literally in the notice colour, one paragraph per CR.
  void ShowText(const std::string& text);

  VMemoSprite* GetMemo() const { return Memo; }
  VBitmapSprite* GetBackground() const { return Background; }

 private:
  VBitmapSprite* Background = nullptr;
  VMemoSprite* Memo = nullptr;
};

class VChallengeMatchPanel : public VBusinessAbstractSprite {
 public:
  explicit VChallengeMatchPanel(VGameBase& game);
  // "Match" names only: chooses the sub-panel by the name and hands it the name.
  bool HandleBusiness(std::string_view name) override;

  VMatchPanel_Update* GetRankPanel() const { return RankPanel; }
  VMatchPanel_Queueing* GetQueuePanel() const { return QueuePanel; }
  VMatchPanel_Finish* GetResultPanel() const { return ResultPanel; }
  VZelvarLeagueNoticePanel* GetNoticePanel() const { return NoticePanel; }
  VBusinessAbstractSprite* GetShownPanel() const { return Shown; }

 private:
  VBitmapSprite* Background = nullptr;
  VMatchPanel_Update* RankPanel = nullptr;
  VMatchPanel_Queueing* QueuePanel = nullptr;
  VMatchPanel_Finish* ResultPanel = nullptr;
  VZelvarLeagueNoticePanel* NoticePanel = nullptr;
  VBusinessAbstractSprite* Shown = nullptr;
};

// The text of the games line: "今天完成<done>/<total>局".
std::string GamesDoneText(const std::string& done, const std::string& total);
