#pragma once
// One end-to-end run of the client, headless: a program folder of its own holding the
// resource kit with its picture package mounted, the practice server serving it on
// 127.0.0.1 with its port written into the folder's settings, and those settings loaded as
// the client loads them at start-up. Every wait pumps the GUI thread's queue until a named
// event holds (a scene reached, a text the client sent, a condition of the road); the clock
// only bounds a wait, it never stands in for one.
//
// Extending the road: a step starts what the client does next, then waits for the scene or
// the text that shows it got there, and takes a screenshot of each screen it reaches.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "graphics/Y_Types.h"
#include "hall/HallDocBase.h"
#include "sprites/Sprites.h"
#include "tests/support/KitFolder.h"
#include "tests/support/WindowInput.h"
#include "tools/practice-server/PracticeServer.h"

class AbstractScreen;
class AbstractSprite;
class PlatformWindow;
class TKRTHallDoc;
class TfrmMain;
class VFlashButton;

// A left press and release over the middle of the sprite, fed to the window as SDL reports
// them (a move there first, so the sprite is hovered as a real pointer would leave it).
void ClickSprite(PlatformWindow& window, AbstractScreen& screen, AbstractSprite& sprite);
// The screen painted whole once more, as "<screens>/<name>.png"; only the part under part
// (screen pixels) when given. The path.
std::filesystem::path ScreenshotOf(std::string_view name, AbstractScreen& screen, const TRect* part = nullptr);

// A left press and release at the point (screen pixels).
void ClickAt(PlatformWindow& window, AbstractScreen& screen, int32_t x, int32_t y);
// The pointer moved over the middle of the sprite.
void HoverSprite(PlatformWindow& window, AbstractScreen& screen, AbstractSprite& sprite);
// The screen painted whole once more; its pixels, valid until the next paint.
TPixelsBuf PaintedPixels(AbstractScreen& screen);
// The back of the server list page's first cell; null while no list shows.
AbstractSprite* FirstServerCell(AbstractScreen& screen);

// The first flash button of the family ("ZelvarLeague", "PropCity") in the engine's tree.
VFlashButton* FindFlashButton(VSpriteEngine& engine, std::string_view family);

// The first sprite of type T in the engine's tree, depth first from the top level, that
// accepts holds for; null when there is none.
template <class T>
T* FindSprite(VSpriteEngine& engine, const std::function<bool(T&)>& accepts = {}) {
  std::vector<AbstractSprite*> pending = {&engine.GetRoot()};
  while (!pending.empty()) {
    AbstractSprite* s = pending.back();
    pending.pop_back();
    if (auto* found = dynamic_cast<T*>(s); found && (!accepts || accepts(*found))) return found;
    for (int i = s->GetChildren().Count() - 1; i >= 0; --i) pending.push_back(s->GetChildren().GetItem(i));
  }
  return nullptr;
}

// Posts check to the GUI thread every 20 ms while it lives, so the check also runs inside
// the nested loop of a modal box (to take the box's picture and answer it).
class TE2eWatcher {
 public:
  explicit TE2eWatcher(std::function<void()> check);
  ~TE2eWatcher();
  TE2eWatcher(const TE2eWatcher&) = delete;
  TE2eWatcher& operator=(const TE2eWatcher&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct TE2eOptions {
  std::vector<TPracticeHall> Halls;  // empty: the server's default hall
  std::string HallScript;            // in the debug log's line form
  bool PracticeHall = false;         // without a script: the practice hall's start and answers
  bool TableSendsOut = false;        // the practice hall's table sends the player back at once
  bool GuidedTable = false;          // the practice hall's join plays the guided hand
  bool LeagueMessages = false;       // the practice hall's league messages and guild notice after its start
  bool TableExtras = false;          // with chat, pet, substitute and guild before the first trick
};

// The practice hall of the practice area alone, with its start and answers.
TE2eOptions PracticeHallOptions();
// The same, its table join playing the guided hand.
TE2eOptions GuidedTableOptions();

class TE2eDriver {
 public:
  explicit TE2eDriver(TE2eOptions options = {});
  ~TE2eDriver();
  TE2eDriver(const TE2eDriver&) = delete;
  TE2eDriver& operator=(const TE2eDriver&) = delete;

  // The program folder; the client's per-user files (the cookie file) go to the scratch
  // folder above it, never to the system's temporary folder.
  const std::filesystem::path& Folder() const { return kit_.Path(); }
  TPracticeServer& Server() { return *server_; }

  // The scene the client shows now, as the probe reports it ("" before the first).
  void SetSceneProbe(std::function<std::string()> probe) { sceneProbe_ = std::move(probe); }
  ::testing::AssertionResult WaitForScene(std::string_view scene, uint32_t timeoutMs = 10000);
  // A text of this message name ("[ch_Logon]") has reached the practice server, on a link
  // whose label starts with link ("main", "hall"; empty: any).
  ::testing::AssertionResult WaitForSend(std::string_view messageName, std::string_view link = {},
                                         uint32_t timeoutMs = 10000);
  // done() holds; what names the event in the failure.
  ::testing::AssertionResult WaitFor(std::string_view what, const std::function<bool()>& done,
                                     uint32_t timeoutMs = 10000);

  // What the client sent, as "<link> <text>" in arrival order (secrets masked).
  std::vector<std::string> Sent();

  // The pixels as "<screens>/<name>.png" (build/screens/ of the build tree); the path.
  static std::filesystem::path Screenshot(std::string_view name, const TPixelsBuf& pixels);
  static std::filesystem::path ScreensFolder();

 private:
  TKitFolder kit_;
  std::unique_ptr<TPracticeServer> server_;
  std::function<std::string()> sceneProbe_;
  std::mutex mutex_;
  std::vector<std::string> sent_;
};

// What every road to the server list sets up: the window system, the start-up services, a
// login dialog that answers with this name and password, and the server list's factories
// (its player card only when asked); all undone, in reverse, when the road goes. Declare
// it before the form, so the form goes first.
class TE2eRoad {
 public:
  TE2eRoad(std::string userName, std::string password, bool withPlayerCard = true);
  ~TE2eRoad();
  TE2eRoad(const TE2eRoad&) = delete;
  TE2eRoad& operator=(const TE2eRoad&) = delete;

  // Whether the window system started; why not.
  bool Started() const { return started_; }
  const std::string& Error() const { return error_; }
  // The main form, which starts the login; it listens for no other instance.
  std::unique_ptr<TfrmMain> StartForm();
  // The same, with the driver's scene probe reading Scene(form): wait for scenes only while
  // the form lives.
  std::unique_ptr<TfrmMain> StartForm(TE2eDriver& driver);

  // The hall and table factories: each hall made with the services services() gives (the
  // program's own when empty), each table the program's own.
  void MakeHallsAndTables(std::function<THallDocServices()> services = {});
  // The document of the last hall made (it may be gone: look at the form's hall first).
  TKRTHallDoc* Hall() const { return hall_; }
  // "closed" once the form closed, "table" while a table is there, "hall" once the hall's
  // start is finished, "server list" while the list shows without a hall, "login" while
  // logging on; else "".
  std::string Scene(TfrmMain& form) const;
  // From the server list into the hall of its first cell: the list waited for, the cell
  // clicked, the hall's start waited for.
  ::testing::AssertionResult EnterHall(TE2eDriver& driver, TfrmMain& form);

 private:
  bool started_ = false;
  std::string error_;
  TKRTHallDoc* hall_ = nullptr;
};
