/*
 * Turns challenge-match messages into pictures, digits and labels. A message arrives as a bare
 * name: the container panel picks the sub-panel to show by that name and passes the name on, and
 * the sub-panel looks up the stored fields itself, so the data must be in the proto store before
 * the call. The rank board alone has a delayed path: a changed own rank starts an action chain,
 * and the rows are filled by the chain's last call instead of at once. Panel positions are passed
 * in unscaled units, but panel widths and heights in pixels.
 */
#include "hall/ChallengeMatchPanel.h"

#include <utility>
#include <vector>

#include "foundation/NumberText.h"
#include "graphics/ScreenScale.h"
#include "model/SoundManager.h"
#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"
#include "protocol/MatchProto.h"
#include "protocol/ProtoDataContain.h"
#include "sprites/ActionHelper.h"

namespace {

constexpr std::string_view kUpdate = "[s_Match_Update]";

// Fitted to its surface at once, because callers read the width and height straight away to place
// the sprite or its neighbours.
std::unique_ptr<VBitmapSprite> picture(VGameBase& game, const std::string& name) {
  auto sprite = std::make_unique<VBitmapSprite>(game.GetSurfaces().GetSurface(name, 1, 1, true));
  sprite->FitToSurface();
  return sprite;
}

// A fitted picture centred in width x height, dy further down.
VBitmapSprite* centredPicture(VGameBase& game, AbstractSprite& parent, const std::string& name, int32_t width,
                              int32_t height, int32_t dy) {
  VBitmapSprite* sprite = parent.AddChild(picture(game, name));
  // Width and height are already pixels, while dy is scaled here. A picture 150 wide in a panel
  // 200 wide lands at x = 25; one wider than the panel gets a negative x and sticks out on both
  // sides.
  sprite->SetPos((width - sprite->GetWidth()) / 2, (height - sprite->GetHeight()) / 2 + ScaleSize(dy));
  return sprite;
}

std::unique_ptr<VBmpNumberSprite> number(VGameBase& game, const std::string& clip, uint8_t align, int32_t spacing) {
  auto sprite = std::make_unique<VBmpNumberSprite>(game.GetClips().GetClip(clip), 0);
  sprite->SetAlign(align);
  sprite->SetScale(1.0);
  sprite->SetDigitSpacing(spacing);
  return sprite;
}

std::unique_ptr<VLabelSprite> label(TARGBColor32 colour, uint8_t alignment, bool bold) {
  auto sprite = std::make_unique<VLabelSprite>();
  sprite->SetFontColor(colour);
  sprite->SetFontSize(9);
  sprite->SetAlignment(alignment);
  if (bold) sprite->SetFontStyle(1);
  sprite->SetEnabled(false);
  return sprite;
}

void logField(std::string_view name, const char* what) { DebugOutput(std::string(name) + ": " + what); }

VProtocolData* stored(std::string_view name) { return GetProtoDataContain().Find(name); }

// Positions and heights are in unscaled units; the constructor scales them when it places the
// labels.
struct TRowLook {
  int32_t Y, Height;
  TARGBColor32 Colour;
};
// Indexed by row. The last entry is kOwnRow, the player's own line, which is taller than the
// others and also anchors the two arrows.
const TRowLook kRowLooks[VMatchPanel_Update::kRows] = {
    {22, 22, 0xFFFFF577}, {44, 22, 0xFFFFFFFF}, {65, 22, 0xFFFFFFFF}, {86, 32, 0xFFFFFF00}};
struct TColumnLook {
  int32_t X, Width;
  bool Bold;
};
// The columns join without gaps: 0 + 46 = 46 and 46 + 87 = 133. Changing one width means moving
// every column after it.
const TColumnLook kColumnLooks[VMatchPanel_Update::kColumns] = {{0, 46, true}, {46, 87, false}, {133, 112, false}};

// The five steps add up to 7, and those of kShrinkRank to -7, so the font returns to the size it
// started from. Change both lists together.
constexpr const char* kGrowRank = "PropertyChanging|FrameTime=60;TotalLoops=1;PropertyName=FontSize;IsAbsChange=True:1;1;1;2;2";
constexpr const char* kShrinkRank =
    "PropertyChanging|FrameTime=60;TotalLoops=1;PropertyName=FontSize;IsAbsChange=True:-1;-1;-1;-2;-2";
// Starts and ends on -1, the same index the arrows are constructed with.
constexpr const char* kArrowFrames = "Indexing|FrameTime=60;TotalLoops=1:-1;0;1;2;3;4;5;6;7;8;9;10;-1;-1";

}  // namespace

