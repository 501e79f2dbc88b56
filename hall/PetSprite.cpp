/*
 * Draws a pet on a player card and a panel where its three properties are raised. SetPetState
 * drives the card: it sets the frame, the buttons and whether the pet takes the mouse, then starts
 * an idle motion whose end picks the next one, so the motions go on without outside calls. Both
 * panels borrow the TPet given to SetData and copy its numbers into their sprites in Refresh,
 * which has to be called again after the pet changes. Clicks go out through the listener or the
 * two events, and a pressed feed or point button stays disabled until Refresh enables it.
 */
#include "hall/PetSprite.h"

#include <utility>
#include <variant>
#include <vector>

#include "graphics/ScreenScale.h"
#include "platform/TextCodec.h"
#include "sprites/ActionHelper.h"
#include "sprites/Animations.h"
#include "sprites/GameAction.h"
#include "widgets/MemoSprite.h"

namespace {

// Takes base coordinates and scales them here, so a caller must not pass values that went through
// ScaleSize already.
void place(AbstractSprite* sprite, int32_t x, int32_t y) { sprite->SetPos(ScaleSize(x), ScaleSize(y)); }

// One value for a "%s" (markup, already made safe) or a "%d" of a fixed table text.
using TFillArg = std::variant<std::string, int64_t>;

// The table text with its "%s" and "%d" filled from args in order: a server text never
// becomes the format. A placeholder without an argument, or of the other kind, stays as it is.
std::string fill(const std::string& format, const std::vector<TFillArg>& args) {
  // The scan reads format and not the inserted values, so a percent sign inside a value is copied
  // as plain text. It goes byte by byte over GBK text, which works because the second byte of a
  // GBK character is 0x40 or above and cannot be mistaken for '%' (0x25).
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd') &&
        next < args.size()) {
      const TFillArg& arg = args[next];
      if (format[i + 1] == 's' && std::holds_alternative<std::string>(arg)) {
        out += std::get<std::string>(arg);
        ++next;
        ++i;
        continue;
      }
      if (format[i + 1] == 'd' && std::holds_alternative<int64_t>(arg)) {
        out += std::to_string(std::get<int64_t>(arg));
        ++next;
        ++i;
        continue;
      }
    }
    // A placeholder of the wrong kind also lands here: '%' is copied now, its letter on the next
    // turn, and next stays on the same argument, so the following placeholder is tried against it.
    out += format[i];
  }
  return out;
}

// The wording of one property: its title, the text below the maximum and the text at the maximum.
// The order and kind of the placeholders must match the arguments in PetPropertyHintText: the
// first entry's NotFull takes current, next and two numbers, the other two take next and then
// current.
struct TPropertyTexts {
  const char* Name;
  const char* NotFull;
  const char* Full;
};

// UTF-8 here; every use passes Gbk().
const TPropertyTexts kPropertyTexts[3] = {
    {"喂养",
     "{\\\\style=\\c$98E1FF}当前喂养数值{//}{\\\\style=\\c$00FF00}%s{//}{\\\\style=\\c$98E1FF}，下一级喂养数值{//}"
     "{\\\\style=\\c$00FF00}%s{//}{\\\\style=\\c$98E1FF}，给主人增加的悟性值也将同步变多，且幅度大于获得幸运。"
     "当前难度下可用喂养{//}{\\\\style=\\c$1A1AF2}%d{//}{\\\\style=\\c$98E1FF}点，数值{//}{\\\\style=\\c$1A1AF2}%d{//}"
     "{\\\\style=\\c$98E1FF}。{//}",
     "{\\\\style=\\c$98E1FF}使宠物的喂养数值增加，增加的主人悟性值也将同步增大。{//}{\\\\style=\\c$1A1AF2}已加满。{//}"},
    {"几率",
     "{\\\\style=\\c$98E1FF}使宠物随机增加主人悟性值的几率增大{//}{\\\\style=\\c$00FF00}%s{//}"
     "{\\\\style=\\c$98E1FF}，当前随机增加主人悟性值的几率增大{//}{\\\\style=\\c$00FF00}%s{//}{\\\\style=\\c$98E1FF}。{//}",
     "{\\\\style=\\c$98E1FF}使宠物随机增加主人悟性值的出现的几率增%s。{//}{\\\\style=\\c$1A1AF2}已加满。{//}"},
    {"幸运",
     "{\\\\style=\\c$98E1FF}喂养数值不变，使增加主人悟性值的上限增大{//}{\\\\style=\\c$00FF00}%s{//}"
     "{\\\\style=\\c$98E1FF}，增幅将小于增加喂养点数带来的主人悟性值的增加。当前增加主人悟性值的上限增大{//}"
     "{\\\\style=\\c$00FF00}%s{//}{\\\\style=\\c$98E1FF}。{//}",
     "{\\\\style=\\c$98E1FF}使获得幸运上限增大%s。{//}{\\\\style=\\c$1A1AF2}已加满。{//}"},
};

