#pragma once
// The guild match on screen: the compete board the table shows during a guild match (the
// prize that rolls to each new value, the time left, the pulsing match sign, the title
// picture, one line window where the match texts and the guild's rank line take turns, and
// a light that sweeps the board when the guild's rank moved), the banners that announce a
// match's start and end, and the strip in the hall that rolls the guild notice.
//
// Times are milliseconds of the sprite engine's step. Positions are on the 1024 x 768 base
// and pass through ScaleSize, except the light's 12-pixel step and 37-pixel height.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "shell/AlphaFlareAnimation.h"
#include "sprites/GameBase.h"
#include "widgets/ClockCountDownSprite.h"
#include "widgets/ControlSprite.h"
#include "widgets/MemoSprite.h"

// The guild's standing, copied whole into the board. The three texts are memo markup: any
// outside text in them has passed MemoLiteral already.
struct TMatchEvolveInfo {
  std::string FirstText;
  std::string SecondText;
  std::string ThirdText;
  int32_t Score = 0;
  int32_t RankIndex = -1;  // 0 the first place, -1 no rank
  std::string Title;
  int32_t Reserved = 0;  // sent along, not shown
};

// Rolls a picture number from the value it shows to a target over a fixed time.
class TNumberRollAnimation : public AbstractAnimation {
 public:
  // The number is borrowed; it may be freed first.
  explicit TNumberRollAnimation(VBmpNumberSprite* number);

  // From the value shown now to target in durationMs (below 1 ms counts as 1 ms).
  void Restart(int64_t target, int64_t durationMs = 2000);
  // Never done; idle once the target is shown.
  bool Step(AbstractSprite* sprite, int ms) override;

  bool IsRunning() const { return Running; }
  int64_t GetStartValue() const { return StartValue; }
  int64_t GetTargetValue() const { return TargetValue; }

  // start + (target - start) x elapsed div duration, truncated; exact for any two 64-bit
  // values, since the product is taken in 128 bits.
  static int64_t ValueAt(int64_t start, int64_t target, int64_t elapsed, int64_t duration);

 private:
  VBmpNumberSprite* Number;
  std::weak_ptr<const void> NumberLife;
  int64_t StartValue = 0;
  int64_t TargetValue = 0;
  int64_t Elapsed = 0;
  int64_t Duration = 2000;
  bool Running = false;
};

// The match sign's glow: fades in, fades out, rests, for ever.
class TMatchTagFlareAnimation : public AbstractAnimation {
 public:
  static constexpr uint8_t kFadingIn = 0, kFadingOut = 1, kResting = 2;

  // Both sprites borrowed; the glow's alpha is set when it has a byte alpha.
  TMatchTagFlareAnimation(AbstractSprite* base, AbstractSprite* glow, int64_t restMs, int64_t fadeMs);

  // Shows the base, clears the glow and starts fading in.
  void Start();
  bool Step(AbstractSprite* sprite, int ms) override;

  uint8_t GetPhase() const { return Phase; }
  uint8_t GetGlowAlpha() const { return GlowAlpha; }
  bool IsFlareStopped() const { return FlareStopped; }

 private:
  void setGlowAlpha(uint8_t alpha);

  AbstractSprite* Base;
  AbstractSprite* Glow;
  std::weak_ptr<const void> BaseLife, GlowLife;
  int64_t RestTime;
  int64_t FadeTime;
  uint8_t Phase = kFadingIn;
  int64_t PhaseElapsed = 0;
  bool FlareStopped = true;
  uint8_t GlowAlpha = 0;
};

class TConsortiaCompeteSprite : public AbstractSprite {
 public:
  // Line kinds of the window.
  static constexpr uint8_t kNoLine = 0, kFirstText = 1, kSecondText = 2, kRankLine = 3, kThirdText = 4;
  // Light sweep states.
  static constexpr uint8_t kLightIdle = 0, kLightEntering = 1, kLightLeaving = 2, kLightCrossing = 3;

  using TitleShownEvent = std::function<void(const std::string& title)>;
  // Asked for the guild's rank change; change starts at 0 and stays so when not answered.
  using RankQueryEvent = std::function<void(int32_t rankIndex, bool commit, int32_t& change)>;
  // 1 the rank rose, 2 it fell.
  using RankMoveEvent = std::function<void(uint8_t move)>;

  static constexpr int32_t kTransitionTime = 500;
  static constexpr int32_t kHoldTime = 4000;
  static constexpr int32_t kLightStepMs = 50;
  static constexpr int32_t kLightStepPx = 12;
  static constexpr int32_t kLightHeight = 37;

  // Raises std::out_of_range when the game's lists lack one of the board's pictures.
  explicit TConsortiaCompeteSprite(VGameBase& game);
  ~TConsortiaCompeteSprite() override;

  void SetEvolveInfo(const TMatchEvolveInfo& info);
  // The first value shows at once; later ones roll from the value shown to the new one.
  void SetPrizeNumber(int64_t value);
  // Stops the count-down; above 0 it counts that many ms down again.
  void SetRemainTime(int64_t ms);
  // "连胜王", "大赢家", "大胜王" show their picture; any other text none.
  void SetTitle(const std::string& title);
  void SetOnTitleShown(TitleShownEvent e) { OnTitleShown = std::move(e); }
  void SetOnRankQuery(RankQueryEvent e) { OnRankQuery = std::move(e); }
  void SetOnRankMove(RankMoveEvent e) { OnRankMove = std::move(e); }

  void Update(int ms) override;

  // The rank line for the standing, asking the rank query without commit.
  std::string RankLine();

