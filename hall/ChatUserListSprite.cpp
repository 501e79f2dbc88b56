/*
 * Provides the chat bar's pop-ups: the grouped user list, the channel list and the common phrases,
 * with the stretching box that backs the first and the last. In the user list, Rebuild flattens
 * the groups into one vector of rows and FillCells copies the part at the scroll position into a
 * fixed set of cells. Opening or closing a group runs both steps, while scrolling only refills the
 * cells. Picks leave through handlers; the user and channel lists then hide themselves, but the
 * phrase box leaves that to its owner.
 */
#include "hall/ChatUserListSprite.h"

#include <algorithm>

#include "foundation/IniFile.h"
#include "graphics/ScreenScale.h"
#include "hall/ChatState.h"
#include "model/ConsortiaLeagueData.h"
#include "model/InHallType_.h"
#include "platform/TextCodec.h"

namespace {

std::unique_ptr<VBitmapSprite> picture(AbstractSurface* surface) {
  auto sprite = std::make_unique<VBitmapSprite>(surface);
  sprite->SetEnabled(false);
  return sprite;
}

int32_t heightOf(AbstractSurface* s) { return s ? s->GetHeight() : 0; }

// Indexed by group kind, 0 to 5. Being static, the open or closed state is shared by all user
// lists and outlives each of them.
std::array<bool, 6>& groupExpanded() {
  static std::array<bool, 6> expanded{true, true, true, true, true, true};
  return expanded;
}

// Frame of "ChatGroupTitle" for a group kind; -1 for a kind without a title.
int32_t titleFrame(uint8_t kind) {
  // Frames do not follow the order of the kinds: kind 5 uses frame 2, while kind 3 uses frame 3.
  switch (kind) {
    case 0: return 0;
    case 2: return 1;
    case 5: return 2;
    case 3: return 3;
    default: return -1;
  }
}

// The phrase box has nine rows and nine stars to match, so a change in the number of phrases has
// to be made there too.
const std::array<const char*, 9> kPhrases = {
    "快点，快点。都快天亮了。",     "大清早的，鸡都还没叫，慌什么嘛！", "伙计，你这太水了啊，会不会打牌啊？",
    "你这牌技太牛啦",             "我这里顺风顺水，想不赢都不行。",   "这个牌我都不晓得怎么打了哦！",
    "你可真是太好了啊！",         "博一博，单车变摩托。",           "牌强才是硬道理！"};

}  // namespace

const std::array<const char*, 9>& CommonPhrases() { return kPhrases; }

// ---- VGrid3BackBox -----------------------------------------------------------------------

VGrid3BackBox::VGrid3BackBox(AbstractSurface* top, AbstractSurface* bottom, AbstractSurface* middle) {
  Top = AddChild(picture(top));
  Middle = AddChild(picture(middle));
  Middle->SetY(heightOf(top));
  Middle->SetStretch(true);
  BottomPicture = AddChild(picture(bottom));
  AbstractSprite::SetWidth(Top->GetWidth());
  // The box never gets lower than its three pictures at their natural heights; a missing picture
  // adds 0. LeftX and BottomY must be set before SetHeight, which places the box from them.
  MinHeight = heightOf(top) + heightOf(middle) + heightOf(bottom);
  MaxHeight = ScaleSize(600);
  BottomY = ScaleSize(600);
  LeftX = 0;
  SetHeight(MinHeight);
}

std::unique_ptr<VGrid3BackBox> VGrid3BackBox::CreateFromClip(VBitmapClip* clip) {
  // The clip holds top, middle, bottom, but the constructor takes top, bottom, middle, hence cells
  // 0, 2, 1. A missing cell becomes a null surface.
  const auto cell = [clip](int i) { return clip && i < clip->CellCount() ? clip->GetCellSurface(i) : nullptr; };
  return std::make_unique<VGrid3BackBox>(cell(0), cell(2), cell(1));
}

// Keeps the bottom edge fixed and grows upward. With end pictures 30 and 20 high and BottomY 600,
// a height of 200 puts the box at y 400, stretches the middle to 150 and sets the bottom picture
// at 180. The minimum is applied last, so it wins if it exceeds the maximum.
void VGrid3BackBox::SetHeight(int h) {
  h = std::max(std::min(h, MaxHeight), MinHeight);
  AbstractSprite::SetHeight(h);
  SetPos(LeftX, BottomY - h);
  Middle->SetHeight(h - Top->GetHeight() - BottomPicture->GetHeight());
  BottomPicture->SetY(h - BottomPicture->GetHeight());
}

