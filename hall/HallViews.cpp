/*
 * Draws the hall's room tables, the friend list and the queue panel from sprites, and hands clicks
 * to callbacks its owner sets. The room grid owns the document its base view reads and supplies
 * the cells; a cell turns the room value it is given into name digits and player icons. A click on
 * a cell goes up through the grid and leaves as a room name. The queue panel reports join or leave
 * requests but changes its look only when told through SetQueued, so the owner must call that once
 * the state really changes.
 */
#include "hall/HallViews.h"

#include <algorithm>

#include "foundation/IniFile.h"
#include "graphics/ScreenScale.h"
#include "sprites/GameBase.h"
#include "sprites/MotiveFrame.h"

namespace {

constexpr int32_t kStripFrameTime = 50;
// "People": cell 0 a playing player, cell 1 a waiting one.
constexpr int32_t kPlayingPerson = 0;
constexpr int32_t kWaitingPerson = 1;

// Takes unscaled layout units and scales them here, so callers must not pass values that already
// went through ScaleSize.
void place(AbstractSprite& s, int32_t x, int32_t y) { s.SetPos(ScaleSize(x), ScaleSize(y)); }

// A layer has no picture of its own; it groups children so that one move shifts them all. It is
// disabled because the clicks are handled by the button it lies on.
std::unique_ptr<AbstractSprite> plainLayer(int32_t x, int32_t y) {
  auto layer = std::make_unique<AbstractSprite>();
  layer->SetEnabled(false);
  place(*layer, x, y);
  return layer;
}

// The places of one to four persons in the icon layer.
const std::vector<TPoint>& personPlaces(int32_t count) {
  static const std::vector<TPoint> places[] = {
      {},
      {{63, 55}},
      {{43, 55}, {83, 55}},
      {{63, 55}, {43, 70}, {83, 70}},
      {{43, 45}, {83, 45}, {43, 70}, {83, 70}},
  };
  // The clamp keeps the index inside the table: -1, which the cell passes for "nobody", lands on
  // the empty entry 0.
  return places[std::clamp(count, 0, 4)];
}

// Where the first digit of a name of that length stands, and the step to the next.
TPoint nameStartAndStep(size_t length) {
  switch (length) {
    case 1: return {70, 16};
    case 2: return {62, 16};
    case 3: return {55, 16};
    case 4: return {50, 14};
    default: return {47, 12};
  }
}

}  // namespace

// ---- Room cell ------------------------------------------------------------------------

VRoomListCellSprite::VRoomListCellSprite(VGameBase& game) : game_(game) {
  auto button = std::make_unique<VButtonSprite>(game.GetClips().GetClip("BattleBG"), 0, 1);
  button->FitToClip();
  // The callback is looked up at click time, so it may be set or replaced after the cell is built.
  button->SetOnClick([this](AbstractSprite*) {
    if (onClick_) onClick_(this);
  });
  button->SetOnMouseDown([this](AbstractSprite*, TMouseButton, TShiftState, int, int) { SetPressedLook(true); });
  button->SetOnMouseUp([this](AbstractSprite*, TMouseButton, TShiftState, int, int) { SetPressedLook(false); });
  button_ = AddChild(std::move(button));
  SetWidth(button_->GetWidth());
  SetHeight(button_->GetHeight());

  digitLayer_ = button_->AddChild(plainLayer(0, 6));
  VBitmapClip* digits = game.GetClips().GetClip("BattleNumber");
  // The digit sprites are made once, hidden and without a frame; ShowName then only moves them and
  // switches their frames.
  for (auto& digit : digits_) {
    auto sprite = std::make_unique<VSpriteWithBitmapClip>(digits, -1);
    sprite->FitToClip();
    sprite->SetVisible(false);
    sprite->SetEnabled(false);
    digit = digitLayer_->AddChild(std::move(sprite));
  }
  iconLayer_ = button_->AddChild(plainLayer(0, 0));

  auto light = std::make_unique<VBitmapSprite>(game.GetSurfaces().GetSurface("BattleLight", 1, 1, true));
  light->FitToSurface();
  light->SetEnabled(false);
  place(*light, 31, 42);
  light_ = button_->AddChild(std::move(light));
}

// Moves the button's contents two units down while it is held, so they follow the pressed picture.
// The offsets 6, 0 and 42 repeat the heights set in the constructor and must be changed together
// with them: pressed, the digits go from 6 to 8 and the light from 42 to 44.
void VRoomListCellSprite::SetPressedLook(bool pressed) {
  const int32_t down = pressed ? 2 : 0;
  digitLayer_->SetY(ScaleSize(6 + down));
  iconLayer_->SetY(ScaleSize(down));
  light_->SetY(ScaleSize(42 + down));
}

