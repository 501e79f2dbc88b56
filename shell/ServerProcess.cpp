/*
 * Runs the server list scene: it builds the sprites, lets the player pick a server or open web
 * pages, and ends by storing a result code and finishing the process. The data is set first; Start
 * then clears the old sprites and Build makes new ones, after which RefreshView pushes later data
 * into them. Sprites belong to the sprite tree and are held here as plain pointers, while the two
 * browser pages are owned by the process. Clicks return as callbacks, and the ones that end the
 * scene go through finish. A thin scene class wraps the process for the main form.
 */
#include "shell/ServerProcess.h"

#include <algorithm>

#include "foundation/LocalCfg.h"
#include "foundation/RandomGenerator.h"
#include "graphics/ScreenScale.h"
#include "model/ClientGlobals.h"
#include "model/ReplayServer.h"
#include "model/UnitPassword.h"
#include "platform/DebugOutput.h"
#include "platform/PlatformWindow.h"
#include "platform/Secrets.h"
#include "platform/TextCodec.h"
#include "net/httpRequest.h"
#include "shell/ServerListSprite.h"
#include "shell/SsoCertificate.h"
#include "shell/WebBrowserSprite.h"
#include "shell/WebBrowserUtils.h"
#include "shell/SystemTool.h"
#include "sprites/Animations.h"
#include "sprites/ColorFlash.h"
#include "sprites/ScreenInter.h"

namespace {

constexpr int32_t kFlashFrameTime = 70;
constexpr int32_t kTwinkles = 10;
// Two rows of four. defaultCellPlace and the cases in LayoutCells are written for this number and
// must change with it.
constexpr int32_t kCellsPerPage = 8;
// Page kinds of the embedded browser.
constexpr int32_t kStorePage = 0;
constexpr int32_t kConsortiaPage = 2;
constexpr int32_t kShopPage = 4;
constexpr uint16_t kKeyC = 'C';

// A function-local static is built on first use, so an opener can be installed even before this
// file's own globals would be ready.
TSignedPageOpener& pageOpener() {
  static TSignedPageOpener opener;
  return opener;
}

// Takes design coordinates and scales them itself; values that are already scaled would be scaled
// twice.
void place(AbstractSprite& s, int32_t x, int32_t y) { s.SetPos(ScaleSize(x), ScaleSize(y)); }

// Unscaled corner of cell i in the full grid: i = 6 is column 2 of row 1, which gives {360, 210}.
TPoint defaultCellPlace(int32_t i) { return {i % 4 * 180, i / 4 * 210}; }

// The left column: card, league, store, guild, avatar shop; league available first.
struct TLeftColumn {
  TPoint Card, League, Store, Consortia, BeautyParlor;
};
constexpr TLeftColumn kWithLeague = {{19, 237}, {15, 388}, {35, 497}, {68, 590}, {116, 674}};
// The league's {0, 0} is a filler: LayOutLeft places that button only when a league is available.
constexpr TLeftColumn kWithoutLeague = {{26, 250}, {0, 0}, {42, 452}, {68, 560}, {120, 660}};

}  // namespace

// An empty opener uninstalls the current one; openPage then only logs the request.
void SetSignedPageOpener(TSignedPageOpener opener) { pageOpener() = std::move(opener); }

std::string StoreHintText() { return Gbk("    道具商场有部分道具赠送悟性哦。"); }

// The pictures are loaded once per process, so that Build, which runs on each Start, can look up
// surfaces and clips by name.
TServerProcess::TServerProcess(VObject* mainForm, AbstractScreen* screen) : TKRTGameProcess(mainForm, screen) {
  LoadPicRes("Server.xml");
  AddPicRes("pic\\SystemTool\\SystemTool.xml");
  AddPicRes("pic\\Player\\Player.xml");
  AddPicRes("pic\\Associator\\Associator.xml");
}

