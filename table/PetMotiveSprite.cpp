/*
 * Shows a player's pet at a game table: a name plate, an animated body and a speech bubble that
 * act out eating, spitting coins, growing, talking and dying. A request builds a chain of timed
 * actions from small steps and hands it to enqueue; runNext then plays one chain at a time, with a
 * run-in before the first and, if the latest request asked for it, a run-out after the last. Money
 * and tag reports travel as calls inside the chains, so cancelling a chain still delivers them.
 * With Animated off, Finish clears the queue, hides the pet and reports at once instead.
 */
#include "table/PetMotiveSprite.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <utility>

#include "graphics/ScreenScale.h"
#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"
#include "sprites/ActionHelper.h"
#include "sprites/GameAction.h"
#include "table/PetsMotiveList.h"
#include "widgets/MemoSprite.h"
#include "widgets/ShowHideSprite.h"

namespace {

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
// The value must fit in 32 bits, since the cast is undefined beyond that.
int32_t roundToInt(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// The texts are UTF-8 and go through Gbk when picked. The size 36 is repeated in the Random(36)
// draws of EatingPhrase, SpittingPhrase and MoodPhrase, so change them together: a shorter array
// would be indexed past its end, and a missing text would leave a null pointer.
const std::array<const char*, 36> kRandomPhrases = {
    "他们打得太慢了！",
    "Quibbo聪明又漂亮！",
    "角色扮演的网络游戏里面，名字不能取得太长。不然躲在树后面的时候就会被敌人发现！",
    "被当作宠物喂养的确舒服，可是我还是常常怀念过去住在海里的日子。",
    "主人，让我偷偷告诉你，这桌人里面你最聪明。",
    "吸烟有害健康！",
    "哦，哦，漂亮！",
    "嘿，伙计，看看我的新发型。",
    "偶尔也买点猪肉卷给我好吗？",
    "饭桌边的小蝌蚪们齐声唱：我们才不要长大，长大就得离开池塘！",
    "树上结满了红苹果，摇了摇，掉下一地的毛毛虫。",
    "主人，为什么你不是千万富翁？",
    "小时候家门口开着一丛红玫瑰，我天天蹲在旁边等它开花。",
    "唔哈！嘿！唔哈！嘿嘿！",
    "如果你的手机上接到莫名其妙的短信，请千万小心，回复了就有可能被扣费。",
    "人类社会真复杂。",
    "小学生考试，解词“老手”。学生答“游戏打得好的。”",
    "悄悄的我走了，正如我悄悄得来，我摸一摸嘴角，只衔着一条鱼干。",
    "像牛一样打牌，像猪一样享受。",
    "游戏的难度大厅工具条上有“新手指南”，里面介绍了如何科学喂养Quibbo。",
    "每一个新游戏上线的时候都应该尝试一下，也许会有惊喜。",
    "别总叫我出来干活，我也要有法定休假是不是。",
    "隔壁桌摸牌的那位又在喊自己听牌了，都喊了一晚上了。",
    "我在别的牌桌上见过有人一口气连庄八把，回家都不敢说。",
    "听说另一款牌戏里最大的牌是两张小王八，我没敢信。",
    "别的桌上有人把牌码成了长城，结果一推就倒。",
    "你问我什么时候会给主人增加悟性值？高兴的时候呗！",
    "我喜欢某些碰牌，某些杠牌，某些......哦我不能说！",
    "主人，你杠牌的时候我最高兴！",
    "对面那桌打了一夜的牌，天亮才发现少了一张。",
    "有的牌戏要算番，有的要算分，我只会算鱼干。",
    "偷偷看一眼对面那位帅哥，出牌的样子真潇洒。",
    "再看一眼对面那只可爱的Quibbo，心里美滋滋。",
    "隔壁桌的骰子又滚到桌子底下去了，捡了半天。",
    "一手牌，长又长，理到天亮理不完。",
    "不说话我会很难受，这算不算话痨？",
};

// The mood phrase of a state and the chance of a random phrase instead.
struct TMood {
  double Threshold;
  const char* Phrase;  // UTF-8; empty: no speech
};
// A state outside the four gets threshold 0.0 and an empty phrase, which NewTalkChain turns into a
// motion without bubble or sound.
TMood moodOf(uint8_t state) {
  switch (state) {
    case kPetStateHappy: return {0.7, "嗯……舒服！"};
    case kPetStateNormal: return {0.5, "主人主人，陪我玩啊！"};
    case kPetStateHungry: return {0.3, "饿了饿了，饿了饿了。"};
    case kPetStateInDanger: return {0.1, "都不喂我，都不喂我，5555~"};
    default: return {0.0, ""};
  }
}

const char kQuibboTalk[] = "(Quibbo语)#%^*()$%@#@()_%&&$#!!";
const char kAllGood[] = "吃得好，主人好，游戏好，大家好！";

}  // namespace

const std::array<const char*, 36>& PetRandomPhrases() { return kRandomPhrases; }

// ---- Small parts ---------------------------------------------------------------------------

void VPetMotiveFrame::AdjustFrameRect(int32_t& x, int32_t& y, int32_t width, int32_t height) {
  // Centres the zoomed picture in the sprite. With a sprite 100 wide, a picture 60 wide and zoom
  // 1.5, the picture takes 90 and x moves by 5. A picture larger than the sprite gives a negative
  // shift and sticks out equally on both sides.
  x += roundToInt((GetWidth() - width * GetZoomX()) / 2);
  y += roundToInt((GetHeight() - height * GetZoomY()) / 2);
}

void VBitmapExSprite::Update(int ms) {
  VBitmapSprite::Update(ms);
  NewPaintId();
}

// A null frame is allowed: the empty weak pointer counts as expired, so Step never touches Frame
// and only the time runs.
VPetZoomAnimation::VPetZoomAnimation(VPetMotiveFrame* frame, int32_t duration, double startZoom, double endZoom)
    : Frame(frame),
      FrameLife(frame ? frame->GetLifeToken() : std::weak_ptr<const void>()),
      Duration(duration),
      StartZoom(startZoom),
      EndZoom(endZoom) {}

bool VPetZoomAnimation::Step(AbstractSprite*, int ms) {
  Elapsed += ms;
  // Linear in the elapsed time: from 1.0 to 1.5 over 100 ms, 40 ms in gives 1.2. Once the time is
  // up the exact end zoom is used, so a long frame can't overshoot, and a zero duration jumps to
  // the end on the first step without dividing.
  const double zoom =
      Duration != 0 && Elapsed < Duration ? StartZoom + (EndZoom - StartZoom) * Elapsed / Duration : EndZoom;
  if (!FrameLife.expired()) Frame->SetZoom(zoom);
  return Elapsed >= Duration;
}

TShowPetMotiveAction::TShowPetMotiveAction(TPetMotiveSprite& pet, std::string clipName, int32_t baseY, int32_t cycle,
                                           int32_t playTime)
    : Pet(pet), PetLife(pet.GetLifeToken()), ClipName(std::move(clipName)), BaseY(baseY), Cycle(cycle),
      PlayTime(playTime) {}

// Pet is a plain reference, so the token must be checked before it is used. That token has already
// expired when the pet's destructor cancels its chains, so those cancels leave the frame alone.
VPetMotiveFrame* TShowPetMotiveAction::liveFrame() const { return PetLife.expired() ? nullptr : Pet.GetFrame(); }

void TShowPetMotiveAction::Invoke() {
  VPetMotiveFrame* frame = liveFrame();
  if (frame == nullptr || GetCancelled()) return;
  frame->Stop();
  // The clip is looked up when the motion starts, not when it was queued, so it follows the kind
  // the pet has by then. It must be set before the height is read, because the height belongs to
  // the new clip.
  frame->SetClip(Pet.MotionClip(ClipName));
  // The pet stands on its name plate.
  const int32_t height = frame->GetZoomedHeight();
  // Puts the feet on the plate's top edge: with BaseY 109 and a zoomed height of 90 the frame
  // starts at 19. Clips of different heights therefore keep the same ground line.
  frame->SetY(BaseY - height);
  frame->SetHeight(height);
  const int32_t frames = frame->FrameCount();
  // Spreads one cycle over the clip in whole milliseconds: 1380 ms over 24 frames gives 57 each,
  // so a round lasts 1368. An empty clip gets 1 to avoid dividing by zero.
  frame->SetFrameTime(frames > 0 ? Cycle / frames : 1);
  frame->SetHoldLast(true);
  if (frames > 0) frame->SetFrame(0);
  frame->PlayFor(PlayTime);
}

void TShowPetMotiveAction::Cancel() {
  // A motion that is cut short leaves the pet resting on the last frame of its clip. The cancelled
  // check keeps a repeated Cancel from disturbing a motion started since.
  if (VPetMotiveFrame* frame = liveFrame(); frame && !GetCancelled()) {
    frame->SetHoldLast(true);
    frame->Restart();
    frame->Pause();
    if (const int32_t frames = frame->FrameCount(); frames > 0) frame->SetFrame(frames - 1);
  }
  TAbstractAction::Cancel();
}

// ---- The pet -------------------------------------------------------------------------------

TPetMotiveSprite::TPetMotiveSprite(VGameBase& game, TRandomGenerator* random) : Game(game) {
  // The fallback generator always exists, so Random is never null. A generator passed in is not
  // owned and has to outlive the pet or be replaced through SetRandomGenerator, where null returns
  // to the fallback.
  OwnRandom = std::make_unique<TRandomGenerator>(
      static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  Random = random ? random : OwnRandom.get();
  SetEnabled(false);
  Info.State = kPetStateNone;

  auto plate = std::make_unique<VBitmapSprite>(Game.GetSurfaces().GetSurface("petselfnameback", 1, 1, true));
  plate->FitToSurface();
  plate->SetPos(ScaleSize(10), ScaleSize(109));
  // The child list takes ownership; NamePlate, Frame, Bubble and the other part members are only
  // observing pointers and must not be deleted.
  NamePlate = AddChild(std::move(plate));

  auto frame = std::make_unique<VPetMotiveFrame>();
  frame->SetPos(ScaleSize(58), 0);
  Frame = AddChild(std::move(frame));

  auto label = std::make_unique<VLabelSprite>();
  label->SetPos(0, ScaleSize(6));
  label->SetHeight(ScaleSize(20));
  label->SetWidth(NamePlate->GetWidth());
  label->SetAlignment(2);
  NameLabel = NamePlate->AddChild(std::move(label));

  AbstractSurface* barPicture = Game.GetSurfaces().GetSurface("petexperience", 1, 1, true);
  auto bar = std::make_unique<VProgressBarSprite>(barPicture, 0, 100, 0, 0);
  bar->FitToSurface();
  bar->SetPos(ScaleSize(5), ScaleSize(29));
  ExperienceBar = NamePlate->AddChild(std::move(bar));

  auto tag = std::make_unique<VBitmapSprite>(Game.GetSurfaces().GetSurface("petgradetag", 1, 1, true));
  tag->FitToSurface();
  tag->SetPos(ScaleSize(18), ExperienceBar->GetY() + ExperienceBar->GetHeight());
  GradeTag = NamePlate->AddChild(std::move(tag));

  auto grade = std::make_unique<VBmpNumberSprite>(Game.GetClips().GetClip("petgradenumber"), 0);
  grade->SetPos(GradeTag->GetX() + GradeTag->GetWidth() - ScaleSize(10), GradeTag->GetY());
  grade->SetWidth(ScaleSize(30));
  grade->SetHeight(GradeTag->GetHeight());
  GradeNumber = NamePlate->AddChild(std::move(grade));

  auto bubble = std::make_unique<VBitmapExSprite>(Game.GetSurfaces().GetSurface("petchatback", 1, 1, true));
  bubble->FitToSurface();
  bubble->SetPos(ScaleSize(5), ScaleSize(-70));
  bubble->SetAlpha(uint8_t{127});
  bubble->SetStretch(true);
  Bubble = AddChild(std::move(bubble));

  auto memo = std::make_unique<VMemoSprite>(0, 0);
  memo->SetPos(ScaleSize(8), ScaleSize(12));
  memo->SetWidth(ScaleSize(100));
  memo->SetHeight(ScaleSize(40));
  memo->SetEnabled(false);
  Memo = Bubble->AddChild(std::move(memo));

  // Has to come after the parts are built: SetOwn touches the plate, bar, tag and number, and
  // hideParts the plate, frame and bubble. The pet stays hidden until a chain shows it.
  SetOwn(true);
  hideParts();
}

TPetMotiveSprite::~TPetMotiveSprite() {
  Stopping = true;
  Destroying = true;
  try {
    // Cancelling makes the outstanding calls, such as money reports, while the members are still
    // intact. Only afterwards is CallLife dropped, which silences calls still held elsewhere. An
    // exception may not leave a destructor, hence the catch.
    clearQueue();
  } catch (const std::exception& e) {
    DebugOutput(std::string("Table pet: a call of a stopped animation failed: ") + e.what());
  }
  CallLife.reset();
}

void TPetMotiveSprite::SetRandomGenerator(TRandomGenerator* random) { Random = random ? random : OwnRandom.get(); }

void TPetMotiveSprite::SetOwn(bool own) {
  Own = own;
  NamePlate->SetSurface(Game.GetSurfaces().GetSurface(own ? "petselfnameback" : "petothernameback", 1, 1, true));
  ExperienceBar->SetVisible(own);
  // Another player's pet shows no experience bar, so its grade tag moves up into the bar's place.
  // With the bar at 29 and 8 high, the tag sits at 37 for the own pet and at 29 for others.
  GradeTag->SetY(own ? ExperienceBar->GetY() + ExperienceBar->GetHeight() : ExperienceBar->GetY());
  GradeNumber->SetY(GradeTag->GetY() + 1);
}

void TPetMotiveSprite::SetData(const TtagPetInfo& info) {
  // When the owner leaves, the animations are stopped before Info is replaced, because the calls
  // made by the stop report money under Info.OwnerName and must still find the old name.
  if (info.OwnerName.empty() && !Info.OwnerName.empty()) StopAll();
  Info = info;
  NameLabel->SetCaption(info.PetName);
  GradeNumber->SetValue(info.Grade);
  ExperienceBar->SetMin(0);
  ExperienceBar->SetMax(info.ExperienceMax);
  ExperienceBar->SetPosition(info.Experience);
  Frame->SetZoom(PetScaleFactor(info.Scale));
}

VBitmapClip* TPetMotiveSprite::MotionClip(const std::string& name) {
  // Falls back to the shared default clip both when the kind has no animation document and when
  // its document lacks this motion.
  if (TPetAnimationXmlFileDoc* doc = PetsMotiveList().GetDoc(Info.Kind))
    if (VBitmapClip* clip = doc->FindClip(name)) return clip;
  return Game.GetClips().GetClip("petDefault");
}

// ---- Phrases -------------------------------------------------------------------------------

std::string TPetMotiveSprite::EatingPhrase() {
  if (Random->RandomReal() <= 0.5) return Gbk(kRandomPhrases[static_cast<size_t>(Random->Random(36))]);
  const bool content = Info.State == kPetStateHappy || Info.State == kPetStateNormal;
  // The draw comes before the test of content, so the generator advances equally for a fed and a
  // hungry pet. With even draws from 0 to 1, a content pet says it is full in 0.5 * 0.35 = 17.5%
  // of cases.
  if (Random->RandomReal() > 0.65 && content) return Gbk("呃…饱…饱…饱…呃…");
  return Gbk(Random->RandomReal() <= 0.65 ? kQuibboTalk : kAllGood);
}

std::string TPetMotiveSprite::SpittingPhrase() {
  if (Random->RandomReal() <= 0.5) return Gbk(kRandomPhrases[static_cast<size_t>(Random->Random(36))]);
  // Each comparison makes a fresh draw, so the chances multiply: 50% random phrase, 0.5 * 0.4 =
  // 20% for the two fixed lines, and the remaining 30% the English line, which is plain ASCII and
  // needs no Gbk.
  if (Random->RandomReal() <= 0.4) return Gbk(Random->RandomReal() <= 0.65 ? kQuibboTalk : kAllGood);
  return "If you're good to baby, baby's good to you.";
}

std::string TPetMotiveSprite::MoodPhrase() {
  const TMood mood = moodOf(Info.State);
  // Threshold is the share of random phrases: a hungry pet at 0.3 says its own line in about 70%
  // of cases, while a happy one at 0.7 does so in about 30%.
  if (Random->RandomReal() >= mood.Threshold) return Gbk(mood.Phrase);
  return Gbk(kRandomPhrases[static_cast<size_t>(Random->Random(36))]);
}

// ---- Steps ---------------------------------------------------------------------------------

std::unique_ptr<TAbstractFunctor> TPetMotiveSprite::call(std::function<void(TPetMotiveSprite&)> method) {
  // Not the engine's life token: that one expires before the destructor's stop runs, and
  // the calls the stop makes must still reach the pet.
  return TAbstractFunctor::Create([this, life = std::weak_ptr<const void>(CallLife), method = std::move(method)] {
    if (!life.expired()) method(*this);
  });
}

std::unique_ptr<TAbstractAction> TPetMotiveSprite::NewWait(int32_t ms) {
  return std::make_unique<TAnimationAction>(this, std::make_unique<VSleepAnimation>(ms));
}

void TPetMotiveSprite::hideParts() {
  NamePlate->SetVisible(false);
  Frame->SetVisible(false);
  Bubble->SetVisible(false);
}

void TPetMotiveSprite::showBody() {
  NamePlate->SetVisible(true);
  Frame->SetVisible(true);
}

std::unique_ptr<TAbstractAction> TPetMotiveSprite::NewMotiveStep(const std::string& clipName, int32_t delay,
                                                                 int32_t cycle) {
  // A delay of 0 means one cycle. A longer delay repeats the motion: addSpitStep passes the length
  // of the coin effect with a cycle of 1610. The wait chained below is 100 ms longer than the
  // motion, so the next step does not cut off its end.
  if (delay == 0) delay = cycle;
  std::unique_ptr<TAbstractAction> step = NewWait(1);
  step->AddFollower(std::make_unique<TShowPetMotiveAction>(*this, clipName, NamePlate->GetY(), cycle, delay));
  step->AddCompletion(call([](TPetMotiveSprite& pet) { pet.showBody(); }));
  TAbstractAction::Chain(step.get(), NewWait(delay + 100));
  return step;
}

void TPetMotiveSprite::ShowSpeech(const std::string& text) {
  Memo->Clear();
  // One line per carriage return; the words are shown as they are, never as markup.
  size_t from = 0;
  // Adds at least one line even for an empty text. For "A\rB" the first pass adds "A" and moves
  // from to 2, and the second finds no further return, adds "B" and ends.
  while (true) {
    const size_t at = text.find('\r', from);
    Memo->AddLiteralText(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  AbstractSurface* picture = Bubble->GetSurface();
  const int32_t lines = picture ? Memo->MeasureLines(*picture) : 1;
  const VDocument& document = Memo->GetDocument();
  const int32_t lineHeight = document.GetCellHeight() + document.GetLineSpacing();
  // Three lines of a 16 high cell with spacing 2 need 3 * 18 = 54, plus the scaled 26 for the
  // bubble's border.
  const int32_t wanted = lines * lineHeight + ScaleSize(26);
  // The bubble grows for a longer text and never shrinks.
  if (Bubble->GetHeight() < wanted) Bubble->SetHeight(wanted);
  // Worked out after the height may have grown, so a taller bubble extends upwards and its lower
  // edge stays 10 pixels below the frame's top.
  Bubble->SetY(Frame->GetY() - Bubble->GetHeight() + 10);
  Bubble->SetVisible(true);
}

std::unique_ptr<TAbstractAction> TPetMotiveSprite::NewSpeechStep(const std::string& text) {
  std::unique_ptr<TAbstractAction> step = NewWait(100);
  // The order of these additions sets the timing: the show call is added before the 3200 ms wait
  // is chained and the hide call after it. Cancelling also reaches the hide call, so no bubble is
  // left behind.
  step->AddCompletion(call([text](TPetMotiveSprite& pet) { pet.ShowSpeech(text); }));
  TAbstractAction::Chain(step.get(), NewWait(3200));
  step->AddCompletion(call([](TPetMotiveSprite& pet) { pet.Bubble->SetVisible(false); }));
  return step;
}

std::unique_ptr<TAbstractAction> TPetMotiveSprite::NewSoundStep(const std::string& sound) {
  std::unique_ptr<TAbstractAction> step = NewWait(100);
  // Decided when the step is built.
  if (Animated && SoundOn) {
    // A step dropped before it played stays silent.
    step->AddCompletion(call([sound, owner = step.get()](TPetMotiveSprite& pet) {
      if (owner->GetCancelled()) return;
      TPetSoundManager* sounds = PetsMotiveList().GetSound(pet.Info.Kind);
      if (sounds == nullptr) return;
      if (sound == "petAdvance") sounds->PlayAdvance();
      else if (sound == "petDead") sounds->PlayDead();
      else if (sound == "petEat") sounds->PlayEat(*pet.Random);
      else if (sound == "petSpeak") sounds->PlaySpeak(*pet.Random);
      else if (sound == "petSpitMoney") sounds->PlaySpitMoney();
    }));
  }
  TAbstractAction::Chain(step.get(), NewWait(1000));
  return step;
}

std::unique_ptr<TAbstractAction> TPetMotiveSprite::NewCoinStep() {
  AbstractSurface* picture = Game.GetSurfaces().GetSurface("petjinbi", 1, 1, true);
  auto coin = std::make_unique<VBitmapSprite>(picture);
  coin->FitToSurface();
  const int32_t coinWidth = coin->GetWidth();
  // The coin joins the sprite tree as soon as the step is built, even if the chain then waits in
  // the queue. The call at the end of the step removes it, also on cancel; the life token covers a
  // coin that is already gone.
  auto* holder = AddChild(std::make_unique<VShowHideSprite>(std::move(coin)));
  holder->SetPos(Frame->GetX() + (Frame->GetWidth() - coinWidth) / 2, 0);
  const int32_t fall = Frame->GetClip() != nullptr ? Frame->GetZoomedHeight() : ScaleSize(46);

  std::unique_ptr<TAbstractAction> step = NewWait(1);
  step->AddFollower(std::make_unique<TAnimationAction>(
      holder, VSimpleMoveAnimation::CreateOffset(holder->GetBoundsRect(), 0, fall / 2, 1200)));
  step->AddFollower(holder->CreateShowHideAction(250, 700, 250, 0));
  TAbstractAction::Chain(step.get(), NewWait(100));
  step->AddCompletion(TAbstractFunctor::Create([holder, life = holder->GetLifeToken()] {
    if (!life.expired()) holder->Kill();
  }));
  return step;
}

std::unique_ptr<TAbstractAction> TPetMotiveSprite::NewExperienceStep(int32_t gain) {
  auto number = std::make_unique<VBmpNumberSprite>(Game.GetClips().GetClip("petexperienceaddnumber"), 0);
  number->SetShowPlus(true);
  number->SetAlign(2);
  number->SetWidth(ScaleSize(60));
  number->SetHeight(ScaleSize(12));
  number->SetDigitSpacing(ScaleSize(11));
  number->SetValue(gain);
  const int32_t width = number->GetWidth(), height = number->GetHeight();
  auto* holder = NamePlate->AddChild(std::make_unique<VShowHideSprite>(std::move(number)));
  holder->SetPos((ExperienceBar->GetWidth() - width) / 2, (ExperienceBar->GetHeight() - height) / 2);
  // As with the coin, the number sprite exists from the moment the step is built, and the call
  // added last removes it whether the step is played or cancelled.
  std::unique_ptr<TAbstractAction> step = holder->CreateShowHideAction(200, 500, 200, 0);
  ActionChainAddCall(step, TAbstractFunctor::Create([holder, life = holder->GetLifeToken()] {
                       if (!life.expired()) holder->Kill();
                     }),
                     false);
  return step;
}

std::unique_ptr<TAbstractAction> TPetMotiveSprite::NewZoomStep(double newScale) {
  std::unique_ptr<TAbstractAction> step = NewWait(100);
  // The start zoom comes from Info.Scale at the time of building, not from the frame's current
  // zoom. If SetData has already brought the new scale, start and end are the same and no growth
  // is seen.
  TAbstractAction::Chain(step.get(),
                         std::make_unique<TAnimationAction>(
                             Frame, std::make_unique<VPetZoomAnimation>(Frame, 100, PetScaleFactor(Info.Scale),
                                                                        PetScaleFactor(newScale))));
  TAbstractAction::Chain(step.get(), NewWait(100));
  return step;
}

void TPetMotiveSprite::addSpitStep(std::unique_ptr<TAbstractAction>& chain, int64_t unit, int64_t amount) {
  AbstractSurface* coin = Game.GetSurfaces().GetSurface("petjinbi", 1, 1, true);
  auto effect = std::make_unique<TSpitMoneySprite>(coin, Mirrored, SpitCoinCount(unit, amount), Random);
  effect->SetPos(ScaleSize(60), ScaleSize(60));
  // The effect's own duration sets how long the spitting motion runs, so the pet keeps spitting
  // for as long as coins fly. It is read before AddChild takes the effect away.
  const int32_t duration = effect->GetDuration();
  TSpitMoneySprite* raw = AddChild(std::move(effect));
  TAbstractAction* head = chain.get();
  // With the head; a chain dropped before its head ended throws no coins.
  head->AddCompletion(TAbstractFunctor::Create([raw, life = raw->GetLifeToken(), head] {
    if (life.expired()) return;
    if (head->GetCancelled()) {
      raw->Kill();
    } else {
      raw->Start();
    }
  }));
  TAbstractAction::Chain(head, NewMotiveStep("spitmoney", duration, 1610));
  TAbstractAction::Chain(head, NewWait(1000));
}

std::unique_ptr<TAbstractAction> TPetMotiveSprite::NewTalkChain(const std::string& text) {
  std::unique_ptr<TAbstractAction> chain = NewWait(1);
  if (!text.empty()) {
    chain->AddFollower(NewSpeechStep(text));
    chain->AddFollower(NewSoundStep("petSpeak"));
  }
  TAbstractAction::Chain(chain.get(), NewMotiveStep(Random->RandomReal() > 0.5 ? "talk" : "active", 0, 1380));
  return chain;
}

std::unique_ptr<TAbstractAction> TPetMotiveSprite::NewRunInChain() {
  std::unique_ptr<TAbstractAction> chain = NewWait(1);
  chain->AddCompletion(call([](TPetMotiveSprite& pet) { pet.showBody(); }));
  TAbstractAction::Chain(chain.get(), NewMotiveStep("runout", 0, 800));
  TAbstractAction::Chain(chain.get(), NewWait(100));
  return chain;
}

std::unique_ptr<TAbstractAction> TPetMotiveSprite::NewRunOutChain() {
  std::unique_ptr<TAbstractAction> chain = NewWait(1);
  TAbstractAction::Chain(chain.get(), NewMotiveStep("runout", 0, 800));
  // Added after the motion, so the parts vanish only once the pet has run off. The short wait that
  // follows puts the hiding ahead of the runNext call at the end of the chain.
  chain->AddCompletion(call([](TPetMotiveSprite& pet) { pet.hideParts(); }));
  TAbstractAction::Chain(chain.get(), NewWait(1));
  return chain;
}

// ---- The queue -----------------------------------------------------------------------------

void TPetMotiveSprite::enqueue(std::unique_ptr<TAbstractAction> chain, bool hideAfter) {
  // One flag serves the whole queue and the latest request decides: a Die queued behind an Eat
  // turns the run-out off for both.
  HideAfter = hideAfter;
  Queue.push_back(std::move(chain));
  if (!Running) runNext();
}

void TPetMotiveSprite::runNext() {
  if (Stopping) return;
  // Usually runNext is called by the last completion of Current itself, so the finished chain is
  // handed to dispose, which delays its release instead of deleting code that is still running.
  if (Current) dispose(std::move(Current));
  std::unique_ptr<TAbstractAction> next;
  if (!Queue.empty()) {
    next = std::move(Queue.front());
    Queue.erase(Queue.begin());
    // Only the first chain after a rest gets a run-in. Running stays true between chains, so those
    // queued meanwhile follow directly on a pet that is already there.
    if (!Running) {
      std::unique_ptr<TAbstractAction> runIn = NewRunInChain();
      TAbstractAction::Chain(runIn.get(), std::move(next));
      next = std::move(runIn);
    }
  } else if (HideAfter) {
    HideAfter = false;
    next = NewRunOutChain();
  }
  if (next) {
    // Added once the run-in is joined on, so it fires at the end of the complete chain and keeps
    // the queue moving.
    next->AddCompletion(call([](TPetMotiveSprite& pet) { pet.runNext(); }));
    if (Animated) {
      Current = std::move(next);
      Running = true;
      Current->Invoke();
      return;
    }
    // Dropped unplayed: its calls are made now.
    dispose(std::move(next));
    return;
  }
  Running = false;
}

void TPetMotiveSprite::dispose(std::unique_ptr<TAbstractAction> chain) {
  if (!chain) return;
  // A call made by Cancel may destroy the pet, so its life is checked again before AddChild. In
  // that case, or inside the destructor, the chain is simply freed on return.
  const std::weak_ptr<const void> alive = GetLifeToken();
  try {
    chain->Cancel();
  } catch (const std::exception& e) {
    DebugOutput(std::string("Table pet: a call of a cancelled animation failed: ") + e.what());
  }
  // The chain may be the one whose last call is running: it is freed on the next frame.
  if (Destroying || alive.expired()) return;
  AddChild(std::make_unique<AutoFreeObjectSprite>(std::move(chain)));
}

void TPetMotiveSprite::clearQueue() {
  // The queue is emptied and HideAfter cleared before anything is cancelled, because the cancelled
  // chains call runNext, which must find neither a chain nor a run-out to start.
  std::vector<std::unique_ptr<TAbstractAction>> taken = std::move(Queue);
  Queue.clear();
  HideAfter = false;
  dispose(std::move(Current));
  for (auto& chain : taken) dispose(std::move(chain));
  Running = false;
}

void TPetMotiveSprite::StopAll() {
  // Stopping makes runNext return at once while the chains are cancelled. The former value is
  // restored rather than false, so a StopAll made from within another stop doesn't end that one
  // early.
  const bool wasStopping = Stopping;
  Stopping = true;
  Frame->Stop();
  clearQueue();
  Stopping = wasStopping;
}

void TPetMotiveSprite::reportMoney(int64_t amount) {
  if (OnMoney) OnMoney(Info.OwnerName, amount);
}

void TPetMotiveSprite::reportShown(TPetEx* tag) {
  if (tag != nullptr && OnShown) OnShown(tag);
}

void TPetMotiveSprite::Finish(TPetEx* tag, int64_t amount) {
  // Clearing first makes the reports of chains still waiting, so they arrive before this request's
  // own. An amount of 0 is not reported here, and money comes before the tag.
  clearQueue();
  hideParts();
  if (amount != 0) reportMoney(amount);
  reportShown(tag);
}

// ---- Animations ------------------------------------------------------------------------------

void TPetMotiveSprite::Activate() {
  if (!Animated) return Finish(nullptr, 0);
  std::unique_ptr<TAbstractAction> chain = NewWait(1);
  chain->AddFollower(NewSoundStep("petSpeak"));
  chain->AddFollower(NewSpeechStep(Gbk("主人好，我是你的宠物Quibbo。")));
  TAbstractAction::Chain(chain.get(), NewMotiveStep("active", 0, 1380));
  enqueue(std::move(chain), true);
}

void TPetMotiveSprite::Die() {
  if (!Animated) return Finish(nullptr, 0);
  std::unique_ptr<TAbstractAction> chain = NewWait(1);
  chain->AddFollower(NewSoundStep("petDead"));
  chain->AddFollower(NewSpeechStep(Gbk("主人……")));
  TAbstractAction::Chain(chain.get(), NewMotiveStep("dead", 0, 1610));
  chain->AddCompletion(call([](TPetMotiveSprite& pet) { pet.hideParts(); }));
  // No run-out is wanted: the chain hides the parts itself, and a run-out's motion would show the
  // dead pet again.
  enqueue(std::move(chain), false);
}

void TPetMotiveSprite::Hungry() {
  if (!Animated) return Finish(nullptr, 0);
  std::unique_ptr<TAbstractAction> chain = NewWait(1);
  chain->AddFollower(NewSpeechStep(Gbk("饿了，饿了，饿了。")));
  chain->AddFollower(NewSoundStep("petSpeak"));
  TAbstractAction::Chain(chain.get(), NewMotiveStep("talk", 0, 1380));
  enqueue(std::move(chain), true);
}

void TPetMotiveSprite::Eat(TPetEx* tag, int64_t amount) {
  if (!Animated) return Finish(tag, amount);
  std::unique_ptr<TAbstractAction> chain = NewWait(1);
  chain->AddFollower(NewSoundStep("petEat"));
  chain->AddFollower(NewSpeechStep(EatingPhrase()));
  chain->AddFollower(NewCoinStep());
  // Added before the eating motion is chained, so money and tag are reported as the scene begins,
  // not when it ends. If the chain is dropped, both reports are still made, which keeps the
  // amounts complete.
  chain->AddCompletion(call([amount](TPetMotiveSprite& pet) { pet.reportMoney(amount); }));
  chain->AddCompletion(call([tag](TPetMotiveSprite& pet) { pet.reportShown(tag); }));
  TAbstractAction::Chain(chain.get(), NewMotiveStep("eat", 0, 1620));
  enqueue(std::move(chain), true);
}

void TPetMotiveSprite::SpitMoney(TPetEx* tag, int64_t unit, int64_t amount) {
  if (!Animated) return Finish(tag, amount);
  std::unique_ptr<TAbstractAction> chain = NewWait(1);
  chain->AddFollower(NewSoundStep("petSpitMoney"));
  chain->AddFollower(NewSpeechStep(SpittingPhrase()));
  chain->AddCompletion(call([amount](TPetMotiveSprite& pet) { pet.reportMoney(amount); }));
  chain->AddCompletion(call([tag](TPetMotiveSprite& pet) { pet.reportShown(tag); }));
  // Must follow the two report calls: it chains the motion behind the head, and calls added later
  // would wait for its end.
  addSpitStep(chain, unit, amount);
  enqueue(std::move(chain), true);
}

void TPetMotiveSprite::Upgrade(TPetEx* tag, const TValues& oldValues, const TValues& newValues, double oldScale,
                               double newScale) {
  if (!Animated) {
    Frame->SetZoom(PetScaleFactor(newScale));
    // The values are experience, its maximum and the grade, in that order. Only this path writes
    // them to the plate; with animations on, the plate changes through SetData.
    GradeNumber->SetValue(newValues[2]);
    ExperienceBar->SetMax(newValues[1]);
    ExperienceBar->SetPosition(newValues[0]);
    return Finish(tag, 0);
  }
  std::unique_ptr<TAbstractAction> chain = NewWait(1);
  // In 64 bits: the server's numbers may lie anywhere in 32.
  const int64_t gain = oldValues[2] == newValues[2]
                           ? int64_t{newValues[0]} - oldValues[0]
                           : int64_t{newValues[0]} + oldValues[1] - oldValues[0];
  // On a new grade the rest of the old bar is added: from 80 of 100 to 20 in the next grade gives
  // 20 + 100 - 80 = 40. Within a grade, 80 to 95 gives 15. A gain of zero or less shows no number,
  // and one beyond 32 bits is capped.
  if (gain > 0 && Own)
    TAbstractAction::Chain(chain.get(), NewExperienceStep(static_cast<int32_t>(std::min<int64_t>(gain, INT32_MAX))));
  // Compares with the grade last given to SetData, not with oldValues, so Upgrade has to be called
  // before SetData brings the new grade or the fanfare is left out.
  if (newValues[2] > Info.Grade) {
    chain->AddFollower(NewSoundStep("petAdvance"));
    TAbstractAction::Chain(chain.get(), NewMotiveStep("upgrade", 0, 1960));
  }
  if (newScale != oldScale) TAbstractAction::Chain(chain.get(), NewZoomStep(newScale));
  chain->AddCompletion(call([tag](TPetMotiveSprite& pet) { pet.reportShown(tag); }));
  enqueue(std::move(chain), true);
}

void TPetMotiveSprite::SayRandom() {
  // Idle talk is dropped while anything plays, unlike the requests above, which queue up. The
  // phrase is drawn only after this check, so a dropped call uses no random numbers.
  if (!Animated || Running) return;
  enqueue(NewTalkChain(MoodPhrase()), true);
}

void TPetMotiveSprite::ShowIdle() {
  if (!Animated || Running) return;
  enqueue(NewTalkChain(std::string()), true);
}
