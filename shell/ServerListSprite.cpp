/*
 * Builds the server list from the server records and draws it as pages of reusable cells, together
 * with the flash button and the store hint bubble. Fill turns each record into a cell value in the
 * list's document; a cell then receives a value through SetData and passes its parts on to the
 * title, the bet digits and the badge. A click travels back the other way, from the cell's back
 * button through the cell's handler to the list's handler, carrying the server name. The local
 * settings about the last login and leave time decide which server counts as recently left, and
 * that affects both the order of the records and the title animation.
 */
#include "shell/ServerListSprite.h"

#include <algorithm>
#include <chrono>

#include "foundation/LocalCfg.h"
#include "graphics/ScreenScale.h"
#include "model/UnitSystemFunc.h"
#include "platform/DebugOutput.h"
#include "platform/LocalTime.h"
#include "sprites/GameBase.h"
#include "sprites/MotiveFrame.h"
#include "widgets/MemoSprite.h"

namespace {

constexpr int32_t kCellFrameTime = 40;

struct TCellPlace {
  int32_t BackX, BackY, ShadeX, ShadeY;
};
// Indexed by cell number. The negative offsets of the last entry put that cell's back button to
// the left of and above the cell's own origin.
constexpr TCellPlace kCellPlaces[8] = {
    {53, 81, 29, 146}, {44, 72, 26, 159}, {33, 70, 19, 162}, {37, 60, 30, 154},
    {41, 75, 32, 160}, {38, 64, 32, 158}, {36, 60, 31, 155}, {-20, -43, -4, 165},
};


void place(AbstractSprite& sprite, int32_t x, int32_t y) { sprite.SetPos(ScaleSize(x), ScaleSize(y)); }

AbstractSurface* picture(VGamePicRes& res, const std::string& name) {
  return res.GetSurfaces().GetSurface(name, 1, 1, true);
}

// The parent takes ownership; the returned pointer is only borrowed and stays usable as long as
// the parent keeps the child.
VBitmapSprite* addPicture(AbstractSprite& parent, VGamePicRes& res, const std::string& name, int32_t x, int32_t y) {
  auto sprite = std::make_unique<VBitmapSprite>(picture(res, name));
  sprite->FitToSurface();
  sprite->SetEnabled(false);
  place(*sprite, x, y);
  return parent.AddChild(std::move(sprite));
}

// Without a clip the strip gets no size here, so whoever gives it a clip later has to set the
// width and height as well.
std::unique_ptr<VStrMotiveFrame> strip(VBitmapClip* clip, int32_t frameTime) {
  std::unique_ptr<VStrMotiveFrame> s = VStrMotiveFrame::CreateEmpty(frameTime, 1);
  s->SetClip(clip);
  if (clip) {
    s->SetWidth(clip->GetCellWidth());
    s->SetHeight(clip->GetCellHeight());
  }
  s->SetEnabled(false);
  return s;
}

void playEndless(VStrMotiveFrame& s) { s.PlayFor(0); }
bool playing(const VStrMotiveFrame& s) { return s.GetState() == VMotiveFrame::StatePlaying; }

// Whole seconds since 1970-01-01 00:00 of a date and time of the local calendar.
int64_t epochSeconds(const LocalDateTime& t) {
  using namespace std::chrono;
  const year_month_day day{year{t.year}, month{static_cast<unsigned>(t.month)}, std::chrono::day{static_cast<unsigned>(t.day)}};
  // No time zone is applied, so a result is meant to be compared only with another one from the
  // same local calendar. For example, 1970-01-02 01:00:05 gives 86400 + 3600 + 5 = 90005. The
  // 64-bit arithmetic keeps dates after 2038 from overflowing.
  const int64_t days = sys_days(day).time_since_epoch().count();
  return days * 86400 + int64_t{t.hour} * 3600 + int64_t{t.minute} * 60 + t.second;
}

// The name label, drawn again when its colour changes.
class VTitleNameLabel final : public VBlareLabelSprite {
 public:
  void SetColorNow(TARGBColor32 colour) {
    SetFontColor(colour);
    Invalidate();
  }
};

}  // namespace

