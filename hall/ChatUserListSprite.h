#pragma once
// The chat bar's pop-ups: the user list (guild members, online friends and recent contacts
// in collapsible groups), the channel list and the common phrases, and the vertical
// three-slice box two of them stand on. Each pop-up covers the screen below the window tool
// bar; a click on its free area closes it.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "protocol/ServerRecords.h"
#include "sprites/GameBase.h"
#include "widgets/ControlSprite.h"
#include "widgets/ScrollBarSprite.h"
#include "widgets/StrListSprite.h"

class TDataBaseList;
class TFriendList;

// A box of three pictures stacked upwards from its bottom edge: the top and bottom at
// their natural heights, the middle stretched between them. Its height stays within
// [the three natural heights added, 600 on the base].
class VGrid3BackBox : public AbstractSprite {
 public:
  // The pictures are borrowed.
  VGrid3BackBox(AbstractSurface* top, AbstractSurface* bottom, AbstractSurface* middle);
  // Cells 0 (top), 1 (middle) and 2 (bottom) of the clip.
  static std::unique_ptr<VGrid3BackBox> CreateFromClip(VBitmapClip* clip);

  // Clamped; the box moves so that its bottom stays where it is.
  void SetHeight(int h) override;
  void SetBottom(int32_t y);
  void SetX(int32_t x);

  int32_t GetMinHeight() const { return MinHeight; }
  int32_t GetMaxHeight() const { return MaxHeight; }
  int32_t GetBottom() const { return BottomY; }
  VBitmapSprite* GetTopPicture() const { return Top; }
  VBitmapSprite* GetMiddle() const { return Middle; }
  VBitmapSprite* GetBottomPicture() const { return BottomPicture; }

 private:
  VBitmapSprite* Top = nullptr;  // children of the box
  VBitmapSprite* Middle = nullptr;
  VBitmapSprite* BottomPicture = nullptr;
  int32_t LeftX = 0;
  int32_t BottomY = 0;
  int32_t MinHeight = 0;
  int32_t MaxHeight = 0;
};

// The base of the three pop-ups: transparent, 1024 x 726 on the base at y 42, hidden; a
// click that reaches it (not one of its parts) closes it.
class VChatPopupSprite : public AbstractSprite {
 public:
  VChatPopupSprite();
  void DoClick() override;
};

// Group kinds of the user list, and the filter bits that show them.
inline constexpr uint8_t kChatGroupContacts = 0;
inline constexpr uint8_t kChatGroupGuild = 2;
inline constexpr uint8_t kChatGroupFriends = 5;
inline constexpr uint8_t kChatFilterContacts = 0x01;
inline constexpr uint8_t kChatFilterGuild = 0x04;
inline constexpr uint8_t kChatFilterFriends = 0x20;

struct TChatUserData {
  uint8_t Kind = 0;    // the group: 0 contacts, 2 guild, 5 friends
  uint8_t Header = 0;  // 1 for a group's header row
  std::string Name;    // empty in a header
  std::string Text2;   // guild rows: the member record's two further texts
  std::string Text3;
  std::string Text4;
};
using TChatUserDataList = std::vector<TChatUserData>;

class VChatUserListCellSprite : public AbstractSprite {
 public:
  using ToggleEvent = std::function<void(uint8_t kind)>;

  VChatUserListCellSprite(VGameBase& game, int32_t scrollBarWidth);

  // Copies the row and shows it: the labels, or for a header the group button with its
  // title and expand sign.
  void SetData(const TChatUserData& row);
  // Row and labels emptied, group button and cell hidden.
  void Reset();
  // Narrower by the scroll bar's width while the bar shows.
  void SetScrollBarShown(bool shown);
  void SetOnGroupToggle(ToggleEvent e) { OnGroupToggle = std::move(e); }

  const TChatUserData& GetRow() const { return Row; }
  VLabelSprite* GetLabel(int i) const { return Labels.at(static_cast<size_t>(i)); }
  VButtonSprite* GetGroupButton() const { return GroupButton; }
  VSpriteWithBitmapClip* GetGroupTitle() const { return GroupTitle; }
  VSpriteWithBitmapClip* GetExpandSign() const { return ExpandSign; }

  void DoMouseEnter() override;
  void DoMouseLeave() override;
  void Paint(AbstractSurface& surface) override;

 private:
  void layoutParts();

  int32_t CellWidth;
  int32_t ScrollBarWidth;
  TARGBColor32 HoverColor = 0xFF08144D;
  VButtonSprite* GroupButton = nullptr;  // children of the cell
  VSpriteWithBitmapClip* GroupTitle = nullptr;
  VSpriteWithBitmapClip* ExpandSign = nullptr;
  std::array<VLabelSprite*, 4> Labels{};
  TChatUserData Row;
  ToggleEvent OnGroupToggle;
  bool ScrollBarShown = false;
};

