/*
 * Runs the client against a practice server in the same process and gives tests waits, pointer
 * input and pictures to steer it by. The driver's constructor must come first, as it starts the
 * server and loads the settings the client reads; a road then installs the login answer and scene
 * factories, and the main form is made last. Waiting for a scene asks the probe, which reads the
 * form and the hall document recorded by the road's hall factory. Texts the server receives gather
 * in one list behind a mutex, which the send waits search.
 */
#include "tests/e2e/E2eDriver.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "foundation/LocalCfg.h"
#include "graphics/ScreenScale.h"
#include "graphics/Y_PixelsBuf.h"
#include "hall/HallDoc.h"
#include "hall/ServerListCard.h"
#include "net/GameMessageFormat.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "shell/LoginProcess.h"
#include "shell/Main.h"
#include "shell/MainForm.h"
#include "shell/ScreenSetEx.h"
#include "shell/ServerListSprite.h"
#include "shell/ServerProcess.h"
#include "sprites/ScreenInter.h"
#include "sprites/Sprites.h"
#include "sprites/y_Impl.h"
#include "table/InRoomDoc.h"
#include "tests/support/LoopbackPeers.h"
#include "tests/support/ScreenPictures.h"

TE2eOptions PracticeHallOptions() {
  TE2eOptions o;
  o.PracticeHall = true;
  o.Halls = {{Gbk("练习场"), 5, 100, 25, 10}};
  return o;
}

TE2eOptions GuidedTableOptions() {
  TE2eOptions o = PracticeHallOptions();
  o.GuidedTable = true;
  return o;
}

TE2eDriver::TE2eDriver(TE2eOptions options) : kit_("game") {
  TPracticeOptions serverOptions;
  serverOptions.Halls = std::move(options.Halls);
  // An empty script leaves the server options' own default in place instead of parsing empty text.
  if (!options.HallScript.empty()) serverOptions.HallScript = ParseScript(options.HallScript);
  serverOptions.PracticeHall = options.PracticeHall;
  serverOptions.TableSendsOut = options.TableSendsOut;
  serverOptions.GuidedTable = options.GuidedTable;
  serverOptions.LeagueMessages = options.LeagueMessages;
  serverOptions.TableExtras = options.TableExtras;
  // The views are copied into one line with a single space between, so label "hall" and text
  // "0000[cg_Qiju_Start]" become "hall 0000[cg_Qiju_Start]". WaitForSend splits at the first
  // space, so a label must hold none. The callback keeps this driver's address.
  serverOptions.OnReceived = [this](std::string_view label, std::string_view text) {
    std::lock_guard lock(mutex_);
    sent_.push_back(std::string(label) + " " + std::string(text));
  };
  server_ = std::make_unique<TPracticeServer>(std::move(serverOptions));
  std::string error;
  // A throw here skips the destructor, since the driver was never fully built; only the members
  // made so far are destroyed.
  if (!server_->Start(error)) throw std::runtime_error("practice server: " + error);
  // The written settings carry the server's port, so this follows the start and precedes the load
  // below.
  server_->WriteLocalSettings(kit_.Path());
  // What the client reads first of all at start-up.
  LoadLocalCfg();
}

TE2eDriver::~TE2eDriver() {
  // Stopped in the body, while the mutex and the list its callback uses still exist: both are
  // declared after server_, so they would be destroyed before it.
  server_->Stop();
  CloseLocalCfg();
}

// Every wait pumps posted messages and the window system's events both: the frame timer
// skips its tick while a window event waits, so a wait that left them queued would stop
// every animation.

