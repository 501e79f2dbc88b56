#pragma once
// The table's seat cards: a player card with a round face that opens a big avatar window,
// ten guild stars, the declarer, run-away and connection-lost signs, a shadow while the
// player is not ready, two cups, the seat's pet sign, pet money pop-ups, a turn marker, a
// net-speed sign and, on the own card, the pet info panel. The side seats dim their card
// while the mouse is elsewhere; a grade rise shows a spark and shakes the grade label.
// The settlement screen uses the bottom card built compact for losing players.
//
// The big avatar window and the pet info panel are top-level sprites of the screen's
// engine: they go with the screen's sprites, and the card reaches them only while they
// still live.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "hall/PetSprite.h"
#include "hall/PlayerInfoSprite.h"
#include "sprites/ActionList.h"
#include "sprites/Animations.h"
#include "sprites/LightFlashEffect.h"
#include "sprites/MotiveFrame.h"
#include "widgets/ControlSprite.h"

struct TSeatPlaces;

// Ten stars round the avatar on the guild sign; their number and frame show the grade.
class VConsortiaGradeStarsSprite : public AbstractSprite {
 public:
  // "ConsortiaSign" with ten hidden stars on "ConsortiaStar"; takes no input.
  explicit VConsortiaGradeStarsSprite(VGameBase& game);

  // 1-10: that many stars of frame 0; 11-19: n - 9 of frame 1; 20-29: n - 19 of frame 2;
  // 0 and every other value: none.
  void SetGrade(int32_t grade);
  static void StarsOfGrade(int32_t grade, int32_t& count, int32_t& frame);

  VBitmapSprite* GetSign() const { return Sign; }
  VSpriteWithBitmapClip* GetStar(int32_t i) const { return Stars.at(static_cast<size_t>(i)); }

 private:
  VBitmapSprite* Sign = nullptr;
  std::array<VSpriteWithBitmapClip*, 10> Stars{};
};

class VRoomPlayerInfoSprite : public VSmallPlayerInfoSprite {
 public:
  enum : int32_t { kPKCup = 0, kGeneralCup = 1 };

  // Builds the card of class T (a seat or loser card), then adds the turn marker. The own
  // card shows the local player; compact leaves out the run-away and connection-lost signs,
  // the big avatar window, the cups, the net-speed sign and the pet info panel. Raises when
  // a picture or clip is missing, leaving no card.
  template <class T>
  static std::unique_ptr<T> Create(VGameBase& game, bool ownCard, bool compact) {
    std::unique_ptr<T> card(new T(game, ownCard, compact));
    VRoomPlayerInfoSprite& room = *card;
    room.RunConstruction();
    room.addTurnMarker();
    return card;
  }

  // Shadow hidden when ready (or while the game runs), shown otherwise.
  void SetReady(bool ready);
  void SetDealerSign(bool visible);
  void SetRunAwaySign(bool visible);
  void SetBreakLineSign(bool visible);
  // Kind 0 the PK cup, 1 the general cup, others nothing; ms <= 0 hides it, otherwise it is
  // shown for ms.
  void ShowCupSign(int32_t kind, int32_t ms);
  // The cup's rectangle in the card's parent; empty for a card without cups.
  TRect GetCupRect(int32_t kind) const;
  void HideWithPetInfo();
  // The pet sign's info button: the own card's panel refreshed, to the front, toggled.
  void TogglePetInfo();
  // A click on the avatar frame.
  void ToggleBigAvatar();
  void CloseBigAvatar();
  // The sound "Advance", the spark round the avatar, then the grade label's shake.
  void PlayGradeAdvance();
  // The chain of a pop-up showing the pet money won or lost, which the caller starts,
  // cancels and frees; the pop-up goes at its end. None on this base class.
  virtual std::unique_ptr<TAbstractAction> ShowPetMoney(int64_t value);

  void SetConsortiaGrade(int32_t grade) override;

  bool GetOwnCard() const { return OwnCard; }
  bool GetCompact() const { return Compact; }
  VStrMotiveFrame* GetTurnMarker() const { return TurnMarker; }
  VBitmapSprite* GetAvatarFrame() const { return AvatarFrame; }
  VCircleLightFlashEffectSprite* GetSpark() const { return Spark; }
  VBitmapSprite* GetShadow() const { return Shadow; }
  VConsortiaGradeStarsSprite* GetGuildStars() const { return GuildStars; }
  VBitmapSprite* GetPKCup() const { return PKCup; }
  VBitmapSprite* GetGeneralCup() const { return GeneralCup; }
  VprPetSprite* GetPetSign() const { return PetSign; }
  // Null on cards without one and once the screen's sprites are gone.
  VPetInfoSprite* GetPetInfo() const;
  VBitmapSprite* GetBigAvatarWindow() const;
  VBitmapSprite* GetBigAvatarBackground() const { return GetBigAvatarWindow() ? BigAvatarBg : nullptr; }
  VBitmapSprite* GetBigAvatar() const { return GetBigAvatarWindow() ? BigAvatar : nullptr; }
  VButtonSprite* GetBigAvatarClose() const { return GetBigAvatarWindow() ? BigAvatarClose : nullptr; }
  VBitmapSprite* GetDealerSign() const { return DealerSign; }
  VBitmapSprite* GetRunAwaySign() const { return RunAwaySign; }
  VBitmapSprite* GetBreakLineSign() const { return BreakLineSign; }
  VLayerAlphaAnimation* GetCoverFade() const { return CoverFade; }
  VLayerAlphaAnimation* GetMemberFade() const { return MemberFade; }
  VStrMotiveFrame* GetNetSpeed() const { return NetSpeed; }
  int32_t GetHintOffset() const { return HintOffset; }