// Only the anchor changes; setting the same height again makes SetHeight move the box to it.
void VGrid3BackBox::SetBottom(int32_t y) {
  BottomY = y;
  SetHeight(GetHeight());
}

void VGrid3BackBox::SetX(int32_t x) {
  LeftX = x;
  SetHeight(GetHeight());
}

// ---- VChatPopupSprite --------------------------------------------------------------------

VChatPopupSprite::VChatPopupSprite() {
  // Covers the screen from y 42 down to 42 + 726 = 768, so a click that lands on the pop-up
  // itself, beside its contents, closes it.
  SetPos(0, ScaleSize(42));
  SetWidth(ScaleSize(1024));
  AbstractSprite::SetHeight(ScaleSize(726));
  SetVisible(false);
}

void VChatPopupSprite::DoClick() {
  AbstractSprite::DoClick();
  SetVisible(false);
}

// ---- VChatUserListCellSprite -------------------------------------------------------------

VChatUserListCellSprite::VChatUserListCellSprite(VGameBase& game, int32_t scrollBarWidth)
    : CellWidth(ScaleSize(230)), ScrollBarWidth(scrollBarWidth) {
  SetWidth(CellWidth);
  SetHeight(ScaleSize(19));
  VBitmapClipList& clips = game.GetClips();
  auto button = std::make_unique<VButtonSprite>(clips.GetClip("BtnUserListChannel"), 0, 1);
  button->FitToClip();
  button->SetStretch(true);
  button->SetHitAlphaThreshold(0);
  button->SetVisible(false);
  button->SetOnClick([this](AbstractSprite*) {
    if (Row.Header && OnGroupToggle) OnGroupToggle(Row.Kind);
  });
  GroupButton = AddChild(std::move(button));
  auto title = std::make_unique<VSpriteWithBitmapClip>(clips.GetClip("ChatGroupTitle"), 0);
  title->FitToClip();
  title->SetEnabled(false);
  GroupTitle = GroupButton->AddChild(std::move(title));
  auto sign = std::make_unique<VSpriteWithBitmapClip>(clips.GetClip("BtnChannelState"), 0);
  sign->FitToClip();
  sign->SetEnabled(false);
  sign->SetPos(ScaleSize(4), ScaleSize(5));
  ExpandSign = GroupButton->AddChild(std::move(sign));

  struct TLabelPlace {
    int32_t X, Width;
    TARGBColor32 Colour;
  };
  // Labels 1 and 3 share one place in different colours, so a row that filled both would show the
  // texts on top of each other; Rebuild leaves the fourth text empty. The first width is not used:
  // that label takes the cell's width less 14.
  const TLabelPlace places[4] = {{14, 0, 0xFFCBF7B3}, {84, 100, 0xFF42DADC}, {156, 100, 0xFFC970FD}, {84, 100, 0xFFDAD432}};
  for (size_t i = 0; i < Labels.size(); ++i) {
    auto label = std::make_unique<VLabelSprite>();
    label->SetFontSize(11);
    label->SetFontColor(places[i].Colour);
    label->SetAlignment(0);
    label->SetEnabled(false);
    label->SetX(ScaleSize(places[i].X));
    label->SetWidth(i == 0 ? CellWidth - ScaleSize(14) : ScaleSize(places[i].Width));
    label->SetHeight(GetHeight());
    Labels[i] = AddChild(std::move(label));
  }
  layoutParts();
}

// The row gives up the scroll bar's width while the bar is shown: at scale 1 a bar 10 wide leaves
// 220 of 230, and 206 for the name. The other labels keep their places.
void VChatUserListCellSprite::layoutParts() {
  const int32_t width = CellWidth - (ScrollBarShown ? ScrollBarWidth : 0);
  SetWidth(width);
  GroupButton->SetWidth(width);
  GroupTitle->SetPos((width - GroupTitle->GetWidth()) / 2, ScaleSize(1));
  Labels[0]->SetWidth(std::max(0, width - ScaleSize(14)));
}

void VChatUserListCellSprite::SetScrollBarShown(bool shown) {
  if (shown == ScrollBarShown) return;
  ScrollBarShown = shown;
  layoutParts();
}

void VChatUserListCellSprite::Reset() {
  Row = TChatUserData{};
  for (VLabelSprite* label : Labels) label->SetCaption("");
  GroupButton->SetVisible(false);
  SetVisible(false);
}

