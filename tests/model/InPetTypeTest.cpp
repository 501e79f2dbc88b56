/*
 * Checks the zoom factor of the pet pictures and the TPet object that wraps a pet record. A pet
 * owns a copy of its record and its property texts, but reads two owner values through pointers it
 * was given, so changes to those show at once. The variables behind the pointers must therefore
 * outlive the pet.
 */
#include <gtest/gtest.h>

#include "model/InPetType.h"

namespace {

TEST(InPetType, ScaleFactorOfThePetPictures) {
  struct Case { double x; double factor; };
  for (const Case& c : {Case{1, 1.0}, Case{0, 0.55}, Case{2, 1.45}, Case{-1, 0.1}, Case{0.5, 0.775}}) {
    EXPECT_DOUBLE_EQ(PetScaleFactor(c.x), c.factor) << c.x;
  }
  EXPECT_EQ(PetScaleFactor(1), 1.0);  // exactly: a scale of 1 leaves the pictures unzoomed
}

TEST(InPetType, EmptyPetHasNoRecordAndFollowsTheTableValues) {
  int32_t points = 3;
  int64_t limit = 5'000'000'000;
  std::unique_ptr<TPet> pet = TPet::CreateEmpty(&points, &limit);
  std::string owner = "x", name = "x";
  pet->GetOwner(owner);
  pet->GetPetName(name);
  EXPECT_TRUE(owner.empty());
  EXPECT_TRUE(name.empty());
  EXPECT_EQ(pet->GetState(), kPetStateNone);
  EXPECT_EQ(pet->GetOwnerValue64(), 5'000'000'000);
  EXPECT_EQ(pet->GetOwnerValue32(), 3);
  // Changed after the pet was made, so a pet that had copied the numbers would still return the
  // old ones.
  limit = -7;
  points = 11;
  EXPECT_EQ(pet->GetOwnerValue64(), -7);
  EXPECT_EQ(pet->GetOwnerValue32(), 11);

  // With null pointers both values read as 0.
  TPet unlinked(TtagPetInfo{}, nullptr, nullptr);
  EXPECT_EQ(unlinked.GetOwnerValue64(), 0);
  EXPECT_EQ(unlinked.GetOwnerValue32(), 0);
}

TEST(InPetType, PetKeepsItsOwnCopyOfTheRecord) {
  TtagPetInfo info{"owner", "pet", "dog", kPetStateHungry, 40, 100, 6, 1.5};
  TPet pet(info, nullptr, nullptr);
  info.OwnerName = "changed";
  info.Grade = 9;

  std::string owner;
  pet.GetOwner(owner);
  EXPECT_EQ(owner, "owner");
  std::array<int32_t, 3> values{};
  pet.GetInfoValues(values);
  EXPECT_EQ(values, (std::array<int32_t, 3>{40, 100, 6}));
  EXPECT_EQ(pet.GetState(), kPetStateHungry);

  pet.SetOwner("new owner");
  pet.GetOwner(owner);
  EXPECT_EQ(owner, "new owner");
  EXPECT_EQ(pet.GetInfo().Kind, "dog");
}

TEST(InPetType, PanelValuesAndTheMoneyItCarries) {
  TPet pet(TtagPetInfo{}, nullptr, nullptr);
  pet.SetFlag(1);
  pet.SetValue(4);
  pet.SetValue64(-9'000'000'000);
  TPetPropertyInfos properties;
  properties[2] = {true, "now", "next", 3, 10, 20};
  pet.SetProperties(properties);
  // Changes only the caller's array; the pet still returns "now".
  properties[2].CurrentText = "later";
  EXPECT_EQ(pet.GetFlag(), 1);
  EXPECT_EQ(pet.GetValue(), 4);
  EXPECT_EQ(pet.GetValue64(), -9'000'000'000);
  EXPECT_EQ(pet.GetProperties()[2].CurrentText, "now");
  EXPECT_EQ(pet.GetProperties()[2].RequiredGrade, 20);
  EXPECT_FALSE(pet.GetProperties()[0].Allowed);
}

}  // namespace
