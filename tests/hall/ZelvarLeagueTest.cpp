// The league sprite and its panels on the kit's league list, with the business store filled
// by the test and a recording sound backend: tabs by the open kinds and the last choice, the
// begin banner over stepped frames, the state a second league sprite takes over, and what
// each challenge and area panel shows for good, short and malformed messages.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "hall/ZelvarLeagueSprite.h"
#include "model/SoundCfg.h"
#include "model/SoundManager.h"
#include "platform/TextCodec.h"
#include "protocol/ProtoDataContain.h"
#include "tests/hall/HallTestKit.h"
#include "tests/support/SoundFixtures.h"

namespace {

// Drives the league sprite as the hall does: a message is put into the shared message store,
// HandleBusiness is called with its name, and ticks let the resulting animations play. The open
// kinds, the view state and the stored messages are global and outlive a sprite, so the fixture
// resets them around each test. MakeLeague reuses the current game if there is one; a test that
// wants a fresh engine calls game.reset() first. Sounds go to a recorder, which Played reads and
// empties.
class ZelvarLeagueTest : public HallKitTest {
 protected:
  void SetUp() override {
    HallKitTest::SetUp();
    LoadSoundConfig();
    resetLeague();
  }
  void TearDown() override {
    // The game goes first, while the stores and the sound manager its sprites use still exist; the
    // reset after it then also clears whatever those sprites left in the shared state.
    game.reset();
    resetLeague();
    FreeSoundManager();
    FreeSoundConfig();
    HallKitTest::TearDown();
  }
  static void resetLeague() {
    GetZelvarLeagueViewState() = {};
    GetZelvarLeagueData().OpenAll();
    GetProtoDataContain().Clear();
  }

  // A league sprite in a fresh engine, its button at (100, 600).
  VZelvarLeagueSprite& MakeLeague() {
    VGameBase& g = game ? *game : LoadGame({"ZelvarLeague.xml"});
    // The engine owns the sprite. The plain pointer kept in the fixture is good only until the
    // next game.reset().
    league = g.GetEngine().AddSprite(std::make_unique<VZelvarLeagueSprite>(g, GetZelvarLeagueData()));
    league->SetPos(100, 600);
    return *league;
  }
  // Time is rounded up to whole steps: Tick(25) with the default step runs three ticks, 30 ms in
  // all.
  void Tick(int32_t ms, int32_t step = 10) {
    for (int32_t t = 0; t < ms; t += step) game->GetEngine().Tick(static_cast<uint32_t>(step));
  }
  void Click(int x, int y) {
    game->GetEngine().MouseDown(TMouseButton::mbLeft, 0, x, y);
    game->GetEngine().MouseUp(TMouseButton::mbLeft, 0, x, y);
  }
  // Stores a message as the server sends it: the name, then its fields.
  static void Store(const std::string& name, std::initializer_list<std::string> fields) {
    std::vector<std::string> lines{name};
    lines.insert(lines.end(), fields);
    GetProtoDataContain().PutLines(name, lines, 0);
  }
  // The sound names played since the last call.
  std::vector<std::string> Played() {
    std::vector<std::string> names;
    for (const SoundLog::Play& p : sounds.Log().Plays) {
      const size_t slash = p.Name.find_last_of("\\/");
      // Cuts the folder and the extension off, so a path ending in \MatchStart.wav becomes
      // MatchStart. A name without a slash is taken from its beginning.
      const std::string file = p.Name.substr(slash == std::string::npos ? 0 : slash + 1);
      names.push_back(file.substr(0, file.find('.')));
    }
    // Emptying the log makes each call report only what is new, and a bare call to Played() serves
    // to drop earlier sounds.
    sounds.Log().Plays.clear();
    return names;
  }

