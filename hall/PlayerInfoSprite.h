#pragma once
// Player cards: the one sprite family that shows a player (name, subtitle, grade,
// experience, money, avatar, member and savvy signs, guild name and grade) on the server
// list, in the hall, at the table and on the settlement screen. A card reads no player
// data: its owner calls the setters with the user record's values.
//
// A card is built by Create<Card>(game): the construction steps are virtual, and only a
// fully constructed object runs the overrides of its own class. A picture or clip missing
// from the screen's lists raises from the lookup and no card is left.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "protocol/ServerRecords.h"
#include "sprites/GameBase.h"
#include "sprites/MotiveFrame.h"
#include "sprites/Sprites.h"
#include "widgets/ControlSprite.h"
#include "widgets/HintSprite.h"

class VprPetSprite;

// 255 x (1 - sqrt(1 - (t/T)^2)), rounded half to even: 0 at t <= 0, 255 at t >= T.
uint8_t FadeInAlpha(int32_t t, int32_t total);
// The fade-in curve run backwards in time: 255 at t <= 0, 0 at t >= T.
uint8_t FadeOutAlpha(int32_t t, int32_t total);

// The alternation of the subtitle with the guild name: each holds, then slides down 20
// pixels (unscaled) and fades out while the other slides in from 20 pixels above. The guild
// grade holder follows the guild label, the grade number takes its alpha. Never finishes.
class TReplaceAnimation : public AbstractAnimation {
 public:
  TReplaceAnimation(VLabelSprite* first, VLabelSprite* second, AbstractSprite* holder, VBmpNumberSprite* number,
                    int32_t holdMs, int32_t transitionMs);

  bool Step(AbstractSprite* sprite, int ms) override;
  // Stopping puts the subtitle at its place at full alpha and the guild label 20 pixels
  // above it at alpha 0; resuming goes on where the alternation was.
  void SetStopped(bool stopped);

  bool GetStopped() const { return Stopped; }
  bool GetFirstShowing() const { return FirstShowing; }
  bool GetInTransition() const { return InTransition; }
  int32_t GetBaseY() const { return BaseY; }

 private:
  void place(VLabelSprite* label, int32_t y, uint8_t alpha);
  void followSecond();

  VLabelSprite* First;
  VLabelSprite* Second;
  AbstractSprite* Holder;
  VBmpNumberSprite* Number;
  int32_t HoldTime;
  int32_t TransitionTime;
  int32_t BaseY;
  int32_t HolderBaseY;
  int32_t HoldElapsed = 0;
  bool InTransition = false;
  bool FirstShowing = true;
  int32_t TransitionElapsed = 0;
  // The alternation's own pause: the engine drops an animation whose base flag is set.
  bool Stopped = false;
};

// A badge whose face shows a hint bubble while hovered, then tells its owner.
class VHintedSignSprite : public AbstractSprite {
 public:
  void SetOnEnter(NotifyEvent e) { OnEnterEvent = std::move(e); }
  void SetOnLeave(NotifyEvent e) { OnLeaveEvent = std::move(e); }
  VHintSprite* GetHint() const { return Hint; }

 protected:
  // The badge takes the face's size; the hint (text width at most 119, centred above, no
  // input, hidden) sits at the middle of the face's top.
  void AttachHint(VGameBase& game, AbstractSprite* face, const std::string& text);

 private:
  VHintSprite* Hint = nullptr;
  NotifyEvent OnEnterEvent;
  NotifyEvent OnLeaveEvent;
};

// The animated member badge with its "会员" hint.
class VAssociatorSprite : public VHintedSignSprite {
 public:
  explicit VAssociatorSprite(VGameBase& game);
  // Visible, the frames playing endlessly.
  void StartPlay();
  VStrMotiveFrame* GetFrame() const { return Frame; }

 private:
  VStrMotiveFrame* Frame = nullptr;
};

// The savvy badge with its "悟性" hint; always visible.
class VSavvySprite : public VHintedSignSprite {
 public:
  explicit VSavvySprite(VGameBase& game);
  VBitmapSprite* GetSign() const { return Sign; }

 private:
  VBitmapSprite* Sign = nullptr;
};

