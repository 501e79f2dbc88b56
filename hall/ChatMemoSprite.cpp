/*
 * Builds the markup of chat lines and runs the sliding box that shows them. A new line is turned
 * into markup, added to the memo and followed by Layout, which sets the current scroll bar first
 * and derives the memo's top line from it. Expand and Collapse only start a slide; Update moves
 * the height frame by frame, and ShowState brings text, bars and buttons back at the end. The
 * expanded flag lives outside the object, so the next memo opens in the state the last one was put
 * in.
 */
#include "hall/ChatMemoSprite.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/ScreenScale.h"
#include "hall/ChatState.h"
#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"
#include "platform/WebAddress.h"
#include "sprites/Animations.h"

namespace {

// A kind's look: the style of its words, of its names, and the tag before the header.
struct TChatKindStyle {
  // After C++ escaping the memo receives {\\style=\c$FFFFFF}. This style is left open to the end
  // of the line, whereas a name's style is closed right after the name.
  const char* Text;
  const char* Name;  // empty: names are plain links in the words' style
  const char* Tag;   // UTF-8
};

// Colours in the memo's blue-green-red order.
const TChatKindStyle kKindStyles[] = {
    {"{\\\\style=\\c$FFFFFF}", "{\\\\style=\\b\\c$FFFFFF}", ""},         // 0 and any unknown kind
    {"{\\\\style=\\c$0000FF}", "", ""},                                 // 1
    {"{\\\\style=\\c$FFF444}", "{\\\\style=\\b\\c$FFF444}", "[公会] "},  // 2 guild
    {"{\\\\style=\\c$FED3F3}", "{\\\\style=\\b\\c$FED3F3}", "[队伍] "},  // 3 team
    {"{\\\\style=\\c$9E0CFE}", "{\\\\style=\\b\\c$9E0CFE}", "[粉丝] "},  // 4 fans
    {"{\\\\style=\\c$00FF00}", "{\\\\style=\\b\\c$00FF00}", "[好友] "},  // 5 friends
};
// Blue 00, green FF and red FF make yellow. It takes the place of the kind's name style.
constexpr const char* kSelfNameStyle = "{\\\\style=\\b\\c$00FFFF}";

// The kind is the index into the table, so the order of the entries matters. Kind 6 or above falls
// back to entry 0.
const TChatKindStyle& styleOf(uint8_t kind) { return kind < std::size(kKindStyles) ? kKindStyles[kind] : kKindStyles[0]; }

// The name as a link carrying exactly that name; its style closes after it, so the words
// after it keep the kind's style.
std::string nameLink(const std::string& name, const TChatKindStyle& style, const std::string& selfName) {
  // An empty selfName matches nobody, not even an empty name. The own style also applies in kind
  // 1, whose other names have no style of their own.
  const std::string nameStyle = !selfName.empty() && name == selfName ? kSelfNameStyle : style.Name;
  if (nameStyle.empty()) return MemoPlayerName(name);
  return nameStyle + MemoPlayerName(name) + std::string(kMemoCloseTag);
}

// Unscaled height of one row of a page; the row counts below set how much text each state shows.
constexpr int32_t kPageRow = 17;
constexpr int32_t kCollapsedRows = 5;
constexpr int32_t kExpandedRows = 31;

// One flag shared by all memos: the constructor reads it and startSlide writes it.
bool& savedExpanded() {
  static bool expanded = false;
  return expanded;
}

VButtonSprite* addButton(VGameBase& game, AbstractSprite& parent, const char* clip, int32_t x, int32_t y) {
  auto button = std::make_unique<VButtonSprite>(game.GetClips().GetClip(clip), 0, 1);
  button->FitToClip();
  button->SetHitAlphaThreshold(0);
  button->SetPos(ScaleSize(x), ScaleSize(y));
  return parent.AddChild(std::move(button));
}

}  // namespace

std::string ChatLineMarkup(const std::string& from, const std::string& to, const std::string& text, uint8_t kind,
                           const std::string& selfName) {
  // Only the literals written here go through Gbk. Names and words are joined as they come, so
  // they must already be in that encoding.
  const TChatKindStyle& style = styleOf(kind);
  std::string header;
  // This case has to come first, since the next test alone would also accept a line without any
  // names and give it a header.
  if (from.empty() && to.empty()) {
  } else if (to.empty()) {
    header = nameLink(from, style, selfName) + Gbk(" 说：");
  } else if (from != to) {
    header = nameLink(from, style, selfName) + Gbk(" 对 ") + nameLink(to, style, selfName) + Gbk(" 说：");
  } else {
    header = nameLink(from, style, selfName) + Gbk(" 自言自语：");
  }
  return style.Text + Gbk(style.Tag) + header + MemoLiteral(text);
}

// The markup is passed on unescaped, so its tags take effect.
std::string ChatOwnLineMarkup(const std::string& markup, uint8_t kind) {
  const TChatKindStyle& style = styleOf(kind);
  return style.Text + Gbk(style.Tag) + markup;
}