// ---- Title and badge ---------------------------------------------------------------------

VServerTitleSprite::VServerTitleSprite(VGamePicRes& res) {
  SetEnabled(false);
  auto name = std::make_unique<VTitleNameLabel>();
  name->SetWidth(ScaleSize(98));
  name->SetHeight(ScaleSize(20));
  name->SetFontColor(kServerNameColor);
  name->SetGlowWidth(2);
  name->SetGlowColor(0x004A0100);
  name->SetFontSize(static_cast<int32_t>(ScaleFloat(11)));
  name->SetAlignment(2);
  name->SetEnabled(false);
  place(*name, 23, 25);
  name_ = AddChild(std::move(name));
  VBitmapSprite* back = addPicture(*this, res, "PeopleCountBc", 34, 45);
  // The bar is a child of its background picture, not of the title, so its place (0, -1) is
  // relative to that picture.
  auto bar = std::make_unique<VProgressBarSprite>(picture(res, "PeopleCount"), 0, 100, 0, 0);
  bar->FitToSurface();
  bar->SetEnabled(false);
  place(*bar, 0, -1);
  bar_ = back->AddChild(std::move(bar));
}

void VServerTitleSprite::SetTitleColor(TARGBColor32 colour) {
  if (name_->GetFont().GetColor() == colour) return;
  // The cast holds because the constructor creates the label as a VTitleNameLabel and name_ is not
  // set anywhere else.
  static_cast<VTitleNameLabel*>(name_)->SetColorNow(colour);
}

void VServerTitleSprite::SetPeople(int32_t online, int32_t capacity) {
  // A capacity from the server bounds the bar only when there is one; the bar never
  // leaves its range, whatever the counts.
  const int32_t max = std::max(capacity, 1);
  // With 350 players and a capacity of 300 the bar stands at 300 of 300; with a capacity of 0 it
  // stands at 0 of 1, which also avoids an empty range.
  const int32_t position = capacity > 0 ? std::clamp(online, 0, max) : 0;
  // The maximum goes first, so that the new position already lies within the bar's range when it
  // is set.
  if (bar_->GetMax() != max) bar_->SetMax(max);
  if (bar_->GetPosition() != position) bar_->SetPosition(position);
}

void VServerTitleSprite::SetServerName(const std::string& name) {
  if (name_->GetCaption() != name) name_->SetCaption(name);
}

VMinBetMultipleSprite::VMinBetMultipleSprite(VGamePicRes& res) {
  SetEnabled(false);
  VBitmapSprite* back = addPicture(*this, res, "MinMoneyBc", 0, 0);
  // The badge has no size of its own and takes that of its background picture.
  SetWidth(back->GetWidth());
  SetHeight(back->GetHeight());
  addPicture(*back, res, "MinMoneyTitle", 14, 5);
  auto digits = std::make_unique<VBmpNumberSprite>(res.GetClips().GetClip("MinBetNumber"), 0);
  digits->SetWidth(ScaleSize(57));
  digits->SetHeight(ScaleSize(13));
  digits->SetDigitSpacing(ScaleSize(8));
  digits->SetAlign(2);
  digits->SetEnabled(false);
  place(*digits, 83, 5);
  digits_ = back->AddChild(std::move(digits));
}

void VMinBetMultipleSprite::SetValue(int32_t value) {
  if (digits_->GetValue() != value) digits_->SetValue(value);
}

// ---- Flash button --------------------------------------------------------------------------

