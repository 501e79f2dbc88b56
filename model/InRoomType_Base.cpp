/*
 * Holds the players of one table, seats first and onlookers after them, in a list whose index is
 * the seat number. Initialize fills the list through the virtual CreatePlayer and then runs the
 * virtual ResetRound, so a subclass calls it from its own constructor. Server records come in
 * through SetPlayer and SetPetInfo, and lookups turn a name into an index and the index into a
 * player. Money and grade changes of a round gather beside the user record until ResetRound books
 * them into it.
 */
#include "model/InRoomType_Base.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "model/InHallType_.h"
#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"

namespace {

// Money sums stay inside 64 bits: a sum beyond the range stops at its end instead of
// wrapping into the opposite sign.
int64_t addMoney(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // Only operands of the same sign can overflow, so the sign of b alone tells which end was
  // passed.
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

}  // namespace

// ---- TPlayer_Base ----

TPlayer_Base::TPlayer_Base(const int64_t* PetValue64, const int32_t* PetValue32)
    : petValue64_(PetValue64), petValue32_(PetValue32) {
  // Not the virtual Clear: while this constructor runs, a subclass's override cannot be reached.
  clearBase();
}

TPlayer_Base::~TPlayer_Base() = default;

void TPlayer_Base::ResetRound() {
  ready_ = false;
  status0_ = false;
  status1_ = false;
  status2_ = false;
  roundFlag_ = false;
  user_.Money = addMoney(user_.Money, roundMoney_);
  // Zeroed once booked, so a second reset adds nothing: 500 with round money -80 becomes 420 and
  // stays there.
  roundMoney_ = 0;
  if (!gradeHistory_.empty()) {
    user_.Grade = gradeHistory_.back();
    gradeHistory_.clear();
  }
}

void TPlayer_Base::Clear() { clearBase(); }

void TPlayer_Base::clearBase() {
  user_ = TtagUser{};
  user_.Sex = kSexClearedSeat;
  ready_ = false;
  status0_ = false;
  status1_ = false;
  status2_ = false;
  roundMoney_ = 0;
  gradeHistory_.clear();
  associator_ = false;
  bestGradeGain_ = 0;
  roundFlag_ = false;
  // References handed out earlier by GetPet or GetConsortiaMatchData are dead after this.
  pet_.reset();
  consortiaMatch_.reset();
}

void TPlayer_Base::AddGradeChange(const TGradeInfo& Grade) {
  gradeHistory_.push_back(Grade);
  // In 64 bits: two grades from outside may lie further apart than 32 bits hold.
  const int64_t gain = int64_t{Grade.Grade} - int64_t{user_.Grade.Grade};
  // The gain is measured from the grade in the record, not from the previous history entry: from
  // grade 10, changes to 12 and then 11 give 2 and 1, and 2 is kept.
  if (gain > bestGradeGain_) {
    bestGradeGain_ = static_cast<int32_t>(std::min<int64_t>(gain, std::numeric_limits<int32_t>::max()));
  }
}

void TPlayer_Base::SetUser(const TtagUser& User) {
  user_ = User;
  associator_ = User.IsAssociator;
}

void TPlayer_Base::SetStatus0Flag(bool Flag) {
  status0_ = Flag;
  // Dropping a flag leaves the other one alone, so both may be off but never both on.
  if (Flag) status1_ = false;
}

void TPlayer_Base::SetStatus1Flag(bool Flag) {
  status1_ = Flag;
  if (Flag) status0_ = false;
}

TPet& TPlayer_Base::GetPet() {
  if (!pet_) {
    // The 32-bit pointer goes first here, the reverse of this class's own constructor.
    pet_ = TPet::CreateEmpty(petValue32_, petValue64_);
    pet_->SetOwner(user_.Name);
  }
  return *pet_;
}

TConsortiaMatchData& TPlayer_Base::GetConsortiaMatchData() {
  if (!consortiaMatch_) consortiaMatch_ = std::make_unique<TConsortiaMatchData>();
  return *consortiaMatch_;
}

// ---- TPaiShiData_Base ----

TPaiShiData_Base::TPaiShiData_Base() : TPaiShiData_Base(DeferCreate{}) { Initialize(); }

TPaiShiData_Base::TPaiShiData_Base(DeferCreate)
    : lotteryText_(Gbk(kLotteryTextUtf8)), modePlay_(std::make_unique<RModePlay_Data>()) {}

TPaiShiData_Base::~TPaiShiData_Base() = default;

void TPaiShiData_Base::Initialize() {
  // Destroys the players made before, so pointers to them must not be kept across this call.
  players_.clear();
  for (int32_t i = 0; i < SeatCount(); ++i) players_.push_back(CreatePlayer());
  ResetRound();
}

std::unique_ptr<TPlayer_Base> TPaiShiData_Base::CreatePlayer() { return std::make_unique<TPlayer_Base>(); }

// With four seats, index 4 is the first onlooker; kNoSeat lies below every seat count and so does
// not count as watching.
bool TPaiShiData_Base::IsMeLookOn() const { return GetMySeat() >= SeatCount(); }

bool TPaiShiData_Base::IsLookOn(std::string_view Name) const { return FindSeatByName(Name) >= SeatCount(); }

void TPaiShiData_Base::SwapSeats(int32_t A, int32_t B) {
  if (!GetPlayerByIndex(A) || !GetPlayerByIndex(B)) {
    DebugOutput("TPaiShiData.SwapSeats: no player at " + std::to_string(A) + " or " + std::to_string(B) +
                ", ignored");
    return;
  }
  // Only the owning pointers change places: a TPlayer_Base pointer stays valid and follows its
  // player to the new index.
  std::swap(players_[static_cast<size_t>(A)], players_[static_cast<size_t>(B)]);
}

void TPaiShiData_Base::ClearPlayer(int32_t Index) {
  if (TPlayer_Base* player = GetPlayerByIndex(Index)) player->Clear();
}

void TPaiShiData_Base::ResetRound() {
  for (const std::unique_ptr<TPlayer_Base>& player : players_) player->ResetRound();
  roundText_.clear();
  playing_ = false;
  startValue36_ = -1;
  resetConstant_ = 8000;
}

TPlayer_Base* TPaiShiData_Base::GetPlayerByIndex(int32_t Index) const {
  if (Index < 0 || Index >= PlayerCount()) return nullptr;
  return players_[static_cast<size_t>(Index)].get();
}

int32_t TPaiShiData_Base::FindSeatByName(std::string_view Name) const {
  for (size_t i = 0; i < players_.size(); ++i) {
    // A cleared player has an empty name, so an empty Name finds the first such player.
    if (players_[i]->Name() == Name) return static_cast<int32_t>(i);
  }
  return kNoSeat;
}

TPlayer_Base* TPaiShiData_Base::FindPlayerByName(std::string_view Name) const {
  return GetPlayerByIndex(FindSeatByName(Name));
}

int32_t TPaiShiData_Base::GetMySeat() const {
  const int32_t seat = FindSeatByName(myName_);
  // A miss leaves the remembered seat as it was, which is why this const method writes a mutable
  // field.
  if (seat != kNoSeat) lastMySeat_ = seat;
  return lastMySeat_;
}

void TPaiShiData_Base::SetMyName(std::string_view Value) {
  // The comparison has to come before the assignment, or a changed name would go unnoticed.
  if (myName_ != Value) lastMySeat_ = kNoSeat;
  myName_ = Value;
}

bool TPaiShiData_Base::SetPlayer(int32_t Index, const TtagUser& User) {
  // Checked before the list grows: index 6 at a table of four adds players 4, 5 and 6, leaving 4
  // and 5 empty.
  if (Index < 0 || Index >= kMaxPlayerCount) {
    DebugOutput("TPaiShiData.SetPlayer: player index " + std::to_string(Index) + " out of range, ignored");
    return false;
  }
  while (PlayerCount() <= Index) players_.push_back(CreatePlayer());
  players_[static_cast<size_t>(Index)]->SetUser(User);
  return true;
}

void TPaiShiData_Base::ClearOthers() {
  // If the own name was never found this is -1, which equals no index, and every player is
  // cleared.
  const int32_t mySeat = GetMySeat();
  for (int32_t i = 0; i < PlayerCount(); ++i) {
    if (i != mySeat) ClearPlayer(i);
  }
}

TPlayer_Base* TPaiShiData_Base::SetPetInfo(const TtagPetInfo& Info) {
  TPlayer_Base* player = FindPlayerByName(Info.OwnerName);
  // Makes the pet if there is none yet; only its record is replaced, while feed flag, properties
  // and carried money stay.
  if (player) player->GetPet().SetInfo(Info);
  return player;
}