bool VChatMemoSprite::SavedExpanded() { return savedExpanded(); }
void VChatMemoSprite::SetSavedExpanded(bool expanded) { savedExpanded() = expanded; }

// The order of construction matters: the memo must exist before the bars, whose arrow step is
// measured from its font, and ShowState needs everything.
VChatMemoSprite::VChatMemoSprite(VGameBase& game, int32_t slideTime)
    : VGrid9BackBoxBitmapSprite(game.GetClips().GetClip("ChatBg"), 0),
      Expanded(savedExpanded()),
      SlideTime(slideTime) {
  SetX(ScaleSize(2));
  SetWidth(ScaleSize(495));

  auto text = std::make_unique<VMemoSprite>(0, 0);
  text->SetPos(ScaleSize(9), ScaleSize(16));
  text->SetWidth(ScaleSize(448));
  // Links come only from the client's own texts; even so only a web address is opened.
  text->OnAnchorClick = [](VMemoSprite*, const std::string&, const std::string& target) { OpenWebAddress(target); };
  // The handler is read when the click happens, so it may be set after construction.
  text->SetOnPlayerNameClick([this](VMemoSprite*, const std::string& name) {
    if (OnNameClick) OnNameClick(name);
  });
  // Runs Layout again once the memo has been laid out. Layout returns early as long as no bar
  // exists.
  text->SetOnFirstLayout([this] { Layout(nullptr); });
  Text = AddChild(std::move(text));

  CollapsedHeight = ScaleSize(108);
  applyHeight(CollapsedHeight);

  UpButton = addButton(game, *this, "BtnChatUp", 0, 1);
  UpButton->SetOnClick([this](AbstractSprite*) { Expand(); });
  DownButton = addButton(game, *this, "BtnChatDown", 0, 1);
  DownButton->SetOnClick([this](AbstractSprite*) { Collapse(); });
  ClearButton = addButton(game, *this, "BtnChatClear", 456, 2);
  ClearButton->SetOnClick([this](AbstractSprite*) { Clear(); });

  VBitmapClip* buttons = game.GetClips().GetClip("BtnChatScrollBar");
  // The row is scaled first and then multiplied, so a page is a whole number of scaled rows.
  const int32_t collapsedPage = ScaleSize(kPageRow) * kCollapsedRows;
  const int32_t expandedPage = ScaleSize(kPageRow) * kExpandedRows;
  const auto makeBar = [&](const char* track, int32_t page) {
    auto bar = VScrollBarSprite::Create(game.GetClips().GetClip(track), buttons, 0, 1, 2, 3, 1, 0, 0, 100);
    bar->SetWidth(buttons->GetCellWidth());
    bar->SetHeight(ScaleSize(105));
    bar->SetPos(ScaleSize(470), ScaleSize(1));
    bar->SetArrowStep(arrowStep());
    bar->SetPageStep(page);
    bar->SetOnScroll([this](AbstractSprite* sender) { Layout(sender); });
    return AddChild(std::move(bar));
  };
  CollapsedBar = makeBar("ChatScrollBarBg1", collapsedPage);
  ExpandedBar = makeBar("ChatScrollBarBg2", expandedPage);
  // At a scale of 1 the pages are 85 and 527, so the box grows by 442, from 108 to 550. The
  // expanded bar grows by the same amount, from 105 to 547.
  ExpandedHeight = expandedPage - collapsedPage + CollapsedHeight;
  ExpandedBar->SetHeight(CollapsedBar->GetHeight() + expandedPage - collapsedPage);

  auto fade = std::make_unique<VLayerAlphaAnimation>(200, 2000, 800, 1.0, 0.4, true);
  // The plain pointer is taken before ownership moves to the box.
  Fade = fade.get();
  AddAnimation(std::move(fade));
  ShowState();
}

// Fade can still be read here because the base class, which owns it, is destroyed after this body.
VChatMemoSprite::~VChatMemoSprite() {
  // Whichever of the bar and the memo goes first, the next memo starts faded as this one was.
  ChatSharedState().MemoFadeState = static_cast<uint8_t>(Fade->GetState());
}

// The height of one text line including its spacing.
int32_t VChatMemoSprite::arrowStep() const {
  return VMemoSprite::MeasureText(Text->GetTextAttribute().GetFont(), "A").cy + Text->GetDocument().GetLineSpacing();
}

void VChatMemoSprite::AddChatLine(const std::string& from, const std::string& to, const std::string& text,
                                  uint8_t kind, bool /*directed*/) {
  try {
    Text->AddText(ChatLineMarkup(from, to, text, kind, SelfName));
    Layout(nullptr);
  } catch (const std::exception& e) {
    // Nothing of a chat line may stop the caller from keeping it in its history.
    DebugOutput(std::string("VChatMemoSprite.AddChatLine: ") + e.what());
  }
}