VFlashButton::VFlashButton(VGamePicRes& res, int32_t frameTime, std::string family)
    : res_(res), family_(std::move(family)), frameTime_(frameTime) {
  // The strip has to exist before setState uses it. Since state_ starts at 0, the call with 1 is
  // not skipped as a repeat; it loads the first clip and sizes the strip, and the button then
  // copies that size. Later states resize the strip only, not the button.
  strip_ = AddChild(strip(nullptr, frameTime_));
  setState(1);
  SetWidth(strip_->GetWidth());
  SetHeight(strip_->GetHeight());
}

void VFlashButton::setState(int32_t state) {
  // Repeating the current state leaves the running animation alone instead of starting it over.
  if (state == state_) return;
  state_ = state;
  // A strip still running is stopped before it takes another clip.
  if (strip_->GetState() != VMotiveFrame::StateStopped) strip_->Stop();
  // The state number completes the clip name, so a family needs clips ending in 1, 2 and 3; the
  // size is read from the clip straight away.
  VBitmapClip* clip = res_.GetClips().GetClip(family_ + std::to_string(state));
  strip_->SetClip(clip);
  strip_->SetFrameTime(frameTime_);
  strip_->SetWidth(clip->GetCellWidth());
  strip_->SetHeight(clip->GetCellHeight());
  playEndless(*strip_);
}

void VFlashButton::SetAnimationPos(int32_t x, int32_t y) { place(*strip_, x, y); }

void VFlashButton::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  AbstractSprite::DoMouseDown(button, shift, x, y);
  setState(3);
}

void VFlashButton::DoMouseEnter() {
  AbstractSprite::DoMouseEnter();
  setState(2);
}

void VFlashButton::DoMouseLeave() {
  AbstractSprite::DoMouseLeave();
  setState(1);
}

void VFlashButton::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // The base call may run a handler that destroys this button. The token is a local taken
  // beforehand, so it can still be asked afterwards without touching the object. A surviving
  // button goes to the normal strip, not the hovered one, even if the pointer is still over it.
  const std::weak_ptr<const void> life = GetLifeToken();
  AbstractSprite::DoMouseUp(button, shift, x, y);
  if (!life.expired()) setState(1);
}

// ---- Store hint ------------------------------------------------------------------------------

VStoreHintSprite::VStoreHintSprite(VGamePicRes& res) {
  VBitmapSprite* back = addPicture(*this, res, "StoreHintBG", 0, 0);
  SetWidth(back->GetWidth());
  SetHeight(back->GetHeight());
  auto memo = std::make_unique<VMemoSprite>(0, 0);
  place(*memo, 16, 12);
  memo->SetWidth(ScaleSize(198));
  memo->SetHeight(ScaleSize(60));
  // Lines are meant to be 17 base units apart, and the spacing is what the font's cell height
  // leaves of that. At a scale of 1 a cell height of 14 gives 3; a height of 17 or more leaves the
  // document's own spacing unchanged.
  const int32_t spacing = ScaleSize(17) - memo->GetDocument().GetCellHeight();
  if (spacing > 0) memo->GetDocument().SetLineSpacing(spacing);
  memo_ = AddChild(std::move(memo));
  auto button = std::make_unique<VButtonSprite>(res.GetClips().GetClip("BtnIKnow"), 0, 1);
  button->FitToClip();
  place(*button, 80, 80);
  button->SetOnClick([this](AbstractSprite*) {
    // The close handler may destroy the bubble, so the sprite is hidden only if it still exists
    // afterwards.
    const std::weak_ptr<const void> life = GetLifeToken();
    if (onClose_) onClose_();
    if (!life.expired()) SetVisible(false);
  });
  button_ = AddChild(std::move(button));
}

void VStoreHintSprite::SetText(std::string_view text) {
  memo_->Clear();
  // Only the colour tag and its closing mark are meant as markup, so they stay outside the part
  // that MemoLiteral treats as plain text.
  memo_->AddText(MemoColorTag(WhiteColor32) + MemoLiteral(text) + "{//}");
}

void VStoreHintSprite::SetForced(uint8_t forced) {
  forced_ = forced;
  button_->SetVisible(true);
}

