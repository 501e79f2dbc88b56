/*
 * Runs the moving parts of a guild match's display: a board with rolling texts, a sweeping light
 * and a rolling prize number, a flaring banner, and a notice strip. A new standing enters through
 * SetEvolveInfo, and refreshLines works out which texts may take turns. From then on Update drives
 * everything: lineStep rolls a line in and holds it, and nextLine fires the callbacks, picks the
 * following line and may start the light, which lightStep moves on its own slower beat. The
 * animations are owned by the sprites they are added to and keep borrowed pointers, with life
 * tokens where the target could be freed first.
 */
#include "hall/ConsortiaCompeteSprite.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/ScreenScale.h"
#include "platform/TextCodec.h"
#include "sprites/AnimationInterfaces.h"
#include "sprites/graphicFactoryInter.h"
#include "widgets/RollShowSprite.h"

namespace {

void place(AbstractSprite* sprite, int32_t x, int32_t y) { sprite->SetPos(ScaleSize(x), ScaleSize(y)); }

// The life token is tested before the cast, because dynamic_cast on a freed sprite would already
// be undefined. A live sprite without ISpriteAlpha is left as it is.
void setByteAlpha(AbstractSprite* sprite, const std::weak_ptr<const void>& life, uint8_t alpha) {
  if (sprite == nullptr || life.expired()) return;
  if (auto* a = dynamic_cast<ISpriteAlpha*>(sprite)) a->SetAlpha(alpha);
}

// A picture sprite that owns its surface.
std::unique_ptr<VBitmapSprite> ownedPicture(std::unique_ptr<AbstractSurface> surface) {
  // The raw pointer leaves the unique_ptr here, so the ownership flag set next is what gets the
  // surface freed along with the sprite.
  auto sprite = std::make_unique<VBitmapSprite>(surface.release());
  sprite->SetOwnsSurface(true);
  sprite->FitToSurface();
  return sprite;
}

// Blank pixels of the given size.
void blank(AbstractSurface& surface, int32_t width, int32_t height) {
  surface.SetWidth(width);
  surface.SetHeight(height);
  surface.GetCanvas().Clear(0, false);
}

// The bytes are compared unsigned, so those of Chinese characters (0x80 and up) count as visible;
// as signed chars they would be negative and fail the test. A text of spaces and line breaks gives
// false.
bool hasVisibleText(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > ' '; });
}

// The rank line's pieces (UTF-8 here, GBK once).
const std::string& piece(int i) {
  // The order is fixed by RankLine: 0 to 2 surround the place and the score, 3 leads in a rise and
  // 4 a fall, 5 closes either, and 6 ends a line without a change. The index is not checked, so it
  // must stay within 0 to 6.
  static const std::string pieces[] = {
      Gbk("{\\\\style=\\c$D3D5E1}本公会第{\\\\style=\\c$ADFD01}"),
      Gbk("{//}名，成绩：{\\\\style=\\c$ADFD01}"),
      Gbk("{//}{//}"),
      Gbk("{\\\\style=\\c$D3D5E1}，上升{\\\\style=\\c$0000FF}"),
      Gbk("{\\\\style=\\c$D3D5E1}，下降{\\\\style=\\c$00FF00}"),
      Gbk("{//}名。{//}"),
      Gbk("{\\\\style=\\c$D3D5E1}。{//}"),
  };
  return pieces[i];
}

}  // namespace

// ---- TNumberRollAnimation -------------------------------------------------------------------

TNumberRollAnimation::TNumberRollAnimation(VBmpNumberSprite* number) : Number(number) {
  if (Number) NumberLife = Number->GetLifeToken();
}

// For an elapsed time from 0 to duration the result moves from start to target. The division
// truncates towards zero, so the value lags on the start's side: from 10 to 0 in 2000 ms, at 250
// ms the delta is -2500 / 2000 = -1 and 9 is shown.
int64_t TNumberRollAnimation::ValueAt(int64_t start, int64_t target, int64_t elapsed, int64_t duration) {
  if (duration <= 0) return target;
  // The difference of two 64-bit values needs 65 bits and its product with the elapsed
  // time more still; the result lies between start and target, so it fits again.
  const __int128 delta = static_cast<__int128>(target) - start;
  return static_cast<int64_t>(start + delta * elapsed / duration);
}

