// The table screen's pets and server-substitute overlay.

#include <exception>
#include <memory>

#include "graphics/ScreenScale.h"
#include "model/InPetType.h"
#include "platform/DebugOutput.h"
#include "table/PaiRoomForm.h"
#include "table/PetMotiveSprite.h"
#include "table/SvrReplace.h"

namespace {

// Each view seat's pet place (bottom, right, top, left).
constexpr TPoint kPetPlaces[4] = {{740, 350}, {650, 215}, {432, 130}, {200, 215}};

}  // namespace

TPetMotiveSprite* TPaiRoomForm::CreatePet(int32_t viewSeat) {
  if (viewSeat < 0 || viewSeat > 3) return nullptr;
  const auto i = static_cast<size_t>(viewSeat);
  auto pet = std::make_unique<TPetMotiveSprite>(Game);
  pet->SetPos(ScaleSize(kPetPlaces[i].X), ScaleSize(kPetPlaces[i].Y));
  pet->SetMirrored(viewSeat == 1);
  // The form outlives its pets: FreePets stops and unhooks them first.
  pet->SetOnShown([this](TPetEx* tag) { PetTalk(tag); });
  TPetMotiveSprite* raw = Game.GetEngine().AddSprite(std::move(pet));
  raw->BringToFront();
  Pets[i].Set(raw);
  return raw;
}

TPetMotiveSprite* TPaiRoomForm::FindPet(int32_t viewSeat) const {
  if (viewSeat < 0 || viewSeat > 3) return nullptr;
  return Pets[static_cast<size_t>(viewSeat)].Get();
}

TPetMotiveSprite* TPaiRoomForm::GetPet(int32_t viewSeat) {
  TPetMotiveSprite* pet = FindPet(viewSeat);
  if (pet != nullptr) pet->BringToFront();
  return pet;
}

void TPaiRoomForm::PetTalk(TPetEx* pet) {
  if (pet != nullptr && PetTalkHandler != nullptr) PetTalkHandler->PetShown(pet);
}

void TPaiRoomForm::FreePets() {
  for (TKeptSprite<TPetMotiveSprite>& kept : Pets) {
    TPetMotiveSprite* pet = kept.Get();
    if (pet == nullptr) continue;
    // Their events come back now, while the screen that forwards them still lives; a pet
    // freed later has nothing left to report.
    try {
      pet->StopAll();
    } catch (const std::exception& e) {
      DebugOutput(std::string("Table: a stopped pet's call failed: ") + e.what());
    }
    pet->SetOnShown(nullptr);
    pet->SetOnMoney(nullptr);
    kept.Free();
  }
}

VSvrReplace* TPaiRoomForm::GetSvrReplace() {
  if (VSvrReplace* overlay = SvrReplace.Get()) return overlay;
  SvrReplace.Set(VSvrReplace::Create(Game));
  return SvrReplace.Get();
}

void TPaiRoomForm::FreeSvrReplace() { SvrReplace.Free(); }

void TPaiRoomForm::SvrReplaceToFront() {
  if (VSvrReplace* overlay = SvrReplace.Get()) overlay->BringToFront();
}
