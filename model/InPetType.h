#pragma once
// A player's pet at the table: the server's pet record, what the pet panel shows of it, and
// the two interfaces through which the table document and the table screen talk about pets.
// Each seat's player creates its pet on first use and owns it; the table state keeps two pet
// values that every pet reads through pointers (borrowed, never owned).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/unitInter.h"
#include "protocol/ServerRecords.h"

inline constexpr uint8_t kPetStateEgg = 0;
inline constexpr uint8_t kPetStateHappy = 1;
inline constexpr uint8_t kPetStateNormal = 2;
inline constexpr uint8_t kPetStateHungry = 3;
inline constexpr uint8_t kPetStateInDanger = 4;
inline constexpr uint8_t kPetStateNone = 5;  // a pet created without a record

// x * 0.45 + 0.55, in extended precision, so the zoom has the digits the pictures were made for.
double PetScaleFactor(double x);

class TPet : public VObject {
 public:
  // A copy of info and the table's two pet values (either may be null: it then reads 0).
  TPet(const TtagPetInfo& info, const int32_t* tableValue32, const int64_t* tableValue64);
  // Empty owner and pet names and state 5: how a player makes its pet on first use.
  static std::unique_ptr<TPet> CreateEmpty(const int32_t* tableValue32, const int64_t* tableValue64);

  const TtagPetInfo& GetInfo() const { return info_; }
  void SetInfo(const TtagPetInfo& info) { info_ = info; }

  void GetOwner(std::string& name) const { name = info_.OwnerName; }
  void SetOwner(std::string_view name) { info_.OwnerName = name; }
  void GetPetName(std::string& name) const { name = info_.PetName; }
  uint8_t GetState() const { return info_.State; }
  // Experience, full bar and grade, in this order.
  void GetInfoValues(std::array<int32_t, 3>& values) const;

  // The feed flag: the pet panel enables its feed button by it.
  void SetFlag(uint8_t flag) { feedFlag_ = flag; }
  uint8_t GetFlag() const { return feedFlag_; }

  void SetProperties(const TPetPropertyInfos& properties) { properties_ = properties; }
  const TPetPropertyInfos& GetProperties() const { return properties_; }

  // The property points left.
  void SetValue(int32_t value) { value_ = value; }
  int32_t GetValue() const { return value_; }

  // The pet's own 64-bit value: the money it carries.
  int64_t GetValue64() const { return ownValue64_; }
  void SetValue64(int64_t value) { ownValue64_ = value; }

  // The table's pet values, as they are now.
  int64_t GetOwnerValue64() const { return tableValue64_ ? *tableValue64_ : 0; }
  int32_t GetOwnerValue32() const { return tableValue32_ ? *tableValue32_ : 0; }

 private:
  TtagPetInfo info_;
  uint8_t feedFlag_ = 0;
  TPetPropertyInfos properties_;
  int32_t value_ = 0;
  const int64_t* tableValue64_;
  const int32_t* tableValue32_;
  int64_t ownValue64_ = 0;
};

// One pet event on its way from the table document to the table screen and back: a pet
// made from the owner's record, and the money the owner gains when the event has been
// shown. The document owns it until the view hands it back.
class TPetEx : public TPet {
 public:
  using TPet::TPet;

  int64_t Money = 0;
};

class IPetEventListener;

// What the table screen shows of pets; seat is a table seat whose player owns the pet.
class IPetView {
 public:
  virtual void SetPetListener(IPetEventListener* listener) = 0;
  // The seat's pet as its record now says.
  virtual void RefreshPet(int32_t seat) = 0;
  virtual void PetPropertyChanged(int32_t seat, bool canFeed, int64_t value) = 0;
  virtual void PetHungry(int32_t seat) = 0;
  virtual void PetActivated(int32_t seat) = 0;
  virtual void PetDied(int32_t seat) = 0;
  // The animations: each ends with the listener's PetShown(pet); pet stays the document's.
  virtual void PetFed(int32_t seat, TPetEx* pet, int64_t money) = 0;
  // The numbers: experience, full bar and grade before and after.
  virtual void PetUpgraded(int32_t seat, TPetEx* pet, const std::array<int32_t, 3>& oldValues,
                           const std::array<int32_t, 3>& newValues, double oldScale, double newScale) = 0;
  virtual void PetSpitMoney(int32_t seat, TPetEx* pet, const std::string& text, int64_t money) = 0;

 protected:
  ~IPetView() = default;
};

// What the user does with a pet, and the end of a pet animation (the table document).
class IPetEventListener {
 public:
  // "[c_Pet_Feed]".
  virtual void PetFeed(const std::string& petName) = 0;
  // "[c_Pet_Property_Add]".
  virtual void PetPropertyAdd(const std::string& ownerName, const std::string& petName, int32_t kind) = 0;
  // The animation of pet is over: its record is stored, its money added, and it is freed.
  virtual void PetShown(TPetEx* pet) = 0;

 protected:
  ~IPetEventListener() = default;
};