// ---- Server cell ------------------------------------------------------------------------------

TPoint VServerListCellSprite::BackPlace(int32_t n) {
  // Clamping lets any number find an entry: -1 uses the first one and 9 the last.
  const TCellPlace& p = kCellPlaces[std::clamp(n, 0, 7)];
  return {p.BackX, p.BackY};
}

TPoint VServerListCellSprite::ShadePlace(int32_t n) {
  const TCellPlace& p = kCellPlaces[std::clamp(n, 0, 7)];
  return {p.ShadeX, p.ShadeY};
}

VServerListCellSprite::VServerListCellSprite(VGamePicRes& res, int32_t number)
    : res_(res), number_(std::clamp(number, 0, 7)) {
  const int32_t n = number_;
  // Cells 4 to 7 have their lower parts 10 units further down: the link at 155 instead of 145, the
  // digits at 170 instead of 160 and the badge at 196 instead of 186.
  const int32_t y0 = n < 4 ? 0 : 10;
  auto titleAnimation = strip(res.GetClips().GetClip("ServerTitleBcAction"), kCellFrameTime);
  // SetData stops this strip for servers that were not recently left, and it has to remain visible
  // then.
  titleAnimation->SetShowWhenStopped(true);
  place(*titleAnimation, 20, 10);
  titleAnimation_ = AddChild(std::move(titleAnimation));
  auto title = std::make_unique<VServerTitleSprite>(res);
  place(*title, 20, 10);
  title_ = AddChild(std::move(title));
  link_ = addPicture(*this, res, "GameServerLink", 58, 145 + y0);

  auto back = std::make_unique<VButtonSprite>(res.GetClips().GetClip("GameServerBack" + std::to_string(n)), 0, 1);
  back->FitToClip();
  place(*back, BackPlace(n).X, BackPlace(n).Y);
  back->SetOnClick([this](AbstractSprite*) {
    // The value is looked up at the time of the click, because the same cell shows different
    // servers as pages change. The cast relies on the document holding the values made by
    // CreateValue, and a cell without a value ignores the click.
    auto* value = static_cast<VServerListCellValue*>(Data());
    if (value && onClick_) onClick_(value->ServerName);
  });
  back->SetOnMouseEnter([this](AbstractSprite*) { HoverIn(); });
  back->SetOnMouseLeave([this](AbstractSprite*) { HoverOut(); });
  // Pressing pauses the hover strip and releasing resumes it. Cells 0 to 2 have no such strip,
  // hence the null tests.
  back->SetOnMouseDown([this](AbstractSprite*, TMouseButton, TShiftState, int, int) {
    if (hoverAnimation_ && playing(*hoverAnimation_)) hoverAnimation_->Stop();
  });
  back->SetOnMouseUp([this](AbstractSprite*, TMouseButton, TShiftState, int, int) {
    if (hoverAnimation_ && hoverAnimation_->GetState() == VMotiveFrame::StateStopped) playEndless(*hoverAnimation_);
  });
  back_ = AddChild(std::move(back));
  shade_ = addPicture(*this, res, "GameServerBackShade" + std::to_string(n), ShadePlace(n).X, ShadePlace(n).Y);

  // Cells 0 to 2 use digit clip 0, cells 3 to 6 clip 1 and cell 7 clip 2.
  const int32_t k = n <= 2 ? 0 : (n <= 6 ? 1 : 2);
  auto digits = std::make_unique<VBmpNumberSprite>(res.GetClips().GetClip("BetNumber" + std::to_string(k)), 0);
  digits->SetWidth(ScaleSize(100));
  digits->SetHeight(ScaleSize(28));
  digits->SetDigitSpacing(ScaleSize(16));
  digits->SetAlign(2);
  digits->SetEnabled(false);
  place(*digits, 40, 160 + y0);
  betDigits_ = AddChild(std::move(digits));
  auto badge = std::make_unique<VMinBetMultipleSprite>(res);
  place(*badge, 15, 186 + y0);
  // The badge appears only while the pointer is over the cell; HoverIn and HoverOut switch it.
  badge->SetVisible(false);
  badge_ = AddChild(std::move(badge));

  if (n > 2) hoverAnimation_ = back_->AddChild(strip(nullptr, kCellFrameTime));
  // Cell 7 also animates while idle, and its strip exists because 7 is greater than 2. Its title
  // is moved to the height HoverOut restores, 55, and is brought in front of the back button,
  // which was added after it.
  if (n == 7) {
    hoverAnimation_->SetClip(res.GetClips().GetClip("DefaultAction"));
    playEndless(*hoverAnimation_);
    title_->BringToFront();
    place(*title_, 65, 55);
    place(*titleAnimation_, 40, -10);
  }
}