// A restart in the middle of a roll begins at the intermediate value on screen, so the number
// doesn't jump. The minimum of 1 ms keeps the divisor above zero.
void TNumberRollAnimation::Restart(int64_t target, int64_t durationMs) {
  StartValue = Number && !NumberLife.expired() ? Number->GetValue() : target;
  TargetValue = target;
  Elapsed = 0;
  Duration = std::max<int64_t>(durationMs, 1);
  Running = true;
}

bool TNumberRollAnimation::Step(AbstractSprite*, int ms) {
  if (!Running) return false;
  if (Number == nullptr || NumberLife.expired()) {
    Running = false;
    return false;
  }
  Elapsed += std::max(ms, 0);
  if (Elapsed < Duration) {
    Number->SetValue(ValueAt(StartValue, TargetValue, Elapsed, Duration));
    return false;
  }
  // The target is set directly, so the roll ends on the exact value even when the last step
  // overshoots the duration.
  Number->SetValue(TargetValue);
  Running = false;
  return false;
}

// ---- TMatchTagFlareAnimation ---------------------------------------------------------------

TMatchTagFlareAnimation::TMatchTagFlareAnimation(AbstractSprite* base, AbstractSprite* glow, int64_t restMs,
                                                 int64_t fadeMs)
    : Base(base), Glow(glow), RestTime(std::max<int64_t>(restMs, 1)), FadeTime(std::max<int64_t>(fadeMs, 1)) {
  if (Base) BaseLife = Base->GetLifeToken();
  if (Glow) GlowLife = Glow->GetLifeToken();
}

void TMatchTagFlareAnimation::setGlowAlpha(uint8_t alpha) {
  GlowAlpha = alpha;
  setByteAlpha(Glow, GlowLife, alpha);
}

void TMatchTagFlareAnimation::Start() {
  if (Base && !BaseLife.expired()) Base->SetVisible(true);
  setGlowAlpha(0);
  Phase = kFadingIn;
  PhaseElapsed = 0;
  FlareStopped = false;
}

// One step moves on by at most one phase, and time beyond the phase's end is dropped. With a fade
// of 200 ms and a rest of 500 ms, a full round takes at least 900 ms.
bool TMatchTagFlareAnimation::Step(AbstractSprite*, int ms) {
  if (FlareStopped) return false;
  const int64_t length = Phase == kResting ? RestTime : FadeTime;
  PhaseElapsed = std::min<int64_t>(PhaseElapsed + std::max(ms, 0), length);
  // Scales the fade to 0..255: 50 ms of 200 give 63. During the rest the elapsed time can pass
  // FadeTime and the cast would wrap, but that branch ignores the ramp.
  const auto ramp = static_cast<uint8_t>(PhaseElapsed * 255 / FadeTime);
  switch (Phase) {
    case kFadingIn: setGlowAlpha(ramp); break;
    case kFadingOut: setGlowAlpha(static_cast<uint8_t>(255 - ramp)); break;
    default: setGlowAlpha(0); break;
  }
  // The phase changes after the alpha is set, so the fades do reach 255 and 0 before the next
  // phase begins.
  if (PhaseElapsed >= length) {
    PhaseElapsed = 0;
    Phase = static_cast<uint8_t>((Phase + 1) % 3);
  }
  return false;
}

// ---- TConsortiaCompeteSprite ---------------------------------------------------------------

VBitmapSprite* TConsortiaCompeteSprite::picture(const std::string& name, AbstractSprite* parent, int32_t x,
                                               int32_t y) {
  auto sprite = std::make_unique<VBitmapSprite>(Game.GetSurfaces().GetSurface(name, 1, 1, true));
  sprite->FitToSurface();
  place(sprite.get(), x, y);
  return parent->AddChild(std::move(sprite));
}