// Empty parts are kept, so ";;;" is a valid entry of four empty strings, while an empty field
// yields one part and is refused. Parts after the fourth are ignored.
std::optional<TRankEntry> ParseRankEntry(std::string_view field) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t end = field.find(';', start);
    // The last part has no separator after it and runs to the end of the field.
    parts.emplace_back(field.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (parts.size() < 4) return std::nullopt;
  return TRankEntry{parts[0], parts[1], parts[2], parts[3]};
}

std::string GamesDoneText(const std::string& done, const std::string& total) {
  // Converted once, on the first call. The two arguments are joined as they come, so they must
  // already be in the encoding that Gbk produces.
  static const std::string head = Gbk("今天完成"), tail = Gbk("局");
  return head + done + "/" + total + tail;
}

// ---- VMatchPanel_Update ---------------------------------------------------------------------

VMatchPanel_Update::VMatchPanel_Update(VGameBase& game, int32_t x, int32_t y, int32_t width, int32_t height)
    : Game(game) {
  SetPos(ScaleSize(x), ScaleSize(y));
  SetWidth(width);
  SetHeight(height);
  Background = AddChild(picture(Game, "MatchRankBack"));

  auto arrow = [&](const char* clip) {
    auto sprite = std::make_unique<VFrameSwitchSprite>(Game.GetClips().GetClip(clip), -1);
    sprite->FitToClip();
    sprite->SetVisible(false);
    sprite->SetEnabled(false);
    return AddChild(std::move(sprite));
  };
  UpArrow = arrow("MatchRankUpDongHua");
  // At a scale of 1 this is 86 - 46 = 40, so the up arrow begins above the own row; the down arrow
  // sits 14 units lower at the same x.
  UpArrow->SetPos(ScaleSize(-2), ScaleSize(kRowLooks[kOwnRow].Y) - ScaleSize(46));
  DownArrow = arrow("MatchRankDownDongHua");
  DownArrow->SetPos(UpArrow->GetX(), UpArrow->GetY() + ScaleSize(14));

  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      VLabelSprite* l = AddChild(label(kRowLooks[row].Colour, 2, kColumnLooks[column].Bold));
      l->SetPos(ScaleSize(kColumnLooks[column].X), ScaleSize(kRowLooks[row].Y));
      l->SetWidth(ScaleSize(kColumnLooks[column].Width));
      l->SetHeight(ScaleSize(kRowLooks[row].Height));
      Labels[row][column] = l;
    }

  GamesLabel = AddChild(label(0xFFE5B56B, 1, false));
  // The height is in pixels, so only the distance from the bottom edge is scaled.
  GamesLabel->SetPos(0, height - ScaleSize(56));
  GamesLabel->SetWidth(width - ScaleSize(26));
  GamesLabel->SetHeight(Labels[0][0]->GetHeight());
  // Shows the sentence with both counts left blank until the first update brings them.
  GamesLabel->SetCaption(GamesDoneText("", ""));
}

// The chain's calls would reach a half-freed panel: it goes without them.
VMatchPanel_Update::~VMatchPanel_Update() { Running.reset(); }

// Part3 is not a column of the board; HandleBusiness uses the own entry's Part3 as the count of
// games done.
void VMatchPanel_Update::fillRow(int row, const TRankEntry& entry) {
  Labels[row][0]->SetCaption(entry.Rank);
  Labels[row][1]->SetCaption(entry.Part1);
  Labels[row][2]->SetCaption(entry.Part2);
}