// Expects a cell that Reset has just cleared: the group button is shown for a header but not
// hidden for a plain row, so a reused header cell would keep its button.
void VChatUserListCellSprite::SetData(const TChatUserData& row) {
  Row = row;
  Labels[0]->SetCaption(Row.Name);
  Labels[1]->SetCaption(Row.Text2);
  Labels[2]->SetCaption(Row.Text3);
  Labels[3]->SetCaption(Row.Text4);
  if (Row.Header) {
    const int32_t frame = titleFrame(Row.Kind);
    GroupTitle->SetVisible(frame >= 0);
    if (frame >= 0) GroupTitle->SetFrame(frame);
    ExpandSign->SetFrame(VChatUserListSprite::GroupExpanded(Row.Kind) ? 1 : 0);
    GroupButton->SetVisible(true);
  }
  SetVisible(true);
}

// Paint fills the row only while it is hovered, so entering and leaving both need a new paint id.
void VChatUserListCellSprite::DoMouseEnter() {
  AbstractSprite::DoMouseEnter();
  NewPaintId();
}

void VChatUserListCellSprite::DoMouseLeave() {
  AbstractSprite::DoMouseLeave();
  NewPaintId();
}

void VChatUserListCellSprite::Paint(AbstractSurface& surface) {
  if (GetHovered()) surface.GetCanvas().FillRect(GetAbsoluteRect(), HoverColor, false);
}

// ---- VChatUserListSprite -----------------------------------------------------------------

bool VChatUserListSprite::GroupExpanded(uint8_t kind) { return kind < groupExpanded().size() && groupExpanded()[kind]; }

// Kinds above 5 are ignored here and read as closed by GroupExpanded, so such a group could not be
// opened.
void VChatUserListSprite::SetGroupExpanded(uint8_t kind, bool expanded) {
  if (kind < groupExpanded().size()) groupExpanded()[kind] = expanded;
}

VChatUserListSprite::VChatUserListSprite(VGameBase& game) {
  VBitmapClipList& clips = game.GetClips();
  VBitmapClip* background = clips.GetClip("UserListBg");
  const auto cell = [background](int i) { return i < background->CellCount() ? background->GetCellSurface(i) : nullptr; };
  Backdrop = AddChild(std::make_unique<VGrid3BackBox>(cell(0), cell(2), cell(1)));
  Title = Backdrop->AddChild(picture(game.GetSurfaces().GetSurface("ChatUserTitle", 1, 1, true)));
  Title->FitToSurface();
  Title->SetPos((Backdrop->GetWidth() - Title->GetWidth()) / 2, ScaleSize(6));

  const int32_t barWidth = clips.GetClip("UserListScrollBarBg")->GetCellWidth();
  for (int i = 0; i < kCellCount; ++i) {
    auto c = std::make_unique<VChatUserListCellSprite>(game, barWidth);
    c->SetPos(ScaleSize(2), ScaleSize(23) + i * c->GetHeight());
    VChatUserListCellSprite* raw = c.get();
    c->SetOnClick([this, raw](AbstractSprite*) { PickCell(raw); });
    c->SetOnGroupToggle([this](uint8_t kind) { ToggleGroup(kind); });
    c->SetVisible(false);
    Cells[static_cast<size_t>(i)] = Backdrop->AddChild(std::move(c));
  }

  VBitmapClip* buttons = clips.GetClip("BtnUserListScrollBar");
  auto bar = VScrollBarSprite::Create(clips.GetClip("UserListScrollBarBg"), buttons, 0, 1, 2, 3, 1, 0, 0, 100);
  bar->SetWidth(buttons->GetCellWidth());
  bar->SetHeight(kCellCount * Cells[0]->GetHeight());
  bar->SetPos(ScaleSize(220), ScaleSize(24));
  bar->SetPageStep(kCellCount);
  bar->SetOnScroll([this](AbstractSprite*) { FillCells(); });
  bar->SetVisible(false);
  ScrollBar = Backdrop->AddChild(std::move(bar));
}