  const TMatchEvolveInfo& GetEvolveInfo() const { return Standing; }
  VBitmapSprite* GetBackground() const { return Background; }
  VBmpNumberSprite* GetPrizeNumber() const { return PrizeNumber; }
  VClockCountDownSprite* GetCountDown() const { return CountDown; }
  VSpriteWithBitmapClip* GetTitleSprite() const { return Title; }
  VBitmapSprite* GetLightStrip() const { return LightStrip; }
  VBitmapSprite* GetLineWindow() const { return LineWindow; }
  TNumberRollAnimation* GetPrizeRoll() const { return PrizeRoll; }
  TMatchTagFlareAnimation* GetSignPulse() const { return SignPulse; }
  const std::string& GetCurrentLine() const { return CurrentLine; }
  const std::string& GetPreviousLine() const { return PreviousLine; }
  uint8_t GetKindShown() const { return KindShown; }
  uint8_t GetKindCurrent() const { return KindCurrent; }
  uint8_t GetKindsAvailable() const { return KindsAvailable; }
  bool GetInTransition() const { return InTransition; }
  bool GetLinesStopped() const { return LinesStopped; }
  int32_t GetLineElapsed() const { return LineElapsed; }
  uint8_t GetLightState() const { return LightState; }
  int32_t GetLightShown() const { return LightShown; }
  int32_t GetLightCount() const { return LightCount; }
  // The source row of the rendered lines the window shows.
  int32_t GetWindowOffset() const { return WindowOffset; }
  // The lines' picture (current line in the first 12 rows, the previous one below).
  AbstractSurface* GetRenderedLines() const { return RenderedLines.get(); }

 private:
  VBitmapSprite* picture(const std::string& name, AbstractSprite* parent, int32_t x, int32_t y);
  void initLines();
  void refreshLines();
  void renderLines();
  void showWindow(int32_t offset);
  void lineStep(int ms);
  void nextLine();
  std::string textOf(uint8_t kind);
  int32_t queryRank(bool commit);
  void startLight(uint8_t kind);
  void lightStep();

  VGameBase& Game;
  VBitmapSprite* Background = nullptr;
  VClockCountDownSprite* CountDown = nullptr;
  VBmpNumberSprite* PrizeNumber = nullptr;
  std::unique_ptr<VBitmapSprite> LightSource;
  VBitmapSprite* LightStrip = nullptr;
  int32_t LightTickSum = 0;
  int32_t LightCount = 0;
  int32_t LightShown = 0;
  uint8_t LightState = kLightIdle;
  int32_t LightWidth = 0;
  int32_t LightHeight = 0;
  VSpriteWithBitmapClip* Title = nullptr;
  VBitmapSprite* PrestigeSign = nullptr;
  TNumberRollAnimation* PrizeRoll = nullptr;
  VSpriteWithBitmapClip* MatchSign = nullptr;
  VSpriteWithBitmapClip* MatchSignGlow = nullptr;
  TMatchTagFlareAnimation* SignPulse = nullptr;
  TitleShownEvent OnTitleShown;
  RankQueryEvent OnRankQuery;
  int32_t TransitionTime = kTransitionTime;
  int32_t HoldTime = kHoldTime;
  int32_t LineElapsed = 0;
  std::unique_ptr<VMemoSprite> LineRenderer;
  std::unique_ptr<AbstractSurface> RenderedLines;
  VBitmapSprite* LineWindow = nullptr;
  TMatchEvolveInfo Standing;
  std::string PreviousLine;
  std::string CurrentLine;
  uint8_t KindShown = kNoLine;
  uint8_t KindCurrent = kNoLine;
  uint8_t KindsAvailable = kNoLine;
  bool InTransition = false;
  bool LinesStopped = true;
  int32_t WindowX = 272;
  int32_t WindowY = 6;
  int32_t WindowWidth = 0;
  int32_t WindowHeight = 12;
  int32_t LineStep = 12;
  int32_t WindowOffset = 0;
  RankMoveEvent OnRankMove;
};

// A banner that flares for a while: cell 0 of its clip the picture, cell 1 the glow over it.
class TMatchStartSprite : public AbstractSprite {
 public:
  // The clip is borrowed; hidden until flared.
  TMatchStartSprite(VBitmapClip* clip, int64_t halfPeriodMs);

  // Shows and pulses the banner for ms; ms <= 0 changes nothing.
  void StartFlare(int64_t ms);

  VSpriteWithBitmapClip* GetBase() const { return Base; }
  VSpriteWithBitmapClip* GetGlow() const { return Glow; }
  TAlphaFlareAnimation* GetFlare() const { return Flare; }

 private:
  VSpriteWithBitmapClip* Base = nullptr;
  VSpriteWithBitmapClip* Glow = nullptr;
  TAlphaFlareAnimation* Flare = nullptr;
};

// The hall's strip that rolls the guild notice through a window of a few characters.
class TConsortiaAffiche : public AbstractSprite {
 public:
  static constexpr int32_t kCharWidth = 16;
  static constexpr int32_t kStepMs = 200;

  // Raises std::out_of_range when the lists lack "AfficheBC".
  explicit TConsortiaAffiche(VGameBase& game);

  // A text other than the last one replaces the running marquee; the same text again
  // changes nothing.
  void SetText(const std::string& text);

  VLabelSprite* GetLabel() const { return Label; }
  VBitmapSprite* GetBackground() const { return Background; }
  const std::string& GetLastText() const { return LastText; }
  int32_t GetWindowLength() const { return WindowLength; }
  // The marquee running on the label, null before the first text.
  AbstractAnimation* GetMarquee() const { return Marquee; }

 private:
  VGameBase& Game;
  VBitmapSprite* Background = nullptr;
  VLabelSprite* Label = nullptr;
  std::string LastText;
  int32_t WindowLength = 0;
  AbstractAnimation* Marquee = nullptr;
};
