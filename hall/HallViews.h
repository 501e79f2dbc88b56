#pragma once
// The views of the hall screen the controller places and feeds: the table grid, whose
// cells show a table's number and one person per seated player; the friend list, a list
// of coloured names each listed once; and the queue panel, which joins or leaves the
// automatic table queue and shows how many players wait. Positions are on the 1024 x 768
// base, in the parent's coordinates, and pass through the screen scale.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/PageListViewSprite.h"
#include "widgets/ControlSprite.h"
#include "widgets/StrListSprite.h"

class VGameBase;
class VStrMotiveFrame;

// The grid cell's table states.
inline constexpr uint8_t kRoomWaiting = 1;
inline constexpr uint8_t kRoomPlaying = 2;

class VRoomListCellValue : public VCellValue {
 public:
  void SetName(const std::string& text) { Name = text; }
  void SetState(uint8_t state) { State = state; }

  std::string Name;  // three-digit numbers from 001 upward; at most five characters show
  uint8_t State = kRoomWaiting;
  int32_t PlayerCount = 0;
  int32_t SecondCount = 0;  // kept with the value, not shown
};

class VRoomListCellSprite : public VCellSprite {
 public:
  static constexpr int32_t kDigits = 5;
  static constexpr int32_t kIcons = 4;
  using ClickEvent = std::function<void(VRoomListCellSprite* cell)>;

  // Raises when the lists lack a picture or clip the cell needs.
  explicit VRoomListCellSprite(VGameBase& game);

  void SetData(VCellValue* value) override;
  void SetOnClick(ClickEvent e) { onClick_ = std::move(e); }

  // The trimmed name's digits from a start and step by its length; a character that is
  // not a digit leaves its place empty.
  void ShowName(const std::string& name);
  // One person per player, seated as the count says (above four: four; below one: none),
  // the waiting or the playing picture by the state; the same pair again changes nothing.
  void ShowPlayers(int32_t count, uint8_t state);
  // The content moves down 2 pixels while the button is held.
  void SetPressedLook(bool pressed);

  VButtonSprite* Button() const { return button_; }
  AbstractSprite* DigitLayer() const { return digitLayer_; }
  AbstractSprite* IconLayer() const { return iconLayer_; }
  VBitmapSprite* Light() const { return light_; }
  VSpriteWithBitmapClip* Digit(int32_t i) const { return digits_.at(static_cast<size_t>(i)); }
  // The person icons shown now, in the order they were placed.
  const std::vector<VBitmapSprite*>& Icons() const { return icons_; }
  int32_t ShownCount() const { return shownCount_; }
  uint8_t ShownState() const { return shownState_; }

 private:
  VGameBase& game_;
  VButtonSprite* button_ = nullptr;
  VBitmapSprite* light_ = nullptr;
  AbstractSprite* digitLayer_ = nullptr;
  AbstractSprite* iconLayer_ = nullptr;
  std::array<VSpriteWithBitmapClip*, kDigits> digits_{};
  std::vector<VBitmapSprite*> icons_;
  int32_t shownCount_ = 0;
  uint8_t shownState_ = 0;
  ClickEvent onClick_;
};

class VRoomListSprite : public VPageListViewSprite {
 public:
  // The table name of the clicked cell; empty for a cell without a table.
  using RoomClickEvent = std::function<void(const std::string& roomName)>;

  explicit VRoomListSprite(VGameBase& game);
  // The cells forget the values before the document frees them.
  ~VRoomListSprite() override;

  VCellDocument& CellDocument() { return doc_; }
  void SetOnRoomClick(RoomClickEvent e) { onRoomClick_ = std::move(e); }
  VRoomListCellSprite* Cell(int32_t index) const;
  void CellClicked(VRoomListCellSprite* cell);

 private:
  std::unique_ptr<VCellSprite> MakeCell();

  VGameBase& game_;
  VCellDocument doc_;
  RoomClickEvent onRoomClick_;
};

// The friend list's colours.
inline constexpr TARGBColor32 kOnlineManagerColor = 0xF44FF4FF;
inline constexpr TARGBColor32 kOnlineColor = 0xFFDDA80C;
inline constexpr TARGBColor32 kOfflineManagerColor = 0xFF77746F;
inline constexpr TARGBColor32 kOfflineColor = 0xFF77746F;

// A name listed twice keeps its first place and colour.
class VFriendListSprite : public VColorStrListSprite {
 public:
  static std::unique_ptr<VFriendListSprite> Create(int32_t width, int32_t rows, int32_t rowHeight);

  void AddOnlineManager(const std::string& name) { AddColorString(name, kOnlineManagerColor); }
  void AddOnline(const std::string& name) { AddColorString(name, kOnlineColor); }
  void AddOfflineManager(const std::string& name) { AddColorString(name, kOfflineManagerColor); }
  void AddOffline(const std::string& name) { AddColorString(name, kOfflineColor); }

 protected:
  using VColorStrListSprite::VColorStrListSprite;
};

class VQueueSprite : public AbstractSprite {
 public:
  using QueueEvent = std::function<void(uint8_t join)>;

  // Raises when the lists lack a picture or clip the panel needs.
  explicit VQueueSprite(VGameBase& game);

  // Queued: the second background, the cancel button and the count; else the first
  // background and the queue button.
  void SetQueued(bool queued);
  void SetCount(int64_t count);
  void SetOnQueue(QueueEvent e) { onQueue_ = std::move(e); }

  VStrMotiveFrame* Background() const { return background_; }
  VButtonSprite* QueueButton() const { return queueButton_; }
  VButtonSprite* CancelButton() const { return cancelButton_; }
  VStrMotiveFrame* ButtonAnimation() const { return animation_; }
  VBmpNumberSprite* Count() const { return count_; }

 private:
  // Stops the strip unless stopped, takes the clip, plays it endlessly.
  static void playEndlessly(VStrMotiveFrame& strip, VBitmapClip* clip);
  void animate(const char* clip, int32_t x, int32_t y);

  VGameBase& game_;
  VStrMotiveFrame* background_ = nullptr;
  VButtonSprite* queueButton_ = nullptr;
  VButtonSprite* cancelButton_ = nullptr;
  VStrMotiveFrame* animation_ = nullptr;
  VBmpNumberSprite* count_ = nullptr;
  QueueEvent onQueue_;
};
