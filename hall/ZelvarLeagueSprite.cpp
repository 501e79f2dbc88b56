/*
 * Shows the league's entry button with a panel that opens from it, and plays banners when a match
 * starts or finishes. Messages arrive by name in VZelvarLeagueSprite::HandleBusiness, go on to the
 * panel and from there to the challenge or area page by their kind. Whether the panel is open, the
 * tab last chosen and the last message names live in one state shared by the whole process, so a
 * newly built sprite carries on from the former one. A begin or finish message closes the panel,
 * pulses the button and then runs a banner chain that opens the panel again.
 */
#include "hall/ZelvarLeagueSprite.h"

#include <utility>

#include "graphics/ScreenScale.h"
#include "model/SoundManager.h"
#include "platform/TextCodec.h"
#include "protocol/MatchProto.h"
#include "protocol/ProtoDataContain.h"
#include "sprites/ActionHelper.h"

namespace {

void place(AbstractSprite* sprite, int32_t x, int32_t y) { sprite->SetPos(ScaleSize(x), ScaleSize(y)); }

// Joins the frame numbers with semicolons, none before the first: three frames would give
// "Indexing|FrameTime=33;TotalLoops=1:0;1;2".
std::string bannerFrames() {
  std::string text = "Indexing|FrameTime=33;TotalLoops=1:";
  for (int i = 0; i < VZelvarLeagueSprite::kBannerFrames; ++i) text += (i ? ";" : "") + std::to_string(i);
  return text;
}

std::unique_ptr<VFrameSwitchSprite> banner(VGameBase& game, const char* clip) {
  auto sprite = std::make_unique<VFrameSwitchSprite>(game.GetClips().GetClip(clip), -1);
  sprite->FitToClip();
  sprite->SetVisible(false);
  sprite->SetEnabled(false);
  return sprite;
}

}  // namespace

// The state is made on the first call and lasts until the program ends. Callers get a reference,
// so a change is seen by the next reader.
TZelvarLeagueViewState& GetZelvarLeagueViewState() {
  static TZelvarLeagueViewState state;
  return state;
}

// ---- VZelvarLeagueButtonSprite --------------------------------------------------------------

VZelvarLeagueButtonSprite::VZelvarLeagueButtonSprite(VGameBase& game) {
  auto button = std::make_unique<VButtonHintSprite>(game, game.GetClips().GetClip("BtnZelvarLeague"), 0, 1);
  button->FitToClip();
  button->SetHintText(Gbk("Zelvar联赛"));
  Button = AddChild(std::move(button));
  SetWidth(Button->GetWidth());
  SetHeight(Button->GetHeight());

  VBitmapClip* action = game.GetClips().GetClip("BtnZelvarLeagueAction");
  auto motion = [&] {
    auto sprite = std::make_unique<VStrMotiveFrame>(action, 40, 1);
    sprite->SetWidth(action->GetCellWidth());
    sprite->SetHeight(action->GetCellHeight());
    place(sprite.get(), -12, -16);
    sprite->SetEnabled(false);
    sprite->Stop();
    return AddChild(std::move(sprite));
  };
  // Two strips play the same clip so that the mouse leaving the button stops only the glow; a
  // pulse runs on to its end, where a banner may be waiting.
  Glow = motion();
  Pulse = motion();
  Button->SetOnMouseEnter([this](AbstractSprite*) { PlayGlow(); });
  Button->SetOnMouseLeave([this](AbstractSprite*) { Glow->Stop(); });
}

void VZelvarLeagueButtonSprite::SetOnClick(NotifyEvent e) { Button->SetOnClick(std::move(e)); }

void VZelvarLeagueButtonSprite::PlayGlow() { Glow->Restart(); }

void VZelvarLeagueButtonSprite::PlayPulse(VMotiveFrame::NotifyEvent onEnd) {
  // Set before the restart so that it is in place when the strip ends. It replaces the callback of
  // an earlier pulse.
  Pulse->SetOnEnd(std::move(onEnd));
  Pulse->Restart();
}

// ---- VTabSprite -----------------------------------------------------------------------------