TConsortiaCompeteSprite::TConsortiaCompeteSprite(VGameBase& game) : Game(game) {
  VBitmapClipList& clips = Game.GetClips();
  Background = picture("ConsortiaCompeteBG", this, 0, 0);
  SetWidth(Background->GetWidth());
  SetHeight(Background->GetHeight());
  PrestigeSign = picture("ShengWangSign", Background, 80, 6);

  PrizeNumber = Background->AddChild(std::make_unique<VBmpNumberSprite>(clips.GetClip("ConsortiaPrizeNumber"), 0));
  place(PrizeNumber, 116, 8);
  PrizeNumber->SetDigitSpacing(7);
  PrizeNumber->SetAlign(0);
  PrizeNumber->SetWidth(ScaleSize(40));
  PrizeNumber->SetHeight(PrizeNumber->GetClip()->GetCellHeight());

  VBitmapClip* countDownClip = clips.GetClip("CountDown");
  CountDown = Background->AddChild(std::make_unique<VClockCountDownSprite>(countDownClip, 0));
  place(CountDown, 160, 8);
  CountDown->SetShowHours(true);
  CountDown->SetShowMinutes(true);
  CountDown->SetDigitWidth(8);
  CountDown->SetWidth(8 * 7);
  CountDown->SetHeight(countDownClip->GetCellHeight());

  VBitmapClip* signClip = clips.GetClip("MatchSign");
  MatchSign = Background->AddChild(std::make_unique<VSpriteWithBitmapClip>(signClip, 0));
  MatchSign->FitToClip();
  MatchSignGlow = MatchSign->AddChild(std::make_unique<VSpriteWithBitmapClip>(signClip, 1));
  MatchSignGlow->FitToClip();
  auto pulse = std::make_unique<TMatchTagFlareAnimation>(MatchSign, MatchSignGlow, 500, 200);
  SignPulse = pulse.get();
  Background->AddAnimation(std::move(pulse));
  SignPulse->Start();

  AbstractSurface* lightBack = Game.GetSurfaces().GetSurface("LightBC", 1, 1, true);
  std::unique_ptr<AbstractSurface> strip = GraphicFactory().CreateSurface();
  // The strip is a copy because lightStep blanks it and draws into it; the surface from the game's
  // list has to keep its pixels.
  strip->Assign(*lightBack);
  LightWidth = strip->GetWidth();
  LightHeight = strip->GetHeight();
  LightStrip = Background->AddChild(ownedPicture(std::move(strip)));
  place(LightStrip, 269, 0);
  LightStrip->SetEnabled(false);

  Title = Background->AddChild(std::make_unique<VSpriteWithBitmapClip>(clips.GetClip("MatchName"), -1));
  Title->FitToClip();
  place(Title, 26, 5);

  // Not a child of the board: it only holds the picture that lightStep copies into the strip.
  LightSource = VBitmapSprite::CreateEmpty();
  LightState = kLightIdle;
  initLines();
}

TConsortiaCompeteSprite::~TConsortiaCompeteSprite() {
  LightTickSum = 0;
  LightCount = 0;
  LightShown = 0;
}

void TConsortiaCompeteSprite::initLines() {
  TransitionTime = kTransitionTime;
  HoldTime = kHoldTime;
  PreviousLine.clear();
  CurrentLine.clear();
  InTransition = false;
  LinesStopped = true;
  KindShown = KindCurrent = KindsAvailable = kNoLine;
  WindowX = 272;
  WindowY = 6;
  WindowWidth = ScaleSize(220);
  WindowHeight = 12;
  LineStep = 12;

  LineRenderer = std::make_unique<VMemoSprite>(0, 0);
  // Each text must stay on one line. A wrapped current line would push the previous one below row
  // 12, where the window expects it.
  LineRenderer->GetDocument().SetWordWrap(false);
  LineRenderer->GetDocument().SetLineSpacing(0);
  LineRenderer->GetTextAttribute().GetFont().SetSize(9);
  LineRenderer->SetWidth(WindowWidth);
  LineRenderer->SetHeight(36);

  std::unique_ptr<AbstractSurface> window = CreateTransparentSurface();
  blank(*window, WindowWidth, WindowHeight);
  LineWindow = Background->AddChild(ownedPicture(std::move(window)));
  LineWindow->SetPos(ScaleSize(WindowX), ScaleSize(WindowY));
  LineWindow->SetEnabled(false);

  RenderedLines = CreateTransparentSurface();
  blank(*RenderedLines, LineRenderer->GetWidth(), LineRenderer->GetHeight());

  refreshLines();
  // The line window was added after the light strip, so the strip is raised again to let the light
  // pass over the text.
  LightStrip->BringToFront();
}

void TConsortiaCompeteSprite::SetEvolveInfo(const TMatchEvolveInfo& info) {
  Standing = info;
  refreshLines();
}