// The shortcut registered in Build captures this, so it has to be unregistered before the object
// is gone.
TServerProcess::~TServerProcess() {
  leaguePage_.reset();
  newsPanel_.reset();
  Engine().ShortCuts().UnregisterOwner(this);
  ClearSprites();
}

// May run more than once. ClearSprites must come before Build, which would otherwise add a second
// set of sprites over the first.
void TServerProcess::Start() {
  ClearLeagueShown();
  if (TReplayServer* replay = ReplayServer()) replay->Recorder().ClearLiveLines();
  ClearSprites();
  Build();
  TKRTGameProcess::Start();
}

// Members that are filled only under some condition (hint, page buttons, card) are set to null
// first, because after ClearSprites they would still point at the sprites of the previous run.
// Choosing a server is also opened again here.
void TServerProcess::Build() {
  storeHint_ = nullptr;
  toolBar_ = nullptr;
  priorButton_ = nextButton_ = nullptr;
  playerCard_ = nullptr;
  playerCardFace_ = nullptr;
  choosing_ = true;
  auto background = std::make_unique<VBitmapSprite>(GetSurface("ServerBackGround"));
  background->FitToSurface();
  background_ = AddSprite(std::move(background));

  auto web = std::make_unique<VBitmapSprite>(GetSurface("WebBackground"));
  web->FitToSurface();
  web->SetEnabled(false);
  // The frame starts 10 design units left of and above the news panel, which CreateNewsPanel puts
  // at 450, 560.
  place(*web, 440, 550);
  webBackground_ = background_->AddChild(std::move(web));

  IShortCutEngine& shortCuts = *Engine().GetShortCutEngine();
  // Build runs again on each Start, so the earlier registration is dropped before a new one is
  // made.
  shortCuts.Unregister(this, shortCuts.MakeShortCut(kKeyC, ssCtrl));
  shortCuts.Register(this, shortCuts.MakeShortCut(kKeyC, ssCtrl), [this](VObject*, TShortCut) { copyCaption(); });

  TRandomGenerator& random = DefaultRandomGenerator();
  twinkles_ = 0;
  for (int32_t i = 0; i < kTwinkles; ++i) {
    const int32_t g = 50 + random.Random(150);
    // One value in all three channels makes an opaque grey: g = 100 gives 0xFF646464.
    const TARGBColor32 colour = 0xFF000000u | static_cast<uint32_t>(g) << 16 | static_cast<uint32_t>(g) << 8 |
                                static_cast<uint32_t>(g);
    const bool diamond = random.Random(2) == 0;
    auto flash = std::make_unique<VRandomFlash>(FindClip(diamond ? "FlashDiamond" : "sparkle_large"), 1000,
                                                diamond ? 200 : 1000, colour, 1.0);
    flash->SetEnabled(false);
    // Each pass shows the twinkle somewhere else.
    flash->SetOnLoopStart([](VColorFlash* sender) {
      TRandomGenerator& r = DefaultRandomGenerator();
      place(*sender, 200 + r.Random(800), 40 + r.Random(460));
    });
    place(*flash, 200 + random.Random(800), 40 + random.Random(460));
    background_->AddChild(std::move(flash));
    ++twinkles_;
  }

  auto list = std::make_unique<VServerListSprite>(GameBase());
  place(*list, 280, 80);
  list->SetWidth(ScaleSize(720));
  list->SetHeight(ScaleSize(420));
  std::vector<TPoint> places;
  // Scaled here because AddLine gets all its other measures scaled too. These are the places of a
  // full page; LayoutCells moves the cells for a page with fewer servers.
  for (int32_t i = 0; i < kCellsPerPage; ++i) places.push_back({ScaleSize(defaultCellPlace(i).X), ScaleSize(defaultCellPlace(i).Y)});
  list->Page().AddLine(kCellsPerPage, ScaleSize(180), ScaleSize(210), ScaleSize(720), ScaleSize(420), places);
  list->SetHideCellsOnFirstPage(true);
  list->SetOnLayout([this](int32_t filled) {
    LayoutCells(filled);
    return 0;
  });
  list->SetOnCellClick([this](const std::string& name) { ChooseServer(name); });
  // Assigned before Fill and FirstPage, because LayoutCells reaches the list through this member.
  serverList_ = background_->AddChild(std::move(list));
  serverList_->Fill(data_.Servers);
  serverList_->FirstPage();

  // The page buttons exist only when the servers do not fit on one page; otherwise both pointers
  // stay null. With eight cells, nine servers get the buttons and eight do not.
  if (static_cast<int32_t>(data_.Servers.size()) > serverList_->CellsPerPage()) {
    auto pageButton = [this](const char* clip, int32_t x, int32_t y) {
      auto button = std::make_unique<VSoundButtonSprite>(FindClip(clip), 0, 1);
      button->FitToClip();
      place(*button, x, y);
      return AddSprite(std::move(button));
    };
    priorButton_ = pageButton("Prior", 746, 500);
    nextButton_ = pageButton("Next", 830, 500);
    serverList_->SetAutoHidePageButtons(true);
    serverList_->SetPriorButton(priorButton_);
    serverList_->SetNextButton(nextButton_);
  }

  // The own card comes from the layer above the shell, registered at start-up.
  if (const TServerListCardFactory& makeCard = SceneFactories().ServerListCard) {
    TServerListCard card = makeCard(GameBase());
    // Both parts or neither: the face is kept only together with a sprite that the background has
    // taken over.
    if (card.Sprite && card.Face) {
      playerCardFace_ = card.Face;
      playerCard_ = background_->AddChild(std::move(card.Sprite));
    }
  }

  // Makes a button of the left column with its size but no place; LayOutLeft gives it one when
  // RefreshView runs at the end of Build.
  auto flashButton = [this](const char* family) {
    auto button = std::make_unique<VFlashButton>(GameBase(), kFlashFrameTime, family);
    button->SetWidth(ScaleSize(230));
    button->SetHeight(ScaleSize(80));
    button->SetAnimationPos(-50, -58);
    return AddSprite(std::move(button));
  };
  leagueButton_ = flashButton("ZelvarLeague");
  leagueButton_->SetVisible(false);
  storeButton_ = flashButton("PropCity");
  consortiaButton_ = flashButton("Consortia");
  beautyParlorButton_ = flashButton("BeautyParlor");
  leagueButton_->SetOnClick([this](AbstractSprite*) { OpenLeaguePage(); });
  storeButton_->SetOnClick([this](AbstractSprite*) { StoreAction(); });
  consortiaButton_->SetOnClick([this](AbstractSprite*) { openPage(kConsortiaPage, LocalCfg.ConsortiaURL); });
  beautyParlorButton_->SetOnClick([this](AbstractSprite*) { openPage(kShopPage, LocalCfg.ShopURL); });

  // The news panel is made after the first frame; without the web engine the frame stays empty.
  auto wait = std::make_unique<VSleepAnimation>(1);
  wait->SetOnFinish([this] { CreateNewsPanel(); });
  background_->AddAnimation(std::move(wait));

  auto toolBar = std::make_unique<VSystemTool>(GameBase(), Host() ? Host()->GetHandle() : nullptr, data_.UserName,
                                               kToolBarServerList);
  toolBar->SetOnExit([this](AbstractSprite*) { ExitAction(); });
  toolBar->SetOnReturn([this](AbstractSprite*) { ReturnAction(); });
  toolBar_ = AddSprite(std::move(toolBar));

  // Comes last because it fills the list and the card and places the buttons, all of which must
  // exist by now.
  RefreshView();
}