// Field 0 is the total of games, field 1 the own entry, and the fields from 2 on are the rows of
// the board. False means that the rows were not filled by this call, either because the data is
// unusable or because the animation will fill them later.
bool VMatchPanel_Update::HandleBusiness(std::string_view name) {
  if (name != kUpdate) return false;
  VProtocolData* data = stored(name);
  if (data == nullptr) return false;
  const std::string* total = BusinessField(*data, 0);
  const std::string* ownField = BusinessField(*data, 1);
  const std::optional<TRankEntry> own = ownField ? ParseRankEntry(*ownField) : std::nullopt;

  // The ranks are compared as text here and as numbers in StartRankAnimation. "07" against "7"
  // therefore notifies the league sprite but starts no animation, and the rows are filled below as
  // usual.
  if (data->HasOld() && own) {
    const std::string* oldField = BusinessOldField(*data, 1);
    const std::optional<TRankEntry> old = oldField ? ParseRankEntry(*oldField) : std::nullopt;
    if (old && old->Rank != own->Rank) {
      NotifyLeagueSprite();
      if (StartRankAnimation(old->Rank, own->Rank)) return false;
    }
  }
  // Without an own entry the whole board keeps its former texts, even if the other rows arrived
  // intact.
  if (!own) {
    logField(name, "the own entry is missing or has fewer than four parts");
    return false;
  }
  fillRow(kOwnRow, *own);
  if (total) GamesLabel->SetCaption(GamesDoneText(own->Part3, *total));
  else logField(name, "the total of games is missing");
  for (int row = 0; row < kRows; ++row) {
    // Fields 2 to 5 feed rows 0 to 3. Row 3 is the own row, so a valid field 5 replaces what field
    // 1 has just put there. A missing or short field leaves its row as it was.
    const std::string* field = BusinessField(*data, 2 + row);
    if (field == nullptr) continue;
    if (const std::optional<TRankEntry> entry = ParseRankEntry(*field)) fillRow(row, *entry);
    else logField(name, "a row has fewer than four parts");
  }
  return true;
}

// Builds one chain of sound, pulsing rank, arrow frames and a final ReapplyUpdate. On false
// nothing has been touched, and the caller fills the rows itself.
bool VMatchPanel_Update::StartRankAnimation(const std::string& oldRank, const std::string& newRank) {
  const std::optional<int64_t> from = ParseInteger<int64_t>(oldRank);
  const std::optional<int64_t> to = ParseInteger<int64_t>(newRank);
  // Covers empty or non-numeric ranks as well as equal ones. From 12 to 9 counts as up, from 9 to
  // 12 as down.
  if (!from || !to || *from == *to) return false;
  const bool up = *from > *to;  // a smaller number is a better place
  // The running change goes first: its pending calls hide the arrows.
  FreeActionChain(Running);
  VFrameSwitchSprite* arrow = up ? UpArrow : DownArrow;
  arrow->SetVisible(true);

  std::unique_ptr<TAbstractAction> chain = std::make_unique<TAbstractAction>();
  const char* sound = up ? "MatchRankUp" : "MatchRankDown";
  // The lambda keeps only the pointer, which is enough because both names are string literals and
  // live as long as the program.
  ActionChainAddCall(chain, TAbstractFunctor::Create([sound] { GetSoundManager()->Play(sound); }), false);

  VLabelSprite* rank = Labels[kOwnRow][0];
  std::unique_ptr<TAbstractAction> pulse = std::make_unique<TAbstractAction>();
  // The size steps are relative, so the pulse must begin at the normal size; an earlier pulse that
  // was cut short could have left another one.
  ActionChainAddCall(pulse, TAbstractFunctor::Create([this] { ResetRankFont(); }), false);
  ActionChainAddDescription(pulse, rank, kGrowRank, true);
  // The new rank appears between growing and shrinking, when the digits are largest. It is
  // captured by value because the reference points into a local of HandleBusiness that is gone by
  // the time this runs.
  ActionChainAddCall(pulse, TAbstractFunctor::Create([this, newRank] { SetOwnRank(newRank); }), false);
  ActionChainAddDescription(pulse, rank, kShrinkRank, true);
  ActionChainAddCall(pulse, TAbstractFunctor::Create([this] { ResetRankFont(); }), false);
  ActionChainAddAction(chain, std::move(pulse), false);

  ActionChainAddDescription(chain, arrow, kArrowFrames, true);
  // Must stay the last step: it fills the rows that HandleBusiness skipped and hides the arrow.
  ActionChainAddCall(chain, TAbstractFunctor::Create([this] { ReapplyUpdate(); }), true);
  // The member owns the chain before it is invoked. Its calls hold a plain this, which is why the
  // destructor drops Running before the other members go.
  Running = std::move(chain);
  Running->Invoke();
  return true;
}