// Plain ASCII, so it is filled without Gbk(), unlike kLevelNote; the name put into it still has to
// be converted.
constexpr const char* kPropertyTitle = "{\\\\style=\\c$9090C7}{\\\\style=\\b}%s{//}{//}";
constexpr const char* kLevelNote =
    "{\\\\style=\\c$98E1FF} (需要等级{//}{\\\\style=\\c$1A1AF2}%d{//}{\\\\style=\\c$98E1FF}){//}";

const TARGBColor32 kWhite = 0xFFFFFFFF;

}  // namespace

// ---- VprPetSprite -------------------------------------------------------------------------

VBitmapSprite* VprPetSprite::picture(const std::string& name, AbstractSprite* parent) {
  // The parent owns the new sprite; the returned pointer is borrowed and lasts as long as the
  // parent keeps the child.
  auto sprite = std::make_unique<VBitmapSprite>(Game.GetSurfaces().GetSurface(name, 1, 1, true));
  sprite->FitToSurface();
  return parent->AddChild(std::move(sprite));
}

VprPetSprite::VprPetSprite(VGameBase& game) : Game(game) {
  VBitmapClipList& clips = Game.GetClips();
  HappyMotive = clips.GetClip("pr_PetHappyMotive");
  // The clip names count from 1 and the array from 0, so NormalMotives[0] holds
  // pr_PetNormalMotive1.
  for (size_t i = 0; i < NormalMotives.size(); ++i)
    NormalMotives[i] = clips.GetClip("pr_PetNormalMotive" + std::to_string(i + 1));
  HungryMotive = clips.GetClip("pr_PetHungeryMotive");
  DangerMotive = clips.GetClip("pr_PetDangerousMotive");

  Background = AddChild(std::make_unique<VSpriteWithBitmapClip>(clips.GetClip("pr_PetBg"), 0));
  Background->FitToClip();
  // The card takes its size from the background, so FitToClip has to run first.
  SetWidth(Background->GetWidth());
  SetHeight(Background->GetHeight());

  Motion = Background->AddChild(std::make_unique<VStrMotiveFrame>(NormalMotives[0], 80, 1));
  Motion->SetWidth(NormalMotives[0]->GetCellWidth());
  Motion->SetHeight(NormalMotives[0]->GetCellHeight());
  place(Motion, 17, 14);
  Motion->SetEnabled(false);
  // Closes the loop of idle motions. In a state without a motion chooseMotion returns early, and
  // the loop ends there until SetPetState starts it again.
  Motion->SetOnEnd([this](VMotiveFrame*) { chooseMotion(); });
  Egg = picture("pr_PetEgg", Background);
  place(Egg, 17, 14);
  Egg->SetVisible(false);
  AddPointSign = picture("pr_PetAddPoint", Background);
  place(AddPointSign, 18, 48);
  AddPointSign->SetAlpha(uint8_t{0});
  AddPointSign->SetEnabled(false);
  Cover = picture("pr_PetCover", Background);
  // Starts disabled; SetPetState turns it on for the states from happy to in danger. The pet's
  // click and hover handlers hang on this sprite.
  Cover->SetEnabled(false);
  Cover->SetOnClick([this](AbstractSprite*) {
    if (OnPetClick) OnPetClick(Seat);
  });
  Cover->SetOnMouseEnter([this](AbstractSprite*) { showPhrase(); });
  Cover->SetOnMouseLeave([this](AbstractSprite*) { hidePhrase(); });

  FeedButton = AddChild(std::make_unique<VButtonHintSprite>(Game, clips.GetClip("BtnPetEat"), 0, 1));
  FeedButton->FitToClip();
  FeedButton->SetHintText(Gbk("喂养"));
  place(FeedButton, 34, 50);
  FeedButton->SetVisible(false);
  FeedButton->SetOnClick([this](AbstractSprite*) {
    // Disabled before the request goes out, so a second click cannot send another Feed; Refresh
    // enables it again when the pet's flag is not 0.
    FeedButton->SetButtonEnabled(false);
    if (Listener) Listener->Feed();
  });
  InfoButton = AddChild(std::make_unique<VButtonHintSprite>(Game, clips.GetClip("BtnPetInfo"), 0, 1));
  InfoButton->FitToClip();
  InfoButton->SetHintText(Gbk("Quibbo天赋"));
  place(InfoButton, -8, 16);
  InfoButton->SetVisible(false);
  InfoButton->SetOnClick([this](AbstractSprite*) {
    if (OnInfoClick) OnInfoClick();
  });

  // The engine owns this hint, not the card, and may drop it first. The life token kept beside the
  // pointer tells when that has happened.
  auto hint = std::make_unique<VHintSprite>(Game, 119, 24, true, 0);
  hint->SetEnabled(false);
  hint->SetVisible(false);
  PhraseHint = Game.GetEngine().AddSprite(std::move(hint));
  PhraseHintLife = PhraseHint->GetLifeToken();
  State = kPetStateNone;
}