void VServerListCellSprite::SetData(VCellValue* value) {
  VCellSprite::SetData(value);
  auto* v = static_cast<VServerListCellValue*>(value);
  // A cell that has no server on the current page is hidden rather than left showing the previous
  // one.
  if (!v) {
    SetVisible(false);
    return;
  }
  SetVisible(true);
  title_->SetServerName(v->ServerName);
  title_->SetPeople(v->Online, v->Capacity);
  badge_->SetValue(v->BetMultiple);
  betDigits_->SetValue(v->BaseBet);
  // Cells are reused from page to page: a name is green only while its server has the lowest bet.
  title_->SetTitleColor(v->IsLowestBet ? kLowestBetNameColor : kServerNameColor);
  if (v->RecentlyLeft) {
    // A strip that is already playing is not restarted, so filling a cell again does not make its
    // animation jump.
    if (!playing(*titleAnimation_)) playEndless(*titleAnimation_);
  } else {
    titleAnimation_->SetFrame(0);
    titleAnimation_->Stop();
  }
}

void VServerListCellSprite::HoverIn() {
  // The offset is taken from the table and not from the current position, so repeated calls do not
  // add up: in cell 0 the shade goes from 146 to 148 and HoverOut puts it back at 146.
  shade_->SetY(ScaleSize(ShadePlace(number_).Y + 2));
  if (hoverAnimation_) {
    // In cell 7 the idle animation is normally running at this point, and it is stopped before the
    // strip takes the hover clip.
    if (playing(*hoverAnimation_)) hoverAnimation_->Stop();
    VBitmapClip* clip = res_.GetClips().GetClip("MouseEnterAction" + std::to_string(number_));
    hoverAnimation_->SetClip(clip);
    hoverAnimation_->SetWidth(clip->GetCellWidth());
    hoverAnimation_->SetHeight(clip->GetCellHeight());
    playEndless(*hoverAnimation_);
  }
  badge_->SetVisible(true);
  if (number_ == 7) title_->SetY(ScaleSize(45));
}

void VServerListCellSprite::HoverOut() {
  shade_->SetY(ScaleSize(ShadePlace(number_).Y));
  if (hoverAnimation_ && playing(*hoverAnimation_)) hoverAnimation_->Stop();
  // Cells 3 to 6 simply stop, while cell 7 returns to its idle clip and lowers its title from 45
  // back to 55.
  if (number_ == 7) {
    hoverAnimation_->SetClip(res_.GetClips().GetClip("DefaultAction"));
    playEndless(*hoverAnimation_);
    title_->SetY(ScaleSize(55));
  }
  badge_->SetVisible(false);
}

// ---- The list ------------------------------------------------------------------------------------

VServerListBaseSprite::VServerListBaseSprite(VGamePicRes& res)
    : VPageListViewSprite(nullptr, [this](int32_t n) { return CreateCell(n); }), res_(res) {
  // The base class is constructed before doc_ exists, so it is given a null document first and the
  // real one only here. A virtual call made while this constructor runs would reach this class's
  // plain CreateCell, not the one of a derived class.
  SetDocument(&doc_);
}