// The same 9 that label() sets; the two must stay equal or the own rank changes size after its
// first animation.
void VMatchPanel_Update::ResetRankFont() { Labels[kOwnRow][0]->SetFontSize(9); }

void VMatchPanel_Update::SetOwnRank(const std::string& rank) { Labels[kOwnRow][0]->SetCaption(rank); }

void VMatchPanel_Update::ReapplyUpdate() {
  // With the previous update still stored, HandleBusiness would see the same rank change again and
  // start another animation instead of filling the rows.
  if (VProtocolData* data = stored(kUpdate)) data->ClearOld();
  HandleBusiness(kUpdate);
  UpArrow->SetVisible(false);
  DownArrow->SetVisible(false);
}

void VMatchPanel_Update::NotifyLeagueSprite() {
  VSpriteEngine* engine = VSpriteEngine::EngineOf(this);
  if (engine == nullptr) return;
  // The league sprite is found by name at run time. If no sprite has that name, or it is of
  // another type, the cast gives null and the notice is dropped.
  if (auto* league = dynamic_cast<VBusinessAbstractSprite*>(engine->GetSprites().FindByName("ZelvarLeague")))
    league->HandleBusiness("[L_Match_RankChange]");
}

// ---- VMatchPanel_Queueing -------------------------------------------------------------------

VMatchPanel_Queueing::VMatchPanel_Queueing(VGameBase& game, int32_t x, int32_t y, int32_t width, int32_t height) {
  SetPos(ScaleSize(x), ScaleSize(y));
  SetWidth(width);
  SetHeight(height);
  centredPicture(game, *this, "MatchProgressBack", width, height, 10);
  VBitmapSprite* separator = AddChild(picture(game, "ProgressSpanSign"));
  separator->SetEnabled(false);
  const int32_t sw = separator->GetWidth(), sh = separator->GetHeight();
  // The separator stands 27 units left of the middle and 9 below it. Both numbers are placed from
  // its position, so moving it moves the whole counter.
  separator->SetPos(width / 2 - sw / 2 - ScaleSize(10) - ScaleSize(17), height / 2 - sh / 2 + ScaleSize(9));
  const int32_t centre = separator->GetX() + sw / 2;

  LeftNumber = AddChild(number(game, "MatchQueueNumAlready", 1, 10));
  // The number is 100 units wide, so its right edge ends 3 units before the separator. The right
  // number starts 5 units inside the separator's right edge.
  LeftNumber->SetPos(centre - sw / 2 - ScaleSize(100) - ScaleSize(3), separator->GetY());
  RightNumber = AddChild(number(game, "MatchQueueNumBound", 0, 10));
  RightNumber->SetPos(centre + sw / 2 - ScaleSize(5), separator->GetY());
  for (VBmpNumberSprite* n : {LeftNumber, RightNumber}) {
    n->SetWidth(ScaleSize(100));
    n->SetHeight(sh);
  }
}

bool VMatchPanel_Queueing::HandleBusiness(std::string_view name) {
  if (name != "[s_Match_QueueNum]") return false;
  VProtocolData* data = stored(name);
  if (data == nullptr) return false;
  // The fields arrive in the opposite order to the display: 30 and 12 show as 12 on the left and
  // 30 on the right. Each is optional, and a missing one keeps its former number.
  if (const std::optional<int64_t> bound = BusinessNumber(*data, name, 0)) RightNumber->SetValue(*bound);
  if (const std::optional<int64_t> already = BusinessNumber(*data, name, 1)) LeftNumber->SetValue(*already);
  return true;
}

// ---- VHeartAndNumberSprite ------------------------------------------------------------------