// The effect's animations point at child sprites of this card, which still exist while the
// destructor's body runs.
VprPetSprite::~VprPetSprite() { FreeActionChain(RunningAction); }

// Use this getter instead of PhraseHint: after the engine drops the sprite the raw pointer
// dangles, while the expired token gives null here.
VHintSprite* VprPetSprite::GetPhraseHint() const { return PhraseHintLife.expired() ? nullptr : PhraseHint; }

void VprPetSprite::SetPetState(uint8_t state) {
  // Stored first, because the calls below read State and not the parameter.
  State = state;
  // Passes the stored permission back in to work out the buttons' visibility again, which depends
  // on State too.
  SetButtonsAllowed(ButtonsAllowed);
  const bool alive = state >= kPetStateHappy && state <= kPetStateInDanger;
  Egg->SetVisible(state == kPetStateEgg);
  Cover->SetEnabled(alive);
  Refresh();
  // The egg has frame 5, a living pet the frame with its state's number, and the remaining states
  // frame 0.
  Background->SetFrame(state == kPetStateEgg ? 5 : alive ? state : 0);
  chooseMotion();
}

void VprPetSprite::SetData(TPet* pet) {
  // Null is accepted: Refresh then returns at once, and the sprites keep what they showed for the
  // last pet.
  Pet = pet;
  Refresh();
}

void VprPetSprite::Refresh() {
  if (Pet == nullptr) return;
  FeedButton->SetButtonEnabled(Pet->GetFlag() != 0);
  // In the none state neither branch runs and the hint keeps its last text.
  if (State == kPetStateEgg) {
    FeedButton->SetHintText(Gbk("领养"));
  } else if (State >= kPetStateHappy && State <= kPetStateInDanger) {
    // The money the pet carries, shown as the 32-bit number it always was.
    const auto shown = static_cast<int32_t>(Pet->GetValue64());
    FeedButton->SetHintText(Gbk("喂养  ") + std::to_string(shown));
  }
}

void VprPetSprite::SetButtonsAllowed(bool allowed) {
  ButtonsAllowed = allowed;
  FeedButton->SetVisible(allowed && State != kPetStateNone);
  // Copies the feed button's result, so the two buttons appear and vanish together.
  InfoButton->SetVisible(FeedButton->GetVisible());
}

