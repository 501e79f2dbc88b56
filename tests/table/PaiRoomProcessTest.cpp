/*
 * Drives a table process over scripted table data and checks the sprites it builds, the actions it
 * hands to the listener and the window flashes it asks for. What a test puts into `data` before
 * Make() shows in the new form; a later change shows only after RefreshPlayers or a message call
 * such as PlayerReady. Time moves by hand: Tick runs the engine, and `now` is the tick that
 * count-downs are measured from. The own player sits in seat 1 unless a test moves him, and view
 * seats count on from there, so seat 2 is view 1, seat 3 is view 2 and seat 0 is view 3.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/LocalCfg.h"
#include "model/InRoomType.h"
#include "model/UnitSystemFunc.h"
#include "protocol/ProtoDataContain.h"
#include "shell/SystemTool.h"
#include "sprites/ActionHelper.h"
#include "sprites/GameAction.h"
#include "table/AssistantTool.h"
#include "table/DeskEffects.h"
#include "table/KRTHandCard.h"
#include "table/PaiRoomForm.h"
#include "table/PaiRoomProcess.h"
#include "table/TimeBank.h"
#include "hall/ChatSprite.h"
#include "hall/RoomPlayerInfoSprite.h"
#include "widgets/EditSprite.h"
#include "sprites/MotiveFrame.h"
#include "tests/table/RecordingListener.h"
#include "tests/table/TableProcessFixture.h"
#include "tests/table/TableTestKit.h"
#include "widgets/ControlSprite.h"
#include "widgets/HintSprite.h"

namespace {

// The remaining time is ms less the unsigned 32-bit difference now - tick, so a wrap between the
// two does no harm: 0x100 - 0xFFFFF000 is 0x1100, or 4352 ms gone, which leaves 10648 of 15000.
// The result has to be signed and 64 bits wide, because a tick ahead of now gives a difference
// near 2^32 and so a large negative remainder.
TEST(CountDownTime, RemainingAcrossTheWrapAndInThePast) {
  struct Case {
    int32_t ms;
    uint32_t tick, now;
    int64_t remaining;
  } cases[] = {
      {15000, 1000, 3000, 13000},
      {15000, 0xFFFFF000u, 0x100u, 15000 - 0x1100},  // the tick wrapped in between
      {15000, 1000, 40000, -24000},                  // long over: nothing to show
      {0, 0, 123456, -123456},                       // the stop form
      {15000, 5000, 1000, 15000 - int64_t{0xFFFFF060}},  // a tick from the future counts as long past
  };
  for (const Case& c : cases) EXPECT_EQ(RemainingCountDownMs(c.ms, c.tick, c.now), c.remaining) << c.tick;
}

// Follows the table from its first build to leaving it. The form, the system tool and the desk
// advertisement must exist straight after Make(), before any message has come in.
TEST_F(PaiRoomProcessTest, StartBuildsTheTable) {
  TPaiRoomProcess& table = Make();
  TPaiRoomForm* form = table.GetForm();
  ASSERT_NE(form, nullptr);
  ASSERT_NE(table.GetSystemTool(), nullptr);
  EXPECT_EQ(table.GetSystemTool()->GetSceneKind(), 2);
  EXPECT_NE(CurrentDeskAdvertisment(), nullptr);
  EXPECT_EQ(CurrentDeskAdvertisment()->GetParent(), form);
  // A seated player who has not started sees the start button; the system tool lies above all.
  ASSERT_NE(form->FindStartButton(), nullptr);
  EXPECT_TRUE(form->FindStartButton()->GetVisible());
  // Every chain raises the system tool above the table.
  table.SetActiveSeat(0);
  AbstractSprite& root = table.Engine().GetRoot();
  // The last child of the root is the topmost one. SetActiveSeat has just started a chain, so this
  // shows that the new chain did not end up above the system tool.
  EXPECT_EQ(root.GetChildren().GetItem(root.GetChildren().Count() - 1), table.GetSystemTool());
  form->FindStartButton()->Click();
  // The whole list is compared, so this also proves that building the table and changing the
  // active seat sent nothing by themselves.
  EXPECT_EQ(listener.actions, (std::vector<std::string>{"QijuStart 12 1"}));
  table.GetSystemTool()->GetReturnButton()->Click();
  EXPECT_EQ(listener.actions.back(), "QijuPlayerOut 12 me 1");
}

// Moves the own player from seat 1 to place 4, outside the four seats, before the table is built.
// The button still exists but stays hidden, and a refresh must not bring it back.
TEST_F(PaiRoomProcessTest, OnlookersNeverSeeTheStartButton) {
  TtagUser me;
  me.Name = "me";
  data.SetPlayer(1, TtagUser{});
  data.SetPlayer(4, me);
  ASSERT_TRUE(data.IsMeLookOn());
  TPaiRoomProcess& table = Make();
  ASSERT_NE(table.GetForm()->FindStartButton(), nullptr);
  EXPECT_FALSE(table.GetForm()->FindStartButton()->GetVisible());
  table.RefreshPlayers();
  EXPECT_FALSE(table.GetForm()->FindStartButton()->GetVisible());
}

// Seat 0 getting ready leaves the button alone; the own seat 1 getting ready frees it. A pointer
// taken earlier would then dangle, so the button is looked up afresh each time.
TEST_F(PaiRoomProcessTest, ReadyFreesTheOwnStartButtonOnly) {
  TPaiRoomProcess& table = Make();
  table.PlayerReady(0);
  EXPECT_NE(table.GetForm()->FindStartButton(), nullptr);
  table.PlayerReady(1);
  EXPECT_EQ(table.GetForm()->FindStartButton(), nullptr);
}

// The gain is a one-shot value in the player's data: showing it sets it back to 0, and that keeps
// the next refresh from starting a second animation. With animation off the value must still be
// cleared, or the old gain would pop up once animation is switched on again.
TEST_F(PaiRoomProcessTest, GradeGainShowsOnceAndIsResetEvenWithoutAnimation) {
  data.GetPlayer(2)->SetValue28(3);
  TPaiRoomProcess& table = Make();
  AbstractSprite* layer = table.GetForm()->GetLayer();
  EXPECT_EQ(data.GetPlayer(2)->GetValue28(), 0);
  EXPECT_EQ(layer->AnimationCount(), 1);
  table.RefreshPlayers();
  EXPECT_EQ(layer->AnimationCount(), 1);
  // The gain's animation has removed itself from the layer by 2100 ms.
  Tick(2100, 100);
  EXPECT_EQ(layer->AnimationCount(), 0);
  table.SetAnimated(false);
  data.GetPlayer(3)->SetValue28(1);
  table.RefreshPlayers();
  EXPECT_EQ(data.GetPlayer(3)->GetValue28(), 0);
  EXPECT_EQ(layer->AnimationCount(), 0);
}

// The applied colour is kept by the form and compared on each refresh. Building with colour 2
// tints the desk, stores 2 and presses button 2 of the chooser.
TEST_F(PaiRoomProcessTest, DeskIsReTintedAndStoredOnlyWhenItsColourChanges) {
  data.SetDeskColor(2);
  TPaiRoomProcess& table = Make();
  TPaiRoomForm& form = *table.GetForm();
  EXPECT_EQ(form.GetAppliedDeskColor(), 2);
  EXPECT_EQ(ReadCookieInt("me", "KRT", "_PaiRoomColor", -1), 2);
  EXPECT_TRUE(form.GetAssistantTool()->GetColorChooser()->GetButton(2)->GetDown());
  AbstractSurface* shown = form.GetDesk()->GetSurface();
  // Another value in the file: an unchanged colour neither re-tints nor writes it again.
  WriteCookieInt("me", "KRT", "_PaiRoomColor", 9);
  // The 9 written above serves as a marker: had either refresh stored the colour again, the file
  // would read 2.
  table.RefreshPlayers();
  table.RefreshPlayers();
  EXPECT_EQ(form.GetDesk()->GetSurface(), shown);
  EXPECT_EQ(ReadCookieInt("me", "KRT", "_PaiRoomColor", -1), 9);
  data.SetDeskColor(3);
  table.RefreshPlayers();
  // A real change, 2 to 3, gives the desk another surface and overwrites the marker.
  EXPECT_NE(form.GetDesk()->GetSurface(), shown);
  EXPECT_EQ(ReadCookieInt("me", "KRT", "_PaiRoomColor", -1), 3);
}

// Count-downs carry the tick at which their message arrived, so time lost before they are handled
// is taken off what the clock shows.
TEST_F(PaiRoomProcessTest, CountDownsFromTheArrivalTick) {
  TPaiRoomProcess& table = Make();
  TPaiRoomForm& form = *table.GetForm();
  now = 0x100;
  // The elapsed time is 0x1100 = 4352 ms across the wrap, so 10648 ms remain and the digits show
  // the whole seconds, 10.
  table.StartCountDown(2, 15000, 0xFFFFF000u, false);  // east, view seat 1
  VTimeBankCountDownSprite* clock = form.FindTimeBank(1);
  ASSERT_NE(clock, nullptr);
  EXPECT_TRUE(clock->GetVisible());
  EXPECT_EQ(clock->GetDigits()->GetValue(), 10);
  EXPECT_EQ(clock->GetBalls()->GetCount(), 3);
  // An end in the past shows nothing; the seat's clock stops.
  table.StartCountDown(2, 15000, now - 20000, false);
  // 20000 ms have gone of 15000, so the remainder is -5000 and the clock that was running for this
  // seat is hidden.
  EXPECT_FALSE(clock->GetVisible());
  // The own seat: balls from the own bank record.
  table.StartCountDown(1, 9000, now, false);
  VTimeBankCountDownSprite* own = form.FindTimeBank(0);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetBalls()->GetCapacity(), 6);
  EXPECT_EQ(own->GetBalls()->GetCount(), 3);
  EXPECT_EQ(own->GetDigits()->GetValue(), 9);
  // The own bank count-down pushes the bank into the bar; skipped with animation off.
  table.StartCountDown(1, 10000, now, true);
  // The push is a chain of its own, so the ball count is read only after 700 ms, when the balls
  // have dropped from 3 to 1.
  EXPECT_NE(own->GetPushChain(), nullptr);
  Tick(700);
  EXPECT_EQ(own->GetBalls()->GetCount(), 1);
  EXPECT_EQ(own->GetDigits()->GetValue(), 10);
}

// With all four seats taken, each player who is not ready gets a clock, and the window flashes
// once for the own seat's wait. Seat 3 is ready and gets none.
TEST_F(PaiRoomProcessTest, SeatCountDownOnlyAtAFullTable) {
  TPaiRoomProcess& table = Make();
  data.GetPlayer(3)->SetReady(true);
  table.SeatCountDown(true, 20000, now);
  EXPECT_EQ(flashes, 1);
  for (int32_t seat = 0; seat < 4; ++seat) {
    VTimeBankCountDownSprite* clock = table.GetForm()->FindTimeBank(data.ToViewSeat(seat));
    // A seat that never had a clock may give null here, which counts as not visible.
    EXPECT_EQ(clock != nullptr && clock->GetVisible(), seat != 3) << seat;
  }
  data.SetPlayer(0, TtagUser{});
  // With seat 0 empty the same call works the other way: it hides the clocks already shown and
  // does not flash again.
  table.SeatCountDown(true, 20000, now);
  for (int32_t view = 0; view < 4; ++view) EXPECT_FALSE(table.GetForm()->GetTimeBank(view)->GetVisible()) << view;
  EXPECT_EQ(flashes, 1);
}

// Only the own seat's flagged change is animated under a lock. East's change takes effect with no
// lock, and the own seat's unflagged one is ignored.
TEST_F(PaiRoomProcessTest, TimeBankChanges) {
  TPaiRoomProcess& table = Make();
  table.TimeBankChanged(2, 40000, true);
  EXPECT_EQ(table.GetForm()->FindTimeBank(1)->GetBalls()->GetCount(), 3);
  EXPECT_EQ(listener.locks, 0);
  // The own seat without the flag changes nothing.
  table.TimeBankChanged(1, 20000, false);
  EXPECT_EQ(listener.locks, 0);
  table.StartCountDown(1, 9000, now, false);
  table.TimeBankChanged(1, 25000, true);
  EXPECT_EQ(listener.locks, 1);
  // The lock is held while the change plays and is back to 0 within 300 ms, with the new ball
  // count in place.
  Tick(300);
  EXPECT_EQ(listener.locks, 0);
  EXPECT_EQ(table.GetForm()->FindTimeBank(0)->GetBalls()->GetCount(), 5);
}

// The flash belongs to the own turn, so seat 2 gives none and seat 1 gives one.
TEST_F(PaiRoomProcessTest, ActiveSeatRunsAChainAndFlashesForTheOwnTurn) {
  TPaiRoomProcess& table = Make();
  table.SetActiveSeat(2);
  EXPECT_EQ(flashes, 0);
  EXPECT_EQ(listener.locks, 1);
  table.SetActiveSeat(1);
  EXPECT_EQ(flashes, 1);
  // Still 1 after a second chain: locks do not pile up when one turn follows another before the
  // first chain has been ticked to its end.
  EXPECT_EQ(listener.locks, 1);
  Tick(20);
  EXPECT_EQ(listener.locks, 0);
}

// Destroying the process in the middle of a chain must still make the chain's calls, and must do
// so while the form exists, since such calls reach into its sprites. The listener's lock has to be
// released too, or it would stay held for good.
TEST_F(PaiRoomProcessTest, DestroyMidChainMakesItsCallsBeforeTheScreenGoes) {
  TPaiRoomProcess& table = Make();
  std::unique_ptr<TAbstractAction> chain = table.NewChain(5000);
  bool formAlive = false;
  TPaiRoomForm* form = table.GetForm();
  std::weak_ptr<const void> life = form->GetLifeToken();
  // The life token is tested first, so the form pointer is not followed if the form has already
  // gone.
  ActionChainAddCall(chain, TAbstractFunctor::Create([&] { formAlive = !life.expired() && !form->IsDead(); }), false);
  table.RunChain(std::move(chain));
  EXPECT_EQ(listener.locks, 1);
  // From here `table` and `form` dangle; only the captured flag and the listener may be read.
  process.reset();
  EXPECT_TRUE(formAlive);
  EXPECT_EQ(listener.locks, 0);
}

// An amount must be a whole signed 64-bit number: 9000000000 is past 32 bits yet accepted,
// 99999999999999999999 is past 64 and refused, and 12abc is refused for its tail. An unknown name
// or a missing amount line is refused as well.
TEST_F(PaiRoomProcessTest, PlayerMoneyOnlyForASeatedPlayerAndA64BitAmount) {
  TPaiRoomProcess& table = Make();
  struct Case {
    std::vector<std::string> lines;
    bool handled;
  } cases[] = {
      {{"east", "9000000000"}, true},
      {{"east", "-5"}, true},
      {{"east", "12abc"}, false},
      {{"east", "99999999999999999999"}, false},
      {{"stranger", "10"}, false},
      {{"east"}, false},
  };
  for (const Case& c : cases) {
    GetProtoDataContain().PutLines("[s_Player_Money]", c.lines, 0);
    EXPECT_EQ(table.HandlePlayerBusiness("[s_Player_Money]"), c.handled) << c.lines[0];
  }
  // The last handled amount is on east's card (view seat 1).
  EXPECT_EQ(table.GetForm()->GetPlayerInfo(1)->GetMoney(), -5);
  EXPECT_FALSE(table.HandlePlayerBusiness("[s_Other]"));
  TtagUser watcher;
  watcher.Name = "watcher";
  data.SetPlayer(5, watcher);
  GetProtoDataContain().PutLines("[s_Player_Money]", {"watcher", "10"}, 0);
  // The name is known, but place 5 is not one of the four seats, so the message is not handled.
  EXPECT_FALSE(table.HandlePlayerBusiness("[s_Player_Money]"));
}

// Once the game has ended a refresh returns without touching the form: the new desk colour 1 is
// not applied and the colour stays 0.
TEST_F(PaiRoomProcessTest, RefreshesChangeNothingAfterTheGameEnded) {
  TPaiRoomProcess& table = Make();
  table.GameEnded();
  data.SetDeskColor(1);
  table.RefreshPlayers();
  EXPECT_EQ(table.GetForm()->GetAppliedDeskColor(), 0);
}

// Each seat gets a different state, so a card wired to the wrong view seat shows up at once. The
// shadow marks a player who is not ready.
TEST_F(PaiRoomProcessTest, SeatCardsFollowTheTableData) {
  data.GetPlayer(0)->SetReady(true);
  data.GetPlayer(2)->SetStatus2Flag(true);
  data.GetPlayer(3)->SetStatus1Flag(true);
  data.GetPlayer(3)->SetMoney(123456789012);
  TPaiRoomProcess& table = Make();
  TPaiRoomForm& form = *table.GetForm();
  for (int32_t view = 0; view < 4; ++view) ASSERT_NE(form.GetPlayerInfo(view), nullptr) << view;
  // This reference is used again after later refreshes, so RefreshPlayers has to update the cards
  // in place and not rebuild them.
  VRoomPlayerInfoSprite& own = *form.GetPlayerInfo(0);
  EXPECT_TRUE(own.GetOwnCard());
  EXPECT_EQ(own.GetPlayerName(), "me");
  // West (view seat 3) is ready: no shadow; the own seat is not.
  EXPECT_FALSE(form.GetPlayerInfo(3)->GetShadow()->GetVisible());
  EXPECT_TRUE(own.GetShadow()->GetVisible());
  EXPECT_TRUE(form.GetPlayerInfo(1)->GetRunAwaySign()->GetVisible());
  EXPECT_TRUE(form.GetPlayerInfo(2)->GetBreakLineSign()->GetVisible());
  EXPECT_EQ(form.GetPlayerInfo(2)->GetMoney(), 123456789012);
  // While the table plays every card shows ready.
  data.SetPlaying(true);
  table.RefreshPlayers();
  for (int32_t view = 0; view < 4; ++view) EXPECT_FALSE(form.GetPlayerInfo(view)->GetShadow()->GetVisible()) << view;
  // The ready message sets the sign at once.
  data.SetPlaying(false);
  table.RefreshPlayers();
  table.PlayerReady(1);
  EXPECT_FALSE(own.GetShadow()->GetVisible());
  // The net-speed sign shows while the link's delay reply is late.
  ASSERT_NE(own.GetNetSpeed(), nullptr);
  bool delaySign = false;
  for (int i = 0; i < own.GetNetSpeed()->AnimationCount(); ++i)
    delaySign |= dynamic_cast<TDelaySprite*>(own.GetNetSpeed()->GetAnimation(i)) != nullptr;
  EXPECT_TRUE(delaySign);
}

// An onlooker also has a card at view 0, but it belongs to someone else: it must not be marked as
// own, and the hand below must not let cards be picked.
TEST_F(PaiRoomProcessTest, AnOnlookersBottomCardIsNotTheOwnCard) {
  TtagUser me;
  me.Name = "me";
  data.SetPlayer(1, TtagUser{});
  data.SetPlayer(4, me);
  TPaiRoomProcess& table = Make();
  ASSERT_NE(table.GetForm()->GetPlayerInfo(0), nullptr);
  EXPECT_FALSE(table.GetForm()->GetPlayerInfo(0)->GetOwnCard());
  EXPECT_FALSE(table.GetForm()->GetHand()->GetSelectable());
}

TEST_F(PaiRoomProcessTest, TheActiveSeatsTurnMarkerAloneRuns) {
  TPaiRoomProcess& table = Make();
  table.SetActiveSeat(2);
  for (int32_t view = 0; view < 4; ++view) {
    VStrMotiveFrame* marker = table.GetForm()->GetPlayerInfo(view)->GetTurnMarker();
    ASSERT_NE(marker, nullptr);
    // Seat 2 is view 1, so that marker alone may play. Moving the turn has to stop the old marker
    // as well as start the new one.
    EXPECT_EQ(marker->GetState() == VMotiveFrame::StatePlaying, view == 1) << view;
  }
  table.SetActiveSeat(1);
  EXPECT_EQ(table.GetForm()->GetPlayerInfo(1)->GetTurnMarker()->GetState(), VMotiveFrame::StateStopped);
  EXPECT_EQ(table.GetForm()->GetPlayerInfo(0)->GetTurnMarker()->GetState(), VMotiveFrame::StatePlaying);
}

// Playing with nothing selected sends nothing. After the card is toggled the same gesture sends
// one action.
TEST_F(PaiRoomProcessTest, ThePlayGestureSendsTheSelectedCards) {
  TPaiRoomProcess& table = Make();
  VKRTHandCardSprite& hand = *table.GetForm()->GetHand();
  hand.AddCard(table.GetForm()->NewCardSprite(5, true));
  hand.SetLeadMode();
  hand.DoPlay();
  EXPECT_TRUE(listener.actions.empty());
  hand.ToggleCard(hand.GetCard(0));
  hand.DoPlay();
  ASSERT_EQ(listener.actions.size(), 1u);
  // rfind with position 0 is a starts-with test; what follows the seat number is left open.
  EXPECT_EQ(listener.actions[0].rfind("DaPai 12 1", 0), 0u) << listener.actions[0];
}

// The chat tool keeps no listener of its own choice: its messages go through the table, so
// SetListener(nullptr) silences it and setting the listener again revives it.
TEST_F(PaiRoomProcessTest, TheChatToolSendsThroughTheListenerUnderTheRoomName) {
  TPaiRoomProcess& table = Make();
  VChatSprite* chat = table.GetChatTool();
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->GetSelfName(), "12");
  EXPECT_FALSE(chat->GetGuildChannelEnabled());
  chat->GetTextField()->SetText("hello");
  chat->Send();
  EXPECT_EQ(listener.actions, (std::vector<std::string>{"SendChat 12  hello"}));
  // Without a listener the actions are dropped.
  table.SetListener(nullptr);
  chat->GetTextField()->SetText("again");
  chat->Send();
  EXPECT_EQ(listener.actions.size(), 1u);
  table.SetListener(&listener);
  TtagUser me = data.GetPlayer(1)->GetUser();
  me.Consortia.Name = "guild";
  data.SetPlayer(1, me);
  table.RefreshPlayers();
  // The guild channel follows the own player's guild name and is switched on by the refresh, not
  // by the data change alone.
  EXPECT_TRUE(chat->GetGuildChannelEnabled());
}

// The table as the player sees it while seats wait, after the own start, and in desk
// colour 2, written for a look as "<build>/screens/table-*.png".
TEST_F(PaiRoomProcessTest, ScreenshotsOfTheWaitingReadyAndTintedTable) {
  const std::string savedPath = LocalCfg.VisualizePath;
  LocalCfg.VisualizePath = kKitVisualizePath;
  const char* names[] = {"west", "me", "east", "north"};
  // The four players differ in every value, so a mixed-up card can be seen in the picture: seat 2
  // has 3000 money, grade 5 and 40 of 100 experience.
  for (int32_t seat = 0; seat < 4; ++seat) {
    TtagUser user;
    user.Name = names[seat];
    user.Money = 1000 * (seat + 1);
    user.Grade.Grade = seat + 3;
    user.Grade.ExperienceMax = 100;
    user.Grade.Experience = 20 * seat;
    user.Visualize = TVisualizeInfo{1, 1, 1, 1, 1};
    data.SetPlayer(seat, user);
  }
  TPaiRoomProcess& table = Make();
  table.SeatCountDown(true, 15000, now);
  Tick(500, 50);
  EXPECT_TRUE(std::filesystem::exists(WriteTableScreenshot(table.Engine(), "table-waiting")));
  table.GetForm()->FindStartButton()->Click();
  ASSERT_EQ(listener.actions.back(), "QijuStart 12 1");
  // The click only sends the request. The test plays the reply itself: it sets the data, then
  // reports the seat ready, which frees the button.
  data.GetPlayer(1)->SetReady(true);
  table.PlayerReady(1);
  // Zero time with tick 0 is the stop form and takes the own clock off before the second picture.
  table.StartCountDown(1, 0, 0, false);
  table.RefreshPlayers();
  Tick(100, 50);
  EXPECT_EQ(table.GetForm()->FindStartButton(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(WriteTableScreenshot(table.Engine(), "table-ready")));
  table.GetForm()->GetAssistantTool()->GetColorChooser()->GetButton(2)->Click();
  Tick(100, 50);
  EXPECT_EQ(ReadCookieInt("me", "KRT", "_PaiRoomColor", -1), 2);
  EXPECT_TRUE(std::filesystem::exists(WriteTableScreenshot(table.Engine(), "table-desk-colour")));
  LocalCfg.VisualizePath = savedPath;
}

}  // namespace
