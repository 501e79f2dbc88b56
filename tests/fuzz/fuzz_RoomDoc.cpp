// fuzz-deps: table
// Any field lists under every table and guild name into the table document, with a
// controller that hands pets back late and closes a settlement it shows, on command:
// nothing crashes, and no lock of the hall's dispatcher is ever released more often than
// taken.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/Dispatcher.h"
#include "platform/MessageLoop.h"
#include "table/InRoomDoc.h"
#include "tests/fuzz/FuzzMessages.h"
#include "tests/fuzz/FuzzScratchFolder.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tests/protocol/NullHallDoc.h"

namespace {

// Order matters here: the seeds below pick an entry by its index from 0, so 0x1A = 26 means
// [s_Pet_Feed] and 0x10 = 16 means [sg_Win_Balance]. Add new names at the end, or the seeds
// quietly turn into other messages. 0xFE and 0xFF are handled as commands before this table is
// used.
constexpr const char* kNames[] = {
    "[sg_Player_Money]", "[sg_QiJu_ID]", "[sg_Qiju_Join]", "[sg_Chat]", "[s_Consortia_Chat]", "[s_Group_Chat]",
    "[sg_Qiju_WaitStart]", "[sg_Qiju_Start]", "[sg_Exch_Seat]", "[sg_Begin_Play]", "[sg_GradeChange]",
    "[sg_Pai_Pu]", "[sg_Hit_ActivePlayer]", "[sg_Runaway]", "[sg_Return]", "[sg_Win_MoneyChange]",
    "[sg_Win_Balance]", "[sg_Swap_Room]", "[sg_Qiju_PlayerOut]", "[sg_CountDown]", "[sg_Svr_Replace]",
    "[s_Channel_Chat]", "[sg_IsCanShareReplay]", "[s_Pet_Info]", "[s_Pet_LifeState]", "[s_Pet_Feed_Select]",
    "[s_Pet_Feed]", "[s_Pet_GradeChange]", "[s_Pet_SpitMoney]", "[s_Pet_Property_Select]", "[s_Pet_Feed_Limit]",
    "[sg_Fa_Pai]", "[sg_JiaoFen_Select]", "[sg_JiaoFen]", "[sg_JiaoFen_Result]", "[sg_Base_Pai_Get]",
    "[sg_Base_Pai]", "[sg_JiaoZhu_Select]", "[sg_JiaoZhu]", "[sg_GiveUp_Allow]", "[sg_GiveUp]",
    "[sg_Da_Pai_Select]", "[sg_Da_Pai_Error]", "[sg_Da_Pai]", "[sg_Da_Pai_Result]", "[sg_Dig_Pai_Result]",
    "[sg_Achievement]", "[sg_Win_Fan]", "[sg_ChongGuan]", "[sg_ZhuInfo]", "[sg_Jackpot_Money]",
    "[sg_TimeBank_Total]", "[sg_TimeBank_Cur]", "[sg_TimeBank_OtherInfo]", "[s_Consortia_Invite]",
    "[s_Consortia_AutoReplyInvite]", "[sg_Consortia_MatchInfo]", "[sg_Consortia_MatchStart]",
    "[sg_Consortia_MatchEvolve]", "[sg_Consortia_MatchComplete]", "[sg_Consortia_MatchEnd]",
    "[sg_Consortia_MatchCountDown]", "[sg_Consortia_GainPoint]", "[sg_Consortia_MatchCupTag]",
    "[sg_Consortia_MatchTag]", "[sg_Consortia_Repute]", "[sg_Consortia_MatchScoreTable]"};

// Shows nothing; keeps the pets it is handed and gives them back when told.
class Controller final : public TProcessCtrl,
                         public IPaiRoomProcess_Game,
                         public IRoomWaitProcess_Base,
                         public IPetView,
                         public IPaiRoomProcess_Public,
                         public IBusinessHandlerInterface {
 public:
  void Start() override {}
  void RefreshPlayers() override {}
  void QiJuIdChanged() override {}
  void AddChatLine(const std::string&, const std::string&, const std::string&, uint8_t, bool) override {}
  void PlayerReady(int32_t) override {}
  void SeatCountDown(bool, int32_t, uint32_t) override {}
  void SetOnQijuStart(TRoomStartEvent) override {}
  void SetOnChat(TRoomChatEvent) override {}
  void SetOnConsortiaChat(TRoomChatEvent) override {}
  void SetOnGroupChat(TRoomChatEvent) override {}
  void SetOnPlayerOut(TRoomPlayerOutEvent) override {}
  void SetOnAddFriend(TRoomNameEvent) override {}
  void SetOnExtraA(TRoomCallback) override {}
  void SetOnBlacklist(TRoomNameEvent) override {}
  void SetOnExtraB(TRoomCallback) override {}
  void SetOnChooseSeat(TRoomChooseSeatEvent) override {}
  void SetOnLockMessages(TRoomCallback) override {}
  void SetOnUnlockMessages(TRoomCallback) override {}
  void StartCountDown(int32_t, int32_t, uint32_t, bool) override {}
  void WaitGameStarted() override {}
  void PlayerStatusChanged(int32_t) override {}
  void PlayerReturned(int32_t) override {}
  // Records that the settlement is up, which the 0xFE command needs before it may finish the
  // controller.
  void GameEnded() override { Ended = true; }
  void SetActiveSeat(int32_t) override {}
  void SetAnimated(bool) override {}
  void SetOnChannelChat(TRoomChannelChatEvent) override {}
  void ServerReplace(int32_t, bool) override {}
  void GameStarted() override {}
  void DealCards() override {}
  void AskBid(int32_t, bool, int32_t) override {}
  void ShowBid(int32_t, int32_t, int32_t) override {}
  void BidResult(int32_t, int32_t, int32_t) override {}
  void ShowBottomCards(int32_t, const TCardNoArray&) override {}
  void BuryDone(int32_t, const TCardNoArray&) override {}
  void AskTrump(int32_t) override {}
  void TrumpCalled(int32_t, uint8_t) override {}
  void AllowGiveUp(int32_t, bool) override {}
  void GaveUp(int32_t) override {}
  void AskPlay(int32_t, int32_t, bool, int32_t, const TCardNoArray&, const TCardNoArrayArray&) override {}
  void CardsPlayed(int32_t, int32_t, int32_t, const TCardNoArray&) override {}
  void PlayRejected(int32_t, int32_t, const TCardNoArray&, const TCardNoArray&, int32_t) override {}
  void TrickResult(int32_t, int32_t, bool, const TCardNoArray&) override {}
  void BottomRevealed(int32_t, bool, const TCardNoArray&, int32_t, const TCardNoArray&) override {}
  void ShowPoints(int32_t, uint8_t) override {}
  void SetListener(IPaiRoomListener*) override {}
  // Hands the same cards back in reverse, so 1 2 3 becomes 3 2 1: a fixed order that loses and
  // adds no card. The two arrays must be different objects, because assign may not read from the
  // array it is filling.
  void SortCards(const TCardNoArray& cards, TCardNoArray& sorted) override {
    sorted.assign(cards.rbegin(), cards.rend());
  }
  void AskGuildInvite(const std::string&, const std::string&, const std::string&, const std::string&) override {}
  void GuildInviteFailed(const std::string&, const std::string&, const std::string&, int32_t) override {}
  void SetMatchTitle(const std::string&, int32_t, int32_t, int32_t, int32_t) override {}
  void MatchStarted() override {}
  void MatchEvolveChanged() override {}
  void ShowMatchCup(const std::string&, int64_t, const std::string&) override {}
  void MatchEnded() override {}
  void SetMatchRemainTime(int32_t) override {}
  void GuildGainPoint(bool, int32_t) override {}
  void SetMatchPrize(int32_t) override {}
  // The listener is borrowed, and the latest one set replaces the one before.
  void SetPetListener(IPetEventListener* listener) override { listener_ = listener; }
  void RefreshPet(int32_t) override {}
  void PetPropertyChanged(int32_t, bool, int64_t) override {}
  void PetHungry(int32_t) override {}
  void PetActivated(int32_t) override {}
  void PetDied(int32_t) override {}
  // Keeps the pet instead of answering at once, so that its return comes after other messages have
  // run.
  void PetFed(int32_t, TPetEx* pet, int64_t) override { pets_.push_back(pet); }
  void PetUpgraded(int32_t, TPetEx* pet, const std::array<int32_t, 3>&, const std::array<int32_t, 3>&, double,
                   double) override {
    pets_.push_back(pet);
  }
  void PetSpitMoney(int32_t, TPetEx* pet, const std::string&, int64_t) override { pets_.push_back(pet); }
  void ShowChongGuan(int32_t, int32_t, const TCardNoArray&, const std::vector<int64_t>&, int32_t) override {}
  void ShowZhuInfo(int32_t, int32_t, int32_t) override {}
  void JackpotChanged() override {}
  void TimeBankChanged(int32_t, int32_t, bool) override {}
  bool HandleBusiness(std::string_view) override { return false; }

  // GameEnded sets this and nothing clears it, but a newly made controller starts at false again.
  bool Ended = false;  // the settlement shows: only then can it close

  // Gives the kept pets back in the order they came. The list is swapped out first, so a pet
  // handed over during PetShown goes into the emptied member and waits for the next call instead
  // of disturbing this loop. With no listener set, the kept pets are simply forgotten.
  void AnswerPets() {
    std::vector<TPetEx*> pets;
    pets.swap(pets_);
    for (TPetEx* pet : pets) {
      if (listener_) listener_->PetShown(pet);
    }
  }

 private:
  IPetEventListener* listener_ = nullptr;
  // Borrowed pointers, never deleted here. A pet handed over twice is listed twice and answered
  // twice.
  std::vector<TPetEx*> pets_;
};

// A negative count would mean more releases than takes. Zero and above passes, since locks may
// rightly be held between messages.
bool countsValid(const TDispatcher& d) { return d.BusyCount() >= 0 && d.GenericCount() >= 0 && d.SecondCount() >= 0; }

}  // namespace

