/*
 * Moves a text through a label by rewriting the caption once per elapsed step. Index alone picks
 * the part shown: a growing prefix up to Window, then a slice sliding along the text, then a
 * shrinking tail, after which it wraps to 0.
 */
#include "widgets/RollShowSprite.h"

#include <algorithm>

#include "platform/TextCodec.h"
#include "widgets/ControlSprite.h"

namespace {

constexpr uint8_t kAlignLeft = 0;
constexpr uint8_t kAlignRight = 1;

}  // namespace

VRollShowSprite::VRollShowSprite(int32_t window, const std::string& text, int32_t stepMs)
    : Text(GbkToUtf16(text)), Window(std::max(window, 0)), StepMs(stepMs) {}

bool VRollShowSprite::Step(AbstractSprite* sprite, int ms) {
  auto* label = dynamic_cast<VLabelSprite*>(sprite);
  if (!label) return false;
  const int64_t length = static_cast<int64_t>(Text.size());
  if (length <= Window) {
    label->SetAlignment(kAlignLeft);
    label->SetCaption(Utf16ToGbk(Text));
    return false;
  }
  Acc += ms;
  if (Acc < StepMs) return false;
  // The surplus is dropped, so one call moves at most one character: 250 ms at a step of 100 is
  // one move.
  Acc = 0;
  // With 6 characters and a window of 4, Index 10 shows nothing and 11 wraps to 0, which is empty
  // too.
  if (Index > length + Window) {
    Index = 0;
    label->SetAlignment(kAlignRight);
  }
  if (Index <= Window) {
    label->SetCaption(Utf16ToGbk(std::u16string_view(Text).substr(0, static_cast<size_t>(Index))));
  } else {
    if (Index > length) label->SetAlignment(kAlignLeft);
    // Window characters from the (Index - Window + 1)-th on, fewer near the end.
    const size_t start = static_cast<size_t>(std::min<int64_t>(Index - Window, length));
    label->SetCaption(
        Utf16ToGbk(std::u16string_view(Text).substr(start, static_cast<size_t>(Window))));
  }
  ++Index;
  return false;
}