::testing::AssertionResult TE2eDriver::WaitFor(std::string_view what, const std::function<bool()>& done,
                                               uint32_t timeoutMs) {
  if (PumpWindowEventsUntil(done, timeoutMs)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "waited " << timeoutMs << " ms for " << what;
}

::testing::AssertionResult TE2eDriver::WaitForScene(std::string_view scene, uint32_t timeoutMs) {
  std::string seen;
  const bool reached = PumpWindowEventsUntil(
      [&] {
        // Kept outside the lambda so that a timeout can name the last scene seen. Without a probe
        // the scene is "", and a wait for a named one runs out.
        seen = sceneProbe_ ? sceneProbe_() : std::string();
        return seen == scene;
      },
      timeoutMs);
  if (reached) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "waited " << timeoutMs << " ms for the scene \"" << scene
                                       << "\"; the client shows \"" << seen << "\"";
}

::testing::AssertionResult TE2eDriver::WaitForSend(std::string_view messageName, std::string_view link,
                                                   uint32_t timeoutMs) {
  // Each check locks afresh and searches from the start, so new texts can arrive between checks. A
  // text sent before the wait began also counts; to wait for a second one of the same name, count
  // them in Sent().
  auto arrived = [&] {
    std::lock_guard lock(mutex_);
    for (const std::string& line : sent_) {
      const size_t space = line.find(' ');
      // A prefix match: an empty link compares equal with every line, and a line shorter than the
      // link never matches.
      if (line.compare(0, link.size(), link) != 0) continue;
      if (ParseGameMessage(std::string_view(line).substr(space + 1)).Name == messageName) return true;
    }
    return false;
  };
  if (PumpWindowEventsUntil(arrived, timeoutMs)) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "waited " << timeoutMs << " ms for the client to send " << messageName << "; it sent:";
  // Goes over a copy, converted from GBK so the failure reads properly. Sent() takes the lock
  // itself, so it must not be held here.
  for (const std::string& line : Sent()) failure << "\n  " << GbkToUtf8(line);
  return failure;
}

std::vector<std::string> TE2eDriver::Sent() {
  std::lock_guard lock(mutex_);
  return sent_;
}

std::filesystem::path TE2eDriver::ScreensFolder() { return KORVATH_SCREENS_DIR; }

std::filesystem::path TE2eDriver::Screenshot(std::string_view name, const TPixelsBuf& pixels) {
  return SaveScreenPicture(ScreensFolder(), name, pixels);
}

AbstractSprite* FirstServerCell(AbstractScreen& screen) {
  VSpriteEngine* engine = screen.GetEngine();
  VServerListSprite* list = engine ? FindSprite<VServerListSprite>(*engine) : nullptr;
  // The line is checked before its cell is used, so a list with no first line gives null too.
  if (list == nullptr || list->Page().Line(0) == nullptr) return nullptr;
  return static_cast<VServerListCellSprite*>(list->Page().Line(0)->Cell(0))->Back();
}

namespace {

void movePointer(PlatformWindow& window, int32_t x, int32_t y) {
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.windowID = SDL_GetWindowID(window.Handle());
  move.motion.x = x;
  move.motion.y = y;
  window.HandleSdlEvent(move);
}

// The sprite's middle, in screen pixels.
TPoint middleOf(AbstractSprite& sprite) {
  // Whole-number halves: edges 100 and 181 give 140.
  const TRect r = sprite.GetAbsoluteRect();
  return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

}  // namespace

TE2eWatcher::TE2eWatcher(std::function<void()> check)
    : thread_([this, check = std::move(check)] {
        while (!stop_) {
          PostCallTo(0, check);
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      }) {}

// Joining waits out the current sleep, about 20 ms at most. It ends the posting, not the checks
// already queued, so what the check refers to must outlive those.
TE2eWatcher::~TE2eWatcher() {
  stop_ = true;
  thread_.join();
}

VFlashButton* FindFlashButton(VSpriteEngine& engine, std::string_view family) {
  return FindSprite<VFlashButton>(engine, [family](VFlashButton& button) { return button.Family() == family; });
}

void ClickAt(PlatformWindow& window, AbstractScreen& screen, int32_t px, int32_t py) {
  // The point counts from the screen's corner, while the window's events need that corner added:
  // 30 on a screen whose left is 10 is sent as 40.
  const int32_t x = screen.GetLeft() + px, y = screen.GetTop() + py;
  movePointer(window, x, y);
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event press{};
    press.type = type;
    press.button.windowID = SDL_GetWindowID(window.Handle());
    press.button.button = SDL_BUTTON_LEFT;
    press.button.clicks = 1;
    press.button.x = x;
    press.button.y = y;
    window.HandleSdlEvent(press);
  }
}

// Aims at the middle whatever lies over it; for a partly covered sprite, such as a card in a hand,
// pick a visible point and use ClickAt.
void ClickSprite(PlatformWindow& window, AbstractScreen& screen, AbstractSprite& sprite) {
  const TPoint p = middleOf(sprite);
  ClickAt(window, screen, p.X, p.Y);
}

void HoverSprite(PlatformWindow& window, AbstractScreen& screen, AbstractSprite& sprite) {
  const TPoint p = middleOf(sprite);
  movePointer(window, screen.GetLeft() + p.X, screen.GetTop() + p.Y);
}

TPixelsBuf PaintedPixels(AbstractScreen& screen) {
  screen.SetFullRepaint(true);
  screen.Refresh();
  TPixelsBuf pixels;
  screen.GetHostControl()->GetBuffer().GetPixelsBuf(pixels);
  return pixels;
}

std::filesystem::path ScreenshotOf(std::string_view name, AbstractScreen& screen, const TRect* part) {
  TPixelsBuf pixels = PaintedPixels(screen);
  if (part != nullptr) {
    const int32_t left = std::clamp(part->Left, 0, pixels.Width), top = std::clamp(part->Top, 0, pixels.Height);
    // The lower bound is the clamped left, so the width cannot go negative: on 800 pixels, -5 to
    // 50 gives 0 to 50, and 900 to 950 gives an empty part at 800.
    const int32_t right = std::clamp(part->Right, left, pixels.Width);
    const int32_t bottom = std::clamp(part->Bottom, top, pixels.Height);
    // Crops without copying: the start moves and the pitch stays that of the whole picture. With
    // pitch 3200, top 2 and left 10 it moves by 2 * 3200 + 10 * 4 = 6440 bytes.
    pixels.Bits = static_cast<uint8_t*>(pixels.Bits) + static_cast<intptr_t>(top) * pixels.Pitch +
                  static_cast<intptr_t>(left) * 4;
    pixels.Width = right - left;
    pixels.Height = bottom - top;
  }
  return TE2eDriver::Screenshot(name, pixels);
}

TE2eRoad::TE2eRoad(std::string userName, std::string password, bool withPlayerCard) {
  started_ = StartWindowSystem(error_);
  // Nothing is installed yet, and the destructor checks the same flag, so a failed start undoes
  // nothing.
  if (!started_) return;
  InstallStartUpServices();
  SetLoginDialogRunner([userName = std::move(userName), password = std::move(password)](std::string& name,
                                                                                      std::string& word) {
    name = userName;
    word = password;
    return true;
  });
  TSceneFactories& factories = SceneFactories();
  factories.ServerList = CreateServerListScene;
  factories.ScreenTypeChooser = CreateScreenTypeChooser;
  if (withPlayerCard) factories.ServerListCard = CreateServerListCard;
}

TE2eRoad::~TE2eRoad() {
  if (!started_) return;
  // Clears the hall factory as well, which holds this road's address.
  SceneFactories() = {};
  SetLoginDialogRunner(nullptr);
  RemoveStartUpServices();
  StopWindowSystem();
  // The scale outlives the road, so it is put back for the next test in the process.
  SetScreenScale(1.0L);
}

std::unique_ptr<TfrmMain> TE2eRoad::StartForm() {
  TMainFormServices services;
  services.ListenForOtherInstances = false;
  return std::make_unique<TfrmMain>(services);
}

void TE2eRoad::MakeHallsAndTables(std::function<THallDocServices()> services) {
  TSceneFactories& factories = SceneFactories();
  factories.Table = CreateTableScene;
  factories.Hall = [this, services = std::move(services)](const TSceneHost& host, const TtagMainServerData& data,
                                                         std::string_view version, std::string_view code,
                                                         std::string_view gameCode) {
    auto scene = CreateHallScene(host, data, version, code, gameCode, services ? services() : THallDocServices{});
    // Borrowed, as the scene owns the document; every new hall replaces the pointer.
    hall_ = HallDocOf(scene.get());
    return scene;
  };
}

std::unique_ptr<TfrmMain> TE2eRoad::StartForm(TE2eDriver& driver) {
  std::unique_ptr<TfrmMain> form = StartForm();
  // The probe holds the bare form pointer, which stays right when the returned unique_ptr is
  // moved, but not once the form is destroyed.
  driver.SetSceneProbe([this, shown = form.get()] { return Scene(*shown); });
  return form;
}

std::string TE2eRoad::Scene(TfrmMain& form) const {
  if (form.Closed()) return "closed";
  // The order decides: a table counts before a hall that is still there. A hall not yet finished
  // starting is neither "hall" nor "server list".
  if (form.Table() != nullptr) return "table";
  // The form's hall is tested before hall_ is followed, because hall_ is not cleared when its hall
  // goes.
  if (form.Hall() != nullptr && hall_ != nullptr && hall_->InitFinished()) return "hall";
  if (form.Hall() == nullptr && form.ServerList() != nullptr) return "server list";
  if (form.LoginScene() != nullptr) return "login";
  return "";
}

::testing::AssertionResult TE2eRoad::EnterHall(TE2eDriver& driver, TfrmMain& form) {
  if (auto listed = driver.WaitForScene("server list", 20000); !listed) return listed;
  // Fetched only after the list shows, and the cell is looked up on that same screen.
  AbstractScreen& screen = *form.GameScreen();
  AbstractSprite* cell = FirstServerCell(screen);
  if (cell == nullptr) return ::testing::AssertionFailure() << "the server list shows no cell";
  ClickSprite(*form.Window(), screen, *cell);
  return driver.WaitForScene("hall");
}
