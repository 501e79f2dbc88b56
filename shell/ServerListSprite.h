#pragma once
// The sprites of the server list: the paged server cells with their values, each cell's
// title with its players bar, the minimum-bet badge, the animated buttons of the left
// column, the store hint bubble and the page buttons. Positions are on the 1024 x 768
// base, in the parent's coordinates, and pass through the screen scale.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "protocol/ServerRecords.h"
#include "shell/PageListViewSprite.h"
#include "widgets/ControlSprite.h"

class VGamePicRes;
class VMemoSprite;
class VStrMotiveFrame;

class VServerListCellValue : public VCellValue {
 public:
  int32_t BaseBet = 0;
  int32_t Online = 0;
  int32_t Capacity = 0;
  std::string ServerName;
  int32_t BetMultiple = 0;
  bool IsHighestBet = false;
  bool IsLowestBet = false;
  bool RecentlyLeft = false;
};

// The default colour of a server's name, and the one of the servers with the lowest bet.
inline constexpr TARGBColor32 kServerNameColor = 0xFFFDC378;
inline constexpr TARGBColor32 kLowestBetNameColor = 0xFF00FF00;

class VServerTitleSprite : public AbstractSprite {
 public:
  explicit VServerTitleSprite(VGamePicRes& res);
  void SetTitleColor(TARGBColor32 colour);
  // The bar stays within 0..capacity; a capacity of 0 or less shows an empty bar.
  void SetPeople(int32_t online, int32_t capacity);
  void SetServerName(const std::string& name);

  VBlareLabelSprite* Name() const { return name_; }
  VProgressBarSprite* Bar() const { return bar_; }

 private:
  VBlareLabelSprite* name_;
  VProgressBarSprite* bar_;
};

class VMinBetMultipleSprite : public AbstractSprite {
 public:
  explicit VMinBetMultipleSprite(VGamePicRes& res);
  void SetValue(int32_t value);
  VBmpNumberSprite* Digits() const { return digits_; }

 private:
  VBmpNumberSprite* digits_;
};

// A button drawn by an endless strip: clip family + 1 normal, + 2 hovered, + 3 pressed.
class VFlashButton : public AbstractSprite {
 public:
  VFlashButton(VGamePicRes& res, int32_t frameTime, std::string family);
  void SetAnimationPos(int32_t x, int32_t y);
  int32_t State() const { return state_; }
  VStrMotiveFrame* Strip() const { return strip_; }
  const std::string& Family() const { return family_; }

  void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void DoMouseEnter() override;
  void DoMouseLeave() override;
  void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  void setState(int32_t state);

  VGamePicRes& res_;
  std::string family_;
  int32_t frameTime_;
  int32_t state_ = 0;
  VStrMotiveFrame* strip_;
};

class VStoreHintSprite : public AbstractSprite {
 public:
  using CloseEvent = std::function<void()>;
  explicit VStoreHintSprite(VGamePicRes& res);
  // Outside text: shown as it is, it can open no markup.
  void SetText(std::string_view text);
  void SetForced(uint8_t forced);
  uint8_t Forced() const { return forced_; }
  void SetOnClose(CloseEvent e) { onClose_ = std::move(e); }
  VMemoSprite* Memo() const { return memo_; }
  VButtonSprite* Button() const { return button_; }

 private:
  VMemoSprite* memo_;
  VButtonSprite* button_;
  uint8_t forced_ = 0;
  CloseEvent onClose_;
};

// The page buttons: plain buttons under their own name.
class VSoundButtonSprite : public VButtonSprite {
 public:
  using VButtonSprite::VButtonSprite;
};

class VServerListCellSprite : public VCellSprite {
 public:
  using ClickEvent = std::function<void(const std::string& serverName)>;

  VServerListCellSprite(VGamePicRes& res, int32_t number);
  void SetData(VCellValue* value) override;
  void SetOnClick(ClickEvent e) { onClick_ = std::move(e); }

  void HoverIn();
  void HoverOut();

  int32_t Number() const { return number_; }
  VButtonSprite* Back() const { return back_; }
  VBitmapSprite* Shade() const { return shade_; }
  VBitmapSprite* Link() const { return link_; }
  VServerTitleSprite* Title() const { return title_; }
  VBmpNumberSprite* BetDigits() const { return betDigits_; }
  VMinBetMultipleSprite* Badge() const { return badge_; }
  VStrMotiveFrame* TitleAnimation() const { return titleAnimation_; }
  VStrMotiveFrame* HoverAnimation() const { return hoverAnimation_; }

  // The back button's and the shade's places of cell n, on the base.
  static TPoint BackPlace(int32_t n);
  static TPoint ShadePlace(int32_t n);

 private:
  VGamePicRes& res_;
  int32_t number_;
  VStrMotiveFrame* titleAnimation_;
  VServerTitleSprite* title_;
  VBitmapSprite* link_;
  VButtonSprite* back_;
  VBitmapSprite* shade_;
  VBmpNumberSprite* betDigits_;
  VMinBetMultipleSprite* badge_;
  VStrMotiveFrame* hoverAnimation_ = nullptr;
  ClickEvent onClick_;
};

class VServerListBaseSprite : public VPageListViewSprite {
 public:
  using CellClickEvent = std::function<void(const std::string& serverName)>;

  explicit VServerListBaseSprite(VGamePicRes& res);
  ~VServerListBaseSprite() override;

  // Moves the recently left server to the first cell of its page, in servers itself, then
  // lists every server. An empty list empties the cells.
  void Fill(TServerArray& servers);
  void SetOnCellClick(CellClickEvent e) { onCellClick_ = std::move(e); }
  static bool IsRecentlyLeft(const std::string& serverName);
  // Now minus the stored leave time in whole seconds; 0 when the time cannot be read.
  static int64_t SecondsSinceLeave();

 protected:
  virtual std::unique_ptr<VCellSprite> CreateCell(int32_t number);
  virtual std::unique_ptr<VServerListCellValue> CreateValue() { return std::make_unique<VServerListCellValue>(); }
  void cellClicked(const std::string& name) {
    if (onCellClick_) onCellClick_(name);
  }
  VGamePicRes& res_;

 private:
  VCellDocument doc_;
  CellClickEvent onCellClick_;
};

class VServerListSprite : public VServerListBaseSprite {
 public:
  using VServerListBaseSprite::VServerListBaseSprite;

 protected:
  std::unique_ptr<VCellSprite> CreateCell(int32_t number) override;
};