void VprPetSprite::chooseMotion() {
  // Stopped before the state is looked at, so a state without a motion leaves the strip at rest.
  if (Motion->GetState() != VMotiveFrame::StateStopped) Motion->Stop();
  TRandomGenerator& random = Random ? *Random : DefaultRandomGenerator();
  VBitmapClip* clip = nullptr;
  switch (State) {
    case kPetStateHappy:
      // A draw divisible by 3 plays the state's own clip: 42 gives HappyMotive, 43 gives
      // NormalMotives[0]. The hungry and in-danger states choose the same way.
      clip = random.Random(100) % 3 == 0 ? HappyMotive : NormalMotives[0];
      break;
    case kPetStateNormal: {
      const int32_t r = random.Random(100) % 20;
      // 0 and 1 pick clip 1, 2 picks clip 2, 3 and 4 pick clip 3, and from 5 up it is the plain
      // clip 0. A draw of 42 gives r = 2 and NormalMotives[2]; 47 gives r = 7 and
      // NormalMotives[0].
      clip = r < 2 ? NormalMotives[1] : r == 2 ? NormalMotives[2] : r <= 4 ? NormalMotives[3] : NormalMotives[0];
      break;
    }
    case kPetStateHungry:
      clip = random.Random(100) % 3 == 0 ? HungryMotive : NormalMotives[0];
      break;
    case kPetStateInDanger:
      clip = random.Random(100) % 3 == 0 ? DangerMotive : NormalMotives[0];
      break;
    default:
      return;
  }
  Motion->SetClip(clip);
  // The clips may differ in cell size, so the sprite is resized with the clip.
  Motion->SetWidth(clip->GetCellWidth());
  Motion->SetHeight(clip->GetCellHeight());
  // One pass of the clip; its end chooses the next motion.
  Motion->SetPlayTime(Motion->GetFrameTime() * clip->CellCount());
  Motion->Restart();
}

std::string VprPetSprite::PhraseText(uint8_t state) {
  switch (state) {
    case 0: return Gbk("主人，领养我吧！我将会帯给您快乐。");
    case 1: return Gbk("我很快乐，我们一起享受游戏乐趣吧。");
    case 2: return Gbk("我很好，你可以放心打牌。");
    case 3: return Gbk("我好饿啊，请记得及时喂养我。");
    case 4: return Gbk("我太饿了，不能再给你表演了。");
    default: return {};
  }
}

void VprPetSprite::showPhrase() {
  VHintSprite* hint = GetPhraseHint();
  if (hint == nullptr) return;
  hint->ShowText(PhraseText(State));
  // The hint is a top-level sprite, so these are positions on the screen and not on the card, one
  // per seat. Seat 0 and any number above 3 share the default place.
  switch (Seat) {
    case 1: place(hint, 960, 214); break;
    case 2: place(hint, 380, 68); break;
    case 3: place(hint, 66, 214); break;
    default: place(hint, 604, 622); break;
  }
  hint->BringToFront();
  // The none state has an empty phrase, so its bubble is not brought up.
  if (State != kPetStateNone) hint->SetVisible(true);
}

void VprPetSprite::hidePhrase() {
  if (VHintSprite* hint = GetPhraseHint()) hint->SetVisible(false);
}