class VPlayerInfoBaseSprite : public AbstractSprite {
 public:
  // Constructs the card of class T and runs its construction steps; raises (leaving no
  // card) when a picture or clip is missing.
  template <class T>
  static std::unique_ptr<T> Create(VGameBase& game) {
    std::unique_ptr<T> card(new T(game));
    static_cast<VPlayerInfoBaseSprite*>(card.get())->build();
    return card;
  }

  void SetPlayerName(const std::string& text);
  void SetSubTitle(const std::string& text);
  void SetGrade(int32_t grade);
  // Nothing when equal to the last value.
  void SetMoney(int64_t money);
  // Nothing when equal field by field to the stored record; else composes the avatar.
  void SetVisualize(const TVisualizeInfo& record);
  virtual void SetExperienceMax(int32_t maximum);
  virtual void SetExperience(int32_t value);
  void SetAssociator(uint8_t flag);
  // A name of blanks only is no guild.
  void SetConsortia(const std::string& name);
  virtual void SetConsortiaGrade(int32_t grade);
  const std::string& GetPlayerName() const;
  bool HasConsortia() const;

  // The parts, for owners and tests.
  VGameBase& GetGame() const { return Game; }
  AbstractSprite* GetAvatarLayer() const { return AvatarLayer; }
  AbstractSprite* GetCover() const { return Cover; }
  VBitmapSprite* GetAvatarSprite() const { return AvatarSprite; }
  const TVisualizeInfo& GetVisualize() const { return Visualize; }
  VBlareLabelSprite* GetNameLabel() const { return NameLabel; }
  VBlareLabelSprite* GetSubTitleLabel() const { return SubTitleLabel; }
  AbstractSprite* GetExperienceArea() const { return ExperienceArea; }
  VProgressBarSprite* GetExperienceBar() const { return ExperienceBar; }
  VBitmapSprite* GetGradeLabel() const { return GradeLabel; }
  VBmpNumberSprite* GetGradeNumber() const { return GradeNumber; }
  VHintSprite* GetExperienceHint() const { return ExperienceHint; }
  AbstractSprite* GetConsortiaGradeBg() const { return ConsortiaGradeBg; }
  AbstractSprite* GetConsortiaGradeHolder() const { return ConsortiaGradeHolder; }
  VBlareLabelSprite* GetConsortiaLabel() const { return ConsortiaLabel; }
  VBmpNumberSprite* GetConsortiaGradeNumber() const { return ConsortiaGradeNumber; }
  TReplaceAnimation* GetReplaceAnimation() const { return Replace; }
  VAssociatorSprite* GetAssociatorSign() const { return AssociatorSign; }
  VSavvySprite* GetSavvySign() const { return SavvySign; }
  int64_t GetMoney() const { return Money; }
  VBmpNumberSprite* GetMoneyNumber() const { return MoneyNumber; }
  uint8_t GetAssociator() const { return Associator; }

 protected:
  explicit VPlayerInfoBaseSprite(VGameBase& game) : Game(game) {}

  // The construction steps, in the order the sequence calls them.
  virtual void CreateAvatarLayer();
  virtual void CreateAvatarSprite() = 0;
  virtual void CreateCover();
  virtual void CreateExperienceArea();
  virtual void CreateExperienceBar();
  virtual void LayOut() = 0;
  virtual void DrawAvatar() = 0;
  virtual void ConsortiaChanged() {}

  // The screen's picture or clip of that name; raises when the lists lack it.
  AbstractSurface* Picture(const std::string& name);
  VBitmapClip* Clip(const std::string& name);
  // A picture sprite on the named picture, sized to it.
  std::unique_ptr<VBitmapSprite> NewPicture(const std::string& name);
  // The guild background, holder, label and grade number in the cover.
  void CreateConsortiaParts();
  // The member badge, a hidden child of the card, then playing.
  void CreateAssociatorSign();
  // Positions on the 1024 x 768 base.
  static void Place(AbstractSprite* sprite, int32_t x, int32_t y);
  // The construction steps, for factories of subclasses that take more than the game.
  void RunConstruction() { build(); }

