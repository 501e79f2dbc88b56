/*
 * Checks the widgets of the opening phase and the form that creates them, on a loaded game with
 * real clips and surfaces. OpeningPanelsTest loads the picture lists, hands sprites to the engine
 * and clicks them through its hit test; the fixtures for bubbles, the points panel and the form
 * build on it. Tests set a value, let time pass with Run and then read positions, visibility,
 * alpha or recorded callbacks. Animations move only while Run is called, so the checks made
 * between two calls depend on the milliseconds added up so far.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sprites/ActionHelper.h"
#include "sprites/MotiveFrame.h"
#include "table/ButterFly.h"
#include "table/HandCard.h"
#include "table/JiaoFenSprite.h"
#include "table/MianBan.h"
#include "table/PaiRoomForm.h"
#include "model/InRoomType.h"
#include "table/PopupOperateSprite.h"
#include "tests/table/TableTestKit.h"
#include "widgets/ControlSprite.h"

namespace {

// The kit's own lists come first and the five for the opening widgets are added to them, so the
// helpers of the base fixture still find their pictures.
std::vector<std::string> openingLists() {
  std::vector<std::string> lists = TableKitLists();
  for (const char* list : {"pic\\PaiRoom\\JiaoFenKuang\\JiaoFenKuang.xml", "pic\\PaiRoom\\JiaoZhuKuang\\JiaoZhuKuang.xml",
                           "pic\\PaiRoom\\Popup\\Popup.xml", "pic\\PaiRoom\\JiaoFenMianBan\\JiaoFenMianBan.xml",
                           "pic\\PaiRoom\\DeFenMianBan\\DeFenMianBan.xml"})
    lists.emplace_back(list);
  return lists;
}

class OpeningPanelsTest : public TableKitTest {
 protected:
  // The base SetUp has to run before LoadGame, which is given the longer list here.
  void SetUp() override {
    TableKitTest::SetUp();
    LoadGame(openingLists());
  }

  // Ownership passes to the engine, and the caller gets a reference that is good until the sprite
  // is killed or the engine goes.
  template <typename T>
  T& Add(std::unique_ptr<T> sprite) {
    return *game->GetEngine().AddSprite(std::move(sprite));
  }

  // A press and release at the centre of the sprite, through the engine's hit test.
  void ClickAt(AbstractSprite* sprite) {
    // The engine decides who receives the click, so a sprite that is disabled or covered by an
    // enabled one does not get it just because it was named here.
    const TRect r = sprite->GetAbsoluteRect();
    const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    game->GetEngine().MouseMove(0, x, y);
    game->GetEngine().MouseDown(TMouseButton::mbLeft, 0, x, y);
    game->GetEngine().MouseUp(TMouseButton::mbLeft, 0, x, y);
  }
};

// ---- Bid and trump boxes -------------------------------------------------------------

TEST_F(OpeningPanelsTest, HighestBidDisablesTheButtonsAboveIt) {
  // Button i stands for 120 - 5 * i points. A limit of 60 disables buttons 0 to 11, that is 120
  // down to 65, and leaves button 12 usable. The result is held between 0 and 25: a limit of -100
  // disables the full set and 200 disables none. INT32_MIN is in the table because subtracting it
  // from 120 does not fit an int32_t.
  struct Case {
    int32_t highest;
    int32_t disabled;  // buttons 0 .. disabled - 1
  } cases[] = {{115, 1}, {60, 12}, {62, 11}, {-5, 25}, {-100, 25}, {120, 0}, {200, 0}, {INT32_MIN, 25}};
  for (const Case& c : cases) {
    // Limits add up on a box, as the end of the loop shows, so each case needs a new one.
    VJiaoFenSprite& box = Add(std::make_unique<VJiaoFenSprite>(*game));
    box.SetMaxBid(c.highest);
    for (int32_t i = 0; i < VJiaoFenSprite::kBidButtons; ++i) {
      VButtonSprite* button = box.GetBidButton(i);
      EXPECT_EQ(button->GetEnabled(), i >= c.disabled) << c.highest << " button " << i;
      // The enabled flag and the drawn state are checked separately, since a button could refuse
      // clicks and still look usable.
      EXPECT_EQ(button->GetState() == bsDisabled, i < c.disabled) << c.highest << " button " << i;
    }
    // A later, higher limit enables nothing again.
    box.SetMaxBid(120);
    for (int32_t i = 0; i < c.disabled; ++i) EXPECT_FALSE(box.GetBidButton(i)->GetEnabled());
    // Removes the box before the next case puts another in the same place.
    box.Kill();
  }
}

// Button 0 is hidden, which leaves 24 buttons for the grid. Button i sits in column (i - 1) % 6
// and row (i - 1) / 6, 44 pixels apart across and 45 down: button 7 starts the second row at 112 +
// 45 = 157.
TEST_F(OpeningPanelsTest, BidButtonsSitInFourRowsOfSixUnderTheCover) {
  VJiaoFenSprite& box = Add(std::make_unique<VJiaoFenSprite>(*game));
  EXPECT_FALSE(box.GetBidButton(0)->GetVisible());
  EXPECT_EQ(box.GetBidButton(1)->GetBoundsRect().Left, 98);
  EXPECT_EQ(box.GetBidButton(6)->GetBoundsRect().Left, 98 + 5 * 44);
  EXPECT_EQ(box.GetBidButton(7)->GetBoundsRect().Top, 112 + 45);
  EXPECT_EQ(box.GetBidButton(24)->GetBoundsRect().Top, 112 + 3 * 45);
  // A button's first frame is its own number, and its further frames lie 25 apart, one full set of
  // buttons.
  EXPECT_EQ(box.GetBidButton(24)->GetFrameIndex(), 24);
  EXPECT_EQ(box.GetBidButton(3)->GetFrameStep(), 25);
  // A disabled cover lets clicks through to the buttons it is drawn over; the next test relies on
  // that.
  EXPECT_FALSE(box.GetCover()->GetEnabled());
  EXPECT_EQ(box.GetTitle()->GetState(), VMotiveFrame::StatePlaying);
}

TEST_F(OpeningPanelsTest, ClicksReportPointsOnceThroughTheCover) {
  VJiaoFenSprite& box = Add(std::make_unique<VJiaoFenSprite>(*game));
  std::vector<int32_t> bids;
  // Without a handler nothing fires and nothing is latched.
  ClickAt(box.GetBidButton(1));
  // A click with no handler must not use up the one report, or the first real ask would be dead.
  EXPECT_FALSE(box.HasReported());

  box.SetOnBid([&](int32_t points) { bids.push_back(points); });
  // The cover lies over the button: the click reaches the button under it.
  const TRect under = box.GetBidButton(1)->GetAbsoluteRect();
  // Makes sure the button really lies under the cover, otherwise the click below would prove
  // nothing.
  ASSERT_TRUE(box.GetCover()->GetAbsoluteRect().Contains(TPoint{under.Left + 1, under.Top + 1}));
  ClickAt(box.GetBidButton(1));
  // A double click sends once.
  ClickAt(box.GetBidButton(1));
  // The latch belongs to the whole box: after a bid, the pass button is silent too.
  ClickAt(box.GetPassButton());
  EXPECT_EQ(bids, (std::vector<int32_t>{115}));

  // A new ask re-arms the box.
  box.SetOnBid([&](int32_t points) { bids.push_back(points); });
  // Passing reports -5, which keeps it apart from button 24, a real bid of 120 - 5 * 24 = 0.
  ClickAt(box.GetPassButton());
  box.SetOnBid([&](int32_t points) { bids.push_back(points); });
  ClickAt(box.GetBidButton(24));
  EXPECT_EQ(bids, (std::vector<int32_t>{115, -5, 0}));
}

TEST_F(OpeningPanelsTest, MustBidDisablesThePass) {
  VJiaoFenSprite& box = Add(std::make_unique<VJiaoFenSprite>(*game));
  std::vector<int32_t> bids;
  box.SetOnBid([&](int32_t points) { bids.push_back(points); });
  box.SetMustBid(true);
  EXPECT_EQ(box.GetPassButton()->GetState(), bsDisabled);
  // Neither this click nor the one on button 5 may report or latch, so button 12 can still send
  // its 60 afterwards.
  ClickAt(box.GetPassButton());
  box.SetMaxBid(60);
  ClickAt(box.GetBidButton(5));  // 95: above the limit
  EXPECT_TRUE(bids.empty());
  ClickAt(box.GetBidButton(12));  // 60
  EXPECT_EQ(bids, (std::vector<int32_t>{60}));
  box.SetMustBid(false);
  // Lifting the duty to bid enables the pass again, even after the box has reported.
  EXPECT_TRUE(box.GetPassButton()->GetEnabled());
}

TEST_F(OpeningPanelsTest, TrumpBoxReportsSuitsFourToOneOncePerHook) {
  VJiaoZhuSprite& box = Add(std::make_unique<VJiaoZhuSprite>(*game));
  std::vector<int> suits;
  // Comes before the first handler is set and must leave no trace in the list.
  ClickAt(box.GetSuitButton(0));
  for (int32_t i = 0; i < 4; ++i) {
    // Setting the handler again re-arms the box, so the first click of each round reports and the
    // second is swallowed. Button i stands for suit 4 - i.
    box.SetOnTrump([&](uint8_t suit) { suits.push_back(suit); });
    ClickAt(box.GetSuitButton(i));
    ClickAt(box.GetSuitButton(i));
  }
  EXPECT_EQ(suits, (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(box.GetSuitButton(2)->GetBoundsRect().Left, 164);
  EXPECT_EQ(box.GetSuitButton(3)->GetBoundsRect().Top, 136);
  EXPECT_FALSE(box.GetCover()->GetEnabled());
}

// ---- Bubbles ---------------------------------------------------------------------------

struct BubbleTrace {
  // Milliseconds since the chain was started; -1 means that it did not happen within the traced
  // time.
  int shownAt = -1, hiddenAt = -1, doneAt = -1;
};

class PopupTest : public OpeningPanelsTest {
 protected:
  // The last three constructor arguments are the times for growing, staying and shrinking: 150 +
  // 1000 + 150 gives the 1300 of TotalTime.
  VPopupOperateSprite& MakeBubble() {
    auto bubble = std::make_unique<VPopupOperateSprite>(game->GetSurfaces().GetSurface("BottomPaoBg", 1, 1, true), 68,
                                                        173, 150, 1000, 150);
    bubble->SetPos(500, 525);
    return Add(std::move(bubble));
  }

  // Steps through time one millisecond at a time and notes the first moment of each change. The
  // chain stays with the caller, but its completion writes to a local flag, so total must be long
  // enough for the chain to finish inside this call.
  BubbleTrace Trace(VPopupOperateSprite& bubble, std::unique_ptr<TAbstractAction>& chain, int total) {
    BubbleTrace trace;
    bool done = false;
    chain->AddCompletion(TAbstractFunctor::Create([&done] { done = true; }));
    chain->Invoke();
    for (int t = 1; t <= total; ++t) {
      Run(1, 1);
      if (trace.shownAt < 0 && bubble.GetVisible()) trace.shownAt = t;
      // The bubble is invisible to begin with, so hiding counts only once it has been seen.
      if (trace.shownAt >= 0 && trace.hiddenAt < 0 && !bubble.GetVisible()) trace.hiddenAt = t;
      if (trace.doneAt < 0 && done) trace.doneAt = t;
    }
    return trace;
  }
};

TEST_F(PopupTest, BackgroundAloneGrowsOutAndHidesAfterItsTotalTime) {
  VPopupOperateSprite& bubble = MakeBubble();
  EXPECT_FALSE(bubble.GetVisible());
  EXPECT_EQ(bubble.TotalTime(), 1300);
  std::unique_ptr<TAbstractAction> chain = bubble.BuildShowAction();
  chain->Invoke();
  // Item 0 is the background; added pictures follow from 1.
  AbstractSprite* background = bubble.GetItem(0);
  Run(1, 1);
  // The bubble is not shown until the second millisecond, the same 2 that the traces below find.
  EXPECT_FALSE(bubble.GetVisible());
  Run(1, 1);
  EXPECT_TRUE(bubble.GetVisible());
  // Mid-growth the background is smaller than the picture and left of its place.
  Run(73, 1);
  // 75 ms have passed, half of the 150 the growth takes.
  EXPECT_GT(background->GetWidth(), 0);
  EXPECT_LT(background->GetWidth(), bubble.GetBackgroundRect().Right);
  Run(100, 1);
  // At 175 ms the growth is over and the background has its full size and final place.
  EXPECT_EQ(background->GetBoundsRect(), bubble.GetItemRect(0));
  // Drops the chain while the bubble is still up, long before its 1300 ms are over.
  chain.reset();
}

TEST_F(PopupTest, TimesOfShowingHidingAndTheChainsEnd) {
  VPopupOperateSprite& bubble = MakeBubble();
  bubble.AddPicture(game->GetSurfaces().GetSurface("PopupBuJiao", 1, 1, true), 21, 45);
  // The chain is built for the items present now, the background and one picture; item 2, added
  // next, is not animated.
  std::unique_ptr<TAbstractAction> chain = bubble.BuildShowAction();
  // Added after the build: it stays where it was put.
  AbstractSprite* late = bubble.AddPicture(game->GetSurfaces().GetSurface("PopupBuJiao", 1, 1, true), 10, 10);
  const BubbleTrace trace = Trace(bubble, chain, 1400);
  EXPECT_EQ(trace.shownAt, 2);
  // Hiding and the chain's completion fall on the same millisecond, so whatever waits for the
  // chain starts with the bubble gone.
  EXPECT_EQ(trace.hiddenAt, 1300);
  EXPECT_EQ(trace.doneAt, 1300);
  EXPECT_EQ(late->GetBoundsRect(), bubble.GetItemRect(2));
  // Items shrank back into the pop-out point.
  EXPECT_EQ(bubble.GetItem(1)->GetBoundsRect(), bubble.GetOriginRect());
}

TEST_F(PopupTest, StayUpShowStaysOpen) {
  VPopupOperateSprite& bubble = MakeBubble();
  bubble.AddPicture(game->GetSurfaces().GetSurface("PopupBuJiao", 1, 1, true), 21, 45);
  std::unique_ptr<TAbstractAction> chain = bubble.BuildShowStayAction();
  // Tracing runs well past 1300 ms, so a bubble that still closed on the normal schedule would be
  // caught.
  const BubbleTrace trace = Trace(bubble, chain, 2000);
  EXPECT_EQ(trace.shownAt, 2);
  EXPECT_EQ(trace.hiddenAt, -1);
  // The chain ends once the growth is done. Nothing in it waits for the bubble to close.
  EXPECT_EQ(trace.doneAt, 150);
  EXPECT_EQ(bubble.GetItem(1)->GetBoundsRect(), bubble.GetItemRect(1));
}

// ---- Banner -----------------------------------------------------------------------------

TEST_F(OpeningPanelsTest, BannerShowsOneTitlePerPhase) {
  VButterFly& banner = Add(std::make_unique<VButterFly>(*game));
  EXPECT_EQ(banner.GetBoundsRect().Left, 406);
  // One banner goes through the phases in turn, so each step also proves that the earlier title
  // was hidden. Phases 3 and 255 have no title and leave the banner without one.
  for (uint8_t phase : {0, 1, 2, 3, 255}) {
    banner.SetPhase(phase);
    EXPECT_EQ(banner.GetBidTitle()->GetVisible(), phase == 0) << int(phase);
    EXPECT_EQ(banner.GetTrumpTitle()->GetVisible(), phase == 1) << int(phase);
    EXPECT_EQ(banner.GetBuryTitle()->GetVisible(), phase == 2) << int(phase);
  }
  EXPECT_EQ(banner.GetBuryTitle()->GetY(), -5);
}

// ---- Bid information panel ---------------------------------------------------------------

TEST_F(OpeningPanelsTest, BidPanelMultipleAndSuitStrips) {
  VJiaoFenMianBan& panel = Add(std::make_unique<VJiaoFenMianBan>(*game));
  struct Case {
    int32_t kind, frame;
  } kinds[] = {{1, -1}, {2, 0}, {3, 1}, {4, 2}, {5, -1}, {-3, -1}};
  // Kinds 2 to 4 map to frames kind - 2; a kind outside that range gives frame -1, no picture.
  for (const Case& c : kinds) {
    panel.SetMultipleKind(c.kind);
    EXPECT_EQ(panel.GetMultipleSign()->GetFrameIndex(), c.frame) << c.kind;
  }
  // Choosing the kind does not show the sign; that takes ShowMultiple.
  EXPECT_FALSE(panel.GetMultipleSign()->GetVisible());
  panel.ShowMultiple();
  EXPECT_TRUE(panel.GetMultipleSign()->GetVisible());

  VBitmapClipList& clips = game->GetClips();
  // Spades is the strip a new panel starts with, before a suit has been set.
  EXPECT_EQ(panel.GetTrumpStrip()->GetClip(), clips.GetClip("SpadeMotive"));
  panel.SetTrumpSuit(1);
  EXPECT_EQ(panel.GetTrumpStrip()->GetClip(), clips.GetClip("DiamondsMotive"));
  // 0 and values outside the four suits keep the shown strip.
  for (uint8_t suit : {0, 5, 200}) {
    panel.SetTrumpSuit(suit);
    EXPECT_EQ(panel.GetTrumpStrip()->GetClip(), clips.GetClip("DiamondsMotive")) << int(suit);
  }
  panel.SetTrumpSuit(3);
  EXPECT_EQ(panel.GetTrumpStrip()->GetClip(), clips.GetClip("HeartsMotive"));

  // Not playing: stopping changes nothing; playing: it rests on its last frame.
  panel.StopTrumpAtLast();
  // The strip has not been started yet, so it stays stopped and does not jump to its end.
  EXPECT_EQ(panel.GetTrumpStrip()->GetState(), VMotiveFrame::StateStopped);
  panel.PlayTrump();
  Run(120);
  panel.StopTrumpAtLast();
  // Stopping part way pauses the strip, which keeps it on the last frame instead of going back to
  // the start.
  EXPECT_EQ(panel.GetTrumpStrip()->GetState(), VMotiveFrame::StatePaused);
  EXPECT_EQ(panel.GetTrumpStrip()->GetCurrentFrame(), panel.GetTrumpStrip()->FrameCount() - 1);
  EXPECT_EQ(panel.GetTrumpRect(), panel.GetTrumpStrip()->GetAbsoluteRect());
}

TEST_F(OpeningPanelsTest, BidRevealShowsTheNumberAndLastsNineHundredMs) {
  VJiaoFenMianBan& panel = Add(std::make_unique<VJiaoFenMianBan>(*game));
  panel.SetBid(85);
  EXPECT_EQ(panel.GetBidLight()->GetValue(), 85);
  std::unique_ptr<TAbstractAction> chain = panel.BuildBidShowAction();
  bool done = false;
  chain->AddCompletion(TAbstractFunctor::Create([&done] { done = true; }));
  chain->Invoke();
  // Starting the chain changes nothing at once; the number appears during the first 10 ms.
  EXPECT_FALSE(panel.GetBidNumber()->GetVisible());
  Run(10);
  EXPECT_TRUE(panel.GetBidNumber()->GetVisible());
  Run(140);  // 150: the light fading in
  EXPECT_GT(panel.GetBidLight()->GetNumberAlpha(), 0);
  Run(740);
  // 890 ms have passed here and 910 after the next Run, which brackets the 900 of the full reveal.
  EXPECT_FALSE(done);
  Run(20);
  EXPECT_TRUE(done);
  // The word stays fully visible at the end while the light has faded out again.
  EXPECT_EQ(panel.GetBidWord()->GetBitmapAlpha(), 255);
  EXPECT_EQ(panel.GetBidLight()->GetNumberAlpha(), 0);
}

// ---- Points-won panel -----------------------------------------------------------------------

class PointsPanelTest : public OpeningPanelsTest {
 protected:
  // The name arrives as a string_view and is copied into the list, so it can be compared after the
  // call that made the sound is over.
  VDeFenMianBan& MakePanel() {
    VDeFenMianBan& panel = Add(std::make_unique<VDeFenMianBan>(*game));
    panel.SetOnSound([this](std::string_view name) { sounds.emplace_back(name); });
    return panel;
  }
  VBitmapClip* Clip(const char* name) { return game->GetClips().GetClip(name); }
  std::vector<std::string> sounds;
};

TEST_F(PointsPanelTest, RollOnlyWhenThePointsRise) {
  VDeFenMianBan& panel = MakePanel();
  panel.SetPoints(20, 3);
  // The roll is started by SetPoints itself. GetPoints gives the new total at once, while the
  // visible number keeps the old value until the roll ends.
  ASSERT_NE(panel.GetRunningChain(), nullptr);
  EXPECT_EQ(panel.GetPoints(), 20);
  EXPECT_EQ(panel.GetNumber()->GetValue(), 0);  // still rolling
  Run(30);
  // Going from a new panel to kind 3 counts as a level rise, and its sound is heard in place of
  // the add sound.
  EXPECT_EQ(sounds, (std::vector<std::string>{"ScoreYiJi"}));
  EXPECT_GT(panel.GetNumber()->GetY(), 40);  // moving down
  Run(600);
  EXPECT_EQ(panel.GetNumber()->GetValue(), 20);
  EXPECT_EQ(panel.GetNumber()->GetY(), 40);
  EXPECT_EQ(panel.GetNumber()->GetNumberAlpha(), 255);

  // Same points: no roll, no sound.
  sounds.clear();
  panel.SetPoints(20, 3);
  Run(600);
  EXPECT_TRUE(sounds.empty());
  // Fewer points: at once.
  panel.SetPoints(5, 3);
  // A fall is shown without any Run in between, so no roll is involved.
  EXPECT_EQ(panel.GetNumber()->GetValue(), 5);
  EXPECT_TRUE(sounds.empty());
  // More points without a level change: the add sound.
  panel.SetPoints(15, 3);
  Run(30);
  EXPECT_EQ(sounds, (std::vector<std::string>{"AddScore"}));
}

TEST_F(PointsPanelTest, KindsPickTheirPictures) {
  VDeFenMianBan& panel = MakePanel();
  // With animation off the pictures and the number change inside SetPoints, which is why the loop
  // needs no Run.
  panel.SetAnimated(false);
  struct Case {
    uint8_t kind;
    const char* background;
    int32_t x, y;
    const char* digits;
    const char* motive;
  } cases[] = {{4, "DeFenMianBanBg2", 13, -66, "DeFenNum2", "DeMotive2"},
               {3, "DeFenMianBanBg1", 0, 0, "DeFenNum1", "DeMotive1"},
               {5, "DeFenMianBanBg3", 0, -85, "DeFenNum3", "DeMotive2"},
               {6, "DeFenMianBanBg1", 0, 0, "DeFenNum1", "DeMotive1"}};
  int32_t points = 10;
  for (const Case& c : cases) {
    // The points rise by 10 in each case, so a roll and sounds would be due if animation were on.
    // Kind 6 uses the same pictures as kind 3, and kinds 4 and 5 share a motive.
    panel.SetPoints(points += 10, c.kind);
    EXPECT_EQ(panel.GetBackgroundStrip()->GetClip(), Clip(c.background)) << int(c.kind);
    EXPECT_EQ(panel.GetBackgroundStrip()->GetX(), c.x) << int(c.kind);
    EXPECT_EQ(panel.GetBackgroundStrip()->GetY(), c.y) << int(c.kind);
    EXPECT_EQ(panel.GetNumber()->GetClip(), Clip(c.digits)) << int(c.kind);
    EXPECT_EQ(panel.GetMotiveStrip()->GetClip(), Clip(c.motive)) << int(c.kind);
    EXPECT_EQ(panel.GetNumber()->GetValue(), points);
  }
  // Without animation nothing sounds, level or not.
  EXPECT_TRUE(sounds.empty());
}

TEST_F(PointsPanelTest, LevelSoundOnlyWhenTheKindRises) {
  VDeFenMianBan& panel = MakePanel();
  panel.SetPoints(30, 4);
  Run(20);
  EXPECT_EQ(sounds, (std::vector<std::string>{"ScoreErJi"}));
  // Lets the level animation finish, so that the sounds noted next belong to the next update.
  Run(1000);
  sounds.clear();
  // 4 -> 3: no level animation, the first background at once.
  panel.SetPoints(40, 3);
  Run(20);
  EXPECT_EQ(sounds, (std::vector<std::string>{"AddScore"}));
  sounds.clear();
  // Kind 6 is the larger number but shows the first background like kind 3, so it is no rise and
  // just the add sound is played.
  panel.SetPoints(50, 6);
  Run(20);
  EXPECT_EQ(sounds, (std::vector<std::string>{"AddScore"}));
}

TEST_F(PointsPanelTest, SecondUpdateMidRollSettlesTheFirst) {
  VDeFenMianBan& panel = MakePanel();
  panel.SetPoints(20, 3);
  Run(50);
  panel.SetPoints(35, 3);
  // The first roll ended with its number settled; the second rolls from it.
  EXPECT_EQ(panel.GetNumber()->GetValue(), 20);
  // The number is fully opaque again although its roll was cut off after 50 ms.
  EXPECT_EQ(panel.GetNumber()->GetNumberAlpha(), 255);
  Run(700);
  EXPECT_EQ(panel.GetNumber()->GetValue(), 35);
  // A roll uses two number sprites; the incoming one has to be invisible again once the value has
  // been taken over.
  EXPECT_EQ(panel.GetNextNumber()->GetNumberAlpha(), 0);
}

TEST_F(PointsPanelTest, ThirteenPointCardsFillTwoRows) {
  VDeFenMianBan& panel = MakePanel();
  // Parentheses mean count and value here: five cards of number 5, then eight of number 10.
  TCardNoArray first(5, 5), rest(8, 10);
  panel.SetPointCards(first);
  EXPECT_EQ(panel.GetFirstRow()->GetY(), 110);
  // Read before any time has passed, this is the resting height inside the row that the later
  // checks compare with.
  const int32_t restY = panel.GetFirstRow()->GetCard(0)->GetY();
  Run(100);
  EXPECT_GT(panel.GetFirstRow()->GetCard(4)->GetY(), restY);  // bouncing
  Run(400);
  EXPECT_EQ(panel.GetFirstRow()->GetCard(4)->GetY(), restY);
  panel.SetPointCards(rest);
  // The second call adds to the first: 5 + 8 = 13 cards, of which twelve fit in the first row and
  // one goes to the second.
  EXPECT_EQ(panel.GetFirstRow()->CardCount(), 12);
  EXPECT_EQ(panel.GetSecondRow()->CardCount(), 1);
  // The first row moves up from 110 to make room. Card heights are relative to their row, so restY
  // still holds after the move.
  EXPECT_EQ(panel.GetFirstRow()->GetY(), 95);
  EXPECT_EQ(panel.GetSecondRow()->GetX(), 225);
  EXPECT_EQ(panel.GetSecondRow()->GetY(), 125);
  // The cards of the first call do not bounce again.
  Run(100);
  EXPECT_EQ(panel.GetFirstRow()->GetCard(0)->GetY(), restY);
}

TEST_F(PointsPanelTest, NoBounceWithAnimationOff) {
  VDeFenMianBan& panel = MakePanel();
  panel.SetAnimated(false);
  panel.SetPointCards(TCardNoArray(3, 10));
  const int32_t y = panel.GetFirstRow()->GetCard(2)->GetY();
  // Samples 400 ms in steps of 10. In the animated test a card is off its resting height at 100
  // ms, so a bounce would be seen here.
  for (int t = 0; t < 40; ++t) {
    Run(10);
    EXPECT_EQ(panel.GetFirstRow()->GetCard(2)->GetY(), y);
  }
}

// ---- Bottom factor ---------------------------------------------------------------------------

TEST_F(OpeningPanelsTest, BottomFactorShowsAboveOneAndBlinks) {
  VKouDiSprite& sign = Add(std::make_unique<VKouDiSprite>(*game));
  // A factor of 1 changes nothing in the score, so the sign stays empty.
  sign.SetFactor(1);
  EXPECT_FALSE(sign.GetFirstNumber()->GetVisible());
  EXPECT_FALSE(sign.GetSecondSignCell()->GetVisible());
  sign.SetFactor(2);
  // The list type is written out to give the different sprite pointers one common type to loop
  // over.
  for (AbstractSprite* s : std::initializer_list<AbstractSprite*>{sign.GetFirstNumber(), sign.GetSecondNumber(),
                                                                  sign.GetFirstSignCell(), sign.GetSecondSignCell()})
    EXPECT_TRUE(s->GetVisible());
  EXPECT_EQ(sign.GetSecondNumber()->GetValue(), 2);
  EXPECT_EQ(sign.GetFirstSignCell()->GetY(), 3);

  sign.Flash();
  // Collects the visibility states met while blinking; a size of 2 means that the sign was seen
  // both on and off.
  std::set<bool> seen;
  for (int t = 0; t < 5000; t += 10) {
    Run(10);
    seen.insert(sign.GetSecondSign()->GetVisible());
  }
  EXPECT_EQ(seen.size(), 2u);
  Run(500);
  // However many times it blinked, the sign must come to rest visible.
  EXPECT_TRUE(sign.GetSecondSign()->GetVisible());
}

// ---- The screen's getters ------------------------------------------------------------------

class OpeningFormTest : public OpeningPanelsTest {
 protected:
  // The player's name is set before the form is built from the data.
  TPaiRoomForm& MakeForm() {
    data.SetMyName("me");
    return Add(std::make_unique<TPaiRoomForm>(*game, data, &random));
  }
  TPaiShiData data;
  // A fixed seed makes whatever the form draws from it repeat from run to run.
  TRandomGenerator random{7};
};

TEST_F(OpeningFormTest, SeatSpritesFollowTheSeatTable) {
  TPaiRoomForm& form = MakeForm();
  // The caller owns the bubble, while the form remembers it and returns the same sprite from
  // GetPopupB.
  std::unique_ptr<VPopupOperateSprite> bubble = form.CreatePopupB(1);
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->GetX(), 700);
  // Left equals right and top equals bottom: the bubble grows out of a single point.
  EXPECT_EQ(bubble->GetOriginRect(), (TRect{138, 173, 138, 173}));
  EXPECT_EQ(form.GetPopupB(), bubble.get());
  EXPECT_EQ(bubble->TotalTime(), 1300);
  std::unique_ptr<VBmpNumberSprite> bid = form.CreateBidNumber(2);
  // The number is placed at an offset of 48, 2 from the seat's own point, 300, 100.
  EXPECT_EQ(bid->GetX(), 300 + 48);
  EXPECT_EQ(bid->GetY(), 100 + 2);
  std::unique_ptr<VBitmapSprite> pass = form.CreatePassMark(3);
  EXPECT_EQ(pass->GetX(), 70);
  // A view seat outside the table makes nothing.
  for (int32_t seat : {-1, 4, 1000}) {
    EXPECT_EQ(form.CreatePopupA(seat), nullptr);
    EXPECT_EQ(form.CreateBidNumber(seat), nullptr);
    EXPECT_EQ(form.CreatePassMark(seat), nullptr);
    EXPECT_EQ(form.NewBubbleLight(seat), nullptr);
    EXPECT_EQ(form.GetBidNumber(seat), nullptr);
    // Freeing for a seat outside the table has to be harmless as well.
    form.FreePassMark(seat);
  }
  // The sprite went with its owner: the form forgets it.
  bid.reset();
  // The form holds no ownership, so it has to notice the sprite's end or it would return a pointer
  // to freed memory.
  EXPECT_EQ(form.GetBidNumber(2), nullptr);
}

TEST_F(OpeningFormTest, NumbersDrawCentredOnATransparentSurface) {
  TPaiRoomForm& form = MakeForm();
  std::unique_ptr<VBmpNumberSprite> number = form.NewBidPopNumber();
  number->SetValue(85);
  std::unique_ptr<AbstractSurface> picture = form.DrawNumberSurface(*number);
  EXPECT_EQ(picture->GetWidth(), 160);
  EXPECT_EQ(picture->GetHeight(), 44);
  // Two digits of 34: from 46 to 114.
  EXPECT_EQ(PixelAt(*picture, 2, 20), 0u);
  // Zero in the whole pixel includes the alpha byte, so the margin beside the digits is fully
  // transparent.
  EXPECT_EQ(PixelAt(*picture, 150, 20), 0u);
  bool drawn = false;
  // Looks along the middle row for one pixel with some alpha; a fixed point could fall into a gap
  // in a digit.
  for (int32_t x = 50; x < 110 && !drawn; ++x) drawn = (PixelAt(*picture, x, 22) >> 24) != 0;
  EXPECT_TRUE(drawn);
  std::unique_ptr<VBitmapSprite> hidden = form.NewHiddenBitmap(std::move(picture));
  // The sprite takes over the drawn surface and is disabled, so it does not catch clicks meant for
  // the table.
  EXPECT_FALSE(hidden->GetEnabled());
  EXPECT_TRUE(hidden->GetOwnsSurface());
}

TEST_F(OpeningFormTest, BannerMovesToTheBankersSide) {
  TPaiRoomForm& form = MakeForm();
  form.ShowBidBanner();
  VButterFly* banner = form.FindButterFly();
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->GetX(), 406);
  data.SetBankerSeat(2);
  // The expected place is looked up by view seat, the banker's seat turned to how the own player
  // sees the table.
  const TPaiRoomForm::TOpeningSeat* side = TPaiRoomForm::OpeningSeat(data.ToViewSeat(2));
  form.ShowTrumpBanner();
  EXPECT_EQ(banner->GetPhase(), 1);
  // The pointer from before still serves: the form moves its one banner and does not make another.
  EXPECT_EQ(banner->GetX(), side->Banner.X);
  EXPECT_EQ(banner->GetY(), side->Banner.Y);
  form.ShowBuryBanner();
  EXPECT_EQ(banner->GetPhase(), 2);
  // Suit 1 uses cell 3, and a value outside the four suits, such as 9, falls back to cell 0.
  EXPECT_EQ(form.NewBigSuitPicture(1)->GetSurface(), game->GetClips().GetClip("BigHuaSe")->GetCellSurface(3));
  EXPECT_EQ(form.NewBigSuitPicture(9)->GetSurface(), game->GetClips().GetClip("BigHuaSe")->GetCellSurface(0));
}

TEST_F(OpeningFormTest, BoxesAndPanelsAreMadeOnceAndFreedAtTheEnd) {
  TPaiRoomForm& form = MakeForm();
  VJiaoFenSprite* box = form.GetBidBox();
  // The first Get creates the box and later ones return it, whereas the Find methods used below
  // create nothing and may return null.
  EXPECT_EQ(form.GetBidBox(), box);
  // The bid box hangs directly under the engine's root, while the bid panel lives in the form's
  // layer.
  EXPECT_EQ(box->GetParent(), &game->GetEngine().GetRoot());
  EXPECT_EQ(form.GetJiaoFenPanel()->GetParent(), form.GetLayer());
  EXPECT_EQ(form.GetKouDiCounters()->GetX(), 446);
  VHandCardSprite* stack = form.GetDeckStack();
  EXPECT_EQ(stack->GetParent(), form.FindDealCase());
  // Taking the case moves its ownership out of the form. It is put back into the layer so that
  // ClearTable has it to remove.
  std::unique_ptr<VBitmapSprite> dealCase = form.TakeDealCase();
  ASSERT_NE(dealCase, nullptr);
  form.GetLayer()->AddChild(std::move(dealCase));
  form.GetTrumpBox();
  form.ShowBidBanner();
  form.ClearTable();
  // Gives the engine a pass before the lookups that expect the sprites to be gone.
  Run(10);
  EXPECT_EQ(form.FindTrumpBox(), nullptr);
  EXPECT_EQ(form.FindButterFly(), nullptr);
  EXPECT_EQ(form.FindDealCase(), nullptr);
  // The stack is a child of the deal case and goes with it.
  EXPECT_EQ(form.FindDeckStack(), nullptr);
  form.FreeBidBox();
  // No Run comes before this check: the form must forget the box as soon as it is freed.
  EXPECT_EQ(form.FindBidBox(), nullptr);
}

}  // namespace