// A group in the filter gets its header row even when it is closed, empty or has no source, so the
// player can still toggle it. Headers carry no name, which is how PickCell tells them from people.
void VChatUserListSprite::Rebuild() {
  Rows.clear();
  if (Filter & kChatFilterGuild) {
    Rows.push_back({kChatGroupGuild, 1, {}, {}, {}, {}});
    if (GroupExpanded(kChatGroupGuild) && MemberSource) {
      for (int i = 0; i < MemberSource->Count(); ++i) {
        const TDataBase* member = MemberSource->GetItem(i);
        if (!member) continue;
        TChatUserData row{kChatGroupGuild, 0, member->Name, {}, {}, {}};
        if (const auto* league = dynamic_cast<const TConsortiaLeagueData*>(member)) {
          row.Text2 = league->TextA;
          row.Text3 = league->TextB;
        } else {
          row.Text2 = member->Text2;
        }
        Rows.push_back(std::move(row));
      }
    }
  }
  if (Filter & kChatFilterFriends) {
    Rows.push_back({kChatGroupFriends, 1, {}, {}, {}, {}});
    if (GroupExpanded(kChatGroupFriends) && Friends) {
      for (int32_t i = 0; i < Friends->FriendCount(); ++i) {
        TFriendInfo info;
        Friends->GetFriendInfo(i, info);
        // Offline friends and entries that are not friends are left out, so the group may show
        // fewer rows than FriendCount.
        if (info.IsFriend && info.Online) Rows.push_back({kChatGroupFriends, 0, info.Name, {}, {}, {}});
      }
    }
  }
  if (Filter & kChatFilterContacts) {
    Rows.push_back({kChatGroupContacts, 1, {}, {}, {}, {}});
    if (GroupExpanded(kChatGroupContacts) && Names) {
      for (const std::string& name : *Names)
        if (!TrimIni(name).empty()) Rows.push_back({kChatGroupContacts, 0, name, {}, {}, {}});
    }
  }
  const int rows = static_cast<int>(Rows.size());
  ScrollBar->SetVisible(rows > kCellCount);
  // The maximum is the last possible first row: 30 rows in 20 cells would give 10, and a position
  // of 15 would be pulled back to 10. An unchanged maximum leaves the scroll bar alone, so a
  // refresh keeps the player's place.
  const int32_t maximum = std::max(0, rows - kCellCount);
  if (maximum != ScrollBar->GetMax()) ScrollBar->SetRange(std::clamp(ScrollBar->GetPosition(), 0, maximum), 0, maximum);
}

void VChatUserListSprite::FillCells() {
  const int rows = static_cast<int>(Rows.size());
  const bool narrow = rows > kCellCount;
  for (VChatUserListCellSprite* cell : Cells) {
    // Every cell is cleared first, because those past the end of the rows get no new data and must
    // stay hidden.
    cell->Reset();
    cell->SetScrollBarShown(narrow);
  }
  const int shown = std::min(rows, kCellCount);
  const int first = std::clamp(ScrollBar->GetPosition(), 0, std::max(0, rows - kCellCount));
  for (int i = 0; i < shown; ++i) Cells[static_cast<size_t>(i)]->SetData(Rows[static_cast<size_t>(first + i)]);
  // Three rows at scale 1 ask for 26 + 3 * 19 = 83. The box applies its own limits and keeps its
  // bottom edge, so a longer list rises.
  Backdrop->SetHeight(ScaleSize(26) + shown * Cells[0]->GetHeight());
}

void VChatUserListSprite::Refresh() {
  Rebuild();
  FillCells();
}

void VChatUserListSprite::Show() {
  Refresh();
  BringToFront();
  SetVisible(true);
}

void VChatUserListSprite::ToggleGroup(uint8_t kind) {
  SetGroupExpanded(kind, !GroupExpanded(kind));
  Refresh();
}

void VChatUserListSprite::PickCell(VChatUserListCellSprite* cell) {
  const TChatUserData& row = cell->GetRow();
  if (row.Name.empty() || !OnPick) return;
  // The row is copied because the handler may refresh the list, which resets this cell. The list
  // is still used after the call, so the handler must not destroy it.
  const TChatUserData picked = row;
  OnPick(picked.Name, picked.Kind);
  SetVisible(false);
}

// ---- Channels ----------------------------------------------------------------------------

VChannelButtonSprite::VChannelButtonSprite(VBitmapClip* clip, int32_t firstFrame, int32_t frameStep, uint8_t channel)
    : VButtonSprite(clip, firstFrame, frameStep), Channel(channel) {}

// Frames alternate between the two looks within each state: with step 2, state 1 gives frame 2, or
// 3 for channel 2. Any other channel, 3 and 5 included, looks like channel 0.
int VChannelButtonSprite::GetFrameIndex() { return GetState() * GetFrameStep() + (Channel == 2 ? 1 : 0); }

void VChannelButtonSprite::SetChannel(uint8_t channel) {
  if (channel == Channel) return;
  Channel = channel;
  Changed();
}