// Does nothing before Build has made the list. After that it can be called whenever the data
// changes, and shows data_ as it stands.
void TServerProcess::RefreshView() {
  if (!serverList_) return;
  serverList_->Fill(data_.Servers);
  if (playerCardFace_) playerCardFace_->ShowUser(data_.UserName, data_.OwnUser);
  LayOutLeft(GetZelvarLeagueData().AnyOpen());
  // The bank money text goes first and is forced, so when both hints are due the plain store hint
  // below is turned away by ShowStoreHint.
  if (!data_.BankMoney.empty()) ShowStoreHint(data_.BankMoney, true);
  if (LocalCfg.PropCityHint) ShowStoreHint(StoreHintText(), false);
}

// The base class handles the step first; the column is then laid out from the league state as it
// is afterwards.
void TServerProcess::RefreshLeague(WParam step) {
  TKRTGameProcess::RefreshLeague(step);
  if (serverList_) LayOutLeft(GetZelvarLeagueData().AnyOpen());
}

void TServerProcess::LayOutLeft(bool leagueAvailable) {
  // The store button stands for the whole column: Build makes the four buttons together, before
  // the first layout.
  if (!storeButton_) return;
  const TLeftColumn& c = leagueAvailable ? kWithLeague : kWithoutLeague;
  leagueButton_->SetVisible(leagueAvailable);
  if (playerCard_) place(*playerCard_, c.Card.X, c.Card.Y);
  if (leagueAvailable) place(*leagueButton_, c.League.X, c.League.Y);
  place(*storeButton_, c.Store.X, c.Store.Y);
  place(*consortiaButton_, c.Consortia.X, c.Consortia.Y);
  place(*beautyParlorButton_, c.BeautyParlor.X, c.BeautyParlor.Y);
  // Kept in design units as the anchor of the hint, which may be made only later. With a league
  // the store is at 35, 497, so the hint goes to 162, 375; without one it moves to 169, 330.
  storeButtonPlace_ = c.Store;
  if (storeHint_) place(*storeHint_, storeButtonPlace_.X + 127, storeButtonPlace_.Y - 122);
}