VHeartAndNumberSprite::VHeartAndNumberSprite(VGameBase& game) {
  SetPos(ScaleSize(135), ScaleSize(87));
  auto heart = std::make_unique<VBitmapSprite>(game.GetSurfaces().GetSurface("MatchHeart", 1, 1, true));
  heart->SetPos(ScaleSize(63), ScaleSize(80));
  heart->SetWidth(ScaleSize(30));
  heart->SetHeight(ScaleSize(30));
  heart->SetEnabled(false);
  Heart = AddChild(std::move(heart));
  Number = AddChild(number(game, "MatchHeartPrize", 0, 10));
  Number->SetPos(Heart->GetX() + Heart->GetWidth() - ScaleSize(7), Heart->GetY());
  Number->SetWidth(ScaleSize(140));
  Number->SetHeight(ScaleSize(30));
  // Covers the full 140 unit box of the number, not the digits in use; ContentRight gives the edge
  // of what is really drawn.
  SetWidth(Number->GetX() + Number->GetWidth());
  SetHeight(Heart->GetY() + Heart->GetHeight());
}

int32_t VHeartAndNumberSprite::ContentRight() const {
  // Counts characters, so 0 takes one place and a minus sign takes one too.
  const auto characters = static_cast<int32_t>(std::to_string(Number->GetValue()).size());
  return Heart->GetX() + Heart->GetWidth() + characters * Number->GetDigitAdvance();
}

void VHeartAndNumberSprite::SetValue(int64_t value) {
  // The old edge has to be measured before the number changes. The event fires on every call, even
  // when both edges are equal.
  const int32_t oldRight = ContentRight();
  Number->SetValue(value);
  if (OnWidthChanged) OnWidthChanged(oldRight, ContentRight());
}

// ---- VMatchPanel_Finish ---------------------------------------------------------------------

VMatchPanel_Finish::VMatchPanel_Finish(VGameBase& game, int32_t x, int32_t y, int32_t width, int32_t height) {
  SetPos(ScaleSize(x), ScaleSize(y));
  SetWidth(width);
  SetHeight(height);
  Background = centredPicture(game, *this, "MatchFinishBack", width, height, 10);
  RankNumber = Background->AddChild(number(game, "MatchRankIndex", 2, 15));
  RankNumber->SetPos(ScaleSize(91), ScaleSize(37));
  RankNumber->SetWidth(ScaleSize(46));
  RankNumber->SetHeight(ScaleSize(29));
  Hearts = Background->AddChild(std::make_unique<VHeartAndNumberSprite>(game));
  Hearts->SetPos(ScaleSize(78), ScaleSize(-2));
  // Recentres the hearts for the new digit count. With a width of 400, a scale of 1 and a right
  // edge of 153, x becomes (400 - 78 - 153) / 2 = 84. Until the first value arrives they stay at x
  // = 78.
  Hearts->SetOnWidthChanged([this, width](int32_t, int32_t newRight) {
    Hearts->SetX((width - ScaleSize(78) - newRight) / 2);
  });
}

bool VMatchPanel_Finish::HandleBusiness(std::string_view name) {
  // Both messages carry the same layout, the rank in field 0 and the hearts in field 1.
  if (name != "[s_Match_Finish]" && name != "[s_Match_LastRank]") return false;
  VProtocolData* data = stored(name);
  if (data == nullptr) return false;
  if (const std::optional<int64_t> rank = BusinessNumber(*data, name, 0)) RankNumber->SetValue(*rank);
  if (const std::optional<int64_t> hearts = BusinessNumber(*data, name, 1)) Hearts->SetValue(*hearts);
  return true;
}

// ---- VZelvarLeagueNoticePanel ---------------------------------------------------------------

VZelvarLeagueNoticePanel::VZelvarLeagueNoticePanel(VGameBase& game, int32_t x, int32_t y, int32_t width,
                                                   int32_t height) {
  SetPos(ScaleSize(x), ScaleSize(y));
  SetWidth(width);
  SetHeight(height);
  Background = centredPicture(game, *this, "MatchNoticeBack", width, height, 10);
  auto memo = std::make_unique<VMemoSprite>(0, 0);
  // The memo is a child of the picture, so the picture's own x is taken off to get 20 units from
  // the panel's edge. With the picture at 5 and a scale of 1 the memo starts at 15, and twice that
  // is left out of its width to keep both margins equal.
  memo->SetX(ScaleSize(20) - Background->GetX());
  memo->SetWidth(Background->GetWidth() - 2 * memo->GetX());
  memo->SetHeight(Background->GetHeight());
  Memo = Background->AddChild(std::move(memo));
}

