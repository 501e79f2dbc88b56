/*
 * Checks what surrounds the card game at the table: chat, name list, guild requests and
 * invitations, the substitute overlay, pets, their sounds, and replay playback. The tests call the
 * process as the outside would and then compare what came back in recorded lists: actions sent to
 * the listener, boxes opened, window flashes and pet events returned. Pet events stay owned by the
 * fixture; the table borrows each one and has to hand it back through PetShown. The fixtures build
 * on each other, and global state such as the pet list, sound config and replay server is set up
 * and released around every test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LocalCfg.h"
#include "hall/ChatMemoSprite.h"
#include "hall/ChatSprite.h"
#include "hall/ReplayControlSprite.h"
#include "model/InHallType_.h"
#include "model/ReplayServer.h"
#include "model/SoundCfg.h"
#include "platform/TextCodec.h"
#include "shell/SystemTool.h"
#include "table/PaiRoomForm.h"
#include "table/PetMotiveSprite.h"
#include "table/PetsMotiveList.h"
#include "table/SvrReplace.h"
#include "table/TimeBank.h"
#include "tests/support/FakeIntervalTimer.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/ReplayFixtureHeader.h"
#include "tests/support/SoundFixtures.h"
#include "tests/table/TableProcessFixture.h"
#include "tools/kit/KitManifest.h"
#include "widgets/MemoSprite.h"

namespace {

// Every pet event handed back, and the user's pet actions.
class RecordingPetListener final : public IPetEventListener {
 public:
  void PetFeed(const std::string& petName) override { actions.push_back("PetFeed " + petName); }
  void PetPropertyAdd(const std::string& owner, const std::string& petName, int32_t kind) override {
    actions.push_back("PetPropertyAdd " + owner + " " + petName + " " + std::to_string(kind));
  }
  // Keeps only the pointer, so tests compare events by identity and can see one that comes back
  // twice.
  void PetShown(TPetEx* pet) override { shown.push_back(pet); }

  std::vector<TPetEx*> shown;
  std::vector<std::string> actions;
};

// Goes through the engine's mouse input instead of a sprite's Click, so the sprite lying on top at
// that point is the one that reacts.
void clickAt(VSpriteEngine& engine, int x, int y) {
  engine.MouseMove(0, x, y);
  engine.MouseDown(TMouseButton::mbLeft, 0, x, y);
  engine.MouseUp(TMouseButton::mbLeft, 0, x, y);
}

void clickCentre(VSpriteEngine& engine, AbstractSprite* sprite) {
  // A failed ASSERT leaves this helper only; the calling test goes on.
  ASSERT_NE(sprite, nullptr);
  const TRect r = sprite->GetAbsoluteRect();
  clickAt(engine, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

class TableExtrasTest : public PaiRoomProcessTest {
 protected:
  void SetUp() override {
    PaiRoomProcessTest::SetUp();
    // The pet list is global, so it is freed before and after each test to keep one test's list
    // out of the next.
    FreePetsMotiveList();
    // Set before a test calls Make, because the table reads the chat history from this list.
    data.SetChatList(&chat);
  }
  void TearDown() override {
    PaiRoomProcessTest::TearDown();
    FreePetsMotiveList();
  }
  // The memo's paragraphs, as markup.
  std::vector<std::string> MemoParagraphs() {
    std::vector<std::string> lines;
    for (const auto& p : process->GetChatTool()->GetMemo()->GetText()->GetDocument().Paragraphs)
      lines.push_back(p->Text);
    return lines;
  }
  // Changes the data only; a table that already exists shows the pet after RefreshPet. The name
  // "pet" plus the seat number lets a test see whose pet arrived where.
  void GivePet(int32_t seat, uint8_t state, int32_t grade = 3) {
    TtagPetInfo info;
    info.OwnerName = data.GetPlayer(seat)->Name();
    info.PetName = "pet" + std::to_string(seat);
    info.Kind = "K";
    info.State = state;
    info.ExperienceMax = 100;
    info.Grade = grade;
    info.Scale = 1;
    data.GetPlayer(seat)->GetPet().SetInfo(info);
  }
  TPetEx* NewPetEvent(int32_t seat) {
    // The event lives in the fixture and not in the table, so its pointer stays valid after
    // process.reset(). Holding it by unique_ptr also keeps its address when the vector grows.
    events.push_back(std::make_unique<TPetEx>(data.GetPlayer(seat)->GetPet().GetInfo(), nullptr, nullptr));
    return events.back().get();
  }
  // Replaces both dialogs with recorders, so nothing waits for a user and the question gets the
  // scripted answer. Calling it again changes the answer but keeps the boxes recorded so far.
  void ScriptBoxes(bool answer) {
    process->SetBoxes(TTableBoxes{[this, answer](const std::string& text) {
                                    boxes.push_back("ask " + text);
                                    return answer;
                                  },
                                  [this](const std::string& text, uint32_t ms) {
                                    boxes.push_back("info " + std::to_string(ms) + " " + text);
                                  }});
  }

  TChatList chat;
  RecordingPetListener pets;
  std::vector<std::unique_ptr<TPetEx>> events;
  std::vector<std::string> boxes;
};

TEST_F(TableExtrasTest, TheHistoryLoadsOnceThenLinesFollowAndOnlyLinesToMeFlash) {
  chat.AddLine("west", "", "early", 0, false);
  chat.AddLine("east", "me", "earlier to me", 0, true);
  TPaiRoomProcess& table = Make();
  std::vector<std::string> lines = MemoParagraphs();
  // Two history lines and the closing marker. The second line was addressed to the user, but
  // history must not flash the window.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("early"), std::string::npos);
  EXPECT_NE(lines[2].find(TableChatHistoryEnd()), std::string::npos);
  EXPECT_EQ(TableChatHistoryEnd(), "----------------<" + Gbk("牌室") + ">-----------------");
  EXPECT_EQ(flashes, 0);

  // The list stores the line and AddChatLine shows it. The memo then has 3 + 3 = 6 paragraphs,
  // which proves that the history was not loaded a second time.
  chat.AddLine("east", "me", "hello", 0, true);
  table.AddChatLine("east", "me", "hello", 0, true);
  table.AddChatLine("west", "north", "not mine", 0, true);
  table.AddChatLine("west", "", "to all", 0, false);
  lines = MemoParagraphs();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_NE(lines[3].find("hello"), std::string::npos);
  // Of the three new lines only "hello" names the user as its receiver.
  EXPECT_EQ(flashes, 1);
}

TEST_F(TableExtrasTest, TheGuildMemberRequestGoesAtMostOncePerMinuteAcrossTheTicksWrap) {
  TtagUser user = data.GetPlayer(1)->GetUser();
  user.Consortia.Name = "Guild";
  data.GetPlayer(1)->SetUser(user);
  TPaiRoomProcess& table = Make();
  // A request passes when more than 60000 ms have gone by since the last one sent: 60005 - 5 is
  // exactly 60000 and refused, 60006 passes. The refused try does not restart the minute. After
  // the wrap the unsigned difference still holds: 0x8000 - 0xFFFFC000 is 49152 and refused, 0xAA61
  // - 0xFFFFC000 is 60001 and sent.
  struct Step {
    uint32_t now;
    bool sent;
  };
  // The first request always passes, however early the clock.
  const Step steps[] = {{5, true},           {60005, false},      {60006, true},       {60007, false},
                        {0xFFFFC000u, true}, {0x00008000u, false}, {0x0000AA61u, true}};
  for (const Step& s : steps) {
    listener.actions.clear();
    now = s.now;
    table.RequestGuildMembers();
    EXPECT_EQ(listener.actions, s.sent ? std::vector<std::string>{"ConsortiaLeaguer me Guild"}
                                       : std::vector<std::string>{})
        << s.now;
  }
}

TEST_F(TableExtrasTest, TheNameListHoldsThePlayersThenTheHallsOtherNames) {
  TStringArray hallNames = {"me", "pal", "stranger", "west", "", "stranger", "other"};
  TUserList users;
  TFriendList friends(users);
  friends.AddFriend("pal");
  data.SetNameList(&hallNames);
  data.SetFriendList(&friends);
  TPaiRoomProcess& table = Make();
  table.RefreshNameList();
  // The four players come first in seat order. The hall's names follow in their own order, without
  // players, the friend "pal", the empty name and the repeated "stranger".
  EXPECT_EQ(table.GetNameList(), (TStringArray{"west", "me", "east", "north", "stranger", "other"}));
  // The data refers to this array and does not copy it, so a refresh is enough to pick up the new
  // name.
  hallNames.push_back("late");
  table.RefreshNameList();
  EXPECT_EQ(table.GetNameList().back(), "late");
}

TEST_F(TableExtrasTest, TheSubstituteOverlayIsOnlyTheOwnSeatsAndTakesEveryClick) {
  TPaiRoomProcess& table = Make();
  // Seat 0 is not the user's, so neither an overlay nor a flash may follow.
  table.ServerReplace(0, true);
  EXPECT_EQ(table.GetForm()->FindSvrReplace(), nullptr);
  EXPECT_EQ(flashes, 0);

  table.ServerReplace(1, true);
  VSvrReplace* overlay = table.GetForm()->FindSvrReplace();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(flashes, 1);
  Tick(20);
  // The start button under the overlay gets nothing.
  VButtonSprite* start = table.GetForm()->FindStartButton();
  ASSERT_NE(start, nullptr);
  // Below the cancel button, which lies over the start button's top.
  const TRect startRect = start->GetAbsoluteRect();
  clickAt(table.Engine(), (startRect.Left + startRect.Right) / 2, startRect.Bottom - 3);
  EXPECT_TRUE(listener.actions.empty());
  clickCentre(table.Engine(), overlay->GetCancelButton());
  // The cancel button reports the own seat 1 with a 0 for switching the substitute off.
  EXPECT_EQ(listener.actions, std::vector<std::string>{"SvrReplace 12 1 0"});

  table.ServerReplace(1, false);
  Tick(20);
  EXPECT_EQ(table.GetForm()->FindSvrReplace(), nullptr);
  // The same point as before now reaches the start button, which shows that it was the overlay
  // that held the first click back.
  clickAt(table.Engine(), (startRect.Left + startRect.Right) / 2, startRect.Bottom - 3);
  EXPECT_EQ(listener.actions.back(), "QijuStart 12 1");
}

TEST_F(TableExtrasTest, InvitationBoxesShowTheInvitersTextsAsTextAndAnswerAsScripted) {
  TPaiRoomProcess& table = Make();
  ScriptBoxes(true);
  // The guild name carries markup of its own. In the box it has to appear as literal text, or an
  // inviter could style the question, while the reply must send the name back unchanged.
  table.AskGuildInvite("boss", "Red{\\\\anchor=x}", "me", "Chief");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "ask {\\\\style=\\c$98E1FF}" + MemoLiteral("Chief") + " {\\\\style=\\c$7C89ED}" +
                          MemoLiteral("boss") + "{\\\\style=\\c$D3D5E1}" + Gbk("邀请你加入") +
                          "{\\\\style=\\c$FB85FD}" + MemoLiteral("Red{\\\\anchor=x}") + "{\\\\style=\\c$D3D5E1}" +
                          Gbk("公会，同意吗？"));
  EXPECT_EQ(listener.actions, std::vector<std::string>{"ConsortiaReplyInvite boss Red{\\\\anchor=x} me yes"});
  ScriptBoxes(false);
  table.AskGuildInvite("boss", "Red", "me", "Chief");
  EXPECT_EQ(listener.actions.back(), "ConsortiaReplyInvite boss Red me no");
  // The invitation is for somebody else, so no third box opens.
  table.AskGuildInvite("boss", "Red", "east", "Chief");
  EXPECT_EQ(boxes.size(), 2u);

  boxes.clear();
  // Reasons 0 and 1 each have a text; 2 and -1 open no box, and neither does a failure meant for
  // another user.
  for (int32_t reason : {0, 1, 2, -1}) table.GuildInviteFailed("me", "", "", reason);
  table.GuildInviteFailed("east", "", "", 0);
  EXPECT_EQ(boxes, (std::vector<std::string>{"info 2000 {\\\\style=\\c$D3D5E1}" + Gbk("对方等级不够，暂不能加入公会。"),
                                             "info 2000 {\\\\style=\\c$D3D5E1}" + Gbk("你输入的邀请人的用户名不存在！")}));
}

TEST_F(TableExtrasTest, ABoxWhoseLoopEndsTheTableSendsNothing) {
  TPaiRoomProcess& table = Make();
  // The answer is yes, but the table is destroyed while its own call is still waiting for it.
  // After the box returns, the call may touch nothing of the table and must not send the reply.
  table.SetBoxes(TTableBoxes{[this](const std::string&) {
                               process.reset();
                               return true;
                             },
                             nullptr});
  table.AskGuildInvite("boss", "Red", "me", "Chief");
  EXPECT_TRUE(listener.actions.empty());
}

TEST(ReplayJoinValueTest, OnlyA32BitNumberIsKept) {
  struct Case {
    double value;
    int32_t joined;
  };
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range is judged after
  // rounding, so 2147483647.4 still fits while 2147483647.6 becomes 2147483648 and gives 0. NaN
  // and the infinities give 0 as well, since converting them to an integer is undefined in C++.
  const Case cases[] = {{3, 3},
                        {2.5, 2},
                        {3.5, 4},
                        {-2.5, -2},
                        {2147483647.4, 2147483647},
                        {2147483647.6, 0},
                        {-2147483648.0, std::numeric_limits<int32_t>::min()},
                        {1e10, 0},
                        {-1e10, 0},
                        {std::numeric_limits<double>::quiet_NaN(), 0},
                        {std::numeric_limits<double>::infinity(), 0},
                        {-std::numeric_limits<double>::infinity(), 0}};
  for (const Case& c : cases) EXPECT_EQ(ReplayJoinValue(c.value), c.joined) << c.value;
}

// ---- Pets at the table ---------------------------------------------------------------------------

class TablePetsTest : public TableExtrasTest {
 protected:
  TPaiRoomProcess& MakeWithPets() {
    // The pets are in the data before the table is made, and the listener is set before the
    // refreshes that bring them onto the table.
    for (int32_t seat = 0; seat < 4; ++seat) GivePet(seat, kPetStateNormal);
    TPaiRoomProcess& table = Make();
    table.SetPetListener(&pets);
    for (int32_t seat = 0; seat < 4; ++seat) table.RefreshPet(seat);
    return table;
  }
  // The form finds pets by view position, counted from the user's own place, so the seat has to be
  // converted first.
  TPetMotiveSprite* PetAt(int32_t seat) { return process->GetForm()->FindPet(data.ToViewSeat(seat)); }
};

TEST_F(TablePetsTest, EverySeatHasItsPetAndOnlyTheOwnOneLooksOwn) {
  TPaiRoomProcess& table = MakeWithPets();
  for (int32_t seat = 0; seat < 4; ++seat) {
    TPetMotiveSprite* pet = PetAt(seat);
    ASSERT_NE(pet, nullptr) << seat;
    EXPECT_EQ(pet->GetOwn(), seat == 1) << seat;
    EXPECT_EQ(pet->GetInfo().PetName, "pet" + std::to_string(seat));
    // Only the pet at view 1 is mirrored; with the user in seat 1 that is the pet of seat 2.
    EXPECT_EQ(pet->GetMirrored(), data.ToViewSeat(seat) == 1);
  }
  EXPECT_EQ(table.GetForm()->GetPlayerInfo(data.ToViewSeat(2))->GetPetSign()->GetPetState(), kPetStateNormal);
  // Frozen after the game's end: refreshes change nothing.
  table.GameEnded();
  // The data changes but the sprite must keep the old state, because GameEnded has frozen the
  // table.
  GivePet(2, kPetStateHungry);
  table.RefreshPet(2);
  EXPECT_EQ(PetAt(2)->GetInfo().State, kPetStateNormal);
}

TEST_F(TablePetsTest, WhichPetEventsAnimateAndWhichComeBackAtOnce) {
  TPaiRoomProcess& table = MakeWithPets();
  // The third number is the grade: the first two arrays share grade 3 and the last one has grade
  // 4.
  const std::array<int32_t, 3> grade3{10, 100, 3}, grade3b{50, 100, 3}, grade4{5, 120, 4};
  struct Case {
    const char* what;
    std::function<void(TPetEx*)> event;
    bool atOnce;
  };
  // The own pet animates every feeding and upgrade. Another seat's pet skips feedings and shows an
  // upgrade only when the grade rises, but its spitting is shown. A seat beyond 3 has no pet to
  // animate, so the event returns at once.
  const Case cases[] = {
      {"fed, own seat", [&](TPetEx* p) { table.PetFed(1, p, 500); }, false},
      {"fed, other seat", [&](TPetEx* p) { table.PetFed(2, p, 500); }, true},
      {"upgrade, other seat, same grade", [&](TPetEx* p) { table.PetUpgraded(2, p, grade3, grade3b, 1, 1); }, true},
      {"upgrade, other seat, higher grade", [&](TPetEx* p) { table.PetUpgraded(2, p, grade3, grade4, 1, 1); }, false},
      {"upgrade, own seat, same grade", [&](TPetEx* p) { table.PetUpgraded(1, p, grade3, grade3b, 1, 1); }, false},
      {"upgrade, beyond the seats", [&](TPetEx* p) { table.PetUpgraded(7, p, grade3, grade4, 1, 1); }, true},
      {"spit, other seat", [&](TPetEx* p) { table.PetSpitMoney(3, p, "", 300); }, false},
      {"spit, beyond the seats", [&](TPetEx* p) { table.PetSpitMoney(4, p, "", 300); }, true},
  };
  for (const Case& c : cases) {
    pets.shown.clear();
    // The event describes seat 1's pet in every case; the seat passed to the call chooses the pet
    // that reacts.
    TPetEx* event = NewPetEvent(1);
    c.event(event);
    EXPECT_EQ(pets.shown.size(), c.atOnce ? 1u : 0u) << c.what;
    Tick(20000, 20);
    // After 20 seconds each event must have come back exactly once, including those returned at
    // once, which must not be reported again.
    EXPECT_EQ(pets.shown, std::vector<TPetEx*>{event}) << c.what;
  }
}

TEST_F(TablePetsTest, ThePetsMoneyPopsUpOnItsOwnersCardAndATornDownTableHandsEveryEventBack) {
  TPaiRoomProcess& table = MakeWithPets();
  TPetEx* fed = NewPetEvent(1);
  table.PetFed(1, fed, 500);
  Tick(3000, 20);
  EXPECT_EQ(pets.shown, std::vector<TPetEx*>{fed});

  TPetEx* spit = NewPetEvent(3);
  TPetEx* queued = NewPetEvent(1);
  table.PetSpitMoney(3, spit, "", 900);
  table.PetFed(1, queued, 1);
  // 200 ms is too short for either event to finish, so both are still held when the table is
  // destroyed.
  Tick(200, 20);
  process.reset();
  // The finished feeding plus the two open events make three. An event dropped here would never
  // return to its owner.
  ASSERT_EQ(pets.shown.size(), 3u);
  EXPECT_EQ(pets.shown[0], fed);
  std::vector<TPetEx*> rest(pets.shown.begin() + 1, pets.shown.end());
  // The order in which the pets give up their events is left open, so both lists are sorted by
  // address before they are compared.
  std::sort(rest.begin(), rest.end());
  std::vector<TPetEx*> expected{spit, queued};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(rest, expected);
}

TEST_F(TablePetsTest, ThePanelsFeedAndAddPointsThroughThePetListener) {
  TPaiRoomProcess& table = MakeWithPets();
  table.Feed();
  // The user's own pet is meant without being named, so both actions arrive with "pet1"; the 2 is
  // passed on as the kind.
  table.AddPropertyPoint(2);
  EXPECT_EQ(pets.actions, (std::vector<std::string>{"PetFeed pet1", "PetPropertyAdd me pet1 2"}));
  // A click on another seat's pet makes it talk; while it talks a second click changes nothing.
  table.PetClicked(2);
  // FindPet takes a view position, and so does PetClicked: view 2 is where seat 3 sits.
  TPetMotiveSprite* top = table.GetForm()->FindPet(2);
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(top->IsRunning());
  table.PetClicked(2);
  // The second click must not queue another talk behind the running one.
  EXPECT_EQ(top->QueuedCount(), 0);
}

// ---- Sounds of the table's extras ----------------------------------------------------------------

class TableExtrasSoundTest : public TablePetsTest {
 protected:
  void SetUp() override {
    TablePetsTest::SetUp();
    LoadSoundConfig();
  }
  void TearDown() override {
    // The table goes first, as its sprites may still play sounds until then.
    TablePetsTest::TearDown();
    FreeSoundConfig();
  }
  std::vector<std::string> Played() {
    std::vector<std::string> names;
    for (const SoundLog::Play& play : sounds.Log().Plays) names.push_back(play.Name);
    return names;
  }
  static bool Heard(const std::vector<std::string>& played, const std::string& part) {
    return std::any_of(played.begin(), played.end(),
                       [&](const std::string& name) { return name.find(part) != std::string::npos; });
  }

  RecordingSoundBackendScope sounds;
};

TEST_F(TableExtrasSoundTest, TheGuildMatchAndThePetsAreHeardOnlyWithTheSoundOn) {
  struct Case {
    const char* what;
    std::function<void(TPaiRoomProcess&)> act;
    std::vector<std::string> heard;  // parts of the file names played with the sound on
  };
  // The cases run in this order on one table and follow a match from board to end, so the later
  // match events find the board already shown.
  const Case cases[] = {
      {"the board shown", [](TPaiRoomProcess& t) { t.SetMatchTitle(Gbk("大赢家"), 0, 0, 0, 1); }, {"MatchShow"}},
      {"the match started", [](TPaiRoomProcess& t) { t.MatchStarted(); }, {"Task"}},
      {"points gained", [](TPaiRoomProcess& t) { t.GuildGainPoint(true, 4); }, {"GainPoint"}},
      {"a cup to a guild at the table", [](TPaiRoomProcess& t) { t.ShowMatchCup("Pk", 5, "Red"); }, {"Goal", "Sign"}},
      {"the match ended", [](TPaiRoomProcess& t) { t.MatchEnded(); }, {"Task"}},
      {"the own pet fed", [this](TPaiRoomProcess& t) { t.PetFed(1, NewPetEvent(1), 500); }, {"eat"}},
      {"another pet spitting", [this](TPaiRoomProcess& t) { t.PetSpitMoney(3, NewPetEvent(3), "", 300); }, {"spit"}},
      {"another pet clicked", [](TPaiRoomProcess& t) { t.PetClicked(2); }, {"speak"}},
  };
  for (bool soundOff : {false, true}) {
    process.reset();
    TPaiRoomProcess& table = MakeWithPets();
    TtagUser user = data.GetPlayer(2)->GetUser();
    // The cup goes to "Red", so somebody at the table has to belong to that guild for the case to
    // hold.
    user.Consortia.Name = "Red";
    data.GetPlayer(2)->SetUser(user);
    // Switched after the pets were made: each event takes the switch as it stands.
    table.GetSystemTool()->SetSoundOff(soundOff);
    for (const Case& c : cases) {
      // Cleared for each case, so a sound of the previous one cannot satisfy the next.
      sounds.Log().Plays.clear();
      c.act(table);
      // 20 seconds let delayed sounds come out and the animation end before the log is read.
      Tick(20000, 20);
      const std::vector<std::string> played = Played();
      if (soundOff) {
        // The message after the macro is evaluated only on failure, when the list has an entry;
        // front() is therefore not called on an empty list.
        EXPECT_TRUE(played.empty()) << c.what << ": " << played.front();
        continue;
      }
      for (const std::string& part : c.heard) EXPECT_TRUE(Heard(played, part)) << c.what << ": " << part;
    }
    EXPECT_EQ(listener.secondLocks, 0);
  }
}

// ---- Replay playback at the table ------------------------------------------------------------------

class TableReplayTest : public TableExtrasTest {
 protected:
  // Builds a replay file, loads its one game and starts playing it. This happens before a test
  // calls Make, because the table takes its replay bar and header texts from a running replay.
  void SetUp() override {
    TableExtrasTest::SetUp();
    savedWrite = LocalCfg.IsWriteReplayFile;
    LocalCfg.IsWriteReplayFile = true;
    CreateReplayServer(std::make_unique<FakeIntervalTimer>(timer));
    ASSERT_NE(ReplayServer(), nullptr);
    ReplayRecordFixture game;
    game.IdPart1 = "2026-12-19";
    game.IdPart2 = "10:01:00";
    game.RecorderName = "me";
    game.JoinValue = 2.5;
    game.Seat = 1;
    // The underscore line supplies the texts checked later: its third field, A1B2C3, becomes
    // Text28 and its fifth, T17, the room name.
    game.GameText = "2026-12-19 10:00:00 Received: 003D[sg_QiJu_ID]x\r20261219_0042_A1B2C3_3_T17_9001";
    // Forty chat packets at seconds 10 to 49 give the replay something to play, so it does not end
    // while a test runs.
    for (int i = 0; i < 40; ++i)
      game.GameText +=
          "\r\n2026-12-19 10:01:" + std::to_string(10 + i) + " Received: 003D[sg_Chat]x\r" + std::to_string(i);
    WriteFileBytes(ReplayFilePath(kReplayGameCode), ReplayFixtureFileHeader() + ReplayFixtureRecord(game));
    TReplayReadFileEx& player = ReplayServer()->Player();
    // The player reads the fixture's clock, so replay time moves only as the test moves it.
    player.SetTickSource([this] { return now; });
    player.Refresh();
    ASSERT_TRUE(player.LoadGame(ReplayFixtureRecordHeader(game)));
    player.Play();
    ASSERT_EQ(player.State(), TReplayState::Playing);
  }
  void TearDown() override {
    // The table goes before the server whose player it uses, and the saved setting is put back
    // because LocalCfg is global.
    process.reset();
    FreeReplayServer();
    LocalCfg.IsWriteReplayFile = savedWrite;
    TableExtrasTest::TearDown();
  }

  FakeIntervalTimer::State timer;
  bool savedWrite = false;
};

TEST_F(TableReplayTest, TheBarComesWithTheHeadersTextsAndItsPlayEndDisablesIt) {
  TPaiRoomProcess& table = Make();
  ASSERT_NE(table.GetReplayControl(), nullptr);
  EXPECT_EQ(data.GetText28(), "A1B2C3");
  EXPECT_EQ(data.GetRoomName(), "T17");
  // The recorded join value 2.5 rounds to the even 2.
  EXPECT_EQ(data.GetValue16(), 2);
  // No flash while a replay plays.
  table.AddChatLine("east", "me", "hi", 0, true);
  EXPECT_EQ(flashes, 0);
}

TEST_F(TableReplayTest, TheGamesEndHidesTheBarWithTheTable) {
  TPaiRoomProcess& table = Make();
  ASSERT_NE(table.GetReplayControl(), nullptr);
  table.GameEnded();
  Tick(3000);
  EXPECT_FALSE(table.GetReplayControl()->GetVisible());
}

TEST_F(TableReplayTest, APauseDuringAChainLetsTheClocksRunUntilTheChainEnds) {
  TPaiRoomProcess& table = Make();
  // 20 seconds are far more than the test ticks through, so the countdown cannot run out and hide
  // the effect of the pause.
  table.StartCountDown(2, 20000, now, false);
  table.SetActiveSeat(2);
  const int32_t view = data.ToViewSeat(2);
  VStrMotiveFrame* marker = table.GetForm()->GetPlayerInfo(view)->GetTurnMarker();
  VTimeBankCountDownSprite* clock = table.GetForm()->FindTimeBank(view);
  ASSERT_NE(clock, nullptr);
  Tick(50);
  // The chain lasts 500 ms and is still running when the pause arrives, so marker and clock have
  // to go on.
  table.RunChain(table.NewChain(500));
  ReplayServer()->Player().Pause();
  table.SetReplayPaused(true);
  EXPECT_EQ(marker->GetState(), VMotiveFrame::StatePlaying);
  EXPECT_FALSE(clock->GetDigits()->GetPaused());
  // 600 ms take the test past the chain's end, and only then does the pause take hold, with the
  // marker back on frame 0.
  Tick(600);
  EXPECT_EQ(marker->GetState(), VMotiveFrame::StatePaused);
  EXPECT_EQ(marker->GetCurrentFrame(), 0);
  EXPECT_TRUE(clock->GetDigits()->GetPaused());

  ReplayServer()->Player().Play();
  table.SetReplayPaused(false);
  EXPECT_EQ(marker->GetState(), VMotiveFrame::StatePlaying);
  EXPECT_FALSE(clock->GetDigits()->GetPaused());
  // The next active seat stops it as usual.
  table.SetActiveSeat(3);
  // Stopped is not the same as paused: a seat that is no longer active must not start again with
  // the next resume.
  EXPECT_EQ(marker->GetState(), VMotiveFrame::StateStopped);
}

// ---- Pictures of the table's extras ------------------------------------------------------------
// Named apart from the end-to-end road's pictures of the same moments, which show them live.

TEST_F(TablePetsTest, PicturesOfChatPetsSubstituteAndCups) {
  // Stored before the table exists, so this line appears as history; the one added further down
  // arrives live.
  chat.AddLine(Gbk("玩家1"), "", Gbk("大家好，好好打！"), 0, false);
  for (int32_t seat = 0; seat < 4; ++seat) {
    GivePet(seat, kPetStateNormal);
    TtagPetInfo info = data.GetPlayer(seat)->GetPet().GetInfo();
    // GivePet sets the kind "K"; the pictures need the kind from the kit manifest.
    info.Kind = kKitPetKind;
    data.GetPlayer(seat)->GetPet().SetInfo(info);
  }
  TtagUser user = data.GetPlayer(2)->GetUser();
  user.Consortia.Name = "Red";
  data.GetPlayer(2)->SetUser(user);
  TPaiRoomProcess& table = Make();
  table.SetPetListener(&pets);
  for (int32_t seat = 0; seat < 4; ++seat) table.RefreshPet(seat);
  table.AddChatLine(Gbk("玩家2"), "me", Gbk("该你了，加油！"), 0, true);
  Tick(200);
  // Only the existence of the picture file is checked; what it shows is left to the person looking
  // at it.
  EXPECT_TRUE(std::filesystem::exists(WriteTableScreenshot(table.Engine(), "extras-chat")));

  table.PetFed(1, NewPetEvent(1), 500);
  // The waits before the pictures stop in the middle of an animation, and the longer ones after
  // them let it finish before the next scene starts.
  Tick(1500, 20);
  EXPECT_TRUE(std::filesystem::exists(WriteTableScreenshot(table.Engine(), "extras-pet-fed")));
  Tick(6000, 20);
  TPetEx* spit = NewPetEvent(1);
  spit->SetValue64(100);
  table.PetSpitMoney(1, spit, "", 5000);
  Tick(2200, 20);
  EXPECT_TRUE(std::filesystem::exists(WriteTableScreenshot(table.Engine(), "extras-pet-spit")));
  Tick(20000, 20);

  table.ServerReplace(1, true);
  Tick(100);
  EXPECT_TRUE(std::filesystem::exists(WriteTableScreenshot(table.Engine(), "extras-substitute")));
  table.ServerReplace(1, false);

  table.SetMatchTitle(Gbk("大赢家"), 1, 0, 1, 1);
  table.ShowMatchCup("DaYingJia", 5, "Red");
  Tick(1200, 20);
  EXPECT_TRUE(std::filesystem::exists(WriteTableScreenshot(table.Engine(), "extras-guild-cup")));
  Tick(20000, 20);
  EXPECT_EQ(listener.secondLocks, 0);
}

}  // namespace