  // As a member it is in place before SetUp runs and stays until after TearDown has freed the
  // sound manager.
  RecordingSoundBackendScope sounds;
  VZelvarLeagueSprite* league = nullptr;
};

std::string caption(VLabelSprite* label) { return label->GetCaption(); }

TEST_F(ZelvarLeagueTest, TabsFollowTheOpenKindsAndTheLastChoice) {
  enum Selected { None, Challenge, Area };
  struct Case {
    bool Match, Region;
    const char* LastTab;
    bool PanelShown;
    Selected Tab;
    int32_t AreaTabX;
  };
  // The last choice counts only while its kind is open; otherwise the other open kind is selected.
  // The area tab sits at 108 beside the challenge tab and moves to 4 when it is alone. An X of -1
  // means the position is not checked.
  const Case cases[] = {
      {true, true, kLastChooseMatch, true, Challenge, 108},
      {true, true, kLastChooseAreaMatch, true, Area, 108},
      {true, false, kLastChooseAreaMatch, true, Challenge, -1},
      {false, true, kLastChooseMatch, true, Area, 4},
      {false, false, kLastChooseMatch, false, None, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Match) + std::to_string(c.Region) + c.LastTab);
    GetZelvarLeagueData().SetMatchOpen(c.Match);
    GetZelvarLeagueData().SetRegionMatchOpen(c.Region);
    GetZelvarLeagueViewState().LastTab = c.LastTab;
    // The old engine has to go, or MakeLeague would add a second league sprite to it. The view
    // state is set before this because the new sprite takes its tab from it.
    game.reset();
    VZelvarLeaguePanelSprite& panel = *MakeLeague().GetPanel();
    EXPECT_EQ(panel.GetVisible(), c.PanelShown);
    EXPECT_EQ(panel.GetChallengeTab()->GetVisible(), c.Match);
    EXPECT_EQ(panel.GetAreaTab()->GetVisible(), c.Region);
    EXPECT_EQ(panel.GetChallengeTab()->GetSelected(), c.Tab == Challenge);
    EXPECT_EQ(panel.GetAreaTab()->GetSelected(), c.Tab == Area);
    EXPECT_EQ(panel.GetChallengePanel()->GetVisible(), c.Tab == Challenge);
    EXPECT_EQ(panel.GetAreaPanel()->GetVisible(), c.Tab == Area);
    EXPECT_EQ(panel.GetChallengeTab()->GetStamp()->GetVisible(), c.Tab == Challenge);
    if (c.AreaTabX >= 0) {
      EXPECT_EQ(panel.GetAreaTab()->GetX(), c.AreaTabX);
    }
    // The challenge tab keeps its place even when it is hidden, unlike the area tab.
    EXPECT_EQ(panel.GetChallengeTab()->GetX(), 4);
    EXPECT_EQ(panel.GetActiveHandler() != nullptr, c.Tab != None);
  }

  // A click on a tab is the next scene's choice.
  GetZelvarLeagueData().OpenAll();
  game.reset();
  VZelvarLeagueSprite& l = MakeLeague();
  // The panel has to be open before the click, since a hidden tab would not receive it.
  l.TogglePanel();
  const TRect tab = l.GetPanel()->GetAreaTab()->GetAbsoluteRect();
  Click(tab.Left + 5, tab.Top + 5);
  EXPECT_EQ(GetZelvarLeagueViewState().LastTab, kLastChooseAreaMatch);
  EXPECT_TRUE(l.GetPanel()->GetAreaPanel()->GetVisible());
}

TEST_F(ZelvarLeagueTest, ButtonTogglesThePanelAndAnEmptyPartOfTheHostClosesIt) {
  VZelvarLeagueSprite& l = MakeLeague();
  int clicks = 0;
  l.SetOnLeagueClick([&](AbstractSprite* sender) {
    EXPECT_EQ(sender, l.GetEntryButton());
    ++clicks;
  });
  EXPECT_FALSE(l.GetPanelHost()->GetVisible());
  // The panel opens above the button, 6 px clear of it.
  EXPECT_EQ(l.GetPanel()->GetAbsoluteRect().Bottom, l.GetAbsoluteRect().Top - 6);
  const TRect button = l.GetEntryButton()->GetAbsoluteRect();
  Click(button.Left + 5, button.Top + 5);
  EXPECT_TRUE(l.GetPanelHost()->GetVisible());
  EXPECT_TRUE(GetZelvarLeagueViewState().PanelOpen);
  EXPECT_EQ(clicks, 1);
  const TRect panel = l.GetPanel()->GetAbsoluteRect();
  // This point is 40 pixels to the right of the panel but still on its host, which reaches beyond
  // the panel and catches clicks on empty space.
  Click(panel.Right + 40, panel.Top + 10);
  EXPECT_FALSE(l.GetPanelHost()->GetVisible());
  EXPECT_FALSE(GetZelvarLeagueViewState().PanelOpen);
  // The count is still one: closing through the host is not reported as a click on the league
  // button.
  EXPECT_EQ(clicks, 1);

  l.TogglePanel();
  const TRect close = l.GetPanel()->GetCloseButton()->GetAbsoluteRect();
  Click(close.Left + 3, close.Top + 3);
  EXPECT_FALSE(GetZelvarLeagueViewState().PanelOpen);

  // The controllers' refresh: no kind open hides an open host.
  l.TogglePanel();
  GetZelvarLeagueData().CloseAll();
  l.Update(GetZelvarLeagueData());
  EXPECT_FALSE(l.GetPanelHost()->GetVisible());
  GetZelvarLeagueData().SetMatchOpen(true);
  l.Update(GetZelvarLeagueData());
  // The host comes back without another toggle, so the panel's being open is remembered while no
  // kind is open.
  EXPECT_TRUE(l.GetPanelHost()->GetVisible());
}