// Each line: one byte choosing the name (0xFF: the pets are handed back, 0xFE: a shown
// settlement closes and the controller finishes), then the fields separated by "|".
std::vector<std::string> FuzzSeeds() {
  // The first seed joins, begins play, sends a balance and then tries to close; the second has
  // pets handed back between two pet messages. The leading bytes are built as one-character
  // strings because a hex escape inside a literal also swallows any hex digits that follow it.
  return {
      std::string(1, '\x02') + "x|p1|1|1\n" + std::string(1, '\x09') + "x|1|2|3|4\n" + std::string(1, '\x10') +
          "x|1|0\n\xFE",
      std::string(1, '\x1A') + "me|rex|500\n\xFF\n" + std::string(1, '\x17') + "me|rex|dog|3|1|2|3|0.5",
      std::string(1, '\x1F') + "x|0|1|2|3\n" + std::string(1, '\x2B') + "x|0|1|0|5;6\n" + std::string(1, '\x2C') +
          "x|1|0|1|5",
      std::string(1, '\x12') + "x|0\n" + std::string(1, '\x03') + "x|a|b|late|0",
      std::string(1, '\x13') + "x|0|10|1|12\n" + std::string(1, '\x30') + "x|1|2|5|10;20|7",
  };
}

// Each input gets its own dispatcher, document and controller, so nothing in them carries over to
// the next run. The document is driven line by line, and the lock counts are checked after each
// line that is not empty and again once the document is gone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnterFuzzScratchFolder("fuzz-roomdoc-");
  // The dispatcher refuses to take a count below 0 and says so: that is the fault looked for.
  SetDebugOutputHook([](std::string_view line) {
    // Must match the end of the dispatcher's own message exactly; if that wording changes, this
    // check goes quiet without failing.
    constexpr std::string_view kRefused = ": the count is already 0, ignored";
    // 12 is the length of "TDispatcher.". The size is compared before the second substr because a
    // shorter line would make the subtraction wrap round and substr throw. A line holding a
    // carriage return does not count as a match.
    if (line.substr(0, 12) == "TDispatcher." && line.size() >= kRefused.size() &&
        line.substr(line.size() - kRefused.size()) == kRefused && line.find('\r') == std::string_view::npos) {
      // Stopping inside the hook leaves the release that was refused on the call stack.
      __builtin_trap();
    }
  });
  std::string_view in(reinterpret_cast<const char*>(data), size);
  TDispatcher dispatcher;
  TNullHallDoc hall;
  TUserList users;
  TFriendList friends(users);
  TChatList chat;
  TStringArray names;
  int64_t money = 0;
  int32_t bankTotal = 0;
  int32_t bankCurrent = 0;
  // The pointers stored in this record lead to the locals above. Those are declared before the
  // document and therefore outlive it.
  TtagJoinSelf join;
  join.RoomName = "T1";
  join.OwnUser.Name = "me";
  join.Friends = &friends;
  join.Chat = &chat;
  join.NameList = &names;
  join.SavedMoney = &money;
  join.TimeBankTotal = &bankTotal;
  join.TimeBankCurrent = &bankCurrent;
  // Stays null until the factory has run, hence the tests before it is used. The object itself is
  // owned by what MakePaiRoomController returns.
  Controller* controller = nullptr;
  TPaiRoomProcessFactory make = [&](const TPaiRoomProcessArgs&) {
    auto made = std::make_unique<Controller>();
    controller = made.get();
    return MakePaiRoomController(std::move(made));
  };
  bool left = false;
  // Taken before the document exists and paired with UnlockDispatcher after Start; without it that
  // release would have nothing to give back.
  dispatcher.Lock();
  auto doc = std::make_unique<TRoomDoc>(TSceneHost{}, dispatcher, [](std::string_view) {}, &hall, join, make);
  // Raises a flag and nothing more, so the document is not destroyed from inside its own callback.
  // The loop sees the flag once the current line has been dispatched.
  doc->SetOnFinish([&](TProcessCtrl&) { left = true; });
  // No dialog waits for a user: the first box does nothing and the second returns true at once.
  doc->SetBoxes(TRoomBoxes{[](const std::string&, uint32_t) {}, [](const std::string&, uint32_t) { return true; }});
  doc->Start();
  doc->UnlockDispatcher();
  while (!in.empty() && !left) {
    const std::string_view line = TakeFuzzLine(in);
    // An empty line has no first byte to read as a command.
    if (line.empty()) continue;
    const uint8_t choice = static_cast<uint8_t>(line[0]);
    if (choice == 0xFF) {
      if (controller) controller->AnswerPets();
    } else if (choice == 0xFE) {
      // Finishing is skipped while no settlement shows, as the controller could not be closed
      // then.
      if (controller && controller->Ended) controller->DoFinish();
    } else {
      dispatcher.AddMessage(FuzzMessageText(line, kNames));
    }
    // Runs what the line queued before the next line is read, so a bad count is caught at the line
    // that caused it.
    DispatchMessages();
    if (!countsValid(dispatcher)) __builtin_trap();
  }
  // The document goes before the final check, so that locks released by its destructor are counted
  // too.
  doc.reset();
  // With the document gone SecondCount must be back at exactly 0, while the other two counts are
  // still only required not to be negative.
  if (!countsValid(dispatcher) || dispatcher.SecondCount() != 0) __builtin_trap();
  // Runs whatever is still queued, so a message that refers to the destroyed document would show
  // up here.
  DispatchMessages();
  return 0;
}