VTabSprite::VTabSprite(VGameBase& game, const std::string& stampName, const std::string& clipName) {
  auto button = std::make_unique<VButtonSprite>(game.GetClips().GetClip(clipName), 0, 1);
  button->FitToClip();
  Button = AddChild(std::move(button));
  SetWidth(Button->GetWidth());
  SetHeight(Button->GetHeight());
  auto stamp = std::make_unique<VBitmapSprite>(game.GetSurfaces().GetSurface(stampName, 1, 1, true));
  stamp->FitToSurface();
  stamp->SetPos(1, 1);
  stamp->SetEnabled(false);
  stamp->SetVisible(false);
  Stamp = AddChild(std::move(stamp));
}

// The flag and the stamp change before OnSelect runs, so the listener sees the new state.
// Selecting a tab twice calls it twice.
void VTabSprite::Select() {
  Selected = true;
  Stamp->SetVisible(true);
  if (OnSelect) OnSelect(this);
}

void VTabSprite::Unselect() {
  Selected = false;
  Stamp->SetVisible(false);
  if (OnUnselect) OnUnselect(this);
}

// ---- VZelvarLeaguePanelSprite ---------------------------------------------------------------

VZelvarLeaguePanelSprite::VZelvarLeaguePanelSprite(VGameBase& game, const TZelvarLeagueData& data) {
  ChallengePanel = AddChild(std::make_unique<VChallengeMatchPanel>(game));
  ChallengePanel->SetVisible(false);
  // The panel takes its size from the challenge page alone, and the close button is placed by that
  // width.
  SetWidth(ChallengePanel->GetWidth());
  SetHeight(ChallengePanel->GetHeight());
  AreaPanel = AddChild(std::make_unique<VAreaMatchPanel>(game));
  AreaPanel->SetVisible(false);

  AreaTab = AddChild(std::make_unique<VTabSprite>(game, "TabAreaMatchStamp", "BtnAreaMatch"));
  AreaTab->SetVisible(false);
  AreaTab->SetOnClick([this](AbstractSprite*) { ChooseAreaTab(); });
  ChallengeTab = AddChild(std::make_unique<VTabSprite>(game, "TabChallengeMatchStamp", "BtnChallengeMatch"));
  ChallengeTab->SetVisible(false);
  ChallengeTab->SetOnClick([this](AbstractSprite*) { ChooseChallengeTab(); });

  auto close = std::make_unique<VButtonSprite>(game.GetClips().GetClip("BtnClose"), 0, 1);
  close->FitToClip();
  // Set back from the right edge: at scale 1 a panel 600 wide and a button 30 wide give X = 600 -
  // 4 - 30 = 566.
  close->SetPos(GetWidth() - ScaleSize(4) - close->GetWidth(), ScaleSize(1));
  close->SetOnClick([this](AbstractSprite*) {
    if (OnClose) OnClose();
  });
  CloseButton = AddChild(std::move(close));

  // Both calls use the pages and tabs made above, so they come last.
  ApplyLeagueData(data);
  ReplayStoredMessages();
}

void VZelvarLeaguePanelSprite::ApplyLeagueData(const TZelvarLeagueData& data) {
  const bool challenge = data.MatchOpen();
  const bool area = data.RegionMatchOpen();
  AbstractSprite::SetVisible(data.AnyOpen());
  AreaTab->SetVisible(area);
  ChallengeTab->SetVisible(challenge);

  // The remembered tab wins if its match is open, otherwise the other one is shown: with the area
  // tab remembered and only the challenge match open, the challenge page appears. LastTab is left
  // alone, so the choice returns later. With neither open, the tabs' selection does not change.
  if (GetZelvarLeagueViewState().LastTab == kLastChooseAreaMatch) {
    if (area) ShowAreaTab();
    else if (challenge) ShowChallengeTab();
  } else {
    if (challenge) ShowChallengeTab();
    else if (area) ShowAreaTab();
  }

  place(ChallengeTab, 4, 1);
  // Without the challenge tab the area tab moves into its place, so no gap is left; with both it
  // stands beside it at 108.
  if (!challenge) AreaTab->SetPos(ChallengeTab->GetX(), ChallengeTab->GetY());
  else if (area) AreaTab->SetPos(ScaleSize(108), ChallengeTab->GetY());
}