TEST_F(ZelvarLeagueTest, MatchBeginClosesPulsesPlaysTheBannerAndOpensTheChallengeTab) {
  // The area tab is chosen beforehand so that the later switch to the challenge tab is a real
  // change.
  GetZelvarLeagueViewState().LastTab = kLastChooseAreaMatch;
  VZelvarLeagueSprite& l = MakeLeague();
  l.TogglePanel();
  ASSERT_TRUE(l.GetPanel()->GetAreaPanel()->GetVisible());
  Played();
  Store("[s_Match_Begin]", {Gbk("比赛开始")});
  EXPECT_TRUE(l.HandleBusiness("[s_Match_Begin]"));
  EXPECT_FALSE(l.GetPanelHost()->GetVisible());
  EXPECT_EQ(l.GetEntryButton()->GetPulse()->GetState(), VMotiveFrame::StatePlaying);
  EXPECT_FALSE(l.GetStartAnimation()->GetVisible());

  // The pulse (8 frames of 40 ms), then the sound and 32 banner frames of 33 ms.
  std::vector<int> frames;
  int32_t elapsed = 0;
  // The pulse lasts 8 * 40 = 320 ms. The limit of 1000 keeps a banner that never appears from
  // hanging the test.
  while (!l.GetStartAnimation()->GetVisible() && elapsed < 1000) {
    Tick(10);
    elapsed += 10;
  }
  EXPECT_EQ(Played(), std::vector<std::string>{"MatchStart"});
  while (l.GetStartAnimation()->GetVisible() && elapsed < 5000) {
    const int frame = l.GetStartAnimation()->GetFrameIndex();
    // A frame is noted only when it differs from the last one. The 3 ms steps are much shorter
    // than the 33 ms frames, so none can slip by unseen.
    if (frames.empty() || frames.back() != frame) frames.push_back(frame);
    Tick(3, 3);
    elapsed += 3;
  }
  std::vector<int> all{-1};  // shown a step before its first frame
  for (int i = 0; i < 32; ++i) all.push_back(i);
  EXPECT_EQ(frames, all);
  // The panel does not reopen on the very tick the banner ends; the 200 ms below give it time to
  // do so.
  EXPECT_FALSE(GetZelvarLeagueViewState().PanelOpen);
  Tick(200);
  EXPECT_TRUE(l.GetPanelHost()->GetVisible());
  EXPECT_TRUE(GetZelvarLeagueViewState().PanelOpen);
  EXPECT_TRUE(l.GetPanel()->GetChallengePanel()->GetVisible());
  EXPECT_TRUE(l.GetPanel()->GetChallengeTab()->GetSelected());
  EXPECT_EQ(GetZelvarLeagueViewState().LastTab, kLastChooseAreaMatch);  // not the player's choice

  // The finish plays its own banner and sound.
  Store("[s_Match_Finish]", {"2", "15"});
  l.HandleBusiness("[s_Match_Finish]");
  // Covers the 320 ms pulse and leaves the finish banner still running.
  Tick(400);
  EXPECT_EQ(Played(), std::vector<std::string>{"MatchEnd"});
  EXPECT_TRUE(l.GetFinishAnimation()->GetVisible());
}