// The kinds build on each other: the rank line needs a visible second text, and the third text
// needs the rank line. With only a first text and RankIndex 4 the result is kFirstText, and the
// rank isn't shown.
void TConsortiaCompeteSprite::refreshLines() {
  uint8_t kinds = kNoLine;
  if (hasVisibleText(Standing.SecondText)) kinds = kSecondText;
  else if (!Standing.FirstText.empty()) kinds = kFirstText;
  if (kinds == kSecondText && Standing.RankIndex != -1) kinds = kRankLine;
  if (kinds == kRankLine && !Standing.ThirdText.empty()) kinds = kThirdText;
  KindsAvailable = kinds;

  if (kinds == kNoLine) {
    LinesStopped = true;
    return;
  }
  // Running lines take the new kinds at their next change.
  if (!LinesStopped) return;
  LinesStopped = false;
  // A fresh start opens with the rank line when there is one, even if the third text is available
  // too; nextLine brings in the others.
  KindCurrent = kinds >= kRankLine ? kRankLine : kinds;
  CurrentLine = textOf(KindCurrent);
  PreviousLine.clear();
  renderLines();
  // Offset 12 shows the row of the previous line, which was just emptied, so the first line rolls
  // into a blank window.
  showWindow(LineStep);
  LineElapsed = 0;
  InTransition = true;
}

std::string TConsortiaCompeteSprite::textOf(uint8_t kind) {
  switch (kind) {
    case kFirstText: return Standing.FirstText;
    case kSecondText: return Standing.SecondText;
    case kRankLine: return RankLine();
    case kThirdText: return Standing.ThirdText;
    default: return {};
  }
}

// RankLine asks with commit false while it builds the text; nextLine asks with true once the line
// has fully rolled in.
int32_t TConsortiaCompeteSprite::queryRank(bool commit) {
  int32_t change = 0;
  if (OnRankQuery) OnRankQuery(Standing.RankIndex, commit, change);
  return change;
}

std::string TConsortiaCompeteSprite::RankLine() {
  const int32_t change = queryRank(false);
  // The index is widened before 1 is added, so the largest 32-bit index can't overflow. Index 0
  // reads as place 1.
  std::string line = piece(0) + std::to_string(static_cast<int64_t>(Standing.RankIndex) + 1) + piece(1) +
                     std::to_string(Standing.Score) + piece(2);
  if (change == 0) return line + piece(6);
  // Negating in unsigned 64 bits gives the right size for every negative value: -3 becomes 3, and
  // the lowest 32-bit value, which has no positive 32-bit counterpart, becomes 2147483648.
  const uint64_t magnitude = change > 0 ? static_cast<uint64_t>(change) : 0 - static_cast<uint64_t>(change);
  return line + piece(change > 0 ? 3 : 4) + std::to_string(magnitude) + piece(5);
}

void TConsortiaCompeteSprite::renderLines() {
  LineRenderer->Clear();
  LineRenderer->AddText(CurrentLine);
  LineRenderer->AddText(PreviousLine);
  blank(*RenderedLines, LineRenderer->GetWidth(), LineRenderer->GetHeight());
  // Each line takes one row of the window, whatever the font's height.
  LineRenderer->MeasureLines(*RenderedLines);
  if (const VLine* first = LineRenderer->GetDocument().LineAt(0)) {
    const int32_t spacing = std::max(0, LineStep - first->GetHeight());
    if (spacing != LineRenderer->GetDocument().GetLineSpacing()) {
      LineRenderer->GetDocument().SetLineSpacing(spacing);
      LineRenderer->GetDocument().Layout();
    }
  }
  LineRenderer->PaintTo(*RenderedLines);
}

void TConsortiaCompeteSprite::showWindow(int32_t offset) {
  WindowOffset = offset;
  AbstractSurface* window = LineWindow->GetSurface();
  blank(*window, WindowWidth, WindowHeight);
  window->GetCanvas().StretchDrawSurface(*RenderedLines, {0, offset, WindowWidth, offset + WindowHeight},
                                         {0, 0, WindowWidth, WindowHeight}, 255);
  LineWindow->Changed();
}

// Alternates between a transition of 500 ms and a hold of 4000 ms. Both clamp the elapsed time, so
// a long step ends the current stage without eating into the next.
void TConsortiaCompeteSprite::lineStep(int ms) {
  if (LinesStopped) return;
  const int32_t e = std::max(ms, 0);
  if (InTransition) {
    LineElapsed = std::min(LineElapsed + e, TransitionTime);
    // The offset falls from 12 to 0, so the new line slides down into the window from above: at
    // 250 of 500 ms it is 6, half of each line.
    showWindow((TransitionTime - LineElapsed) * LineStep / TransitionTime);
    if (LineElapsed < TransitionTime) return;
    // The callbacks nextLine fires may give a new standing; the transition is over first.
    LineElapsed = 0;
    InTransition = false;
    nextLine();
    return;
  }
  LineElapsed = std::min(LineElapsed + e, HoldTime);
  if (LineElapsed < HoldTime) return;
  // nextLine has already moved the line on screen to PreviousLine, so drawing it at row 12 and
  // showing offset 12 leaves the view unchanged before the roll begins.
  renderLines();
  showWindow(LineStep);
  LineElapsed = 0;
  InTransition = true;
}