// Only a click on a tab goes through the Choose methods and is remembered. League data and the
// banner chain call the Show methods directly.
void VZelvarLeaguePanelSprite::ChooseAreaTab() {
  GetZelvarLeagueViewState().LastTab = kLastChooseAreaMatch;
  ShowAreaTab();
}

void VZelvarLeaguePanelSprite::ChooseChallengeTab() {
  GetZelvarLeagueViewState().LastTab = kLastChooseMatch;
  ShowChallengeTab();
}

// Keeps tab, visible page and active handler in step. HandlerChosen tells HandleBusiness that a
// page has been picked.
void VZelvarLeaguePanelSprite::ShowAreaTab() {
  AreaTab->Select();
  ChallengeTab->Unselect();
  ChallengePanel->SetVisible(false);
  AreaPanel->SetVisible(true);
  SetActiveHandler(AreaPanel);
  HandlerChosen = true;
}

void VZelvarLeaguePanelSprite::ShowChallengeTab() {
  ChallengeTab->Select();
  AreaTab->Unselect();
  ChallengePanel->SetVisible(true);
  SetActiveHandler(ChallengePanel);
  HandlerChosen = true;
  AreaPanel->SetVisible(false);
}

void VZelvarLeaguePanelSprite::ReplayStoredMessages() {
  const TZelvarLeagueViewState& state = GetZelvarLeagueViewState();
  // Copies: a panel's handling may store new names.
  const std::string match = state.LastMatchName, area = state.LastAreaMatchName;
  VProtoDataContain& store = GetProtoDataContain();
  // The state keeps only the message's name, so it is replayed only while the store still holds an
  // entry under that name.
  if (!match.empty() && store.Find(match)) ChallengePanel->HandleBusiness(match);
  if (!area.empty() && store.Find(area)) AreaPanel->HandleBusiness(area);
}

bool VZelvarLeaguePanelSprite::HandleBusiness(std::string_view name) {
  // No page has been picked yet, so the league data are applied first. If no match is open the
  // flag stays false, and the next message tries again.
  if (!HandlerChosen) ApplyLeagueData(GetZelvarLeagueData());
  std::string kind;
  if (!GetBusinessKind(name, kind)) return false;
  if (kind == "Match") {
    // Remembered before it is passed on, so that a panel built later can replay it.
    GetZelvarLeagueViewState().LastMatchName = name;
    return ChallengePanel->HandleBusiness(name);
  }
  if (kind == "RegionMatch") {
    GetZelvarLeagueViewState().LastAreaMatchName = name;
    return AreaPanel->HandleBusiness(name);
  }
  return false;
}

// ---- VZelvarLeagueSprite --------------------------------------------------------------------

VZelvarLeagueSprite::VZelvarLeagueSprite(VGameBase& game, const TZelvarLeagueData& data) {
  SetName("ZelvarLeague");

  auto host = std::make_unique<AbstractSprite>();
  // The host is a wide area behind the panel, so a click on it beside the panel closes the panel.
  host->SetOnClick([this](AbstractSprite*) { HidePanel(); });
  host->SetWidth(ScaleSize(1024));
  host->SetHeight(ScaleSize(726));
  auto panel = std::make_unique<VZelvarLeaguePanelSprite>(game, data);
  panel->SetOnClose([this] { HidePanel(); });
  Panel = host->AddChild(std::move(panel));
  // The host is moved up by the panel's height and a gap of 6, so the panel ends above the button:
  // at scale 1 a height of 500 gives Y = -506.
  host->SetPos(0, -Panel->GetHeight() - ScaleSize(6));
  PanelHost = AddChild(std::move(host));

  auto start = banner(game, "MatchStartDongHua");
  place(start.get(), -71, -60);
  auto finish = banner(game, "MatchFinishDongHua");
  finish->SetPos(start->GetX(), start->GetY());

  auto button = std::make_unique<VZelvarLeagueButtonSprite>(game);
  button->SetOnClick([this](AbstractSprite*) { TogglePanel(); });
  // Beneath the button's picture, finish first.
  FinishAnimation = finish.get();
  button->InsertChild(0, std::move(finish));
  StartAnimation = start.get();
  button->InsertChild(1, std::move(start));
  EntryButton = AddChild(std::move(button));
  SetWidth(EntryButton->GetWidth());
  SetHeight(EntryButton->GetHeight());

  // Only the remembered state counts here; with no match open the panel inside has already hidden
  // itself through ApplyLeagueData.
  PanelHost->SetVisible(GetZelvarLeagueViewState().PanelOpen);
}