void VprPetSprite::PlayAddPoint() {
  // A running effect is cancelled first. It may have left the sign halfway up and partly faded, so
  // place and alpha are reset; the rise below also starts from the sign's bounds, which must be
  // right by then.
  FreeActionChain(RunningAction);
  place(AddPointSign, 18, 48);
  AddPointSign->SetAlpha(uint8_t{0});
  std::unique_ptr<TAbstractAction> chain =
      std::make_unique<TAnimationAction>(Background, std::make_unique<VSleepAnimation>(1));
  // Added beside the wait's end: the rise starts together with the fade-in after it.
  ActionChainAddAnimation(chain, AddPointSign,
                          VSimpleMoveAnimation::CreateOffset(AddPointSign->GetBoundsRect(), 0, -ScaleSize(48), 200),
                          false);
  // Fade-in 30, wait 140 and fade-out 30 run one after another and add up to 200, the length of
  // the rise beside them, so the sign has faded out about when it reaches the top.
  ActionChainAddAnimation(chain, AddPointSign, std::make_unique<VAlphaAnimation>(0, 255, 30, false), true);
  ActionChainAddAnimation(chain, Background, std::make_unique<VSleepAnimation>(140), true);
  ActionChainAddAnimation(chain, AddPointSign, std::make_unique<VAlphaAnimation>(255, 0, 30, false), true);
  // Stored before it is invoked, so the destructor or the next PlayAddPoint can find the chain and
  // free it.
  RunningAction = std::move(chain);
  RunningAction->Invoke();
}

// ---- VPetInfoSprite -------------------------------------------------------------------------

std::string PetPropertyHintText(const TPet& pet, int32_t property) {
  // The index is used on the pet's list and on kPropertyTexts, so it is checked before either is
  // read.
  if (property < 0 || property > 2) return {};
  const TPetPropertyInfo& info = pet.GetProperties()[static_cast<size_t>(property)];
  const TPropertyTexts& texts = kPropertyTexts[property];
  // The server's texts are turned into literal memo text before they go between the style tags, so
  // their characters are not read as markup.
  const std::string current = MemoLiteral(info.CurrentText);
  const std::string next = MemoLiteral(info.NextText);
  // At or above the maximum there is no next step to describe. The first property's Full text has
  // no placeholder and leaves current unused.
  if (info.Value >= info.MaxValue) return fill(Gbk(texts.Full), {current});
  std::string text;
  if (property == 0)
    text = fill(Gbk(texts.NotFull), {current, next, int64_t{pet.GetOwnerValue32()}, pet.GetOwnerValue64()});
  else
    text = fill(Gbk(texts.NotFull), {next, current});
  std::array<int32_t, 3> values{};
  pet.GetInfoValues(values);
  // Both conditions are needed. With a required grade of 10, a values[2] of 8 adds the note; 10
  // does not, even when the property is not allowed.
  if (!info.Allowed && values[2] < info.RequiredGrade) text += fill(Gbk(kLevelNote), {int64_t{info.RequiredGrade}});
  return text;
}