// A null value, or one that is not a room, fails the cast and blanks both name and players, so a
// cell that held a table before keeps nothing of it.
void VRoomListCellSprite::SetData(VCellValue* value) {
  VCellSprite::SetData(value);
  auto* room = dynamic_cast<VRoomListCellValue*>(value);
  if (!room) {
    ShowName({});
    ShowPlayers(-1, 0);
    return;
  }
  ShowName(room->Name);
  // A table with neither counter shows nobody, whatever its state.
  if (room->PlayerCount + room->SecondCount != 0) ShowPlayers(room->PlayerCount, room->State);
  else ShowPlayers(-1, 0);
}

// Places are chosen from the trimmed length, so blanks around the name do not shift it. Each digit
// sprite is reset first, which clears what a longer earlier name left; characters beyond the last
// sprite are dropped.
void VRoomListCellSprite::ShowName(const std::string& name) {
  const std::string_view trimmed = TrimIni(name);
  const TPoint layout = nameStartAndStep(trimmed.size());
  for (size_t i = 0; i < digits_.size(); ++i) {
    VSpriteWithBitmapClip& digit = *digits_[i];
    digit.SetX(ScaleSize(layout.X + layout.Y * static_cast<int32_t>(i)));
    digit.SetFrame(-1);
    digit.SetVisible(false);
    if (i >= trimmed.size()) continue;
    const char c = trimmed[i];
    // A character that is no digit stays hidden but keeps its place: "1a3" shows 1 at 55 and 3 at
    // 87, with a gap at 71.
    if (c < '0' || c > '9') continue;
    digit.SetFrame(c - '0');
    digit.SetVisible(true);
  }
}

void VRoomListCellSprite::ShowPlayers(int32_t count, uint8_t state) {
  // Refreshes often bring the same values, and this skips rebuilding the icons then. The pair must
  // be stored before the early return below, or a state without icons would be handled anew each
  // time.
  if (count == shownCount_ && state == shownState_) return;
  shownCount_ = count;
  shownState_ = state;
  NewPaintId();
  // The layer owns the icons and icons_ only points at them, so the list is cleared right after
  // the children are deleted.
  for (VBitmapSprite* icon : icons_) iconLayer_->DeleteChild(icon);
  icons_.clear();

  int32_t cell = -1;
  if (state == 0 || state == kRoomWaiting) cell = kWaitingPerson;
  else if (state == kRoomPlaying) cell = kPlayingPerson;
  // A state that is neither 0, waiting nor playing shows nobody, even with a count above zero; the
  // old icons are gone by now.
  if (cell < 0) return;
  // The cell has four seats: a larger count shows four, a smaller one none.
  AbstractSurface* person = game_.GetClips().GetClip("People")->GetCellSurface(cell);
  for (const TPoint& at : personPlaces(count)) {
    auto icon = std::make_unique<VBitmapSprite>(person);
    icon->FitToSurface();
    icon->SetEnabled(false);
    place(*icon, at.X, at.Y);
    icons_.push_back(iconLayer_->AddChild(std::move(icon)));
  }
}

// ---- Room grid ------------------------------------------------------------------------

VRoomListSprite::VRoomListSprite(VGameBase& game)
    : VPageListViewSprite(nullptr, [this](int32_t) { return MakeCell(); }), game_(game) {
  // The base is constructed before doc_ exists, so it starts with a null document and gets the
  // real one here.
  SetDocument(&doc_);
}

VRoomListSprite::~VRoomListSprite() {
  // The last refresh hands the cells no value, then the view lets the document go.
  doc_.Clear();
  // Members are destroyed before the base class, so without this the base would still point at a
  // dead doc_ during its own destruction.
  SetDocument(nullptr);
}

std::unique_ptr<VCellSprite> VRoomListSprite::MakeCell() {
  auto cell = std::make_unique<VRoomListCellSprite>(game_);
  cell->SetOnClick([this](VRoomListCellSprite* clicked) { CellClicked(clicked); });
  return cell;
}

VRoomListCellSprite* VRoomListSprite::Cell(int32_t index) const {
  VGridPageSprite& page = const_cast<VRoomListSprite*>(this)->Page();
  if (page.LineCount() < 1 || index < 0 || index >= page.Line(0)->CellCount()) return nullptr;
  return static_cast<VRoomListCellSprite*>(page.Line(0)->Cell(index));
}

// A cell without a room still reports its click, with an empty name, so the receiver must handle
// that case.
void VRoomListSprite::CellClicked(VRoomListCellSprite* cell) {
  if (!onRoomClick_) return;
  const auto* room = cell ? dynamic_cast<const VRoomListCellValue*>(cell->Data()) : nullptr;
  onRoomClick_(room ? room->Name : std::string());
}

