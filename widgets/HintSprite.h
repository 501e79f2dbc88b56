#pragma once
// Hint bubbles and the markup helper that measures their plain text.

#include <cstdint>
#include <string>
#include <vector>

#include "sprites/GameBase.h"
#include "widgets/ControlSprite.h"
#include "widgets/Grid9BackBox.h"
#include "widgets/MemoSprite.h"

// One piece of memo markup: plain text, or a tag from "{" to "}" inclusive.
struct TMemoText {
  std::string Text;
  bool IsTag = false;
  bool operator==(const TMemoText&) const = default;
};
using TMemoTextArray = std::vector<TMemoText>;

class TMemoTextCount {
 public:
  TMemoTextCount() = delete;

  // The trimmed text cut into plain pieces and tags; text after an unmatched or reversed
  // brace is one plain piece. Braces are found per character, never as the second byte of
  // a double-byte one.
  static void Split(const std::string& text, TMemoTextArray& pieces);
  // The plain pieces joined: what a one-line hint shows.
  static void Strip(const std::string& text, std::string& plain);
};

// A bubble of the nine-grid clip "HintBC" around a memo, sized to its text: a one-line
// hint shrinks to the text, longer ones keep MaxWidth.
class VHintSprite : public AbstractSprite {
 public:
  // The clip "HintBC" comes from the game base's lists (borrowed). With above the bubble
  // floats centred above the hint's origin. The last value is not used.
  VHintSprite(VGameBase& gameBase, int32_t maxWidth, int32_t initialHeight, bool above,
              int32_t unused);
  ~VHintSprite() override;

  // Clears the memo and lays the markup text out; CR separates paragraphs.
  void ShowText(const std::string& markup);
  // Adds the markup's paragraphs to what the memo holds and sizes the bubble again.
  virtual void LayoutText(const std::string& markup);
  void Clear();
  // Used by the next layout.
  void SetPadding(int32_t pixels) { Padding = pixels; }
  // Kept from 12 on; the memo's layout does not use it, so it changes nothing visible.
  void SetLineHeight(int32_t value);
  int32_t GetLineHeight() const { return LineHeight; }
  int32_t GetBoxHeight() const { return Box->GetHeight(); }

  VGameBase& GetGameBase() const { return GameBase; }
  VGrid9BackBoxBitmapSprite* GetBox() const { return Box; }
  VMemoSprite* GetMemo() const { return Memo; }
  int32_t GetMaxWidth() const { return MaxWidth; }
  int32_t GetPadding() const { return Padding; }
  bool GetAbove() const { return Above; }

 private:
  VGameBase& GameBase;
  VGrid9BackBoxBitmapSprite* Box = nullptr;  // child of the hint
  VMemoSprite* Memo = nullptr;               // child of the box
  int32_t MaxWidth;
  int32_t InitialHeight;
  bool Above;
  int32_t Padding = 3;
  int32_t LineHeight = 0;
};

// A button that shows a hint bubble while the mouse is over it, above it or below it.
class VButtonHintSprite : public VButtonSprite {
 public:
  VButtonHintSprite(VGameBase& gameBase, VBitmapClip* clip, int32_t firstFrame, int32_t frameStep);

  void SetHintText(const std::string& markup) { Hint->ShowText(markup); }
  void SetHintAbove(bool above) { HintAbove = above; }
  void SetHideHintOnClick(bool hide) { HideHintOnClick = hide; }
  VHintSprite* GetHint() const { return Hint; }
  VGameBase& GetGameBase() const { return GameBase; }

  void DoMouseEnter() override;
  void DoMouseLeave() override;
  void DoClick() override;

 private:
  VGameBase& GameBase;
  VHintSprite* Hint = nullptr;  // child of the button
  bool HideHintOnClick = false;
  bool HintAbove = true;
};
