#pragma once
// Pet panels: the pet sign on a player card (the pet's picture with an idle motion chosen
// by its state, a phrase on hover and, on the own card, the feed and info buttons) and the
// info panel with the pet's three properties. The panels send nothing: feeding and adding a
// point go to the table controller through IPetControlListener.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/RandomGenerator.h"
#include "model/InPetType.h"
#include "sprites/ActionList.h"
#include "sprites/GameBase.h"
#include "sprites/MotiveFrame.h"
#include "widgets/ControlSprite.h"
#include "widgets/HintSprite.h"

class IPetControlListener {
 public:
  virtual ~IPetControlListener() = default;
  // Not called by the panels.
  virtual void ShowPet() = 0;
  // Property index 0 to 2.
  virtual void AddPropertyPoint(int32_t property) = 0;
  virtual void Feed() = 0;
};

class VprPetSprite : public AbstractSprite {
 public:
  using SeatEvent = std::function<void(uint8_t seat)>;
  using InfoEvent = std::function<void()>;

  // Raises when the pet list lacks a picture or clip. The phrase hint goes into the game's
  // engine as a top-level sprite. State 5.
  explicit VprPetSprite(VGameBase& game);
  // Cancels and frees a running add-point effect.
  ~VprPetSprite() override;

  void SetPetState(uint8_t state);
  // The pet is borrowed.
  void SetData(TPet* pet);
  void Refresh();
  void SetButtonsAllowed(bool allowed);
  void SetSeat(uint8_t seat) { Seat = seat; }
  void SetListener(IPetControlListener* listener) { Listener = listener; }
  void SetOnPetClick(SeatEvent e) { OnPetClick = std::move(e); }
  void SetOnInfoClick(InfoEvent e) { OnInfoClick = std::move(e); }
  // The source of the idle motions' choices (borrowed); the process's generator by default.
  void SetRandomGenerator(TRandomGenerator* random) { Random = random; }
  void PlayAddPoint();

  uint8_t GetPetState() const { return State; }
  bool GetButtonsAllowed() const { return ButtonsAllowed; }
  VSpriteWithBitmapClip* GetBackground() const { return Background; }
  VBitmapSprite* GetEgg() const { return Egg; }
  VStrMotiveFrame* GetMotion() const { return Motion; }
  VBitmapSprite* GetCover() const { return Cover; }
  VBitmapSprite* GetAddPointSign() const { return AddPointSign; }
  VButtonHintSprite* GetFeedButton() const { return FeedButton; }
  VButtonHintSprite* GetInfoButton() const { return InfoButton; }
  // Null once the screen's sprites have been cleared.
  VHintSprite* GetPhraseHint() const;
  TAbstractAction* GetRunningAction() const { return RunningAction.get(); }
  // The phrase of a state, and the feed button's hint for it ("" where it keeps its hint).
  static std::string PhraseText(uint8_t state);

 private:
  VBitmapSprite* picture(const std::string& name, AbstractSprite* parent);
  void chooseMotion();
  void showPhrase();
  void hidePhrase();

  VGameBase& Game;
  VSpriteWithBitmapClip* Background = nullptr;
  VBitmapSprite* Egg = nullptr;
  VStrMotiveFrame* Motion = nullptr;
  VBitmapSprite* Cover = nullptr;
  bool ButtonsAllowed = false;
  VBitmapSprite* AddPointSign = nullptr;
  std::unique_ptr<TAbstractAction> RunningAction;
  VButtonHintSprite* FeedButton = nullptr;
  VButtonHintSprite* InfoButton = nullptr;
  uint8_t State = kPetStateNone;
  SeatEvent OnPetClick;
  uint8_t Seat = 0;
  TPet* Pet = nullptr;
  IPetControlListener* Listener = nullptr;
  InfoEvent OnInfoClick;
  VHintSprite* PhraseHint = nullptr;
  std::weak_ptr<const void> PhraseHintLife;
  TRandomGenerator* Random = nullptr;
  // The idle clips, looked up once so a missing one fails the building, not a tick.
  VBitmapClip* HappyMotive = nullptr;
  std::array<VBitmapClip*, 4> NormalMotives{};
  VBitmapClip* HungryMotive = nullptr;
  VBitmapClip* DangerMotive = nullptr;
};

// The not-full hint text of a pet property, the full one, and the level note, each already
// filled: server texts through the memo's literal path, numbers in decimal.
std::string PetPropertyHintText(const TPet& pet, int32_t property);

class VPetInfoSprite : public AbstractSprite {
 public:
  // Hidden; raises when the pet list lacks a picture or clip.
  explicit VPetInfoSprite(VGameBase& game);

  // The pet is borrowed.
  void SetData(TPet* pet);
  void Refresh();
  void SetListener(IPetControlListener* listener) { Listener = listener; }
  // The hint of column i (property 2 - i), as hovering shows it.
  void ShowColumnHint(int32_t column);

  VBitmapSprite* GetBackground() const { return Background; }
  AbstractSprite* GetHolder(int32_t column) const { return Holders.at(static_cast<size_t>(column)); }
  VButtonSprite* GetButton(int32_t column) const { return Buttons.at(static_cast<size_t>(column)); }
  VLabelSprite* GetValueLabel(int32_t column) const { return ValueLabels.at(static_cast<size_t>(column)); }
  VButtonSprite* GetExitButton() const { return ExitButton; }
  VBmpNumberSprite* GetRemainNumber() const { return RemainNumber; }
  VHintSprite* GetHint() const { return Hint; }

 private:
  void addPoint(int32_t column);

  VBitmapSprite* Background = nullptr;
  VButtonSprite* ExitButton = nullptr;
  std::array<AbstractSprite*, 3> Holders{};
  std::array<VButtonSprite*, 3> Buttons{};
  std::array<VBitmapSprite*, 3> ValueBackgrounds{};
  std::array<VLabelSprite*, 3> ValueLabels{};
  VBitmapSprite* RemainLabel = nullptr;
  VBmpNumberSprite* RemainNumber = nullptr;
  VHintSprite* Hint = nullptr;
  IPetControlListener* Listener = nullptr;
  TPet* Pet = nullptr;
};