// Centres the cells of a partly filled page. It starts from the full grid and overwrites only the
// first cells, so the unused ones keep their grid places and the list still gets eight.
void TServerProcess::LayoutCells(int32_t filled) {
  if (!serverList_ || filled < 0 || filled > kCellsPerPage) return;
  std::vector<TPoint> places;
  for (int32_t i = 0; i < kCellsPerPage; ++i) places.push_back(defaultCellPlace(i));
  // Puts count cells, beginning at index from, on one line at height y. For five servers the first
  // call gives x = 60, 260, 460 at y = 0 and the second gives x = 140, 380 at y = 210.
  auto row = [&](int32_t from, int32_t count, int32_t x0, int32_t step, int32_t y) {
    for (int32_t i = 0; i < count; ++i) places[static_cast<size_t>(from + i)] = {x0 + i * step, y};
  };
  switch (filled) {
    case 1: row(0, 1, 260, 0, 105); break;
    case 2: row(0, 2, 140, 240, 105); break;
    case 3:
      row(0, 1, 260, 0, 0);
      row(1, 2, 140, 240, 210);
      break;
    case 4:
      row(0, 2, 140, 240, 0);
      row(2, 2, 140, 240, 210);
      break;
    case 5:
      row(0, 3, 60, 200, 0);
      row(3, 2, 140, 240, 210);
      break;
    case 6:
      row(0, 3, 60, 200, 0);
      row(3, 3, 60, 200, 210);
      break;
    case 7:
      row(0, 4, 0, 180, 0);
      row(4, 3, 60, 200, 210);
      break;
    // Zero and eight servers keep the plain grid.
    default: break;
  }
  // Scaling comes last, so that the tables above stay in design units.
  for (TPoint& p : places) p = {ScaleSize(p.X), ScaleSize(p.Y)};
  serverList_->Page().PlaceCells(places);
}

// Servers are found by name, and with equal names the first one wins. An unknown name changes
// nothing and leaves the choice open.
void TServerProcess::ChooseServer(const std::string& name) {
  if (!choosing_) return;
  for (size_t i = 0; i < data_.Servers.size(); ++i) {
    if (data_.Servers[i].Name != name) continue;
    // Closed before finish, so that a second click cannot report another server; the next Build
    // opens it again.
    choosing_ = false;
    data_.ChosenServerIndex = static_cast<int32_t>(i);
    finish(kServerListEnterHall);
    return;
  }
}