// Runs when a line has just come fully into view: it reports that line, then prepares the one that
// follows the hold.
void TConsortiaCompeteSprite::nextLine() {
  KindShown = KindCurrent;
  if (KindShown == kSecondText && OnTitleShown) OnTitleShown(Standing.Title);
  if (KindShown == kRankLine) {
    const int32_t change = queryRank(true);
    if (change > 0) {
      startLight(1);
      if (OnRankMove) OnRankMove(1);
    } else if (change < 0) {
      startLight(2);
      if (OnRankMove) OnRankMove(2);
    }
  }
  PreviousLine = CurrentLine;

  // Read after the callbacks, so a standing they set already decides the next line. With only a
  // first or second text the same kind repeats, with its text fetched anew.
  uint8_t next = KindsAvailable;
  switch (KindsAvailable) {
    case kRankLine:
      // In first place the second text is skipped and the rank line repeats; otherwise the two
      // alternate.
      next = Standing.RankIndex == 0 || KindShown == kSecondText ? kRankLine : kSecondText;
      break;
    case kThirdText:
      // First place alternates rank line and third text. Other places go round second text, rank
      // line, third text.
      if (Standing.RankIndex == 0) next = KindShown == kRankLine ? kThirdText : kRankLine;
      else if (KindShown == kSecondText) next = kRankLine;
      else if (KindShown == kRankLine) next = kThirdText;
      else next = kSecondText;
      break;
    default: break;
  }
  KindCurrent = next;
  // The text is fixed now, before the hold. A standing that arrives during the hold changes only
  // the lines chosen after this one.
  CurrentLine = textOf(next);
}

// Starting again during a sweep drops the old one and lets the new light enter from the right
// edge.
void TConsortiaCompeteSprite::startLight(uint8_t kind) {
  LightTickSum = 0;
  LightCount = 0;
  LightShown = 0;
  AbstractSurface* source = Game.GetSurfaces().GetSurface(kind == 1 ? "SrcLight_Up" : "SrcLight_Down", 1, 1, true);
  source->SetTransparent(false);
  LightSource->SetSurface(source);
  LightSource->FitToSurface();
  LightState = kLightEntering;
}

// A sweep runs entering, crossing, leaving, idle, which is not the numeric order of the states.
// With a strip of 200 and a light of 60 pixels, entering takes 5 steps, crossing 12 and leaving 5.
void TConsortiaCompeteSprite::lightStep() {
  AbstractSurface* strip = LightStrip->GetSurface();
  if (LightState == kLightIdle) {
    blank(*strip, LightWidth, LightHeight);
    return;
  }
  AbstractSurface* source = LightSource->GetSurface();
  if (source == nullptr) {
    LightState = kLightIdle;
    return;
  }
  const int32_t s = source->GetWidth();
  const int32_t h = source->GetHeight();
  const int32_t l = LightWidth;
  blank(*strip, LightWidth, LightHeight);
  AbstractCanvas& canvas = strip->GetCanvas();
  switch (LightState) {
    case kLightEntering:
      LightShown = std::min(LightShown + kLightStepPx, s);
      // The light's left part appears at the strip's right edge and grows by 12 pixels a step
      // until the whole width is in.
      canvas.StretchDrawSurface(*source, {0, 0, LightShown, h}, {l - LightShown, 0, l, kLightHeight}, 255);
      if (LightShown >= s) LightState = kLightCrossing;
      break;
    case kLightCrossing: {
      ++LightCount;
      // With the same 200 and 60, left is 140 - 12 x LightCount; the twelfth step gives -4, so the
      // light has reached the left edge.
      const int32_t left = l - s - kLightStepPx * LightCount;
      canvas.StretchDrawSurface(*source, {0, 0, s, h}, {left, 0, l - kLightStepPx * LightCount, kLightHeight}, 255);
      if (left < 1) LightState = kLightLeaving;
      break;
    }
    case kLightLeaving:
      // LightShown still holds the full width from entering. It shrinks to exactly 0, never below,
      // while the light's right part remains at the left edge.
      LightShown -= std::min(LightShown, kLightStepPx);
      canvas.StretchDrawSurface(*source, {s - LightShown, 0, s, h}, {0, 0, LightShown, kLightHeight}, 255);
      if (LightShown < 1) LightState = kLightIdle;
      break;
    default: break;
  }
  LightStrip->Changed();
}