void VChatMemoSprite::AddOwnLine(const std::string& markup, uint8_t kind) {
  try {
    Text->AddText(ChatOwnLineMarkup(markup, kind));
    Layout(nullptr);
  } catch (const std::exception& e) {
    DebugOutput(std::string("VChatMemoSprite.AddOwnLine: ") + e.what());
  }
}

void VChatMemoSprite::Clear() {
  Text->Clear();
  Layout(nullptr);
  if (OnClear) OnClear(this, 0);
}

void VChatMemoSprite::Layout(AbstractSprite* arrow) {
  VScrollBarSprite* bar = CurrentBar();
  if (!bar) return;
  const int32_t textHeight = Text->GetTextHeight();
  const int32_t maximum = std::max(0, textHeight);
  if (bar->GetMax() != maximum) bar->SetMax(maximum);
  VDocument& document = Text->GetDocument();
  const int32_t step = bar->GetArrowStep();
  if (arrow) {
    // The correction by one more step is made only when the top line holds an icon.
    if (document.LineHasIcon(Text->GetTopLine()))
      bar->SetPosition(bar->GetPosition() + bar->ButtonDirection(arrow) * step);
  } else {
    bar->SetMax(maximum);
    const int32_t page = bar->GetPageStep();
    // With a text of 300, a page of 85 and a step of 18 the position is 233, one step past the
    // exact 215; an icon in the top line adds another 18. A text shorter than the page gives a
    // negative value.
    int32_t position = textHeight < page ? maximum - page : step + textHeight - page;
    if (textHeight >= page && document.LineHasIcon(Text->GetTopLine())) position += step;
    bar->SetPosition(position);
  }
  Text->SetTopLine(Text->LineAtOffset(bar->GetPosition(), false));
}

void VChatMemoSprite::applyHeight(int32_t height) {
  SetHeight(height);
  // The top edge moves and the bottom stays: with Bottom at 600, a height of 108 gives y = 492 and
  // a height of 550 gives y = 50.
  SetY(Bottom - height);
}

void VChatMemoSprite::SetBottom(int32_t y) {
  Bottom = y;
  applyHeight(GetHeight());
}

void VChatMemoSprite::startSlide(bool expand) {
  UpButton->SetVisible(false);
  DownButton->SetVisible(false);
  Text->SetVisible(false);
  CollapsedBar->SetVisible(false);
  ExpandedBar->SetVisible(false);
  SlideElapsed = 0;
  // Switched at the start of the slide, so CurrentBar already means the target's bar and a line
  // added meanwhile is laid out for it. The saved flag follows at once, so a memo destroyed in
  // mid-slide still passes on the new state.
  Expanded = expand;
  savedExpanded() = expand;
  SlidingStopped = false;
}

void VChatMemoSprite::Expand() {
  if (Expanded) return;
  startSlide(true);
}

void VChatMemoSprite::Collapse() {
  if (!Expanded) return;
  startSlide(false);
}

void VChatMemoSprite::Update(int ms) {
  VGrid9BackBoxBitmapSprite::Update(ms);
  if (SlidingStopped) return;
  // Negative times count as zero, and the cap keeps the angle below from passing a quarter turn,
  // after which the box would move back.
  SlideElapsed = std::min(SlideElapsed + std::max(ms, 0), std::max(SlideTime, 0));
  // A sine curve that starts fast and slows towards the end. Halfway through the time x is about
  // 0.707, so 313 of 442 are already covered. With a SlideTime of zero or less, x is 1 and the
  // first Update finishes the slide.
  const double x =
      SlideTime > 0 ? std::sin(static_cast<double>(SlideElapsed) / SlideTime * std::numbers::pi / 2) : 1.0;
  const auto moved = static_cast<int32_t>(std::nearbyint(x * (ExpandedHeight - CollapsedHeight)));
  applyHeight(Expanded ? CollapsedHeight + moved : ExpandedHeight - moved);
  if (SlideElapsed < SlideTime) return;
  SlidingStopped = true;
  // A copy is called, so the handler may replace OnSlideEnd without destroying the function that
  // is running. Sliding already reads as false by then.
  if (ValueEvent handler = OnSlideEnd) handler(this, 0);
  ShowState();
}

void VChatMemoSprite::ShowState() {
  UpButton->SetVisible(!Expanded);
  DownButton->SetVisible(Expanded);
  applyHeight(Expanded ? ExpandedHeight : CollapsedHeight);
  // The text height must be set before Layout, and the bar is chosen by Expanded, so both page
  // sizes stay tied to their bars.
  Text->SetHeight(CurrentBar()->GetPageStep() - 1);
  Layout(nullptr);
  Text->SetVisible(true);
  ClearButton->SetVisible(true);
  CollapsedBar->SetVisible(!Expanded);
  ExpandedBar->SetVisible(Expanded);
}