// The hint sprite is made on first use, hidden, and then reused for each text. Plain and forced
// texts share it, and a forced one has precedence.
void TServerProcess::ShowStoreHint(const std::string& text, bool forced) {
  if (!storeHint_) {
    auto hint = std::make_unique<VStoreHintSprite>(GameBase());
    hint->SetVisible(false);
    // Closing the hint clears the flag in the running settings, which RefreshView reads, and also
    // passes the change to SetPropCityHint.
    hint->SetOnClose([] {
      LocalCfg.PropCityHint = false;
      SetPropCityHint(0);
    });
    storeHint_ = AddSprite(std::move(hint));
    place(*storeHint_, storeButtonPlace_.X + 127, storeButtonPlace_.Y - 122);
  }
  // A forced text on show gives way only to another forced one. Once the hint is hidden, either
  // kind may use it.
  const bool showsForced = storeHint_->GetVisible() && storeHint_->Forced() != 0;
  if (!forced && showsForced) return;
  storeHint_->BringToFront();
  storeHint_->SetText(text);
  storeHint_->SetForced(forced ? 1 : 0);
  storeHint_->SetVisible(true);
}

void TServerProcess::openPage(int32_t kind, const std::string& url) {
  // A copy, so that the function stays alive during the call even if another opener is installed
  // meanwhile.
  const TSignedPageOpener opener = pageOpener();
  if (!opener) {
    DebugOutput("server list: no embedded browser for page kind " + std::to_string(kind));
    return;
  }
  std::string digest;
  PasswordDigest(data_.IsPlainPassword, data_.Password, digest);
  opener(kind, url, data_.UserName, digest);
}

// The page is asked for before finish hands control to the owner. The scene finishes even when no
// opener is installed.
void TServerProcess::StoreAction() {
  openPage(kStorePage, LocalCfg.BankURL);
  finish(kServerListRenewLink);
}

void TServerProcess::ExitAction() {
  // Taken before the box opens, because after a free not even Handle() may be called on this
  // object.
  const MessageTargetHandle self = Handle();
  const bool leave = ConfirmLeaveGame();
  if (!IsMessageTargetAlive(self)) return;  // freed while the box was open
  if (leave) finish(kServerListQuit);
}

void TServerProcess::ReturnAction() {
  // An open league page closes first; only the next press goes back.
  if (leaguePage_ && leaguePage_->IsVisible()) {
    // The page is only hidden here; it is destroyed when the league page is next opened or the
    // process ends.
    leaguePage_->SetVisible(false);
    RestoreSizeChoice();
    return;
  }
  finish(kServerListBackToLogin);
}

// Makes at most one panel, which a later Start keeps. The member is assigned last, so on failure
// the half-made panel is freed and newsPanel_ stays null.
void TServerProcess::CreateNewsPanel() {
  if (newsPanel_ || !Host() || !Host()->GetHandle()) return;
  try {
    auto panel = std::make_unique<VWebBrowserSprite>(Host()->GetHandle());
    if (!panel->HasBrowser()) {
      DebugOutput("server list: no web engine for the news panel");
      return;
    }
    // The host's own position is added unscaled; only the offset inside the scene is in design
    // units.
    panel->SetLeft(Host()->GetLeft() + ScaleSize(450));
    panel->SetTop(Host()->GetTop() + ScaleSize(560));
    panel->SetWidth(ScaleSize(526));
    panel->SetHeight(ScaleSize(138));
    panel->Navigate(LocalCfg.HostSeverURL);
    panel->Show();
    newsPanel_ = std::move(panel);
  } catch (const std::exception& e) {
    DebugOutput(std::string("server list: no news panel: ") + e.what());
  }
}

