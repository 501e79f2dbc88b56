#include "widgets/HintSprite.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "foundation/IniFile.h"
#include "graphics/ScreenScale.h"
#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"
#include "sprites/graphicFactoryInter.h"

namespace {

// Byte offset of the first character c at or after from, or npos.
size_t findChar(std::string_view s, size_t from, char c) {
  for (size_t i = from; i < s.size(); i += GbkCharLength(s, i)) {
    if (s[i] == c) return i;
  }
  return std::string_view::npos;
}

const char kHintClip[] = "HintBC";

VBitmapClip* hintClip(VGameBase& gameBase) {
  try {
    return gameBase.GetClips().GetClip(kHintClip);
  } catch (const std::out_of_range&) {
    DebugOutput(std::string("hint: no clip ") + kHintClip + "; the bubble has no box");
    return nullptr;
  }
}

// The smallest line of a bubble: 13 pixels on the base scale.
int32_t minimumLineHeight() {
  const int32_t scaled = ScaleSize(13) + 1;
  return scaled > 13 ? scaled : 13;
}

// The width of line 0 as the memo lays it out.
int32_t firstLineWidth(const VDocument& document) {
  const VLine* line = document.LineAt(0);
  if (!line) return 0;
  int32_t width = 0;
  for (const auto& run : line->Sections) width = std::max(width, run->X + run->Width);
  return width;
}

}  // namespace

// ---- TMemoTextCount ------------------------------------------------------------------------

void TMemoTextCount::Split(const std::string& text, TMemoTextArray& pieces) {
  pieces.clear();
  const std::string_view s = TrimIni(text);
  size_t pos = 0;
  while (pos < s.size()) {
    const size_t open = findChar(s, pos, '{');
    const size_t close = findChar(s, pos, '}');
    if (open == std::string_view::npos || close == std::string_view::npos || open > close) {
      pieces.push_back({std::string(s.substr(pos)), false});
      return;
    }
    if (open > pos) pieces.push_back({std::string(s.substr(pos, open - pos)), false});
    pieces.push_back({std::string(s.substr(open, close - open + 1)), true});
    pos = close + 1;
  }
}

void TMemoTextCount::Strip(const std::string& text, std::string& plain) {
  TMemoTextArray pieces;
  Split(text, pieces);
  plain.clear();
  for (const TMemoText& piece : pieces) {
    if (!piece.IsTag) plain += piece.Text;
  }
}

// ---- VHintSprite ---------------------------------------------------------------------------

VHintSprite::VHintSprite(VGameBase& gameBase, int32_t maxWidth, int32_t initialHeight, bool above,
                         int32_t /*unused*/)
    : GameBase(gameBase), MaxWidth(maxWidth), InitialHeight(initialHeight), Above(above) {
  Box = AddChild(std::make_unique<VGrid9BackBoxBitmapSprite>(hintClip(gameBase), 0));
  Memo = Box->AddChild(std::make_unique<VMemoSprite>(0, 0));
  Memo->GetDocument().SetLineSpacing(3);
  ShowText("");
}

VHintSprite::~VHintSprite() = default;

void VHintSprite::ShowText(const std::string& markup) {
  Memo->Clear();
  Memo->SetWidth(MaxWidth);
  Memo->SetHeight(InitialHeight);
  LayoutText(markup);
}

void VHintSprite::Clear() { Memo->Clear(); }

void VHintSprite::SetLineHeight(int32_t value) {
  if (value >= 12) LineHeight = value;
}

void VHintSprite::LayoutText(const std::string& markup) {
  Memo->AddLines(markup, "\r");
  Memo->SetWidth(MaxWidth);

  // Laid out against the box's picture, the one the bubble is painted with.
  VBitmapClip* clip = Box->GetClip();
  std::unique_ptr<AbstractSurface> scratch;
  AbstractSurface* measureOn = clip ? clip->GetSurface() : nullptr;
  if (!measureOn) {
    scratch = GraphicFactory().CreateSurface();
    measureOn = scratch.get();
  }
  const int32_t lines = Memo->MeasureLines(*measureOn);
  Memo->SetHeight(Memo->GetTextHeight());

  if (lines < 2) {
    // One line shrinks to its text. Measured glyph by glyph a text can come out narrower
    // than the memo's cells give it, and the memo would then wrap it: never below that.
    std::string plain;
    TMemoTextCount::Strip(markup, plain);
    const int32_t textWidth = VMemoSprite::MeasureText(Memo->GetTextAttribute().GetFont(), plain).cx;
    Memo->SetWidth(std::max(textWidth, firstLineWidth(Memo->GetDocument())));
  }

  Box->SetWidth(Memo->GetWidth() + 2 * Padding);
  Box->SetHeight(std::max(Memo->GetHeight(), minimumLineHeight()) + 2 * Padding);
  Memo->SetPos((Box->GetWidth() - Memo->GetWidth()) / 2, (Box->GetHeight() - Memo->GetHeight()) / 2);
  if (Above) Box->SetPos(-Box->GetWidth() / 2, -Box->GetHeight() - Padding);
  SetWidth(Box->GetWidth());
  SetHeight(Box->GetHeight());
}

// ---- VButtonHintSprite ---------------------------------------------------------------------

VButtonHintSprite::VButtonHintSprite(VGameBase& gameBase, VBitmapClip* clip, int32_t firstFrame,
                                     int32_t frameStep)
    : VButtonSprite(clip, firstFrame, frameStep), GameBase(gameBase) {
  auto hint = std::make_unique<VHintSprite>(gameBase, 239, 59, true, 0);
  hint->SetVisible(false);
  hint->SetEnabled(false);
  hint->SetX(clip && clip->CellCount() > 0 ? clip->GetCellWidth() / 2 : 0);
  Hint = AddChild(std::move(hint));
}

void VButtonHintSprite::DoMouseEnter() {
  VButtonSprite::DoMouseEnter();
  // Above: the bubble's bottom sits Padding above the button. Below: its top 6 - Padding
  // below the button's bottom.
  Hint->SetY(HintAbove ? 0 : GetHeight() + Hint->GetBoxHeight() + 6);
  Hint->SetVisible(true);
}

void VButtonHintSprite::DoMouseLeave() {
  VButtonSprite::DoMouseLeave();
  Hint->SetVisible(false);
}

void VButtonHintSprite::DoClick() {
  if (HideHintOnClick) Hint->SetVisible(false);
  VButtonSprite::DoClick();
}