TEST_F(ZelvarLeagueTest, ASecondLeagueSpriteTakesOverTheOpenPanelAndTheLastMessages) {
  {
    VZelvarLeagueSprite& l = MakeLeague();
    Store("[s_Match_QueueNum]", {"10", "3"});
    Store("[s_RegionMatch_Final_Rank]", {Gbk("春季赛"), "x", "4", "17"});
    EXPECT_TRUE(l.HandleBusiness("[s_Match_QueueNum]"));
    EXPECT_TRUE(l.HandleBusiness("[s_RegionMatch_Final_Rank]"));
    l.TogglePanel();
  }
  // Destroys the first sprite with its engine. What the second one shows can therefore come only
  // from the global view state and the stored messages.
  game.reset();
  VZelvarLeagueSprite& second = MakeLeague();
  EXPECT_TRUE(second.GetPanelHost()->GetVisible());
  VChallengeMatchPanel& challenge = *second.GetPanel()->GetChallengePanel();
  EXPECT_EQ(challenge.GetShownPanel(), challenge.GetQueuePanel());
  // Field 0 feeds the right number and field 1 the left, the reverse of what their order suggests.
  EXPECT_EQ(challenge.GetQueuePanel()->GetRightNumber()->GetValue(), 10);
  EXPECT_EQ(challenge.GetQueuePanel()->GetLeftNumber()->GetValue(), 3);
  VAreaMatchPanel_RankIndex& board = *second.GetPanel()->GetAreaPanel()->GetBoard();
  EXPECT_EQ(caption(board.GetMatchName()), Gbk("春季赛"));
  EXPECT_EQ(caption(board.GetPeriod()), Gbk("第 4 期"));
  EXPECT_EQ(board.GetRankNumber()->GetValue(), 17);
  // The last area message was a final rank, which carries no games count, so the line for it stays
  // hidden.
  EXPECT_FALSE(board.GetGames()->GetVisible());
}

TEST_F(ZelvarLeagueTest, RankBoardFillsAtOnceOrAnimatesARankChange) {
  VZelvarLeagueSprite& l = MakeLeague();
  VMatchPanel_Update& board = *l.GetPanel()->GetChallengePanel()->GetRankPanel();
  // Field 0 is the number of games to play and field 1 the own entry: rank, name, a value and
  // games done, parted by semicolons. The leaders follow. Rows 0 to 2 show the leaders and row 3
  // the own entry.
  Store("[s_Match_Update]", {"120", "5;me;300;7", "1;a;900;1", "2;b;800;1", "3;c;700;1"});
  EXPECT_TRUE(l.HandleBusiness("[s_Match_Update]"));
  EXPECT_TRUE(board.GetVisible());
  EXPECT_EQ(caption(board.GetLabel(0, 0)), "1");
  EXPECT_EQ(caption(board.GetLabel(0, 1)), "a");
  EXPECT_EQ(caption(board.GetLabel(2, 2)), "700");
  EXPECT_EQ(caption(board.GetLabel(3, 0)), "5");
  EXPECT_EQ(caption(board.GetLabel(3, 1)), "me");
  EXPECT_EQ(caption(board.GetGamesLabel()), Gbk("今天完成7/120局"));
  // With no earlier rank to compare there is nothing to animate, so the first message fills the
  // rows directly.
  EXPECT_EQ(board.GetRunningAction(), nullptr);
  EXPECT_TRUE(Played().empty());

  struct Case {
    const char* Own;
    const char* Sound;  // null: filled at once
    bool Up;
  };
  // Each case starts from the rank the one before it left: 5 to 3 is a rise, 3 to 5 a fall. A rank
  // that is not a number cannot be compared, so it is filled in at once without sound or arrow.
  const Case cases[] = {
      {"3;me;310;8", "MatchRankUp", true},
      {"5;me;290;9", "MatchRankDown", false},
      {"x;me;290;9", nullptr, false},
      {"y;me;280;10", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Own);
    // The glow is stopped first, so finding it playing below proves that this message started it.
    l.GetEntryButton()->GetGlow()->Stop();
    Store("[s_Match_Update]", {"120", c.Own});
    const std::string rank = std::string(c.Own).substr(0, 1);
    const bool handled = l.HandleBusiness("[s_Match_Update]");
    // Every change of the own rank makes the button glow.
    EXPECT_EQ(l.GetEntryButton()->GetGlow()->GetState(), VMotiveFrame::StatePlaying);
    if (c.Sound == nullptr) {
      EXPECT_TRUE(handled);
      EXPECT_EQ(caption(board.GetLabel(3, 0)), rank);
      EXPECT_FALSE(board.GetUpArrow()->GetVisible() || board.GetDownArrow()->GetVisible());
      continue;
    }
    EXPECT_TRUE(handled);  // the rows fill when the change has played
    EXPECT_EQ(board.GetUpArrow()->GetVisible(), c.Up);
    EXPECT_EQ(board.GetDownArrow()->GetVisible(), !c.Up);
    // While the change plays, the row still shows the old rank.
    EXPECT_NE(caption(board.GetLabel(3, 0)), rank);
    EXPECT_EQ(Played(), std::vector<std::string>{c.Sound});
    Tick(100);
    // The rank label grows beyond its usual size of 9 during the change and has to be back at
    // exactly 9 when it ends.
    EXPECT_GT(board.GetLabel(3, 0)->GetFontSize(), 9);
    Tick(1200);
    EXPECT_EQ(caption(board.GetLabel(3, 0)), rank);
    EXPECT_EQ(board.GetLabel(3, 0)->GetFontSize(), 9);
    // The games done are the part after the last semicolon, so the first case reads 8 of 120.
    EXPECT_EQ(caption(board.GetGamesLabel()), GamesDoneText(std::string(c.Own).substr(std::string(c.Own).rfind(';') + 1), "120"));
    EXPECT_FALSE(board.GetUpArrow()->GetVisible() || board.GetDownArrow()->GetVisible());
  }

  // An own entry of three parts is no entry: nothing changes, nothing plays.
  Store("[s_Match_Update]", {"130", "1;me;999"});
  EXPECT_FALSE(board.HandleBusiness("[s_Match_Update]"));
  // Both the rank and the count are those of the last good message; even the new total of 130 in
  // field 0 is not taken.
  EXPECT_EQ(caption(board.GetLabel(3, 0)), "y");
  EXPECT_EQ(caption(board.GetGamesLabel()), Gbk("今天完成10/120局"));
  Tick(100);
  EXPECT_TRUE(Played().empty());
}