// Signs on first, then makes a fresh browser, gets a key, puts it into the league address and
// shows the page. A failure on the way is logged and leaves the tool bar as it was.
void TServerProcess::OpenLeaguePage() {
  if (!Host() || !Host()->GetHandle()) return;
  const MessageTargetHandle self = Handle();
  const bool signedOn = EnsureSsoSignOn(LocalCfg.AutoLoginWebURL);
  if (!IsMessageTargetAlive(self)) return;  // freed while the sign-on ran
  if (!signedOn) {
    DebugOutput("server list: the web sign-on failed, no league page");
    return;
  }
  try {
    // The earlier page goes before the new one is made, so if the rest fails there is no league
    // page at all.
    leaguePage_.reset();
    auto page = std::make_unique<VWebBrowserSprite>(Host()->GetHandle());
    if (!page->HasBrowser()) {
      DebugOutput("server list: no web engine for the league page");
      return;
    }
    page->SetLeft(Host()->GetLeft());
    // The 32 pixels for the tool bar are not scaled and come off the height as well, so the bottom
    // edges meet: a host 768 high gets a page 736 high.
    page->SetTop(Host()->GetTop() + 32);
    page->SetWidth(Host()->GetWidth());
    page->SetHeight(Host()->GetHeight() - 32);
    // Capturing this is allowed because the process owns the page and destroys it in its own
    // destructor.
    page->OnCommand = [this](VWebBrowserSprite&, const std::string& name, const std::string& params) {
      LeagueCommand(name, params);
    };
    std::string key;
    if (TSsoCertificate* sso = GetSsoCertificate()) sso->GenerateKey(key);
    // The key is the service's text: escaped, it cannot add parameters or leave the query.
    std::optional<std::string> address = FormatUrl(LocalCfg.ZelvarLeagueURL, {UrlEncode(key)});
    WipeSecret(key);
    if (!address) {
      DebugOutput("server list: the league address is no format of one text");
      return;
    }
    page->Navigate(*address);
    WipeSecret(*address);
    page->Show();
    leaguePage_ = std::move(page);
    // Done only when the page is in place, so an earlier return never leaves the size choice
    // disabled.
    SaveSizeChoice();
  } catch (const std::exception& e) {
    DebugOutput(std::string("server list: no league page: ") + e.what());
  }
}

// Command names are compared without regard to case, and unknown ones are ignored.
void TServerProcess::LeagueCommand(const std::string& name, const std::string& params) {
  if (GbkEqualsNoCase(name, "updateWuXing")) {
    int64_t money = 0;
    if (!ParseWuXingAmount(params, money)) {
      DebugOutput("server list: the league page's new money is no number, ignored");
      return;
    }
    // Stored in the data as well as shown, so a later RefreshView and the scene's MainServerData
    // give the same amount.
    data_.OwnUser.Money = money;
    if (playerCardFace_) playerCardFace_->ShowUser(data_.UserName, data_.OwnUser);
  } else if (GbkEqualsNoCase(name, "closeWin")) {
    // Hidden, not reset: this runs inside the page's own OnCommand, and destroying the page would
    // free the function being executed.
    if (leaguePage_) leaguePage_->SetVisible(false);
    RestoreSizeChoice();
  }
}

void TServerProcess::SaveSizeChoice() {
  if (!toolBar_) return;
  toolBar_->SetSizeChoiceEnabled(false);
  // Read before the highlight is hidden; afterwards the old state would be lost.
  sizeHighlightWasVisible_ = toolBar_->IsSizeHighlightVisible();
  toolBar_->HideSizeHighlight();
}

void TServerProcess::RestoreSizeChoice() {
  if (!toolBar_) return;
  toolBar_->SetSizeChoiceEnabled(true);
  toolBar_->ShowSizeHighlight(sizeHighlightWasVisible_);
}

void TServerProcess::finish(uint8_t code) {
  // Stored before DoFinish, since the finish handler may read ResultCode at once.
  resultCode_ = code;
  DoFinish();
}