// Members are destroyed before the base class, so the document is detached first; otherwise the
// base would be left pointing at a dead doc_.
VServerListBaseSprite::~VServerListBaseSprite() { SetDocument(nullptr); }

std::unique_ptr<VCellSprite> VServerListBaseSprite::CreateCell(int32_t) { return std::make_unique<VCellSprite>(); }

std::unique_ptr<VCellSprite> VServerListSprite::CreateCell(int32_t number) {
  auto cell = std::make_unique<VServerListCellSprite>(res_, number);
  cell->SetOnClick([this](const std::string& name) { cellClicked(name); });
  return cell;
}

int64_t VServerListBaseSprite::SecondsSinceLeave() {
  try {
    const LocalDateTime left = ParseDateTime19(LocalCfg.LastLeaveServerDateTime);
    return epochSeconds(CurrentLocalTime()) - epochSeconds(left);
  } catch (const std::exception& e) {
    DebugOutput(std::string("server list: the leave time cannot be read: ") + e.what());
    // Zero is also the answer that IsRecentlyLeft rejects, so an unreadable time means that the
    // server was not recently left.
    return 0;
  }
}

bool VServerListBaseSprite::IsRecentlyLeft(const std::string& serverName) {
  if (LocalCfg.UserName != LocalCfg.LastLoginServerUserName) return false;
  if (LocalCfg.LastLoginServerName != serverName) return false;
  // A time that was never stored is turned away here, before any attempt to parse it.
  if (LocalCfg.LastLeaveServerDateTime.empty()) return false;
  const int64_t seconds = SecondsSinceLeave();
  // Both ends are excluded. With a delay of 300, 1 to 299 seconds count as recent, while 0, 300
  // and the negative result of a clock that was set back do not.
  return seconds > 0 && seconds < LocalCfg.LastLoginServerDelayTime;
}

void VServerListBaseSprite::Fill(TServerArray& servers) {
  // The early return also protects the calls to front() below, which need at least one server.
  if (servers.empty()) {
    doc_.Clear();
    return;
  }
  const int32_t perPage = CellsPerPage();
  int32_t recent = -1;
  for (size_t i = 0; i < servers.size(); ++i)
    if (IsRecentlyLeft(servers[i].Name)) {
      recent = static_cast<int32_t>(i);
      break;
    }
  // A server on the first page keeps its place, and index perPage already opens the second page.
  // With 8 cells per page, index 13 gives 13 / 8 * 8 = 8: that server moves to 8 and those at 8 to
  // 12 each move one place back, keeping their order. Testing perPage first prevents a division by
  // zero.
  if (perPage > 0 && recent > perPage) {
    // The recently left server opens its own page; the move is made in the array itself.
    const int32_t first = recent / perPage * perPage;
    std::rotate(servers.begin() + first, servers.begin() + recent, servers.begin() + recent + 1);
  }
  // Servers that tie share the flags, so if all bets are equal every server counts as lowest and
  // every name is green.
  int32_t highest = servers.front().BetNumber, lowest = servers.front().BetNumber;
  for (const TServerInfo& s : servers) {
    highest = std::max(highest, s.BetNumber);
    lowest = std::min(lowest, s.BetNumber);
  }
  doc_.Clear();
  for (const TServerInfo& s : servers) {
    std::unique_ptr<VServerListCellValue> v = CreateValue();
    v->BaseBet = s.BetNumber;
    v->Online = s.OnlineCount;
    v->Capacity = s.Capacity;
    v->ServerName = s.Name;
    v->BetMultiple = s.MinBetMultiple;
    v->IsHighestBet = s.BetNumber == highest;
    v->IsLowestBet = s.BetNumber == lowest;
    // The answer is fixed here, and SetData only reads the flag, so a server whose delay runs out
    // keeps its animation until the list is filled again.
    v->RecentlyLeft = IsRecentlyLeft(s.Name);
    doc_.Add(std::move(v));
  }
}
