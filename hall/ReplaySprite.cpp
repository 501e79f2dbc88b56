/*
 * Shows recorded games in a panel of five rows and plays, keeps or deletes them through the replay
 * server's reader. Reload collects the headers into Entries, ShowPage copies those at the scroll
 * position into the rows, and each row reports back to the list through callbacks. A keep or
 * delete leads to another Reload, so rows are refilled from the reader rather than edited in
 * place. Clearing a row drops its callbacks, which is why ShowPage puts the data in before it sets
 * them.
 */
#include "hall/ReplaySprite.h"

#include <algorithm>

#include "graphics/ScreenScale.h"
#include "model/ReplayServer.h"

namespace {

// Takes unscaled layout numbers; a value that has already been through ScaleSize would be scaled
// twice.
void place(AbstractSprite* sprite, int32_t x, int32_t y) { sprite->SetPos(ScaleSize(x), ScaleSize(y)); }

VBitmapSprite* addPicture(VGameBase& game, const std::string& name, AbstractSprite* parent) {
  auto sprite = std::make_unique<VBitmapSprite>(game.GetSurfaces().GetSurface(name, 1, 1, true));
  sprite->FitToSurface();
  return parent->AddChild(std::move(sprite));
}

VBmpNumberSprite* addNumber(VBitmapClip* clip, bool showPlus, AbstractSprite* parent) {
  auto number = std::make_unique<VBmpNumberSprite>(clip, 0);
  number->SetWidth(0);
  number->SetHeight(clip->GetCellHeight());
  number->SetEnabled(false);
  number->SetAlign(2);
  number->SetDigitSpacing(ScaleSize(10));
  number->SetShowPlus(showPlus);
  return parent->AddChild(std::move(number));
}

// Width, height and advance are unscaled. The advance replaces the clip's cell width as the
// distance between cells: a time has 8 cells at 7, 56 of its 72, and a date 10 cells at 6, 60 of
// its 64.
VReplayDateTimeSprite* addDateTime(VBitmapClip* clip, int32_t width, int32_t height, int32_t advance,
                                   AbstractSprite* parent) {
  auto sprite = std::make_unique<VReplayDateTimeSprite>(clip);
  sprite->SetWidth(ScaleSize(width));
  sprite->SetHeight(ScaleSize(height));
  sprite->SetDigitAdvance(ScaleSize(advance));
  sprite->SetEnabled(false);
  return parent->AddChild(std::move(sprite));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int32_t digitsAt(std::string_view text, size_t from, size_t count) {
  int32_t value = 0;
  for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// The reader of the replay server, or null without one.
TReplayReadFileEx* replayReader() {
  TReplayServer* server = ReplayServer();
  return server ? &server->Player() : nullptr;
}

constexpr int32_t kSeparatorCell = 10;
const TARGBColor32 kNameColour = 0xFF83FFA3;  // (131,255,163), opaque

}  // namespace

// ---- VReplayDateTimeSprite ---------------------------------------------------------------

VReplayDateTimeSprite::VReplayDateTimeSprite(VBitmapClip* clip)
    : VBaseSpriteWithBitmapClip(clip), DigitAdvance(clip ? clip->GetCellWidth() : 0) {}

void VReplayDateTimeSprite::SetDigitAdvance(int32_t advance) {
  if (advance == DigitAdvance) return;
  DigitAdvance = advance;
  NewPaintId();
}

void VReplayDateTimeSprite::SetText(std::string_view text) {
  // Parsed into a local first, so a text that fails halfway leaves the old numbers whole. The
  // length alone decides between time and date.
  std::array<int32_t, 3> numbers{};
  bool date = false;
  if (text.size() == 8) {
    for (size_t i : {0, 1, 3, 4, 6, 7})
      if (!isDigit(text[i])) return;
    numbers = {digitsAt(text, 0, 2), digitsAt(text, 3, 2), digitsAt(text, 6, 2)};
  } else if (text.size() == 10) {
    for (size_t i = 0; i < text.size(); ++i)
      if (i != 4 && i != 7 && !isDigit(text[i])) return;
    numbers = {digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2)};
    date = true;
  } else {
    return;
  }
  // The mode counts too: 12:05:09 and 0012-05-09 give the same three numbers but different cells.
  if (numbers == Numbers && date == DateMode) return;
  Numbers = numbers;
  DateMode = date;
  NewPaintId();
}

void VReplayDateTimeSprite::Clear() {
  // -1 marks a missing number. SetText cannot produce it, and Cells returns nothing while one is
  // there.
  if (Numbers == std::array<int32_t, 3>{-1, -1, -1}) return;
  Numbers = {-1, -1, -1};
  NewPaintId();
}

std::vector<int32_t> VReplayDateTimeSprite::Cells() const {
  std::vector<int32_t> cells;
  if (std::any_of(Numbers.begin(), Numbers.end(), [](int32_t n) { return n < 0; })) return cells;
  // Writes value with leading zeros to count places. For 2024-05-17 the divisor of the year runs
  // 1000, 100, 10, 1, and the cells come out as 2 0 2 4, 10, 0 5, 10, 1 7.
  auto digits = [&](int32_t value, int count) {
    int32_t divisor = 1;
    for (int i = 1; i < count; ++i) divisor *= 10;
    for (; divisor > 0; divisor /= 10) cells.push_back(value / divisor % 10);
  };
  digits(Numbers[0], DateMode ? 4 : 2);
  cells.push_back(kSeparatorCell);
  digits(Numbers[1], 2);
  cells.push_back(kSeparatorCell);
  digits(Numbers[2], 2);
  return cells;
}

void VReplayDateTimeSprite::Paint(AbstractSurface& surface) {
  AbstractSprite::Paint(surface);
  VBitmapClip* clip = GetClip();
  if (clip == nullptr) return;
  const std::vector<int32_t> cells = Cells();
  if (cells.empty()) return;
  const TRect r = GetAbsoluteRect();
  // Half the room left in each step: an advance of 7 with cells 5 wide moves them 1 to the right.
  // Cells wider than the advance get a shift to the left instead.
  const int32_t centring = (DigitAdvance - clip->GetCellWidth()) / 2;
  for (size_t k = 0; k < cells.size(); ++k)
    clip->DrawCell(surface, cells[k], r.Left + static_cast<int32_t>(k) * DigitAdvance + centring, r.Top, 255);
}

// ---- VReplayCellBGSprite ---------------------------------------------------------------

void VReplayCellBGSprite::Paint(AbstractSurface& surface) {
  // Hover is read at paint time, so the row's enter and leave handlers have to ask for a repaint.
  // The size checks keep an empty picture out of the stretch.
  if (GetHovered() && Picture != nullptr && Picture->GetWidth() > 0 && Picture->GetHeight() > 0)
    surface.GetCanvas().StretchDrawSurface(*Picture, {0, 0, Picture->GetWidth(), Picture->GetHeight()},
                                           GetAbsoluteRect(), 255);
  AbstractSprite::Paint(surface);
}

// ---- VReplayCellSprite -----------------------------------------------------------------

bool IsValidReplayBlock(const TReplayRecordHeader& b) {
  // Only presence is checked. A valid header may still hold a date or time that SetText refuses,
  // and that field then stays blank.
  return !b.GameCode.empty() && !b.ClientVersion.empty() && !b.IdPart1.empty() && !b.IdPart2.empty() &&
         !b.IdPart3.empty() && !b.RecorderName.empty() && !b.IdPart5.empty();
}

VReplayCellSprite::VReplayCellSprite(VGameBase& game) {
  VBitmapClipList& clips = game.GetClips();
  SetWidth(ScaleSize(440));
  SetHeight(ScaleSize(32));
  Background = AddChild(
      std::make_unique<VReplayCellBGSprite>(game.GetSurfaces().GetSurface("ReplayMoveBmp", 1, 1, true)));
  Background->SetWidth(GetWidth());
  Background->SetHeight(GetHeight());
  // Hover redraws the ground, and shows the button that fits the entry.
  Background->SetOnMouseEnter([this](AbstractSprite*) {
    Background->NewPaintId();
    showButtons();
  });
  Background->SetOnMouseLeave([this](AbstractSprite*) {
    Background->NewPaintId();
    hideButtons();
  });
  Background->SetOnClick([this](AbstractSprite*) { PlayClicked(); });

  KeptDot = addPicture(game, "ReplayPoint", Background);
  place(KeptDot, 11, 11);
  KeptDot->SetEnabled(false);

  VBitmapClip* operate = clips.GetClip("BtnReplayOperate");
  KeepButton = Background->AddChild(std::make_unique<VButtonSprite>(operate, 1, 2));
  DeleteButton = Background->AddChild(std::make_unique<VButtonSprite>(operate, 0, 2));
  // Both buttons stand at the same place, and showButtons shows one of them at most. They have
  // hover handlers of their own so that the button stays up if moving onto it counts as leaving
  // the ground.
  for (VButtonSprite* button : {KeepButton, DeleteButton}) {
    button->FitToClip();
    place(button, 9, 8);
    button->SetHitAlphaThreshold(0);
    button->SetOnMouseEnter([this](AbstractSprite*) { showButtons(); });
    button->SetOnMouseLeave([this](AbstractSprite*) { hideButtons(); });
  }
  KeepButton->SetOnClick([this](AbstractSprite*) { KeepClicked(); });
  DeleteButton->SetOnClick([this](AbstractSprite*) { DeleteClicked(); });

  auto label = std::make_unique<VLabelSprite>();
  label->SetWidth(ScaleSize(108));
  label->SetHeight(ScaleSize(20));
  label->SetFontSize(10);
  label->SetFontColor(kNameColour);
  label->SetAlpha(uint8_t{255});
  label->SetAlignment(0);
  label->SetEnabled(false);
  NameLabel = Background->AddChild(std::move(label));
  place(NameLabel, 36, 6);

  DeclarerSign = addPicture(game, "ReplayZhuang", Background);
  place(DeclarerSign, 130, 3);
  DeclarerSign->SetEnabled(false);

  VBitmapClip* levelClip = clips.GetClip("ReplayJiNumber");
  LevelNumbers[0] = addNumber(levelClip, true, Background);
  place(LevelNumbers[0], 184, 10);
  LevelNumbers[1] = addNumber(levelClip, true, Background);
  place(LevelNumbers[1], 230, 10);
  WinNumber = addNumber(clips.GetClip("ReplayWinNumber"), true, Background);
  place(WinNumber, 310, 10);
  LoseNumber = addNumber(clips.GetClip("ReplayLoseNumber"), false, Background);
  place(LoseNumber, 310, 10);

  Time = addDateTime(clips.GetClip("ReplayTimeNumber"), 72, 10, 7, Background);
  place(Time, 379, 5);
  Date = addDateTime(clips.GetClip("ReplayDateNumber"), 64, 9, 6, Background);
  place(Date, 377, 18);
  // Clear touches all the children made above, so it has to come after the last of them.
  Clear();
}

void VReplayCellSprite::Clear() {
  OnChanged = nullptr;
  OnPlay = nullptr;
  Block = TReplayRecordHeader{};
  Valid = false;
  // A disabled ground keeps an empty row from reacting to the mouse.
  Background->SetEnabled(false);
  KeptDot->SetVisible(false);
  KeepButton->SetVisible(false);
  DeleteButton->SetVisible(false);
  NameLabel->SetCaption("");
  DeclarerSign->SetVisible(false);
  for (VBmpNumberSprite* number : {LevelNumbers[0], LevelNumbers[1], WinNumber, LoseNumber}) number->SetVisible(false);
  Date->Clear();
  Time->Clear();
}

void VReplayCellSprite::SetData(const TReplayRecordHeader& block) {
  // Clear resets Block before the argument is read below, so the argument must not be this cell's
  // own Block. Callbacks set earlier are gone after this call.
  Clear();
  Block = block;
  Valid = IsValidReplayBlock(Block);
  if (!Valid) return;
  Background->SetEnabled(true);
  KeptDot->SetVisible(Block.Kept);
  NameLabel->SetCaption(Block.RecorderName);
  DeclarerSign->SetVisible(Block.WonBidding);
  LevelNumbers[0]->SetValue(Block.Multiple);
  LevelNumbers[1]->SetValue(Block.LevelChange);
  LevelNumbers[0]->SetVisible(true);
  LevelNumbers[1]->SetVisible(true);
  WinNumber->SetValue(Block.MoneyChange);
  LoseNumber->SetValue(Block.MoneyChange);
  // Exactly one of the two is shown, as they share one place: 300 goes to the win number, 0 and
  // -300 to the lose number.
  WinNumber->SetVisible(Block.MoneyChange > 0);
  LoseNumber->SetVisible(Block.MoneyChange <= 0);
  // A kept row has the time at 5 above the date at 18. Otherwise the date is hidden and the time
  // moves down to 10, near the middle of the 32-high row.
  Time->SetY(ScaleSize(Block.Kept ? 5 : 10));
  Time->SetText(Block.IdPart2);
  Date->SetText(Block.IdPart1);
  Date->SetVisible(Block.Kept);
}

// The dot lies where the buttons appear, so it gives way to them. An entry not yet kept offers
// keep, a kept one delete.
void VReplayCellSprite::showButtons() {
  KeptDot->SetVisible(false);
  KeepButton->SetVisible(false);
  DeleteButton->SetVisible(false);
  if (!Valid) return;
  KeepButton->SetVisible(!Block.Kept);
  DeleteButton->SetVisible(Block.Kept);
}

void VReplayCellSprite::hideButtons() {
  KeepButton->SetVisible(false);
  DeleteButton->SetVisible(false);
  KeptDot->SetVisible(Valid && Block.Kept);
}

// The changed callback reloads the list, which clears this cell and its callbacks: it runs
// from a copy, as the handler's last act.
void VReplayCellSprite::KeepClicked() {
  TReplayReadFileEx* reader = replayReader();
  if (!Valid || reader == nullptr) return;
  reader->KeepGame(Block);
  if (TEvent changed = OnChanged) changed();
}

void VReplayCellSprite::DeleteClicked() {
  TReplayReadFileEx* reader = replayReader();
  if (!Valid || reader == nullptr) return;
  reader->DeleteGame(Block);
  if (TEvent changed = OnChanged) changed();
}

void VReplayCellSprite::PlayClicked() {
  TReplayServer* server = ReplayServer();
  if (!Valid || server == nullptr) return;
  TReplayReadFileEx& reader = server->Player();
  if (reader.State() != TReplayState::Stopped) return;
  server->HandOverLiveState();
  // A copy, so the header being loaded stays intact even if this row is cleared in the meantime.
  const TReplayRecordHeader block = Block;
  reader.LoadGame(block);
  if (!reader.CanPlay()) return;
  // Reached only once the game can play. The handler may clear this row: it runs from a copy, and
  // reader belongs to the server, so the Play that follows does not depend on the row.
  if (TEvent play = OnPlay) play();
  reader.Play();
}

// ---- VReplayListSprite -----------------------------------------------------------------

VReplayListSprite::VReplayListSprite(VGameBase& game) {
  VBitmapClipList& clips = game.GetClips();
  SetWidth(ScaleSize(1024));
  SetHeight(ScaleSize(665));
  SetY(ScaleSize(42));
  SetOnClick([this](AbstractSprite*) { Hide(); });

  Background = addPicture(game, "ReplayListBG", this);
  place(Background, 545, 460);
  Caption = addPicture(game, "ReplaySign", Background);
  place(Caption, 176, 10);
  Caption->SetEnabled(false);
  VBitmapClip* headerClip = clips.GetClip("ReplayHeader");
  const int32_t headerX[] = {48, 170, 218, 300, 394};
  for (size_t k = 0; k < Headers.size(); ++k) {
    Headers[k] = Background->AddChild(std::make_unique<VSpriteWithBitmapClip>(headerClip, static_cast<int32_t>(k)));
    Headers[k]->FitToClip();
    place(Headers[k], headerX[k], 38);
    Headers[k]->SetEnabled(false);
  }
  CloseButton = Background->AddChild(std::make_unique<VButtonSprite>(clips.GetClip("ReplayBtnClose"), 0, 1));
  CloseButton->FitToClip();
  place(CloseButton, 442, 6);
  CloseButton->SetOnClick([this](AbstractSprite*) { Hide(); });
  const int32_t stripeY[] = {89, 153};
  for (size_t k = 0; k < Stripes.size(); ++k) {
    Stripes[k] = addPicture(game, "ReplaySpace", Background);
    place(Stripes[k], 5, stripeY[k]);
    Stripes[k]->SetEnabled(false);
  }
  // Rows start at 57, 89, 121, 153 and 185, so the stripes at 89 and 153 fall on the second and
  // the fourth.
  for (size_t j = 0; j < Cells.size(); ++j) {
    Cells[j] = Background->AddChild(std::make_unique<VReplayCellSprite>(game));
    place(Cells[j], 6, 57 + 32 * static_cast<int32_t>(j));
  }

  VBitmapClip* track = clips.GetClip("ReplayScrollBG");
  std::unique_ptr<VScrollBarSprite> bar =
      VScrollBarSprite::Create(track, clips.GetClip("ReplayScrollButton"), 0, 1, 2, 3, 1, 0, 0, 100);
  bar->SetWidth(track->GetCellWidth());
  bar->SetHeight(ScaleSize(182));
  ScrollBar = Background->AddChild(std::move(bar));
  place(ScrollBar, 450, 38);
  ScrollBar->SetPageStep(kReplayListRows);
  ScrollBar->SetOnScroll([this](AbstractSprite*) { ShowPage(); });
}

void VReplayListSprite::Reload() {
  Entries.clear();
  TReplayReadFileEx* reader = replayReader();
  // An empty owner is blank too, since all_of holds for no characters. The cast matters for GBK
  // names: where char is signed, a byte of 0x80 or more is negative and would pass as blank.
  const bool blank = std::all_of(Owner.begin(), Owner.end(), [](char c) { return static_cast<uint8_t>(c) <= ' '; });
  if (!blank && reader != nullptr) {
    reader->SetCheckHeader(true);
    reader->Refresh();
    // Two passes, each from the last index down. With entries 0 to 3, of which 0 and 2 are kept,
    // the list becomes 3, 1, 2, 0. An entry the reader fails to give is left out.
    for (const bool kept : {false, true}) {
      for (int i = reader->Count() - 1; i >= 0; --i) {
        TReplayDataEntry entry;
        if (reader->GetEntry(i, entry) && entry.Header.Kept == kept) Entries.push_back(entry.Header);
      }
    }
  }
  ShowPage();
}

void VReplayListSprite::ShowPage() {
  const int64_t n = static_cast<int64_t>(Entries.size());
  const auto maximum = static_cast<int32_t>(std::max<int64_t>(0, n - kReplayListRows));
  // With 7 entries the maximum is 2, and position 2 shows entries 2 to 6. The position returns to
  // 0 only when the maximum changes, so a reload with the same number of entries keeps the place.
  if (maximum != ScrollBar->GetMax()) {
    ScrollBar->SetMax(maximum);
    ScrollBar->SetPosition(0);
  }
  for (VReplayCellSprite* cell : Cells) cell->Clear();
  const int64_t first = ScrollBar->GetPosition();
  for (int64_t j = 0; j < kReplayListRows && first + j < n; ++j) {
    if (first + j < 0) continue;
    VReplayCellSprite* cell = Cells[static_cast<size_t>(j)];
    cell->SetData(Entries[static_cast<size_t>(first + j)]);
    cell->SetOnChanged([this] { Reload(); });
    cell->SetOnPlay([this] { firePlay(); });
  }
}

void VReplayListSprite::firePlay() {
  // Rows call this instead of holding the handler, so one set after the rows were filled is still
  // used.
  if (TEvent play = OnPlay) play();
}