 protected:
  VRoomPlayerInfoSprite(VGameBase& game, bool ownCard, bool compact)
      : VSmallPlayerInfoSprite(game), OwnCard(ownCard), Compact(compact) {}

  // The round face, then the full composite for the big avatar.
  void DrawAvatar() override;
  // The stars show exactly while the player has a guild.
  void ConsortiaChanged() override;
  // The layout every seat starts from.
  void LayOut() override;

  // The seat card with the class's cover and shadow pictures.
  void BuildSeatCard(const std::string& coverName, const std::string& shadowName);
  // The side seats' dimming, once: the cover and the member sign fade between 0.7 and 1.0,
  // both asked to fade out now; entering the cover, the member sign or the savvy sign brings
  // them back, leaving lets them fade again. Not for compact cards.
  void CreateCoverFade();
  // The pop-up at (x, y) on the 1024 x 768 base in the card.
  std::unique_ptr<TAbstractAction> PetMoneyAt(int64_t value, int32_t x, int32_t y);
  // Every part that has a place in the seat's table: labels, signs, cups, pet, shadow and
  // the big avatar window.
  void PlaceParts(const TSeatPlaces& places);
  // The net-speed sign and, on the own card, the pet info panel (the bottom cards).
  void CreateNetSpeedAndPetInfo();

  bool OwnCard;
  bool Compact;
  VStrMotiveFrame* TurnMarker = nullptr;
  VBitmapSprite* AvatarFrame = nullptr;
  int32_t SavedGradeX = 0;
  int32_t SavedGradeY = 0;
  VCircleLightFlashEffectSprite* Spark = nullptr;
  VBitmapSprite* Shadow = nullptr;
  VConsortiaGradeStarsSprite* GuildStars = nullptr;
  VBitmapSprite* PKCup = nullptr;
  VBitmapSprite* GeneralCup = nullptr;
  VprPetSprite* PetSign = nullptr;
  VPetInfoSprite* PetInfo = nullptr;
  std::weak_ptr<const void> PetInfoLife;
  VBitmapSprite* DealerSign = nullptr;
  VBitmapSprite* RunAwaySign = nullptr;
  VBitmapSprite* BreakLineSign = nullptr;
  VLayerAlphaAnimation* CoverFade = nullptr;
  VLayerAlphaAnimation* MemberFade = nullptr;
  VBitmapSprite* BigAvatarBg = nullptr;
  VBitmapSprite* BigAvatar = nullptr;
  VBitmapSprite* BigAvatarWindow = nullptr;
  std::weak_ptr<const void> BigAvatarWindowLife;
  VButtonSprite* BigAvatarClose = nullptr;
  VStrMotiveFrame* NetSpeed = nullptr;

 private:
  void addTurnMarker();
  VBitmapSprite* cup(int32_t kind) const;
};

// View seat 0: the local player, or the seat below an onlooker.
class VBottomPlayerInfoSprite : public VRoomPlayerInfoSprite {
 public:
  std::unique_ptr<TAbstractAction> ShowPetMoney(int64_t value) override;

 protected:
  friend class VRoomPlayerInfoSprite;
  using VRoomPlayerInfoSprite::VRoomPlayerInfoSprite;
  // "BottomCover" on the own card, "TopCover" otherwise; "BottomShadow".
  void CreateCover() override;
  void LayOut() override;
};

// View seat 1.
class VRightPlayerInfoSprite : public VRoomPlayerInfoSprite {
 public:
  std::unique_ptr<TAbstractAction> ShowPetMoney(int64_t value) override;

 protected:
  friend class VRoomPlayerInfoSprite;
  using VRoomPlayerInfoSprite::VRoomPlayerInfoSprite;
  void CreateCover() override;
  void LayOut() override;
};

// View seat 2: laid out as the bottom card, then moved where its own values differ.
class VTopPlayerInfoSprite : public VBottomPlayerInfoSprite {
 public:
  std::unique_ptr<TAbstractAction> ShowPetMoney(int64_t value) override;

 protected:
  friend class VRoomPlayerInfoSprite;
  using VBottomPlayerInfoSprite::VBottomPlayerInfoSprite;
  void CreateCover() override;
  void LayOut() override;
};

// View seat 3.
class VLeftPlayerInfoSprite : public VRoomPlayerInfoSprite {
 public:
  std::unique_ptr<TAbstractAction> ShowPetMoney(int64_t value) override;

 protected:
  friend class VRoomPlayerInfoSprite;
  using VRoomPlayerInfoSprite::VRoomPlayerInfoSprite;
  void CreateCover() override;
  void LayOut() override;
};

// A losing player on the settlement screen, built compact: the bottom card with the loser
// light behind it and its own cover and avatar frame.
class VLoserPlayerInfoSprite : public VBottomPlayerInfoSprite {
 public:
  VStrMotiveFrame* GetLoserLight() const { return LoserLight; }
  VBitmapSprite* GetExperienceBackground() const { return ExperienceBackground; }

 protected:
  friend class VRoomPlayerInfoSprite;
  using VBottomPlayerInfoSprite::VBottomPlayerInfoSprite;
  void CreateCover() override;

 private:
  VStrMotiveFrame* LoserLight = nullptr;
  VBitmapSprite* ExperienceBackground = nullptr;
};