TEST_F(ZelvarLeagueTest, ANewRankChangeCutsTheRunningOneAndKeepsItsOwnArrow) {
  VZelvarLeagueSprite& l = MakeLeague();
  VMatchPanel_Update& board = *l.GetPanel()->GetChallengePanel()->GetRankPanel();
  Store("[s_Match_Update]", {"20", "5;me;300;7"});
  l.HandleBusiness("[s_Match_Update]");
  Store("[s_Match_Update]", {"20", "3;me;310;8"});
  // The first message set the rank to 5 without animation, so this one starts a rise that is still
  // running when the next message arrives.
  l.HandleBusiness("[s_Match_Update]");
  Tick(100);
  ASSERT_TRUE(board.GetUpArrow()->GetVisible());
  // Drops the rise's sound, so that only the sound of the fall is left to compare.
  Played();
  // The cut chain owes its calls (the rows filled, the arrows hidden) before the new one
  // shows its arrow.
  Store("[s_Match_Update]", {"20", "7;me;290;9"});
  l.HandleBusiness("[s_Match_Update]");
  EXPECT_FALSE(board.GetUpArrow()->GetVisible());
  EXPECT_TRUE(board.GetDownArrow()->GetVisible());
  EXPECT_EQ(Played(), std::vector<std::string>{"MatchRankDown"});
  Tick(1200);
  EXPECT_EQ(caption(board.GetLabel(3, 0)), "7");
  EXPECT_EQ(board.GetLabel(3, 0)->GetFontSize(), 9);
  EXPECT_FALSE(board.GetDownArrow()->GetVisible());
}