VPetInfoSprite::VPetInfoSprite(VGameBase& game) {
  VSurfaceList& surfaces = game.GetSurfaces();
  VBitmapClipList& clips = game.GetClips();
  auto picture = [&](const std::string& name, AbstractSprite* parent) {
    auto sprite = std::make_unique<VBitmapSprite>(surfaces.GetSurface(name, 1, 1, true));
    sprite->FitToSurface();
    return parent->AddChild(std::move(sprite));
  };
  Background = picture("pr_PetInfoBg", this);
  SetWidth(Background->GetWidth());
  SetHeight(Background->GetHeight());
  SetVisible(false);

  VBitmapClip* buttons = clips.GetClip("pr_PetInfoButtons");
  // The columns stand at base x 18, 82 and 146 and run against the property order: column 0 stands
  // for property 2.
  for (int32_t i = 0; i < 3; ++i) {
    const auto c = static_cast<size_t>(i);
    AbstractSprite* holder = Background->AddChild(std::make_unique<AbstractSprite>());
    place(holder, 18 + 64 * i, 16);
    VButtonSprite* button = holder->AddChild(std::make_unique<VButtonSprite>(buttons, i, 3));
    button->FitToClip();
    holder->SetWidth(button->GetWidth());
    holder->SetHeight(button->GetHeight());
    VBitmapSprite* pointBg = picture("pr_PetInfoPointBg", holder);
    place(pointBg, 9, 35);
    VLabelSprite* label = pointBg->AddChild(std::make_unique<VLabelSprite>());
    label->SetWidth(pointBg->GetWidth());
    label->SetHeight(ScaleSize(20));
    label->SetFontSize(9);
    label->SetFontColor(kWhite);
    label->SetAlignment(2);
    label->SetEnabled(false);
    auto show = [this, i](AbstractSprite*) { ShowColumnHint(i); };
    auto hide = [this](AbstractSprite*) { Hint->SetVisible(false); };
    // The button is as large as its holder, so both carry the same handlers and the hint shows
    // whichever of them the mouse enters.
    holder->SetOnMouseEnter(show);
    holder->SetOnMouseLeave(hide);
    button->SetOnMouseEnter(show);
    button->SetOnMouseLeave(hide);
    button->SetOnClick([this, i](AbstractSprite*) { addPoint(i); });
    Holders[c] = holder;
    Buttons[c] = button;
    ValueBackgrounds[c] = pointBg;
    ValueLabels[c] = label;
  }
  ExitButton = Background->AddChild(std::make_unique<VButtonSprite>(clips.GetClip("pr_PetInfoBtnExit"), 0, 1));
  ExitButton->FitToClip();
  place(ExitButton, 200, 1);
  // Closing just hides the panel; the pet, the listener and the numbers stay for the next showing.
  ExitButton->SetOnClick([this](AbstractSprite*) { SetVisible(false); });
  RemainLabel = picture("pr_PetInfoRemainPointLabel", Background);
  place(RemainLabel, 17, 73);
  VBitmapClip* digits = clips.GetClip("pr_PetInfoRemainPointNumber");
  RemainNumber = Background->AddChild(std::make_unique<VBmpNumberSprite>(digits, 0));
  RemainNumber->SetHeight(digits->GetCellHeight());
  RemainNumber->SetDigitSpacing(ScaleSize(10));
  RemainNumber->SetAlign(0);
  place(RemainNumber, 142, 74);

  // Made a child of Background like the holders, so ShowColumnHint can use a holder's coordinates
  // for it directly.
  auto hint = std::make_unique<VHintSprite>(game, 167, 24, true, 0);
  hint->SetPadding(6);
  hint->SetLineHeight(16);
  hint->SetEnabled(false);
  hint->SetVisible(false);
  Hint = Background->AddChild(std::move(hint));
}

void VPetInfoSprite::SetData(TPet* pet) {
  Pet = pet;
  Refresh();
}

void VPetInfoSprite::Refresh() {
  if (Pet == nullptr) return;
  const TPetPropertyInfos& properties = Pet->GetProperties();
  // Column i shows property 2 - i. addPoint and ShowColumnHint use the same mapping, so the three
  // have to change together. A button needs both the property's permission and at least one point
  // left.
  for (size_t i = 0; i < 3; ++i) {
    const TPetPropertyInfo& info = properties[2 - i];
    Buttons[i]->SetButtonEnabled(info.Allowed && Pet->GetValue() > 0);
    ValueLabels[i]->SetCaption(std::to_string(info.Value) + "/" + std::to_string(info.MaxValue));
  }
  RemainNumber->SetValue(Pet->GetValue());
}

void VPetInfoSprite::addPoint(int32_t column) {
  // Column 0 asks for property 2 and column 2 for property 0.
  if (Listener) Listener->AddPropertyPoint(2 - column);
  // One point at a time: the buttons wait for the refresh the server's answer brings.
  for (VButtonSprite* button : Buttons) button->SetButtonEnabled(false);
}

void VPetInfoSprite::ShowColumnHint(int32_t column) {
  if (column < 0 || column > 2) return;
  const int32_t property = 2 - column;
  // Cleared first because the title and the description are laid out by two calls after it.
  // Without a pet the title stands alone.
  Hint->Clear();
  Hint->LayoutText(fill(Gbk(kPropertyTitle), {Gbk(kPropertyTexts[property].Name)}));
  if (Pet) Hint->LayoutText(PetPropertyHintText(*Pet, property));
  AbstractSprite* holder = Holders[static_cast<size_t>(column)];
  // The anchor is the middle of the holder's top edge.
  Hint->SetPos(holder->GetX() + holder->GetWidth() / 2, holder->GetY());
  Hint->BringToFront();
  Hint->SetVisible(true);
}