class VChatUserListSprite : public VChatPopupSprite {
 public:
  using PickEvent = std::function<void(const std::string& name, uint8_t kind)>;
  static constexpr int kCellCount = 16;

  // Whether group kind (0-5) is expanded: one flag per kind for every list of the run.
  static bool GroupExpanded(uint8_t kind);
  static void SetGroupExpanded(uint8_t kind, bool expanded);

  explicit VChatUserListSprite(VGameBase& game);

  void SetFilter(uint8_t mask) { Filter = mask; }
  // Borrowed; each may be null, and must outlive the list or be set to null first.
  void SetMemberSource(const TDataBaseList* list) { MemberSource = list; }
  void SetFriendList(const TFriendList* list) { Friends = list; }
  void SetNameList(const TStringArray* list) { Names = list; }
  void SetOnPick(PickEvent e) { OnPick = std::move(e); }

  void Rebuild();
  void Refresh();
  void Show();
  void ToggleGroup(uint8_t kind);
  virtual void PickCell(VChatUserListCellSprite* cell);
  virtual void FillCells();

  uint8_t GetFilter() const { return Filter; }
  const TChatUserDataList& GetRows() const { return Rows; }
  VGrid3BackBox* GetBackdrop() const { return Backdrop; }
  VChatUserListCellSprite* GetCell(int i) const { return Cells.at(static_cast<size_t>(i)); }
  VScrollBarSprite* GetScrollBar() const { return ScrollBar; }

 private:
  VGrid3BackBox* Backdrop = nullptr;  // children of the list
  VBitmapSprite* Title = nullptr;
  std::array<VChatUserListCellSprite*, kCellCount> Cells{};
  VScrollBarSprite* ScrollBar = nullptr;
  uint8_t Filter = 33;
  const TDataBaseList* MemberSource = nullptr;
  const TFriendList* Friends = nullptr;
  const TStringArray* Names = nullptr;
  TChatUserDataList Rows;
  PickEvent OnPick;
};

// A button that stands for one chat channel.
class VChannelButtonSprite : public VButtonSprite {
 public:
  VChannelButtonSprite(VBitmapClip* clip, int32_t firstFrame, int32_t frameStep, uint8_t channel);
  uint8_t GetChannel() const { return Channel; }
  // The guild look (first frame 1) for channel 2, the normal look for any other.
  void SetChannel(uint8_t channel);
  int GetFrameIndex() override;

 private:
  uint8_t Channel;
};

class VChannelListSprite : public VChatPopupSprite {
 public:
  using PickEvent = std::function<void(uint8_t channel)>;

  VChannelListSprite(VGameBase& game, int32_t x, int32_t bottomY);

  // The button of the channel's kind at the bottom, the other above it.
  void LayOut(uint8_t channel);
  // Bit n: channel n takes input.
  void SetEnabledChannels(uint8_t mask);
  void SetOnPick(PickEvent e) { OnPick = std::move(e); }

  uint8_t GetCurrent() const { return Current; }
  uint8_t GetEnabledMask() const { return EnabledMask; }
  VChannelButtonSprite* GetButton(int i) const { return Buttons.at(static_cast<size_t>(i)); }

 private:
  std::array<VChannelButtonSprite*, 2> Buttons{};  // children of the list
  int32_t X;
  int32_t BottomY;
  int32_t ButtonHeight = 0;
  uint8_t Current = 0;
  uint8_t EnabledMask = 1;
  PickEvent OnPick;
};

class VCommonPhraseListSprite : public VColorStrListSprite {
 public:
  using PickEvent = std::function<void(const std::string& text)>;
  static std::unique_ptr<VCommonPhraseListSprite> Create(int32_t cellWidth, int32_t rowHeight, int32_t rows);
  void SetOnPick(PickEvent e) { OnPick = std::move(e); }
  void Pick(int index);

 private:
  using VColorStrListSprite::VColorStrListSprite;
  PickEvent OnPick;
};

class VCommonPhraseSprite : public VChatPopupSprite {
 public:
  explicit VCommonPhraseSprite(VGameBase& game);
  // The box's top-left corner on the base, in the pop-up's coordinates.
  void SetBoxPos(int32_t x, int32_t y);
  VGrid3BackBox* GetBackdrop() const { return Backdrop; }
  VCommonPhraseListSprite* GetList() const { return List; }

 private:
  VGrid3BackBox* Backdrop = nullptr;  // children of the pop-up
  VCommonPhraseListSprite* List = nullptr;
};

// The nine phrases (UTF-8), in their order.
const std::array<const char*, 9>& CommonPhrases();