TEST_F(ZelvarLeagueTest, ShortOrMalformedMessagesLeaveTheirPartsAndThrowNothing) {
  VZelvarLeagueSprite& l = MakeLeague();
  VChallengeMatchPanel& challenge = *l.GetPanel()->GetChallengePanel();
  VAreaMatchPanel_RankIndex& area = *l.GetPanel()->GetAreaPanel()->GetBoard();
  // Good messages come first, so that the checks at the end can tell a value that was kept from
  // one that was never set.
  Store("[s_Match_QueueNum]", {"10", "3"});
  Store("[s_Match_Finish]", {"4", "9"});
  Store("[s_RegionMatch_Curr_Rank]", {"name", "x", "2", "20", "6", "5"});
  for (const char* name : {"[s_Match_QueueNum]", "[s_Match_Finish]", "[s_RegionMatch_Curr_Rank]"})
    l.HandleBusiness(name);

  struct Case {
    std::string Name;
    std::vector<std::string> Fields;
  };
  // The cases cover absent fields, words in place of numbers, a digit followed by a letter, and a
  // rank of twenty digits, which is too large even for 64 bits.
  const std::vector<Case> cases = {
      {"[s_Match_Update]", {}},
      {"[s_Match_Update]", {"120"}},
      {"[s_Match_QueueNum]", {}},
      {"[s_Match_QueueNum]", {"ten", "3x"}},
      {"[s_Match_Finish]", {"first"}},
      {"[s_Match_LastRank]", {}},
      {"[s_Match_State]", {"only field 0"}},
      {"[s_Match_QueueFail]", {}},
      {"[s_RegionMatch_Curr_Rank]", {"new name"}},
      {"[s_RegionMatch_Final_Rank]", {"final", "x", "3", "99999999999999999999"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name + " with " + std::to_string(c.Fields.size()) + " fields");
    std::vector<std::string> lines{c.Name};
    lines.insert(lines.end(), c.Fields.begin(), c.Fields.end());
    // Store takes a braced list, which cannot be made from a vector, so the lines are put in
    // directly.
    GetProtoDataContain().PutLines(c.Name, lines, 0);
    EXPECT_NO_THROW(l.HandleBusiness(c.Name));
  }
  EXPECT_EQ(challenge.GetQueuePanel()->GetRightNumber()->GetValue(), 10);
  EXPECT_EQ(challenge.GetQueuePanel()->GetLeftNumber()->GetValue(), 3);
  EXPECT_EQ(challenge.GetResultPanel()->GetRankNumber()->GetValue(), 4);
  EXPECT_EQ(challenge.GetResultPanel()->GetHearts()->GetValue(), 9);
  EXPECT_EQ(caption(area.GetMatchName()), "final");
  EXPECT_EQ(caption(area.GetPeriod()), Gbk("第 3 期"));
  // Fields are taken one by one: the final message set the name and the period, but its oversized
  // rank was refused and the 6 from the first message remains.
  EXPECT_EQ(area.GetRankNumber()->GetValue(), 6);
  // The state message has its text in field 1, which the short one lacks, and the failure message
  // was empty, so no notice text was ever set.
  EXPECT_TRUE(MemoShownText(*challenge.GetNoticePanel()->GetMemo()).empty());
}

TEST_F(ZelvarLeagueTest, HeartsStayCentredAsTheirNumberGrows) {
  VZelvarLeagueSprite& l = MakeLeague();
  VMatchPanel_Finish& result = *l.GetPanel()->GetChallengePanel()->GetResultPanel();
  const int32_t width = result.GetWidth();
  for (const char* hearts : {"9", "10", "1000"}) {
    Store("[s_Match_Finish]", {"1", hearts});
    l.HandleBusiness("[s_Match_Finish]");
    VHeartAndNumberSprite& h = *result.GetHearts();
    // The content is 63 + 30 pixels plus 10 for each digit: 103 for 9, 113 for 10 and 133 for
    // 1000.
    const int32_t right = 63 + 30 + static_cast<int32_t>(std::string(hearts).size()) * 10;
    EXPECT_EQ(h.ContentRight(), right) << hearts;
    // Half of the added width goes to each side, so every further digit moves the sprite about 5
    // pixels to the left.
    EXPECT_EQ(h.GetX(), (width - 78 - right) / 2) << hearts;
  }
  EXPECT_EQ(result.GetRankNumber()->GetValue(), 1);
}

TEST_F(ZelvarLeagueTest, NoticeShowsServerTextLiterallyOneLinePerReturn) {
  VZelvarLeagueSprite& l = MakeLeague();
  VZelvarLeagueNoticePanel& notice = *l.GetPanel()->GetChallengePanel()->GetNoticePanel();
  // Holds what would be the memo's own markup for colour and anchor, and a format specifier. Text
  // from the server has to appear character for character, so neither may take effect.
  const std::string text = "{\\\\style=\\c$0000FF}%s{//}{\\\\anchor=x;file:///etc}";
  Store("[s_Match_QueueFail]", {text + "\r" + Gbk("第二行")});
  EXPECT_TRUE(l.HandleBusiness("[s_Match_QueueFail]"));
  EXPECT_TRUE(notice.GetVisible());
  // The return splits the text into two lines and is not itself shown, so the expected text simply
  // joins both halves.
  EXPECT_EQ(MemoShownText(*notice.GetMemo()), text + Gbk("第二行"));
  VDocument& doc = notice.GetMemo()->GetDocument();
  ASSERT_GE(doc.GetLineCount(), 2);
  EXPECT_EQ(doc.LineAt(0)->Sections.front()->Attribute->GetFont().GetColor(), 0xFFFFF000u);
  // The link target in the text has not become a link: the first section has no anchor, and the
  // colour checked above is not the one the markup names.
  EXPECT_TRUE(doc.LineAt(0)->Sections.front()->Attribute->GetAnchor().empty());
  const int32_t height = notice.GetMemo()->GetHeight();
  EXPECT_EQ(height, notice.GetMemo()->GetTextHeight());
  // The memo is as high as its text and is centred two pixels below the middle. With a background
  // of 100 and a text of 30 it would start at 50 + 2 - 15 = 37.
  EXPECT_EQ(notice.GetMemo()->GetY(), notice.GetBackground()->GetHeight() / 2 + 2 - height / 2);

  // Here the text is in field 1, not field 0 as in the failure message, and it replaces the
  // earlier notice completely.
  Store("[s_Match_State]", {"1", Gbk("等待开赛")});
  l.HandleBusiness("[s_Match_State]");
  EXPECT_EQ(MemoShownText(*notice.GetMemo()), Gbk("等待开赛"));
}

TEST_F(ZelvarLeagueTest, AreaFinalHidesTheGamesLineAndALaterCurrentShowsIt) {
  GetZelvarLeagueViewState().LastTab = kLastChooseAreaMatch;
  VZelvarLeagueSprite& l = MakeLeague();
  VAreaMatchPanel_RankIndex& board = *l.GetPanel()->GetAreaPanel()->GetBoard();
  // Fields 0 and 2 are the match's name and period, 3 the games to play, 4 the rank and 5 the
  // games done, which gives 5/20.
  Store("[s_RegionMatch_Curr_Rank]", {Gbk("夏季赛"), "x", "3", "20", "12", "5"});
  EXPECT_TRUE(l.HandleBusiness("[s_RegionMatch_Curr_Rank]"));
  EXPECT_EQ(caption(board.GetGames()), Gbk("今天完成5/20局"));
  EXPECT_TRUE(board.GetGames()->GetVisible());
  EXPECT_EQ(board.GetRankNumber()->GetValue(), 12);
  // In the final message field 3 is the rank, where the current message has the number of games.
  // Reading one by the other's layout would show a wrong rank.
  Store("[s_RegionMatch_Final_Rank]", {Gbk("夏季赛"), "x", "3", "8"});
  EXPECT_TRUE(l.HandleBusiness("[s_RegionMatch_Final_Rank]"));
  EXPECT_FALSE(board.GetGames()->GetVisible());
  EXPECT_EQ(board.GetRankNumber()->GetValue(), 8);
  // A current message after a final one has to bring the games line back, or it would stay hidden
  // for the whole next period.
  Store("[s_RegionMatch_Curr_Rank]", {Gbk("秋季赛"), "x", "4", "20", "2", "6"});
  EXPECT_TRUE(l.HandleBusiness("[s_RegionMatch_Curr_Rank]"));
  EXPECT_TRUE(board.GetGames()->GetVisible());
  EXPECT_EQ(caption(board.GetPeriod()), Gbk("第 4 期"));
  // A message that belongs to no league panel is reported as not handled.
  EXPECT_FALSE(l.HandleBusiness("[s_Player_Money]"));
}

}  // namespace