  VGameBase& Game;
  AbstractSprite* AvatarLayer = nullptr;
  AbstractSprite* Cover = nullptr;
  VBitmapSprite* AvatarSprite = nullptr;
  TVisualizeInfo Visualize;
  VBlareLabelSprite* NameLabel = nullptr;
  VBlareLabelSprite* SubTitleLabel = nullptr;
  AbstractSprite* ExperienceArea = nullptr;
  VProgressBarSprite* ExperienceBar = nullptr;
  VBitmapSprite* GradeLabel = nullptr;
  VBmpNumberSprite* GradeNumber = nullptr;
  VHintSprite* ExperienceHint = nullptr;
  int32_t HintOffset = 0;
  AbstractSprite* ConsortiaGradeBg = nullptr;
  AbstractSprite* ConsortiaGradeHolder = nullptr;
  VBlareLabelSprite* ConsortiaLabel = nullptr;
  VBmpNumberSprite* ConsortiaGradeNumber = nullptr;
  TReplaceAnimation* Replace = nullptr;  // owned by the card's animations
  uint8_t Associator = 0;
  VAssociatorSprite* AssociatorSign = nullptr;
  VSavvySprite* SavvySign = nullptr;
  int64_t Money = 0;
  VBmpNumberSprite* MoneyNumber = nullptr;

 private:
  void build();
  void showExperienceHint();
};

// The cards that show the whole composed avatar.
class VBigPlayerInfoSprite : public VPlayerInfoBaseSprite {
 protected:
  using VPlayerInfoBaseSprite::VPlayerInfoBaseSprite;
  // "WinnerVisualizeBg", child of the card.
  void CreateAvatarLayer() override;
  void CreateAvatarSprite() override;
  void DrawAvatar() override;
};

// The own card of the server list and the hall.
class VHallPlayerInfoSprite : public VBigPlayerInfoSprite {
 public:
  VBitmapSprite* GetCoverBackground() const { return CoverBackground; }
  VBitmapSprite* GetAvatarFrame() const { return AvatarFrame; }
  VBitmapSprite* GetExperienceBackground() const { return ExperienceBackground; }

 protected:
  friend class VPlayerInfoBaseSprite;
  using VBigPlayerInfoSprite::VBigPlayerInfoSprite;
  void CreateCover() override;
  void LayOut() override;

 private:
  VBitmapSprite* CoverBackground = nullptr;
  VBitmapSprite* AvatarFrame = nullptr;
  VBitmapSprite* ExperienceBackground = nullptr;
};

// A winning player on the settlement screen: the winner light behind, a pet sign and the
// declarer sign. The card's own size stays unset; its parts are placed from its position.
class VWinnerPlayerInfoSprite : public VBigPlayerInfoSprite {
 public:
  void SetExperienceVisible(bool visible);
  void SetDealerSign(bool visible);
  VStrMotiveFrame* GetWinnerLight() const { return WinnerLight; }
  VBitmapSprite* GetAvatarFrame() const { return AvatarFrame; }
  VBitmapSprite* GetExperienceBackground() const { return ExperienceBackground; }
  VprPetSprite* GetPetSign() const { return PetSign; }
  VBitmapSprite* GetDealerSign() const { return DealerSign; }

 protected:
  friend class VPlayerInfoBaseSprite;
  using VBigPlayerInfoSprite::VBigPlayerInfoSprite;
  void CreateCover() override;
  void LayOut() override;

 private:
  VStrMotiveFrame* WinnerLight = nullptr;
  VBitmapSprite* AvatarFrame = nullptr;
  VBitmapSprite* ExperienceBackground = nullptr;
  VprPetSprite* PetSign = nullptr;
  VBitmapSprite* DealerSign = nullptr;
};

// The base of the table's seat cards: an 85 x 85 round face in the "HittingPlayer" frame.
class VSmallPlayerInfoSprite : public VPlayerInfoBaseSprite {
 protected:
  using VPlayerInfoBaseSprite::VPlayerInfoBaseSprite;
  void CreateAvatarLayer() override;
  void CreateAvatarSprite() override;
  void DrawAvatar() override;
  // The avatar at (10, 10) in its layer, the layer to the front.
  void LayOut() override;
};
