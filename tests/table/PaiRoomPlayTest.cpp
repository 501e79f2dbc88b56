/*
 * Covers the playing of tricks: the voice chosen for a play, asking for and sending cards, the
 * rows on the table, the trick's end, refused throws, the history panel, surrender and the turning
 * of the bottom. MakeWithHand gives a table whose local seat 1 holds chosen cards; Played then
 * updates the play count in data and hands the cards to the process, and Tick lets waits and
 * slides run. Seat 1 is view 0, seat 2 view 1, seat 3 view 2 and seat 0 view 3. Tests switch off
 * sound or animation when a wait or a slide is not their subject.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hall/ChatSprite.h"
#include "hall/ZelvarLeagueSprite.h"
#include "model/CardType.h"
#include "model/InRoomType.h"
#include "shell/SystemTool.h"
#include "table/CardSprite.h"
#include "table/HitHistorySprite.h"
#include "table/KRTHandCard.h"
#include "table/PaiRoomForm.h"
#include "table/PaiRoomProcess.h"
#include "tests/table/TableProcessFixture.h"
#include "widgets/ControlSprite.h"

namespace {

TEST(PlayVoice, ChosenByTheCardsAndTheLead) {
  // Hearts are trumps; level 7, so the 7s and the jokers are trumps of every suit.
  VKRTHandCardSprite rules(1, 1, 1, 1, 0);
  // The hand sprite serves here just as the holder of the trump rules; it has no cards and belongs
  // to no table.
  rules.SetTrumpSuit(kSuitHearts);
  const TCardNo club9 = MakeCard(9, kSuitClubs), clubK = MakeCard(13, kSuitClubs);
  const TCardNo heart9 = MakeCard(9, kSuitHearts), heartK = MakeCard(13, kSuitHearts);
  const TCardNo club3 = MakeCard(3, kSuitClubs), club4 = MakeCard(4, kSuitClubs);
  // One play with the expected voice and the expected delay in milliseconds. The delay is not tied
  // to a voice: several non-trumps in the lead give no voice and still wait 400, while a lone
  // non-trump waits 1.
  struct Case {
    const char* name;
    TCardNoArray cards;
    bool lead;
    TPlayVoice voice;
    int32_t wait;
  } cases[] = {
      {"two equal cards", {club9, club9}, true, TPlayVoice::Butt, 400},
      {"two equal trumps", {heart9, heart9}, true, TPlayVoice::Butt, 400},
      {"a pair that follows", {club9, club9}, false, TPlayVoice::Butt, 400},
      {"tractor", {club3, club3, club4, club4}, true, TPlayVoice::SeriateButt, 400},
      {"lone trump lead", {heart9}, true, TPlayVoice::DiaoZhu, 400},
      {"lone joker lead", {kBigJoker}, true, TPlayVoice::DiaoZhu, 400},
      {"following lone trump", {heart9}, false, TPlayVoice::None, 1},
      {"several trumps", {heart9, heartK}, true, TPlayVoice::ShuaiCard, 400},
      {"several non-trumps", {club9, clubK}, true, TPlayVoice::None, 400},
      {"several that follow", {club9, clubK}, false, TPlayVoice::None, 1},
      {"lone card lead", {club9}, true, TPlayVoice::None, 1},
  };
  for (const Case& c : cases) {
    // Starts at a value that no case expects, so a call that leaves the wait unset is caught.
    int32_t wait = -1;
    EXPECT_EQ(ChoosePlayVoice(rules, c.cards, c.lead, wait), c.voice) << c.name;
    EXPECT_EQ(wait, c.wait) << c.name;
  }
}

TEST(PlayVoice, PointCardTintByResultKind) {
  // Goes through kinds 0 to 7: 4 and 5 give the redder tint, the other six the yellow one. The
  // kind is printed as an int because a uint8_t would be streamed as a character.
  for (uint8_t kind = 0; kind < 8; ++kind)
    EXPECT_EQ(PointCardTint(kind), kind == 4 || kind == 5 ? 0xFFF39394u : 0xFFF9DFA2u) << int(kind);
}

class PaiRoomPlayTest : public PaiRoomProcessTest {
 protected:
  // Started with the own hand of the given cards and the first trick begun.
  TPaiRoomProcess& MakeWithHand(const TCardNoArray& cards) {
    TPaiRoomProcess& table = Make();
    // The cards go straight into a created hand, without a deal, so their indexes are known to the
    // tests.
    VKRTHandCardSprite* hand = table.GetForm()->CreateHand();
    for (TCardNo card : cards) hand->AddCard(table.GetForm()->NewCardSprite(card, true));
    // This number comes back in the recorded plays and must match the first argument of
    // TrickResult.
    data.SetTrickNo(3);
    return table;
  }
  VKRTHandCardSprite& Hand() { return *process->GetForm()->GetHand(); }
  void Select(std::initializer_list<int32_t> indexes) {
    // Clearing first makes the result depend on the given indexes alone, not on what was selected
    // before.
    Hand().ClearSelection();
    for (int32_t i : indexes) Hand().ToggleCard(Hand().GetCard(i));
  }
  // The document's count of plays before each play.
  void Played(int32_t seat, const TCardNoArray& cards) {
    // The count is raised before the process hears of the play, so the process sees a total that
    // includes it. To move to a new trick a test must set the trick number before calling this.
    data.IncPlayCount();
    process->CardsPlayed(seat, data.GetTrickNo(), 0, cards);
  }
  int32_t RowCount(int32_t view) {
    VHandCardSpriteEx* row = process->GetForm()->FindPlayedCards(view);
    // -1 means the view has no row yet, 0 a row without cards. A check for 0 therefore also proves
    // that the row exists.
    return row ? row->CardCount() : -1;
  }
  void SoundOff() { process->GetSystemTool()->SetSoundOff(true); }
};

const TCardNo kC9 = MakeCard(9, kSuitClubs), kC10 = MakeCard(10, kSuitClubs), kCK = MakeCard(13, kSuitClubs);
const TCardNo kD5 = MakeCard(5, kSuitDiamonds), kD6 = MakeCard(6, kSuitDiamonds);

TEST_F(PaiRoomPlayTest, AskPlayModesAndOnePlayPerAsk) {
  TPaiRoomProcess& table = MakeWithHand({kC9, kC10, kCK, kD5, kD6});
  table.AskPlay(1, 0, false, 0, {}, {});
  VButtonSprite* play = table.GetForm()->GetPlayButton();
  ASSERT_NE(play, nullptr);
  // The ask shows the button at once, but it stays disabled until something is selected.
  EXPECT_TRUE(play->GetVisible());
  EXPECT_FALSE(play->GetButtonEnabled());
  EXPECT_EQ(Hand().GetMode(), VMBNHandCardSprite::ModeLead);

  // Nothing selected: nothing sent.
  play->Click();
  EXPECT_TRUE(listener.actions.empty());
  Select({0});
  EXPECT_TRUE(play->GetButtonEnabled());
  play->Click();
  play->Click();
  // The third attempt goes through the hand instead of the button. The limit of one play per ask
  // must hold for both ways.
  Hand().DoPlay();
  ASSERT_EQ(listener.actions.size(), 1u);
  // The line holds the room, the seat, the trick number 3 and the number of the card played.
  EXPECT_EQ(listener.actions[0], "DaPai 12 1 3 " + std::to_string(Hand().GetCard(0)->GetCardNumber()));

  // A refused play and a new ask let the next one through.
  table.PlayRejected(1, 0, {}, {}, 0);
  // The selection is still there, so this sends without selecting again: the refusal alone lifted
  // the limit.
  Hand().DoPlay();
  EXPECT_EQ(listener.actions.size(), 2u);
  // Longer than the 500 + 200 + 500 = 1200 ms that a refused throw takes to go back, so the new
  // ask meets a table at rest.
  Tick(1300);
  table.AskPlay(1, 0, true, 2, {}, {});
  EXPECT_EQ(Hand().GetMode(), VMBNHandCardSprite::ModeFollow);
  // The required count comes from the ask's fourth argument.
  EXPECT_EQ(Hand().GetRequiredCount(), 2);

  // Another seat's ask leaves the own hand and makes no button for it.
  table.AskPlay(2, 0, false, 0, {}, {});
  EXPECT_EQ(Hand().GetMode(), VMBNHandCardSprite::ModeFollow);
}

TEST_F(PaiRoomPlayTest, AskPlayOfAnOnlookerMakesNoButton) {
  TtagUser watcher;
  // Index 5 is outside the four playing seats, which makes the local user an onlooker even though
  // seat 1 is the one asked.
  watcher.Name = "watcher";
  data.SetPlayer(5, watcher);
  data.SetMyName("watcher");
  TPaiRoomProcess& table = Make();
  table.AskPlay(1, 0, false, 0, {}, {});
  EXPECT_EQ(table.GetForm()->GetPlayButton(), nullptr);
}

TEST_F(PaiRoomPlayTest, APlayWaitsForItsVoiceThenSlidesIn) {
  TPaiRoomProcess& table = MakeWithHand({kC9, kC9, kCK});
  table.AskPlay(1, 0, false, 0, {}, {});
  // A pair lead: the own cards leave the hand at once, the row shows them after 400 ms.
  Played(1, {kC9, kC9});
  EXPECT_EQ(Hand().CardCount(), 1);
  EXPECT_FALSE(table.GetForm()->GetPlayButton()->GetVisible());
  VHandCardSpriteEx* row = table.GetForm()->FindPlayedCards(0);
  ASSERT_NE(row, nullptr);
  // The row is placed 50 below its goal and still empty: it starts at y 392 and ends at 342.
  EXPECT_EQ(row->GetX(), 348);
  EXPECT_EQ(row->GetY(), 392);
  // 390 ms is just short of the 400 ms voice wait, and the next 20 ms step past it.
  Tick(390);
  EXPECT_EQ(row->CardCount(), 0);
  Tick(20);
  EXPECT_EQ(row->CardCount(), 2);
  Tick(200);
  EXPECT_EQ(row->GetY(), 342);
  EXPECT_EQ(listener.locks, 0);

  // Sound off: the next seat's cards show after 1 ms, coming in from the right.
  SoundOff();
  Played(2, {kD5, kD6});
  VHandCardSpriteEx* right = table.GetForm()->FindPlayedCards(1);
  // The right row starts 80 to the right of its goal and slides from x 640 to 560.
  EXPECT_EQ(right->GetX(), 640);
  Tick(10);
  EXPECT_EQ(right->CardCount(), 2);
  Tick(200);
  EXPECT_EQ(right->GetX(), 560);
}

TEST_F(PaiRoomPlayTest, WithoutAnimationRowsLandAtOnce) {
  TPaiRoomProcess& table = MakeWithHand({kC9});
  table.SetAnimated(false);
  Played(3, {kCK});
  VHandCardSpriteEx* left = table.GetForm()->FindPlayedCards(2);
  ASSERT_NE(left, nullptr);
  // Seat 3 is view 2, opposite the local seat: the row has the same x as the own one and lies at y
  // 126. No Tick is needed because it is placed at its goal.
  EXPECT_EQ(left->GetX(), 348);
  EXPECT_EQ(left->GetY(), 126);
  EXPECT_EQ(left->CardCount(), 1);
  // No winner light either.
  table.TrickResult(3, 3, false, {});
  EXPECT_EQ(left->GetWinnerLight(), nullptr);
}

TEST_F(PaiRoomPlayTest, TrickEndTintsAndClearsTheRows) {
  TPaiRoomProcess& table = MakeWithHand({kC9});
  SoundOff();
  // These seats are views 1, 2 and 3. The own card differs from theirs so that the check below can
  // tell a tinted row from an untinted one.
  for (int32_t seat : {2, 3, 0}) Played(seat, {kC10});
  Played(1, {kC9});
  Tick(300);
  // Seat 2 wins, so the light belongs to view 1. The own card is not in the list and keeps
  // kNoTint.
  table.TrickResult(3, 2, true, {kC10, kC10, kC10});
  for (int32_t view : {1, 2, 3}) {
    EXPECT_EQ(table.GetForm()->FindPlayedCards(view)->GetCard(0)->GetTint(), 0xFFF9DFA2u) << view;
  }
  EXPECT_EQ(table.GetForm()->FindPlayedCards(0)->GetCard(0)->GetTint(), kNoTint);
  // The winner's light for 550 ms.
  Tick(20);
  EXPECT_NE(table.GetForm()->FindPlayedCards(1)->GetWinnerLight(), nullptr);
  Tick(600);
  EXPECT_EQ(table.GetForm()->FindPlayedCards(1)->GetWinnerLight(), nullptr);
  // The history buttons came with the first trick.
  ASSERT_NE(table.GetForm()->GetFirstHitHistoryButton(), nullptr);
  ASSERT_NE(table.GetForm()->GetNextHitHistoryButton(), nullptr);
  // The rows stay up to 4000 ms after the trick.
  Tick(3300);
  // 20 + 600 + 3300 = 3920 ms after the trick the rows are still there; at 4120 ms they are empty.
  EXPECT_EQ(RowCount(1), 1);
  Tick(200);
  for (int32_t view = 0; view < 4; ++view) EXPECT_EQ(RowCount(view), 0) << view;

  // Kinds 4 and 5 tint redder.
  data.SetResultKind(4);
  data.SetTrickNo(4);
  Played(2, {kC10});
  Tick(300);
  table.TrickResult(4, 2, true, {kC10});
  EXPECT_EQ(table.GetForm()->FindPlayedCards(1)->GetCard(0)->GetTint(), 0xFFF39394u);
}

TEST_F(PaiRoomPlayTest, AShownLeagueEntryStaysAboveTheTrickEndsButtons) {
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    TPaiRoomProcess& table = MakeWithHand({kC9});
    table.SetAnimated(false);
    VZelvarLeagueSprite* league = table.GetLeague();
    ASSERT_NE(league, nullptr);
    league->SetVisible(shown);
    // A reference to the engine's own list, so each IndexOf sees the current order. A higher index
    // lies further to the front.
    const VSpriteList& top = table.Engine().GetSprites();
    table.TrickResult(3, 0, false, {});
    VButtonSprite* first = table.GetForm()->GetFirstHitHistoryButton();
    VButtonSprite* next = table.GetForm()->GetNextHitHistoryButton();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(next, nullptr);
    // Both buttons must be in the top list themselves, or comparing their positions with the
    // league entry would mean nothing.
    ASSERT_GE(top.IndexOf(first), 0);
    ASSERT_GE(top.IndexOf(next), 0);
    if (shown) {
      EXPECT_GT(top.IndexOf(league), top.IndexOf(first));
      EXPECT_GT(top.IndexOf(league), top.IndexOf(next));
    } else {
      // A hidden entry stays under them.
      EXPECT_LT(top.IndexOf(league), top.IndexOf(next));
    }
    // The next trick's end raises it again over what came since.
    table.AllowGiveUp(1, true);
    table.TrickResult(4, 0, false, {});
    if (shown) {
      EXPECT_GT(top.IndexOf(league), top.IndexOf(table.GetForm()->GetGiveUpButton()));
    }
    // Ends this round's table before the next one is made. The list reference and the sprite
    // pointers are not used beyond this point.
    process.reset();
  }
}

TEST_F(PaiRoomPlayTest, TheNextLeadClearsTheLastTrickAtOnce) {
  TPaiRoomProcess& table = MakeWithHand({kC9});
  SoundOff();
  for (int32_t seat : {0, 1, 2, 3}) Played(seat, {kD5});
  Tick(300);
  table.TrickResult(3, 0, false, {});
  Tick(1000);
  // After 1000 ms the rows would have about 3000 ms left, so their emptying below comes from the
  // new lead and not from the timer.
  EXPECT_EQ(RowCount(3), 1);
  data.SetTrickNo(4);
  Played(2, {kCK});
  // Checked without a tick: the old cards must go in the same call that brings the new lead. The
  // new card itself follows after the 1 ms wait.
  EXPECT_EQ(RowCount(3), 0);
  EXPECT_EQ(RowCount(0), 0);
  Tick(10);
  EXPECT_EQ(RowCount(1), 1);
}

TEST_F(PaiRoomPlayTest, ARefusedThrowGoesBack) {
  TPaiRoomProcess& table = MakeWithHand({kC9, kC10, kCK, kD5});
  SoundOff();
  // Another seat: only its row fills and empties again.
  Played(0, {kD6});
  Tick(300);
  // Seat 2's refused cards show in view 1. Seat 0's card in view 3 and the own hand must come
  // through untouched.
  table.PlayRejected(2, 0, {kC9, kCK}, {}, 0);
  Tick(10);
  EXPECT_EQ(RowCount(1), 2);
  ASSERT_NE(table.GetForm()->GetPlayErrorPicture(), nullptr);
  EXPECT_EQ(table.GetForm()->GetPlayErrorPicture()->GetX(), 650);
  EXPECT_EQ(table.GetForm()->GetPlayErrorPicture()->GetY(), 320);
  Tick(1250);
  EXPECT_EQ(RowCount(1), 0);
  EXPECT_EQ(RowCount(3), 1);
  EXPECT_EQ(Hand().CardCount(), 4);

  // The own seat: out of the hand at once, back after 500 + 200 + 500 ms.
  table.AskPlay(1, 0, false, 0, {}, {});
  table.PlayRejected(1, 0, {kC9, kC10}, {}, 0);
  // Two of the four cards leave the hand at once. They are still out after 1150 ms and back after
  // 1250, on either side of the 1200 ms.
  EXPECT_EQ(Hand().CardCount(), 2);
  Tick(1150);
  EXPECT_EQ(Hand().CardCount(), 2);
  Tick(100);
  EXPECT_EQ(Hand().CardCount(), 4);
  EXPECT_EQ(RowCount(0), 0);
  // Getting the cards back does not let the seat play again by itself; the hand stays idle until a
  // new ask.
  EXPECT_EQ(Hand().GetMode(), VMBNHandCardSprite::ModeIdle);
}

TEST_F(PaiRoomPlayTest, TheTrickHistoryOpensAndCloses) {
  TPaiRoomProcess& table = MakeWithHand({kC9});
  table.SetAnimated(false);
  for (int32_t seat = 0; seat < 4; ++seat) {
    THitPaiInfo hit;
    hit.Cards = {static_cast<TCardNo>(kC9 + seat)};  // a different card a seat
    // The history reads what is stored in data for the trick, so the hits are set directly instead
    // of playing the cards.
    data.GetPlayer(seat)->GetPaiInfo().SetHit(3, hit);
  }
  data.SetPlayCount(4);
  table.TrickResult(3, 0, false, {});
  table.GetForm()->GetFirstHitHistoryButton()->Click();
  VHitHistorySprite* panel = table.GetForm()->GetHitHistory();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetList()->GetCell(0)->RowCount(), 1);
  // A click on the panel's own area closes it, and the form must then give back null.
  panel->GetClickArea()->Click();
  EXPECT_EQ(table.GetForm()->GetHitHistory(), nullptr);
}

TEST_F(PaiRoomPlayTest, AnOpenTrickHistoryStaysOverTheTableAndUnderTheChat) {
  TPaiRoomProcess& table = MakeWithHand({kC9, kC10});
  table.SetAnimated(false);
  data.SetPlayCount(4);
  table.TrickResult(3, 0, false, {});
  table.GetForm()->GetFirstHitHistoryButton()->Click();
  VHitHistorySprite* panel = table.GetForm()->GetHitHistory();
  ASSERT_NE(panel, nullptr);
  // The next ask makes the play button on top of everything; the panels go back over it.
  table.AskPlay(1, 0, false, 0, {}, {});  // the own seat
  const VSpriteList& top = table.Engine().GetSprites();
  ASSERT_NE(table.GetForm()->GetPlayButton(), nullptr);
  // The panel was opened before this button existed, so without being raised again it would lie
  // under the button.
  EXPECT_GT(top.IndexOf(panel), top.IndexOf(table.GetForm()->GetPlayButton()));
  VChatSprite* chat = table.GetChatTool();
  ASSERT_NE(chat, nullptr);
  EXPECT_GT(top.IndexOf(chat), top.IndexOf(panel));
}

TEST_F(PaiRoomPlayTest, SurrenderButtonAndSurrender) {
  TPaiRoomProcess& table = MakeWithHand({kC9});
  table.AllowGiveUp(1, true);
  VButtonSprite* giveUp = table.GetForm()->GetGiveUpButton();
  ASSERT_NE(giveUp, nullptr);
  EXPECT_TRUE(giveUp->GetVisible());
  giveUp->Click();
  EXPECT_EQ(listener.actions, (std::vector<std::string>{"GiveUp 12 1"}));
  // Withdrawing the permission hides the button but keeps it on the form, unlike the surrender
  // below, after which the form has none.
  table.AllowGiveUp(1, false);
  EXPECT_FALSE(giveUp->GetVisible());

  table.GaveUp(2);
  EXPECT_EQ(table.GetForm()->GetHand(), nullptr);
  EXPECT_EQ(table.GetForm()->GetGiveUpButton(), nullptr);
  // The surrender takes a lock that must be released again; it is held now and gone after 1010 ms.
  EXPECT_EQ(listener.locks, 1);
  Tick(1010);
  EXPECT_EQ(listener.locks, 0);
}

TEST_F(PaiRoomPlayTest, TheBottomIsTurnedCardByCard) {
  TPaiRoomProcess& table = MakeWithHand({kC9});
  SoundOff();
  VHandCardSpriteEx* closed = table.GetForm()->GetBottomCardsRow();
  // Eight face-down cards stand in for a buried bottom, so the reveal has a row to empty.
  for (int i = 0; i < 8; ++i) closed->AddCard(table.GetForm()->NewCardSprite(kNoCard, false));
  const TCardNoArray bottom = {kC9, kC10, kCK, kD5, kD6, 1, 2, 3};
  table.BottomRevealed(0, true, {kC10, kD5}, 2, bottom);
  EXPECT_EQ(table.GetForm()->GetHand(), nullptr);
  Tick(200);
  EXPECT_EQ(closed->CardCount(), 0);
  // The new row is the last of the layer's card rows.
  AbstractSprite* layer = table.GetForm()->GetLayer();
  VHandCardSpriteEx* shown = nullptr;
  // Searches on without stopping at the first match, so the last fitting row wins. The old row is
  // excluded by its pointer.
  for (int i = 0; i < layer->GetChildren().Count(); ++i)
    if (auto* row = dynamic_cast<VHandCardSpriteEx*>(layer->GetChildren().GetItem(i)); row && row != closed &&
                                                                                       row->CardCount() == 8)
      shown = row;
  ASSERT_NE(shown, nullptr);
  for (int i = 0; i < 8; ++i) {
    // The order must be that of the list passed in, and just the two named point cards, kC10 and
    // kD5, carry the yellow tint.
    const TCardNo card = shown->GetCard(i)->GetCardNumber();
    EXPECT_EQ(card, bottom[static_cast<size_t>(i)]);
    EXPECT_EQ(shown->GetCard(i)->GetTint(), card == kC10 || card == kD5 ? 0xFFF9DFA2u : kNoTint) << i;
  }
}

}  // namespace