// ---- Friend list ----------------------------------------------------------------------

std::unique_ptr<VFriendListSprite> VFriendListSprite::Create(int32_t width, int32_t rows, int32_t rowHeight) {
  std::unique_ptr<VFriendListSprite> list(new VFriendListSprite(width, rowHeight));
  list->Init(rows);
  list->SetUniqueItems(true);
  return list;
}

// ---- Queue ----------------------------------------------------------------------------

VQueueSprite::VQueueSprite(VGameBase& game) : game_(game) {
  VBitmapClipList& clips = game.GetClips();
  auto background = std::make_unique<VStrMotiveFrame>(clips.GetClip("QueueBg1"), kStripFrameTime, 1);
  background->SetWidth(background->GetClip()->GetCellWidth());
  background->SetHeight(background->GetClip()->GetCellHeight());
  background_ = AddChild(std::move(background));
  SetWidth(background_->GetWidth());
  SetHeight(background_->GetHeight());

  auto queue = std::make_unique<VButtonSprite>(clips.GetClip("BtnQueue"), 0, 1);
  queue->FitToClip();
  place(*queue, 54, 72);
  // The callback's argument tells the two buttons apart: 1 asks to join the queue, 0 from the
  // cancel button asks to leave it.
  queue->SetOnClick([this](AbstractSprite*) {
    if (onQueue_) onQueue_(1);
  });
  // The hover strip sits at (0, -10) while the others sit at (3, 3), which is why animate sets the
  // place along with the clip.
  queue->SetOnMouseEnter([this](AbstractSprite*) { animate("BtnQueueMotive2", 0, -10); });
  queue->SetOnMouseLeave([this](AbstractSprite*) { animate("BtnQueueMotive1", 3, 3); });
  queue->SetOnMouseDown([this](AbstractSprite*, TMouseButton, TShiftState, int, int) {
    animate("BtnQueueMotive3", 3, 3);
  });
  // Release goes back to the resting strip even if the pointer is still over the button; the hover
  // strip returns with the next mouse enter.
  queue->SetOnMouseUp([this](AbstractSprite*, TMouseButton, TShiftState, int, int) {
    animate("BtnQueueMotive1", 3, 3);
  });
  queueButton_ = background_->AddChild(std::move(queue));

  auto animation = std::make_unique<VStrMotiveFrame>(clips.GetClip("BtnQueueMotive1"), kStripFrameTime, 1);
  animation->SetWidth(animation->GetClip()->GetCellWidth());
  animation->SetHeight(animation->GetClip()->GetCellHeight());
  animation->SetEnabled(false);
  place(*animation, 3, 3);
  animation_ = queueButton_->AddChild(std::move(animation));
  animation_->PlayFor(0);

  auto cancel = std::make_unique<VButtonSprite>(clips.GetClip("BtnQueueCancel"), 0, 1);
  cancel->FitToClip();
  place(*cancel, 110, 104);
  cancel->SetOnClick([this](AbstractSprite*) {
    if (onQueue_) onQueue_(0);
  });
  cancelButton_ = background_->AddChild(std::move(cancel));

  VBitmapClip* digits = clips.GetClip("QueueCountNumber");
  auto count = std::make_unique<VBmpNumberSprite>(digits, 0);
  count->SetWidth(0);
  count->SetHeight(digits->GetCellHeight());
  place(*count, 150, 56);
  count->SetDigitSpacing(ScaleSize(20));
  count->SetAlign(2);
  count_ = background_->AddChild(std::move(count));

  // Must come last: it uses the background, both buttons and the count, which are all set by now.
  SetQueued(false);
}

// A running strip is stopped before its clip is exchanged and then started again, so the new clip
// does not go on from the old one's run.
void VQueueSprite::playEndlessly(VStrMotiveFrame& strip, VBitmapClip* clip) {
  if (strip.GetState() != VMotiveFrame::StateStopped) strip.Stop();
  strip.SetClip(clip);
  strip.PlayFor(0);
}

void VQueueSprite::animate(const char* clip, int32_t x, int32_t y) {
  playEndlessly(*animation_, game_.GetClips().GetClip(clip));
  place(*animation_, x, y);
}

// The queue button and the cancel button with the count exclude each other. The count's value is
// left alone, so a number from an earlier wait shows again until SetCount replaces it.
void VQueueSprite::SetQueued(bool queued) {
  playEndlessly(*background_, game_.GetClips().GetClip(queued ? "QueueBg2" : "QueueBg1"));
  queueButton_->SetVisible(!queued);
  cancelButton_->SetVisible(queued);
  count_->SetVisible(queued);
}

void VQueueSprite::SetCount(int64_t count) { count_->SetValue(count); }
