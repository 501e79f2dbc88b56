/*
 * Takes a table through the deal, the bidding, the bottom cards, the trump call and the burying,
 * checking what the form shows and what the listener records. Make seats the players in data,
 * builds and starts the process on it and attaches the listener; a test then calls process methods
 * as the table's events and advances the engine with Tick. With animation on, results appear after
 * waits, so the tick totals are part of what is checked. The form counts views from seat 1 at the
 * bottom: seat 2 is view 1, seat 3 is view 2 and seat 0 is view 3.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hall/RoomPlayerInfoSprite.h"
#include "model/InRoomType.h"
#include "protocol/ProtoDataContain.h"
#include "shell/SystemTool.h"
#include "sprites/MotiveFrame.h"
#include "table/ButterFly.h"
#include "table/CardSprite.h"
#include "table/DeskEffects.h"
#include "table/HandCard.h"
#include "table/JiaoFenSprite.h"
#include "table/KRTHandCard.h"
#include "table/MianBan.h"
#include "table/PaiRoomForm.h"
#include "table/PaiRoomProcess.h"
#include "table/PopupOperateSprite.h"
#include "tests/table/TableTestKit.h"
#include "widgets/ControlSprite.h"

namespace {

// The opening's user actions as lines.
class OpeningListener final : public IPaiRoomListener {
 public:
  void QijuStart(const std::string&, int32_t) override {}
  void SendChat(const std::string&, const std::string&, const std::string&) override {}
  void SendChannelChat(const std::string&, const std::string&, uint8_t) override {}
  void QijuPlayerOut(const std::string&, const std::string&, int32_t) override {}
  void AddFriend(const std::string&) override {}
  void DeleteFriend(const std::string&) override {}
  void AddBadMan(const std::string&) override {}
  void DeleteBadMan(const std::string&) override {}
  void ChooseSeat(const std::string&, int32_t, int32_t) override {}
  void GenericLock() override {}
  void GenericUnlock() override {}
  void HoldMessages() override {}
  void ReleaseMessages() override {}
  void UpdatePlayerMoney(const std::string&) override {}
  void UpdatePlayerGrade(const std::string&) override {}
  void JiaoFenSelect(const std::string& room, int32_t seat, int32_t points) override {
    actions.push_back("JiaoFen " + room + " " + std::to_string(seat) + " " + std::to_string(points));
  }
  // Records how many cards were sent, not which ones, so a test on this line proves the count
  // alone.
  void BasePai(const std::string& room, int32_t seat, const TCardNoArray& cards) override {
    actions.push_back("BasePai " + room + " " + std::to_string(seat) + " " + std::to_string(cards.size()));
  }
  void JiaoZhuSelect(const std::string& room, int32_t seat, uint8_t suit) override {
    // The uint8_t suit is promoted to int by to_string, so suit 3 is written as the digit 3 and
    // not as a control character.
    actions.push_back("JiaoZhu " + room + " " + std::to_string(seat) + " " + std::to_string(suit));
  }
  void DaPai(const std::string&, int32_t, int32_t, const TCardNoArray&) override {}
  void GiveUp(const std::string&, int32_t) override {}
  void SvrReplace(const std::string&, int32_t, uint8_t) override {}
  void ConsortiaLeaguer(const std::string&, const std::string&) override {}
  void ConsortiaReplyInvite(const std::string&, const std::string&, const std::string&, bool) override {}
  void SecondLock() override {}
  void SecondUnlock() override {}
  void HoldGameMessages() override {}
  void ReleaseGameMessages() override {}

  std::vector<std::string> actions;
};

// Gives consecutive card numbers starting at first: cardsFrom(30, 8) is 30 to 37. A count of 0
// gives an empty list.
TCardNoArray cardsFrom(int first, int count) {
  TCardNoArray cards;
  for (int i = 0; i < count; ++i) cards.push_back(static_cast<TCardNo>(first + i));
  return cards;
}

class PaiRoomOpeningTest : public TableKitTest {
 protected:
  void SetUp() override {
    TableKitTest::SetUp();
    // This flag lives outside the fixture, so it is cleared here and again in TearDown; otherwise
    // one test's value would reach the next.
    SetDeskAdvertismentClosedByUser(false);
    data.SetRoomName("12");
    data.SetTimeBankRef(&bankTotal, &bankCurrent);
  }
  void TearDown() override {
    // The process goes first because it was built with pointers to the screen and to data. The
    // base fixture is taken down last, in the reverse order of SetUp.
    process.reset();
    GetProtoDataContain().Clear();
    SetDeskAdvertismentClosedByUser(false);
    TableKitTest::TearDown();
  }

  // The local user sits at seat 1, or watches from index 5 (seat 1 shown at the bottom).
  TPaiRoomProcess& Make(bool onlooker = false) {
    // Seat 1 is filled either way. For an onlooker it belongs to "south", and "me" goes to index
    // 5, outside the four playing seats.
    const char* names[] = {"west", onlooker ? "south" : "me", "east", "north"};
    for (int32_t seat = 0; seat < 4; ++seat) {
      TtagUser user;
      user.Name = names[seat];
      data.SetPlayer(seat, user);
    }
    if (onlooker) {
      TtagUser user;
      user.Name = "me";
      data.SetPlayer(5, user);
    }
    data.SetMyName("me");
    // Each call puts the cards 1 to 25 into seat 1's hand, replacing what a test stored there
    // before. A test that needs another hand must set it after Make.
    static_cast<TPlayer*>(data.GetPlayer(1))->GetPaiInfo().SetHandCards(cardsFrom(1, 25));
    process = std::make_unique<TPaiRoomProcess>(TPaiRoomProcessArgs{nullptr, &screen, &data, nullptr});
    // The clock stands still at a fixed value, so results don't depend on real time; the engine
    // advances by the steps given to Tick.
    process->SetTickSource([] { return 100000u; });
    process->SetFlashHook([] {});
    process->Start();
    process->SetListener(&listener);
    return *process;
  }
  TPaiRoomForm& Form() { return *process->GetForm(); }
  // Advances in steps of 10 ms by default, so one step stands for one frame. A total that is no
  // multiple of the step is rounded up: Tick(15) runs two steps, 20 ms.
  void Tick(int total, int step = 10) {
    for (int t = 0; t < total; t += step) process->Engine().Tick(static_cast<uint32_t>(step));
  }
  int32_t HandCount() {
    // The hand sprite may not exist yet, so 0 means either no hand or an empty one.
    VKRTHandCardSprite* hand = Form().GetHand();
    return hand ? hand->CardCount() : 0;
  }
  void ClickAt(AbstractSprite* sprite) {
    // Sends a whole move, press and release to the engine at the sprite's centre instead of
    // calling Click on the button, so the sprite must really be reachable at that place.
    const TRect r = sprite->GetAbsoluteRect();
    const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    process->Engine().MouseMove(0, x, y);
    process->Engine().MouseDown(TMouseButton::mbLeft, 0, x, y);
    process->Engine().MouseUp(TMouseButton::mbLeft, 0, x, y);
  }

  TPaiShiData data;
  int32_t bankTotal = 30000, bankCurrent = 15000;
  OpeningListener listener;
  // Declared last and therefore destroyed first, before the data and the listener whose addresses
  // it was given.
  std::unique_ptr<TPaiRoomProcess> process;
};

TEST_F(PaiRoomOpeningTest, DealGivesOneCardAFrameAndLeavesEightBacks) {
  TPaiRoomProcess& p = Make();
  p.GameStarted();
  EXPECT_EQ(Form().FindStartButton(), nullptr);
  p.DealCards();
  Tick(1500);
  EXPECT_EQ(HandCount(), 0);
  // The start animation's wait, then two 1 ms steps; then one card a frame.
  int frames = 0;
  // Looks for the frame in which the first card lands. The limit of 10 frames turns a deal that
  // doesn't start into a failed check instead of an endless loop.
  while (HandCount() == 0 && frames < 10) {
    Tick(10);
    ++frames;
  }
  ASSERT_EQ(HandCount(), 1);
  ASSERT_NE(Form().FindDealCase(), nullptr);
  EXPECT_NE(Form().FindDealCase()->GetParent(), nullptr);
  // The first card is already in hand, so 24 more frames bring the count to 25, with exactly one
  // more card after each.
  for (int32_t k = 2; k <= 25; ++k) {
    Tick(10);
    EXPECT_EQ(HandCount(), k);
    if (k == 12) WriteTableScreenshot(process->Engine(), "deal");
  }
  Tick(50);
  EXPECT_EQ(HandCount(), 25);
  // The deck has 33 cards and 25 went to the hand, which leaves 33 - 25 = 8 backs.
  EXPECT_EQ(Form().FindDeckStack()->CardCount(), 8);
  ASSERT_NE(Form().FindButterFly(), nullptr);
  EXPECT_EQ(Form().FindButterFly()->GetPhase(), 0);
}

TEST_F(PaiRoomOpeningTest, UnanimatedDealPlacesEverythingAtOnce) {
  TPaiRoomProcess& p = Make();
  p.SetAnimated(false);
  p.DealCards();
  EXPECT_EQ(HandCount(), 25);
  EXPECT_EQ(Form().FindDeckStack()->CardCount(), 8);
  // Showing the bottom ends the deal, so the deal case must be gone from the form afterwards.
  p.ShowBottomCards(2, cardsFrom(30, 8));
  EXPECT_EQ(Form().FindDealCase(), nullptr);
}

TEST_F(PaiRoomOpeningTest, ShortHandDealsWhatItHolds) {
  static_cast<TPlayer*>(data.GetPlayer(1))->GetPaiInfo().SetHandCards(cardsFrom(1, 24));
  TPaiRoomProcess& p = Make();
  // Stored again because Make has just put 25 cards back. With 24 dealt, the stack keeps 33 - 24 =
  // 9.
  static_cast<TPlayer*>(data.GetPlayer(1))->GetPaiInfo().SetHandCards(cardsFrom(1, 24));
  p.SetAnimated(false);
  p.DealCards();
  EXPECT_EQ(HandCount(), 24);
  EXPECT_EQ(Form().FindDeckStack()->CardCount(), 9);
}

TEST_F(PaiRoomOpeningTest, BidBoxOnlyForTheOwnSeatAndOneSendPerAsk) {
  TPaiRoomProcess& p = Make();
  // Seat 2 is not the local one, so asking it must not open a box here.
  p.AskBid(2, false, 100);
  EXPECT_EQ(Form().FindBidBox(), nullptr);
  p.AskBid(1, true, 60);
  VJiaoFenSprite* box = Form().FindBidBox();
  ASSERT_NE(box, nullptr);
  // Asked with true and 60: passing is disabled, and the lowest enabled button of the two checked
  // is 12, whose click records 60 points.
  EXPECT_FALSE(box->GetPassButton()->GetEnabled());
  EXPECT_FALSE(box->GetBidButton(11)->GetEnabled());
  EXPECT_TRUE(box->GetBidButton(12)->GetEnabled());
  Tick(200);
  WriteTableScreenshot(process->Engine(), "bid-box");
  ClickAt(box->GetBidButton(12));
  // The second click goes to the same place while the box is still there, and must add no second
  // line to the listener.
  ClickAt(box->GetBidButton(12));
  EXPECT_EQ(listener.actions, (std::vector<std::string>{"JiaoFen 12 1 60"}));
  p.ShowBid(1, 60, 0);
  Tick(10);
  EXPECT_EQ(Form().FindBidBox(), nullptr);
}

TEST_F(PaiRoomOpeningTest, PassShowsBubbleAAndABidAHiddenNumber) {
  TPaiRoomProcess& p = Make();
  // A negative value stands for a pass: the seat gets a pass mark instead of a number.
  p.ShowBid(2, -5, 0);  // seat 2 is on the right of seat 1
  ASSERT_NE(Form().GetPassMark(1), nullptr);
  VPopupOperateSprite* a = Form().GetPopupA();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->ItemCount(), 3);
  EXPECT_EQ(a->GetX(), 700);
  Tick(100);
  EXPECT_TRUE(a->GetVisible());
  // Together with the 100 ms above this makes 1500 ms, by which time the bubble has hidden itself
  // again.
  Tick(1400);
  EXPECT_FALSE(a->GetVisible());

  p.ShowBid(3, 80, 0);
  VBmpNumberSprite* first = Form().GetBidNumber(2);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetValue(), 80);
  // The latest bid's number exists with its value from the start but stays hidden while the bubble
  // announces it. The next seat's bid reveals it and is itself hidden in turn.
  EXPECT_FALSE(first->GetVisible());
  ASSERT_NE(Form().GetPopupB(), nullptr);
  Tick(600);
  EXPECT_TRUE(Form().GetPopupB()->GetVisible());
  WriteTableScreenshot(process->Engine(), "bid-bubbles");
  p.ShowBid(0, 85, 0);
  EXPECT_TRUE(first->GetVisible());
  EXPECT_FALSE(Form().GetBidNumber(3)->GetVisible());
}

TEST_F(PaiRoomOpeningTest, BidResultFliesTheNumberAndShowsTheMultiple) {
  for (int32_t multiple : {1, 2}) {
    TPaiRoomProcess& p = Make();
    p.ShowBid(3, 80, 0);
    Tick(600);
    // The flying number is taken from view 2 at once, while the panel already holds the value 80
    // and keeps it hidden until the flight ends.
    p.BidResult(1, 80, multiple);
    EXPECT_EQ(Form().GetBidNumber(2), nullptr);
    // The banker (seat 1, at the bottom) alone has the dealer sign.
    for (int32_t view = 0; view < 4; ++view) {
      VRoomPlayerInfoSprite* card = Form().GetPlayerInfo(view);
      ASSERT_NE(card, nullptr) << view;
      EXPECT_EQ(card->GetDealerSign()->GetVisible(), view == 0) << view;
    }
    VJiaoFenMianBan* panel = Form().GetJiaoFenPanel();
    EXPECT_EQ(panel->GetBidNumber()->GetValue(), 80);
    Tick(100);
    EXPECT_FALSE(panel->GetBidNumber()->GetVisible());
    // With the 100 ms before, 900 ms have passed, beyond the 150 + 500 + 150 = 800 ms of the
    // flight.
    Tick(800);  // growth 150, wait 500, flight 150
    EXPECT_TRUE(panel->GetBidNumber()->GetVisible());
    Tick(1000);
    EXPECT_EQ(panel->GetMultipleSign()->GetVisible(), multiple > 1) << multiple;
    if (multiple > 1) WriteTableScreenshot(process->Engine(), "bid-result");
    // Assigning a new process in Make would build it before the old one is destroyed, so the old
    // one is released first.
    process.reset();
  }
}

TEST_F(PaiRoomOpeningTest, BottomStaysFaceUpThenJoinsTheBankersHand) {
  TPaiRoomProcess& p = Make();
  data.SetBankerSeat(1);
  // Dealing without animation gives a full hand at once, so the ticks that follow measure just the
  // bottom cards.
  p.SetAnimated(false);
  p.DealCards();
  p.SetAnimated(true);
  p.ShowBottomCards(1, cardsFrom(30, 8));
  Tick(200);
  EXPECT_EQ(HandCount(), 25);
  EXPECT_EQ(Form().FindDealCase(), nullptr);
  WriteTableScreenshot(process->Engine(), "bottom-cards");
  // 3400 ms after the bottom was shown the hand still has 25 cards; 200 ms later it has 25 + 8 =
  // 33. The join falls between these two points.
  Tick(3200);
  EXPECT_EQ(HandCount(), 25);
  Tick(200);
  EXPECT_EQ(HandCount(), 33);
  EXPECT_EQ(Form().FindButterFly()->GetPhase(), 1);
  TCardNoArray all;
  Form().GetHand()->GetAllCards(all);
  // Card number 0 is a card without a known face. The banker must see what he took up, so none may
  // be 0.
  EXPECT_EQ(std::count(all.begin(), all.end(), TCardNo{0}), 0);
}

TEST_F(PaiRoomOpeningTest, OnlookerSeesTheBottomJoinFaceDown) {
  TPaiRoomProcess& p = Make(true);
  data.SetBankerSeat(1);
  p.SetAnimated(false);
  p.DealCards();
  ASSERT_EQ(HandCount(), 25);
  p.ShowBottomCards(1, cardsFrom(30, 8));
  TCardNoArray all;
  Form().GetHand()->GetAllCards(all);
  // The eight joined cards are counted as 0 although their real numbers 30 to 37 were passed in:
  // an onlooker must not learn them.
  EXPECT_EQ(std::count(all.begin(), all.end(), TCardNo{0}), 8);
  // No trump box for an onlooker.
  p.AskTrump(1);
  EXPECT_EQ(Form().FindTrumpBox(), nullptr);
}

TEST_F(PaiRoomOpeningTest, TrumpCallPutsTheHandInBuryModeAndBuriesOnce) {
  TPaiRoomProcess& p = Make();
  data.SetBankerSeat(1);
  // Animation is off until the bottom has joined, so the 33 cards are in place before trump is
  // asked; it is switched on again for the panel's timing.
  p.SetAnimated(false);
  p.DealCards();
  p.ShowBottomCards(1, cardsFrom(30, 8));
  p.SetAnimated(true);
  p.AskTrump(1);
  VJiaoZhuSprite* box = Form().FindTrumpBox();
  ASSERT_NE(box, nullptr);
  Tick(20);
  WriteTableScreenshot(process->Engine(), "trump-box");
  // Suit button 1 records suit 3, so the button's index is not the suit's number. The repeated
  // click must send nothing more.
  ClickAt(box->GetSuitButton(1));
  ClickAt(box->GetSuitButton(1));
  EXPECT_EQ(listener.actions, (std::vector<std::string>{"JiaoZhu 12 1 3"}));
  p.TrumpCalled(1, 3);
  Tick(10);
  EXPECT_EQ(Form().FindTrumpBox(), nullptr);
  VKRTHandCardSprite* hand = Form().GetHand();
  EXPECT_EQ(hand->GetTrumpSuit(), 3);
  EXPECT_EQ(hand->GetMode(), VMBNHandCardSprite::ModeBury);
  VJiaoFenMianBan* panel = Form().GetJiaoFenPanel();
  // Growth 150, wait 500, flight 150: the strip plays; 550 ms later it rests.
  Tick(900);
  EXPECT_EQ(panel->GetTrumpStrip()->GetState(), VMotiveFrame::StatePlaying);
  // 1400 ms in total, past the 800 ms until the strip starts plus the 550 ms it plays.
  Tick(500);
  EXPECT_EQ(panel->GetTrumpStrip()->GetClip(), process->GameBase().GetClips().GetClip("HeartsMotive"));
  EXPECT_EQ(panel->GetTrumpStrip()->GetState(), VMotiveFrame::StatePaused);
  EXPECT_EQ(Form().FindButterFly()->GetPhase(), 2);

  VButtonSprite* bury = Form().FindKouDiButton();
  ASSERT_NE(bury, nullptr);
  // Selecting exactly eight cards, as many as the bottom holds, makes the bury button visible and
  // enabled.
  for (int32_t i = 0; i < 8; ++i) hand->ToggleCard(hand->GetCard(i));
  EXPECT_TRUE(bury->GetVisible());
  EXPECT_TRUE(bury->GetButtonEnabled());
  Tick(20);
  WriteTableScreenshot(process->Engine(), "bury-selected");
  bury->Click();
  // One ask allows one burying: the trump call and this one make two recorded lines, in spite of
  // the second click.
  bury->Click();
  EXPECT_EQ(listener.actions.back(), "BasePai 12 1 8");
  EXPECT_EQ(listener.actions.size(), 2u);
}

// The parameter is true for an onlooker and false for the local player at seat 1.
class BuriedBottomTest : public PaiRoomOpeningTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BuriedBottomTest, PeeksOnlyForTheLocalBanker) {
  const bool onlooker = GetParam();
  TPaiRoomProcess& p = Make(onlooker);
  data.SetBankerSeat(1);
  data.SetBottomCards(cardsFrom(26, 8));
  p.SetAnimated(false);
  p.DealCards();
  p.ShowBottomCards(1, cardsFrom(26, 8));
  p.TrumpCalled(1, 4);
  // The banker held 25 + 8 = 33 cards, and burying 1 to 8 brings him back to 25. The row then has
  // eight cards lying face down.
  p.BuryDone(1, cardsFrom(1, 8));
  EXPECT_EQ(HandCount(), 25);
  VHandCardSpriteEx* row = Form().GetBottomCardsRow();
  ASSERT_EQ(row->CardCount(), 8);
  EXPECT_EQ(row->GetCard(0)->GetCardNumber(), 0);
  Tick(20);
  if (!onlooker) WriteTableScreenshot(process->Engine(), "buried");
  AbstractSprite* area = Form().GetCenterArea();
  const TRect r = area->GetAbsoluteRect();
  process->Engine().MouseMove(0, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  // Hovering over the centre turns the row up for the local banker, starting with 26, and widens
  // the area from 67 to 174. For an onlooker nothing changes.
  EXPECT_EQ(row->GetCard(0)->GetCardNumber(), onlooker ? 0 : 26);
  EXPECT_EQ(area->GetWidth(), onlooker ? 67 : 174);
  // Moving the pointer out to a corner must turn the cards down again and restore the narrow area.
  process->Engine().MouseMove(0, 5, 5);
  EXPECT_EQ(row->GetCard(0)->GetCardNumber(), 0);
  if (!onlooker) {
    EXPECT_EQ(area->GetY(), 257);
    EXPECT_EQ(area->GetWidth(), 67);
  }
}

INSTANTIATE_TEST_SUITE_P(PlayerAndOnlooker, BuriedBottomTest, ::testing::Bool());

}  // namespace