bool VZelvarLeagueNoticePanel::HandleBusiness(std::string_view name) {
  VProtocolData* data = stored(name);
  // This test comes before the name is looked at, so a name with nothing stored is answered with
  // true here.
  if (data == nullptr) return true;
  int field = -1;
  if (name == "[s_Match_State]") field = 1;
  else if (name == "[s_Match_Begin]" || name == "[s_Match_QueueFail]") field = 0;
  if (field < 0) return false;
  const std::string* text = BusinessField(*data, field);
  if (text == nullptr) {
    logField(name, "the notice text is missing");
    return false;
  }
  ShowText(*text);
  return true;
}

void VZelvarLeagueNoticePanel::ShowText(const std::string& text) {
  static const std::string open = MemoColorTag(0xFFFFF000);  // the notice colour, $00F0FF
  Memo->Clear();
  size_t start = 0;
  // The test is <= so that an empty text still gives one empty paragraph, and a text ending in CR
  // gives an empty last one.
  while (start <= text.size()) {
    size_t end = text.find('\r', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Makes CR LF count as one break. An LF without a CR is dropped too, so "a\nb" becomes "ab".
    std::erase(line, '\n');
    Memo->AddText(open + MemoLiteral(line) + std::string(kMemoCloseTag));
    start = end + 1;
  }
  // Measured after all lines are in, because the height decides the vertical centring below. A
  // picture 200 high with text 60 high puts the memo at 100 + 2 - 30 = 72 at a scale of 1.
  const int32_t textHeight = Memo->MeasureLines(*Background->GetSurface()) > 0 ? Memo->GetTextHeight() : 0;
  Memo->SetHeight(textHeight);
  Memo->SetY(Background->GetHeight() / 2 + ScaleSize(2) - textHeight / 2);
}

// ---- VChallengeMatchPanel -------------------------------------------------------------------

VChallengeMatchPanel::VChallengeMatchPanel(VGameBase& game) {
  Background = AddChild(picture(game, "ChallengeMatchPanel"));
  const int32_t w = Background->GetWidth(), h = Background->GetHeight();
  SetWidth(w);
  SetHeight(h);
  RankPanel = AddChild(std::make_unique<VMatchPanel_Update>(game, 10, 32, w, h));
  QueuePanel = AddChild(std::make_unique<VMatchPanel_Queueing>(game, 0, 0, w, h));
  ResultPanel = AddChild(std::make_unique<VMatchPanel_Finish>(game, 0, 0, w, h));
  NoticePanel = AddChild(std::make_unique<VZelvarLeagueNoticePanel>(game, 0, 0, w, h));
  // All four overlap, so they start hidden; Shown stays null until the first message picks one.
  for (AbstractSprite* panel : {static_cast<AbstractSprite*>(RankPanel), static_cast<AbstractSprite*>(QueuePanel),
                                static_cast<AbstractSprite*>(ResultPanel), static_cast<AbstractSprite*>(NoticePanel)})
    panel->SetVisible(false);
}

bool VChallengeMatchPanel::HandleBusiness(std::string_view name) {
  std::string kind;
  // False leaves messages of other kinds to other handlers.
  if (!GetBusinessKind(name, kind) || kind != "Match") return false;
  // Claimed without switching, so the panel on view stays.
  if (name == "[s_Match_Begin]") return true;
  // The fallback for every other "Match" name. A name the notice panel does not know still brings
  // it to the front, with the text it had before.
  VBusinessAbstractSprite* chosen = NoticePanel;
  if (name == kUpdate) chosen = RankPanel;
  else if (name == "[s_Match_QueueNum]") chosen = QueuePanel;
  else if (name == "[s_Match_Finish]" || name == "[s_Match_LastRank]") chosen = ResultPanel;
  // Hiding comes before showing, so the order also works when the same panel is chosen twice in a
  // row.
  if (Shown) Shown->SetVisible(false);
  Shown = chosen;
  chosen->SetVisible(true);
  chosen->BringToFront();
  // The result is ignored on purpose of routing: the message counts as handled even when the rank
  // board answers false because its animation has started.
  chosen->HandleBusiness(name);
  return true;
}
