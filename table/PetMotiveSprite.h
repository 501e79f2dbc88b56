#pragma once
// The pet of a table seat: a small animated character on a name plate that talks in a
// bubble, plays sounds and runs short animations for the server's pet events and the user's
// clicks. It plays one animation at a time from a queue; each animation is an action chain
// of a few standard steps. A chain that starts from idle has the pet run in first; when the
// queue runs dry after an animation that asks for it, the pet runs out and hides.
//
// Every pet event object handed to Eat, Upgrade or SpitMoney comes back through the shown
// event exactly once, whether its chain plays, is cut short or is dropped unplayed: the
// table document holds the dispatcher's second lock until it does.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RandomGenerator.h"
#include "model/InPetType.h"
#include "sprites/ActionList.h"
#include "sprites/Animations.h"
#include "sprites/GameBase.h"
#include "sprites/MotiveFrame.h"
#include "widgets/ControlSprite.h"

class VMemoSprite;
class TPetSoundManager;

// The pet itself: the zoomed cell centred in the sprite's rectangle.
class VPetMotiveFrame : public VZoomBilInearMotiveFrame {
 public:
  VPetMotiveFrame() : VZoomBilInearMotiveFrame(nullptr, 300, 1) {}
  void AdjustFrameRect(int32_t& x, int32_t& y, int32_t width, int32_t height) override;
};

// A picture repainted every frame (the speech bubble).
class VBitmapExSprite : public VBitmapSprite {
 public:
  using VBitmapSprite::VBitmapSprite;
  void Update(int ms) override;
};

// Zooms the pet from one zoom to another.
class VPetZoomAnimation : public AbstractAnimation {
 public:
  VPetZoomAnimation(VPetMotiveFrame* frame, int32_t duration, double startZoom, double endZoom);
  bool Step(AbstractSprite* sprite, int ms) override;

 private:
  VPetMotiveFrame* Frame;
  std::weak_ptr<const void> FrameLife;
  int32_t Duration;
  int64_t Elapsed = 0;
  double StartZoom, EndZoom;
};

class TPetMotiveSprite;

// Plays one motion on the pet; never completes by itself. Cancelled, it shows the motion's
// last frame.
class TShowPetMotiveAction : public TAbstractAction {
 public:
  TShowPetMotiveAction(TPetMotiveSprite& pet, std::string clipName, int32_t baseY, int32_t cycle, int32_t playTime);
  void Invoke() override;
  void Cancel() override;

 private:
  VPetMotiveFrame* liveFrame() const;

  TPetMotiveSprite& Pet;
  std::weak_ptr<const void> PetLife;
  std::string ClipName;
  int32_t BaseY, Cycle, PlayTime;
};

// The pet's phrases: 36 random ones, the mood phrase of each state and its threshold.
const std::array<const char*, 36>& PetRandomPhrases();  // UTF-8

class TPetMotiveSprite : public AbstractSprite {
 public:
  using MoneyEvent = std::function<void(const std::string& owner, int64_t amount)>;
  using ShownEvent = std::function<void(TPetEx* tag)>;
  // The values of an upgrade: experience, full bar, grade.
  using TValues = std::array<int32_t, 3>;

  // random null: the pet's own generator, seeded from the clock.
  explicit TPetMotiveSprite(VGameBase& game, TRandomGenerator* random = nullptr);
  // Stops everything: pending shown and money calls are still made.
  ~TPetMotiveSprite() override;

  void SetData(const TtagPetInfo& info);
  const TtagPetInfo& GetInfo() const { return Info; }
  void SetOwn(bool own);
  bool GetOwn() const { return Own; }
  void SetAnimated(bool flag) { Animated = flag; }
  bool GetAnimated() const { return Animated; }
  void SetSoundOn(bool flag) { SoundOn = flag; }
  bool GetSoundOn() const { return SoundOn; }
  void SetMirrored(bool flag) { Mirrored = flag; }
  bool GetMirrored() const { return Mirrored; }
  void SetOnMoney(MoneyEvent e) { OnMoney = std::move(e); }
  void SetOnShown(ShownEvent e) { OnShown = std::move(e); }
  void SetRandomGenerator(TRandomGenerator* random);