// The lines go first, since they may start a light and reset its tick sum; this step's time then
// counts towards the new light.
void TConsortiaCompeteSprite::Update(int ms) {
  AbstractSprite::Update(ms);
  lineStep(ms);
  LightTickSum += std::max(ms, 0);
  if (LightTickSum < kLightStepMs) return;
  // The remainder is dropped, so steps of 30 ms move the light every 60 ms, and a long step moves
  // it only once.
  LightTickSum = 0;
  lightStep();
}

void TConsortiaCompeteSprite::SetPrizeNumber(int64_t value) {
  // The roll is created idle with the first value already shown. As its Step never reports the
  // end, the borrowed pointer can be used for later restarts.
  if (PrizeRoll == nullptr) {
    PrizeNumber->SetValue(value);
    auto roll = std::make_unique<TNumberRollAnimation>(PrizeNumber);
    PrizeRoll = roll.get();
    Background->AddAnimation(std::move(roll));
    return;
  }
  PrizeRoll->Restart(value, 2000);
}

void TConsortiaCompeteSprite::SetRemainTime(int64_t ms) {
  CountDown->Stop();
  if (ms > 0) CountDown->Start(0, 1000, ms);
}

// The comparison is by GBK bytes, so the title must arrive in GBK. The index of the match is also
// the frame: 0, 1 or 2.
void TConsortiaCompeteSprite::SetTitle(const std::string& title) {
  static const std::string names[] = {Gbk("连胜王"), Gbk("大赢家"), Gbk("大胜王")};
  int32_t frame = -1;
  for (int32_t i = 0; i < 3; ++i)
    if (title == names[i]) frame = i;
  Title->SetFrame(frame);
}

// ---- TMatchStartSprite ---------------------------------------------------------------------

TMatchStartSprite::TMatchStartSprite(VBitmapClip* clip, int64_t halfPeriodMs) {
  Base = AddChild(std::make_unique<VSpriteWithBitmapClip>(clip, 0));
  Base->FitToClip();
  Base->SetVisible(false);
  // The glow is a child of the base, so hiding the base hides it too, and it starts at alpha 0 to
  // add nothing until the flare runs.
  Glow = Base->AddChild(std::make_unique<VSpriteWithBitmapClip>(clip, 1));
  Glow->FitToClip();
  Glow->SetAlpha(uint8_t{0});
  SetWidth(Base->GetWidth());
  SetHeight(Base->GetHeight());
  auto flare = std::make_unique<TAlphaFlareAnimation>(Base, Glow, halfPeriodMs);
  Flare = flare.get();
  AddAnimation(std::move(flare));
}

void TMatchStartSprite::StartFlare(int64_t ms) { Flare->Start(ms); }

// ---- TConsortiaAffiche ---------------------------------------------------------------------

TConsortiaAffiche::TConsortiaAffiche(VGameBase& game) : Game(game) {
  auto background = std::make_unique<VBitmapSprite>(Game.GetSurfaces().GetSurface("AfficheBC", 1, 1, true));
  background->FitToSurface();
  Background = AddChild(std::move(background));
  SetWidth(Background->GetWidth());
  SetHeight(Background->GetHeight());

  Label = AddChild(std::make_unique<VLabelSprite>());
  Label->SetWidth(ScaleSize(600));
  Label->SetHeight(ScaleSize(18));
  Label->SetFontStyle(1);
  Label->SetAlignment(1);
  Label->SetFontSize(11);
  Label->SetX(ScaleSize(114));
  Label->SetY(0);
  Label->SetEnabled(false);
  // The width is cut to whole characters: 600 pixels give 37 characters and a label of 592.
  WindowLength = Label->GetWidth() / kCharWidth;
  Label->SetWidth(WindowLength * kCharWidth);
}

void TConsortiaAffiche::SetText(const std::string& text) {
  // Setting the same notice again would otherwise restart the roll from its beginning. LastText
  // starts empty, so an empty first text creates no marquee.
  if (text == LastText) return;
  LastText = text;
  // One marquee at a time: two on one label would fight over its caption every step.
  if (Marquee) Label->RemoveAnimation(Marquee);
  Marquee = Label->AddAnimation(std::make_unique<VRollShowSprite>(WindowLength, text, kStepMs));
}
