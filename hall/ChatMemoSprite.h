#pragma once
// The chat history above the chat bar: a nine-grid box holding the memo of chat lines, a
// clear button and one scroll bar for each of its two heights, between which it slides. It
// grows upwards from its bottom edge and always keeps the newest line in view.
//
// Every text of a chat line (sender, receiver, words) comes from other players: it reaches
// the markup only through the memo's literal path, so no line can open a link, change a
// colour or name another player. Only the client's own texts carry markup.

#include <cstdint>
#include <functional>
#include <string>

#include "sprites/GameBase.h"
#include "widgets/Grid9BackBox.h"
#include "widgets/MemoSprite.h"
#include "widgets/ScrollBarSprite.h"

class VLayerAlphaAnimation;

// The markup of one chat line: the kind's text style and tag, the header with the names as
// links ("A 说：", "A 对 B 说：", "A 自言自语：", nothing without names), then the words. A
// name equal to a non-empty selfName shows in the own name's style.
std::string ChatLineMarkup(const std::string& from, const std::string& to, const std::string& text, uint8_t kind,
                           const std::string& selfName);
// The kind's text style and tag before the client's own markup.
std::string ChatOwnLineMarkup(const std::string& markup, uint8_t kind);

class VChatMemoSprite : public VGrid9BackBoxBitmapSprite {
 public:
  using ValueEvent = std::function<void(AbstractSprite* sender, int32_t value)>;
  using NameEvent = std::function<void(const std::string& name)>;

  // The expanded state the next memo starts in (false at program start).
  static bool SavedExpanded();
  static void SetSavedExpanded(bool expanded);

  VChatMemoSprite(VGameBase& game, int32_t slideTime);
  ~VChatMemoSprite() override;

  // Directed is not used by the format. Never throws: the caller stores the line in its
  // history right after.
  void AddChatLine(const std::string& from, const std::string& to, const std::string& text, uint8_t kind,
                   bool directed);
  // A line of the client's own markup (never outside text) in the kind's style.
  void AddOwnLine(const std::string& markup, uint8_t kind);
  void Clear();
  void Expand();
  void Collapse();
  // Keeps the current height, the bottom edge at y.
  void SetBottom(int32_t y);
  void SetOnSlideEnd(ValueEvent e) { OnSlideEnd = std::move(e); }
  void SetOnClear(ValueEvent e) { OnClear = std::move(e); }
  void SetSelfName(const std::string& name) { SelfName = name; }
  // A click on a player's name in the history.
  void SetOnPlayerNameClick(NameEvent e) { OnNameClick = std::move(e); }

  // The view scrolled to the newest line (no arrow), or by the bar part that moved.
  void Layout(AbstractSprite* arrow);
  void ShowState();

  int32_t GetBottom() const { return Bottom; }
  bool GetExpanded() const { return Expanded; }
  bool GetSliding() const { return !SlidingStopped; }
  int32_t GetCollapsedHeight() const { return CollapsedHeight; }
  int32_t GetExpandedHeight() const { return ExpandedHeight; }
  const std::string& GetSelfName() const { return SelfName; }
  VMemoSprite* GetText() const { return Text; }
  VScrollBarSprite* GetCollapsedBar() const { return CollapsedBar; }
  VScrollBarSprite* GetExpandedBar() const { return ExpandedBar; }
  VScrollBarSprite* CurrentBar() const { return Expanded ? ExpandedBar : CollapsedBar; }
  VButtonSprite* GetUpButton() const { return UpButton; }
  VButtonSprite* GetDownButton() const { return DownButton; }
  VButtonSprite* GetClearButton() const { return ClearButton; }
  VLayerAlphaAnimation* GetFade() const { return Fade; }

  void Update(int ms) override;

 private:
  void startSlide(bool expand);
  void applyHeight(int32_t height);
  int32_t arrowStep() const;

  int32_t Bottom = 0;
  bool Expanded = false;
  int32_t CollapsedHeight = 108;
  int32_t ExpandedHeight = 108;
  int32_t SlideTime = 0;
  int32_t SlideElapsed = 0;
  bool SlidingStopped = true;
  VButtonSprite* UpButton = nullptr;  // children of the box
  VButtonSprite* DownButton = nullptr;
  VMemoSprite* Text = nullptr;
  VScrollBarSprite* CollapsedBar = nullptr;
  VScrollBarSprite* ExpandedBar = nullptr;
  VButtonSprite* ClearButton = nullptr;
  ValueEvent OnClear;
  VLayerAlphaAnimation* Fade = nullptr;  // owned by the box
  ValueEvent OnSlideEnd;
  std::string SelfName;
  NameEvent OnNameClick;
};