VChannelListSprite::VChannelListSprite(VGameBase& game, int32_t x, int32_t bottomY)
    : X(ScaleSize(x)), BottomY(ScaleSize(bottomY)) {
  VBitmapClip* clip = game.GetClips().GetClip("BtnChannel");
  const uint8_t codes[2] = {0, 2};
  for (size_t i = 0; i < Buttons.size(); ++i) {
    auto button = std::make_unique<VChannelButtonSprite>(clip, codes[i] == 2 ? 1 : 0, 2, codes[i]);
    button->FitToClip();
    VChannelButtonSprite* raw = button.get();
    button->SetOnClick([this, raw](AbstractSprite*) {
      const uint8_t channel = raw->GetChannel();
      if (PickEvent handler = OnPick) handler(channel);
      SetVisible(false);
    });
    Buttons[i] = AddChild(std::move(button));
  }
  // LayOut spaces the buttons by this height, so it must be known first. Until another mask is
  // set, only channel 0 can be picked.
  ButtonHeight = Buttons[0]->GetHeight();
  LayOut(ChatSharedState().Channel);
  SetEnabledChannels(1);
}

// Puts the current channel at BottomY and the other one button height above it. For channel 2, d
// is 1: button 0 gets (0 + 2 - 1) % 2 = 1 and moves up, button 1 gets 0. Adding 2 keeps the left
// side of % from going negative.
void VChannelListSprite::LayOut(uint8_t channel) {
  Current = channel;
  const int d = channel == 2 ? 1 : 0;
  for (int i = 0; i < 2; ++i) Buttons[static_cast<size_t>(i)]->SetPos(X, BottomY - ((i + 2 - d) % 2) * ButtonHeight);
}

void VChannelListSprite::SetEnabledChannels(uint8_t mask) {
  EnabledMask = mask;
  for (VChannelButtonSprite* button : Buttons) {
    const uint8_t code = button->GetChannel();
    button->SetEnabled(code <= 7 && ((mask >> code) & 1) != 0);
  }
}

// ---- Common phrases ----------------------------------------------------------------------

std::unique_ptr<VCommonPhraseListSprite> VCommonPhraseListSprite::Create(int32_t cellWidth, int32_t rowHeight,
                                                                         int32_t rows) {
  std::unique_ptr<VCommonPhraseListSprite> list(new VCommonPhraseListSprite(cellWidth, rowHeight));
  list->Init(rows);
  list->SetOnSelect([raw = list.get()](VStrListSprite*, int index) { raw->Pick(index); });
  return list;
}

// An index outside the list is ignored. The text is copied first, so it stays valid if the handler
// changes the list.
void VCommonPhraseListSprite::Pick(int index) {
  if (index < 0 || index >= Count() || !OnPick) return;
  const std::string text = GetString(index);
  OnPick(text);
}

VCommonPhraseSprite::VCommonPhraseSprite(VGameBase& game) {
  Backdrop = AddChild(VGrid3BackBox::CreateFromClip(game.GetClips().GetClip("CommonPhraseBg")));
  Backdrop->SetHeight(ScaleSize(178));
  AbstractSurface* star = game.GetSurfaces().GetSurface("CommonPhraseStar", 1, 1, true);
  for (int i = 0; i < 9; ++i) {
    VBitmapSprite* s = Backdrop->AddChild(picture(star));
    // Stars follow the list's 16-unit rows, 3 units below each row's top: the list starts at 28
    // and the first star at 31. Row height and star spacing must change together.
    s->SetPos(ScaleSize(8), ScaleSize(31 + i * 16));
  }
  auto list = VCommonPhraseListSprite::Create(ScaleSize(168), ScaleSize(16), 9);
  list->SetPos(ScaleSize(20), ScaleSize(28));
  list->SetFontSize(10);
  list->SetHeight(144);
  list->SetHoverColor(0xFF5A51C0);
  list->SetUniqueItems(true);
  list->SetSelectedColor(list->GetHoverColor());
  for (size_t i = 0; i < kPhrases.size(); ++i)
    list->AddColorString(Gbk(kPhrases[i]), i % 2 == 0 ? 0xFFF1B1AF : 0xFF95EBAA);
  List = Backdrop->AddChild(std::move(list));
  SetBoxPos(198, 514);
}

// Here y is the top edge, but the box is anchored at its bottom, so its height is added: 514 + 178
// = 692 at scale 1. The height must therefore be set before this call.
void VCommonPhraseSprite::SetBoxPos(int32_t x, int32_t y) {
  Backdrop->SetX(ScaleSize(x));
  Backdrop->SetBottom(ScaleSize(y) + Backdrop->GetHeight());
}