// The chain's calls would reach a half-freed sprite: it goes without them.
VZelvarLeagueSprite::~VZelvarLeagueSprite() { Running.reset(); }

void VZelvarLeagueSprite::Update(const TZelvarLeagueData& data) {
  // PanelOpen is not cleared when the matches close, so an open panel comes back once one opens
  // again.
  PanelHost->SetVisible(data.AnyOpen() && GetZelvarLeagueViewState().PanelOpen);
  Panel->ApplyLeagueData(data);
}

void VZelvarLeagueSprite::MovePanelBy(int32_t dx, int32_t dy) {
  PanelHost->SetPos(PanelHost->GetX() + ScaleSize(dx), PanelHost->GetY() + ScaleSize(dy));
}

void VZelvarLeagueSprite::TogglePanel() {
  // The listener may destroy this sprite. The token is a local copy, so it can be tested without
  // touching a member.
  const std::weak_ptr<const void> life = GetLifeToken();
  if (OnLeagueClick) OnLeagueClick(EntryButton);
  if (life.expired()) return;
  const bool open = !PanelHost->GetVisible();
  PanelHost->SetVisible(open);
  GetZelvarLeagueViewState().PanelOpen = open;
}

void VZelvarLeagueSprite::HidePanel() {
  PanelHost->SetVisible(false);
  GetZelvarLeagueViewState().PanelOpen = false;
}

bool VZelvarLeagueSprite::HandleBusiness(std::string_view name) {
  // A rank change is finished here and does not reach the panel.
  if (name == "[L_Match_RankChange]") {
    EntryButton->PlayGlow();
    return true;
  }
  const bool begin = name == "[s_Match_Begin]", finish = name == "[s_Match_Finish]";
  if (begin || finish) HidePanel();
  const bool result = Panel->HandleBusiness(name);
  // The banner waits for the pulse to end. The result returned is the panel's, whichever animation
  // runs.
  if (begin) EntryButton->PlayPulse([this](VMotiveFrame*) { PlayMatchStart(); });
  if (finish) EntryButton->PlayPulse([this](VMotiveFrame*) { PlayMatchFinish(); });
  return result;
}

void VZelvarLeagueSprite::PlayMatchStart() {
  GetSoundManager()->PlayMatchStart();
  playBanner(StartAnimation);
}

void VZelvarLeagueSprite::PlayMatchFinish() {
  GetSoundManager()->PlayMatchEnd();
  playBanner(FinishAnimation);
}

void VZelvarLeagueSprite::playBanner(VFrameSwitchSprite* clip) {
  // A chain still under way is dropped first, for example when the finish arrives during the start
  // banner.
  FreeActionChain(Running);
  std::unique_ptr<TAbstractAction> chain = std::make_unique<TAbstractAction>();
  ActionChainAddCall(chain, TAbstractFunctor::Create([clip] { clip->SetVisible(true); }), false);
  // Static, so the text is built once and serves both banners.
  static const std::string frames = bannerFrames();
  ActionChainAddDescription(chain, clip, frames, true);
  ActionChainAddDescription(chain, clip, "SwitchShowing|FrameTime=150;TotalLoops=1:0", true);
  ActionChainAddDescription(chain, PanelHost, "SwitchShowing|FrameTime=30;TotalLoops=1:1;1;1", true);
  // Opens the panel for good and records it as open. ShowChallengeTab leaves LastTab as the player
  // chose it.
  ActionChainAddCall(chain, TAbstractFunctor::Create([this] {
                       PanelHost->SetVisible(true);
                       GetZelvarLeagueViewState().PanelOpen = true;
                       Panel->ShowChallengeTab();
                     }),
                     true);
  // Stored before it starts, so that the destructor or the next banner can drop it.
  Running = std::move(chain);
  Running->Invoke();
}