void TServerProcess::copyCaption() {
  // Summed in 64 bits and clamped to the caption's 32-bit count: two servers with 2000000000
  // players each show as 2147483647 instead of a wrapped number. The demo data adds up to 3252.
  int64_t sum = 0;
  for (const TServerInfo& s : data_.Servers) sum += s.OnlineCount;
  std::string caption;
  BuildInstanceCaption(static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX)), caption);
  if (Host())
    if (PlatformWindow* window = Host()->GetHandle()) window->SetCaption(GbkToUtf8(caption));
}

// Nine rows are one more than a page holds, so the demo also brings up the page buttons.
TtagMainServerData TServerProcess::DemoServerData() {
  TtagMainServerData d;
  d.UserName = "ClientUserName";
  d.MainServer.Name = "HuaLouJie";
  d.OwnUser.Name = d.UserName;
  d.OwnUser.Money = 1234567;
  d.OwnUser.Grade.Experience = 10000;
  d.OwnUser.Grade.ExperienceMax = 5678;
  d.OwnUser.Grade.Grade = 20;
  d.OwnUser.Grade.Diamonds = {0, 1, 2, 3, 4, 5, 6};
  struct Row {
    const char* name;
    int32_t bet, capacity, online;
  };
  const Row rows[] = {{"吉庆街", 5, 10, 8},        {"花楼街", 100, 100, 88},   {"四季美", 160, 200, 188},
                      {"长江一桥", 500, 300, 288}, {"珞珈山", 700, 400, 388},  {"古琴台", 1400, 500, 488},
                      {"江汉路", 4500, 600, 588},  {"黄鹤楼", 6000, 700, 608}, {"鹤楼黄", 6000, 2000, 608}};
  for (const Row& r : rows) {
    TServerInfo s;
    s.Name = Gbk(r.name);
    s.BetNumber = r.bet;
    s.Capacity = r.capacity;
    s.OnlineCount = r.online;
    d.Servers.push_back(std::move(s));
  }
  return d;
}

// ---- The scene as the main form sees it ----------------------------------------------------

namespace {

// Owns the process by value and forwards the interface to it, so process and scene live and end
// together.
class TServerListScene final : public IServerListScene {
 public:
  TServerListScene(const TSceneHost& host, bool demo) : process_(host.Owner, host.GameScreen) {
    if (demo) process_.SetMainServerData(TServerProcess::DemoServerData());
  }
  void SetOnFinish(TSceneFinishEvent onFinish) override {
    // The handler is moved into the wrapper, which drops the process argument; an empty handler is
    // accepted and simply not called.
    process_.SetOnFinish([onFinish = std::move(onFinish)](TProcessCtrl&) {
      if (onFinish) onFinish();
    });
  }
  void Start() override { process_.Start(); }
  void SetMainServerData(const TtagMainServerData& data) override { process_.SetMainServerData(data); }
  void PostLeagueQuery() override { process_.StartLeagueQuery(); }
  void RefreshView() override { process_.RefreshView(); }
  int32_t ResultCode() const override { return process_.ResultCode(); }
  // Returns a copy, unlike the process's own getter, so the caller may keep the data after the
  // scene is gone.
  TtagMainServerData MainServerData() const override { return process_.GetMainServerData(); }
  void StoreAction() override { process_.StoreAction(); }
  TServerProcess& Process() { return process_; }

 private:
  TServerProcess process_;
};

}  // namespace

std::unique_ptr<IServerListScene> CreateServerListScene(const TSceneHost& host, bool demo) {
  return std::make_unique<TServerListScene>(host, demo);
}

TServerProcess* ServerProcessOf(IServerListScene* scene) {
  // A null scene gives null too, as dynamic_cast passes a null pointer through.
  auto* ours = dynamic_cast<TServerListScene*>(scene);
  return ours != nullptr ? &ours->Process() : nullptr;
}