  // ---- Animations --------------------------------------------------------------------
  void Activate();
  void Die();
  void Hungry();
  void Eat(TPetEx* tag, int64_t amount);
  void Upgrade(TPetEx* tag, const TValues& oldValues, const TValues& newValues, double oldScale, double newScale);
  void SpitMoney(TPetEx* tag, int64_t unit, int64_t amount);
  // Only while idle.
  void SayRandom();
  void ShowIdle();
  // Stops and discards every animation; their pending calls are made.
  void StopAll();
  // Clears the queue, hides the pet and reports the amount (when not 0) and the tag.
  void Finish(TPetEx* tag, int64_t amount);

  bool IsRunning() const { return Running; }
  int QueuedCount() const { return static_cast<int>(Queue.size()); }

  // ---- Parts -------------------------------------------------------------------------
  VPetMotiveFrame* GetFrame() const { return Frame; }
  VBitmapSprite* GetNamePlate() const { return NamePlate; }
  VLabelSprite* GetNameLabel() const { return NameLabel; }
  VBitmapSprite* GetGradeTag() const { return GradeTag; }
  VBmpNumberSprite* GetGradeNumber() const { return GradeNumber; }
  VProgressBarSprite* GetExperienceBar() const { return ExperienceBar; }
  VBitmapExSprite* GetBubble() const { return Bubble; }
  VMemoSprite* GetMemo() const { return Memo; }
  VGameBase& GetGame() const { return Game; }

  // The clip of a motion: the kind's own, else the game's "petDefault".
  VBitmapClip* MotionClip(const std::string& name);
  // The phrases as the sprite would pick them now (they draw from the random source).
  std::string EatingPhrase();
  std::string SpittingPhrase();
  std::string MoodPhrase();

  // Steps (public so the chains can be built and tested piece by piece).
  std::unique_ptr<TAbstractAction> NewWait(int32_t ms);
  std::unique_ptr<TAbstractAction> NewMotiveStep(const std::string& clipName, int32_t delay, int32_t cycle);
  std::unique_ptr<TAbstractAction> NewSpeechStep(const std::string& text);
  std::unique_ptr<TAbstractAction> NewSoundStep(const std::string& sound);
  std::unique_ptr<TAbstractAction> NewCoinStep();
  std::unique_ptr<TAbstractAction> NewExperienceStep(int32_t gain);
  std::unique_ptr<TAbstractAction> NewZoomStep(double newScale);
  std::unique_ptr<TAbstractAction> NewTalkChain(const std::string& text);
  std::unique_ptr<TAbstractAction> NewRunInChain();
  std::unique_ptr<TAbstractAction> NewRunOutChain();

  // The speech step's show: the text's lines in the bubble, which grows and never shrinks.
  void ShowSpeech(const std::string& text);

 private:
  void enqueue(std::unique_ptr<TAbstractAction> chain, bool hideAfter);
  void runNext();
  void dispose(std::unique_ptr<TAbstractAction> chain);
  void clearQueue();
  void hideParts();
  void showBody();
  void reportMoney(int64_t amount);
  void reportShown(TPetEx* tag);
  // A call that runs only while the pet lives.
  std::unique_ptr<TAbstractFunctor> call(std::function<void(TPetMotiveSprite&)> method);
  // Adds the spit step to the chain (its start hangs on the chain's head).
  void addSpitStep(std::unique_ptr<TAbstractAction>& chain, int64_t unit, int64_t amount);

  VGameBase& Game;
  VPetMotiveFrame* Frame = nullptr;
  VBitmapSprite* NamePlate = nullptr;
  VLabelSprite* NameLabel = nullptr;
  VBitmapSprite* GradeTag = nullptr;
  VBmpNumberSprite* GradeNumber = nullptr;
  VProgressBarSprite* ExperienceBar = nullptr;
  VBitmapExSprite* Bubble = nullptr;
  VMemoSprite* Memo = nullptr;
  bool Animated = true;
  bool SoundOn = true;
  MoneyEvent OnMoney;
  ShownEvent OnShown;
  bool Own = true;
  bool Mirrored = false;
  TtagPetInfo Info;
  bool Stopping = false;
  // Chains are freed at once instead of on the next frame.
  bool Destroying = false;
  std::shared_ptr<const void> CallLife = std::make_shared<char>();
  std::vector<std::unique_ptr<TAbstractAction>> Queue;
  bool HideAfter = false;
  std::unique_ptr<TAbstractAction> Current;
  bool Running = false;
  std::unique_ptr<TRandomGenerator> OwnRandom;
  TRandomGenerator* Random = nullptr;
};
