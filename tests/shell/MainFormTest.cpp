// The main form's scene machine on recording fake scenes: each state and message as a
// table of the calls the form makes, in order; switches that wait for the outermost
// loop; the shut-down and the hand-back to the launcher.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/GamePublic.h"
#include "model/UnitPassword.h"
#include "net/Dispatcher.h"
#include "model/UserLogonData.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/PlatformWindow.h"
#include "shell/MainForm.h"
#include "shell/MainServerDoc.h"
#include "shell/ZelvarLeagueData.h"
#include "tests/support/LogFolder.h"
#include "tests/support/LoopbackPeers.h"
#include "tests/support/TempFolder.h"

namespace {

using Calls = std::vector<std::string>;

// The fake scenes and the service hooks write to one recorder, so a test can compare the order of
// calls across all of them. Each take empties the list, and the next one returns just the calls
// made since.
struct Recorder {
  Calls calls;
  void operator()(std::string call) { calls.push_back(std::move(call)); }
  Calls take() {
    Calls out;
    out.swap(calls);
    return out;
  }
};

// Handles nothing; the tests need it as a non-null handler that the form can pass from the table
// to the hall.
struct TFakeBusiness : IBusinessHandlerInterface {
  bool HandleBusiness(std::string_view) override { return false; }
};

// Keeps the form's finish event in a public field, so a test can end the scene at a chosen moment.
// The outcome is set in the other public field before that event is fired.
class FakeLogin : public ILoginScene {
 public:
  FakeLogin(Recorder& r, TtagMainServerData data) : r_(r), data_(std::move(data)) {}
  ~FakeLogin() noexcept(false) override { r_("~login"); }
  void SetOnFinish(TSceneFinishEvent e) override { onFinish = std::move(e); }
  void Start() override { r_("login.Start"); }
  bool Succeeded() const override { return succeeded; }
  TtagMainServerData MainServerData() const override { return data_; }
  TSceneFinishEvent onFinish;
  bool succeeded = true;

 private:
  Recorder& r_;
  TtagMainServerData data_;
};

class FakeServerList : public IServerListScene {
 public:
  explicit FakeServerList(Recorder& r) : r_(r) {}
  ~FakeServerList() noexcept(false) override { r_("~list"); }
  void SetOnFinish(TSceneFinishEvent e) override { onFinish = std::move(e); }
  void Start() override { r_("list.Start"); }
  // The data is kept so that MainServerData returns what the form last passed in.
  void SetMainServerData(const TtagMainServerData& d) override {
    data = d;
    r_("list.SetMainServerData");
  }
  void PostLeagueQuery() override { r_("list.PostLeagueQuery"); }
  void RefreshView() override { r_("list.RefreshView"); }
  int32_t ResultCode() const override { return code; }
  TtagMainServerData MainServerData() const override { return data; }
  void StoreAction() override { r_("list.StoreAction"); }
  TSceneFinishEvent onFinish;
  int32_t code = 0;
  TtagMainServerData data;

 private:
  Recorder& r_;
};

// The constructor flag makes the destructor throw, to test how the form survives a scene that
// fails while being freed.
class FakeHall : public IHallScene {
 public:
  FakeHall(Recorder& r, bool throws) : r_(r), throws_(throws) {}
  ~FakeHall() noexcept(false) override {
    // The entry is written before the throw, so the log shows that the destructor ran. Without
    // noexcept(false) the exception would end the process.
    r_(throws_ ? "~hall(throws)" : "~hall");
    if (throws_) throw std::runtime_error("hall destructor");
  }
  void SetOnFinish(TSceneFinishEvent e) override { onFinish = std::move(e); }
  void Start() override { r_("hall.Start"); }
  THallFinishCode FinishCode() const override { return code; }
  void EnterHall(bool again) override { r_(again ? "hall.EnterHall(true)" : "hall.EnterHall(false)"); }
  void SetBusinessHandler(IBusinessHandlerInterface* h) override {
    r_(h ? "hall.SetBusinessHandler(table)" : "hall.SetBusinessHandler(none)");
  }
  void ReleaseDispatcher() override { r_("hall.ReleaseDispatcher"); }
  IMsgRegister& GetDispatcher() override { return dispatcher; }
  TSendEvent GetSendFunction() override { return {}; }
  // These two calls are not expected in the tests, so they throw instead of returning made-up
  // data.
  IHallDisposerDoc& GetHallDisposerDoc() override { throw std::logic_error("no hall messages here"); }
  const TtagJoinSelf& GetJoinRecord() const override { throw std::logic_error("no join here"); }
  TSceneFinishEvent onFinish;
  TDispatcher dispatcher;
  THallFinishCode code = THallFinishCode::None;

 private:
  Recorder& r_;
  bool throws_;
};

// Can fail in two places: in the destructor, chosen at construction, and in Start, chosen through
// the public field before the form starts the table.
class FakeTable : public ITableScene {
 public:
  FakeTable(Recorder& r, bool throws) : r_(r), throws_(throws) {}
  ~FakeTable() noexcept(false) override {
    r_(throws_ ? "~table(throws)" : "~table");
    if (throws_) throw std::runtime_error("table destructor");
  }
  void SetOnFinish(TSceneFinishEvent e) override { onFinish = std::move(e); }
  void Start() override {
    r_("table.Start");
    if (startThrows) throw std::runtime_error("table start");
  }
  bool startThrows = false;
  void UnlockDispatcher() override { r_("table.UnlockDispatcher"); }
  void ForceCloseIfPlaying() override { r_("table.ForceCloseIfPlaying"); }
  IBusinessHandlerInterface* BusinessHandler() override { return &business; }
  TSceneFinishEvent onFinish;
  TFakeBusiness business;

 private:
  Recorder& r_;
  bool throws_;
};

// A form without a window over recording scenes; the newest scene of each kind is kept.
class SceneMachine : public ::testing::Test {
 protected:
  // The factories are global and capture this fixture, so the destructor has to clear them. The
  // server port has no listener, and the program folder is a temporary one.
  SceneMachine() {
    SetProgramFolder(program.Path());
    logonData.UserName = "alice";
    logonData.Password = "pw";
    logonData.IsPlainPassword = true;
    logonData.MainServer.Host = "127.0.0.1";
    logonData.MainServer.Port = UnusedLoopbackPort();
    logonData.Version = "1.26";
    logonData.GameCode = "KRT";
    TSceneFactories& f = SceneFactories();
    f.ServerList = [this](const TSceneHost& host, bool demo) -> std::unique_ptr<IServerListScene> {
      EXPECT_NE(host.Owner, nullptr);
      r(demo ? "list.Create(demo)" : "list.Create");
      auto list = std::make_unique<FakeServerList>(r);
      // The form owns the scene and the fixture keeps a plain pointer, valid until the form frees
      // it. The demo list has a pointer of its own, so it does not replace the real list's.
      if (!demo) this->list = list.get();
      else demoList = list.get();
      return list;
    };
    f.Hall = [this](const TSceneHost&, const TtagMainServerData& d, std::string_view version, std::string_view code,
                    std::string_view code2) -> std::unique_ptr<IHallScene> {
      r("hall.Create " + d.UserName + " " + std::string(version) + " " + std::string(code) + " " + std::string(code2));
      auto h = std::make_unique<FakeHall>(r, hallThrows);
      hall = h.get();
      return h;
    };
    f.Table = [this](const TSceneHost&, IHallScene& h) -> std::unique_ptr<ITableScene> {
      // The table must be built on the hall that is still alive, not on a new one.
      EXPECT_EQ(&h, hall);
      r("table.Create");
      auto t = std::make_unique<FakeTable>(r, tableThrows);
      table = t.get();
      return t;
    };
  }
  // The form goes first, while the recorder and the hooks its shut-down calls are still there. The
  // global settings are then put back, so that the next test does not inherit them.
  ~SceneMachine() override {
    form.reset();
    DispatchMessages();
    SceneFactories() = {};
    GetUserLogonData() = TUserLogonData{};
    GetZelvarLeagueData().OpenAll();
    SetProgramFolder({});
  }

  // Each hook records its name in place of the real effect, so a wait takes no time and no sound
  // or window is needed. A test may change the returned copy before it builds a form.
  TMainFormServices services() {
    TMainFormServices s;
    s.WithWindow = false;
    s.ListenForOtherInstances = false;
    s.CreateLogin = [this]() -> std::unique_ptr<ILoginScene> {
      r("login.Create");
      auto l = std::make_unique<FakeLogin>(r, logonData);
      login = l.get();
      return l;
    };
    s.SetHandCursor = [this] { r("cursor"); };
    s.CreateSound = [this] { r("sound.Create"); };
    s.FreeSound = [this] { r("sound.Free"); };
    s.CheckSoundVersion = [this] { r("soundcheck"); };
    s.Wait = [this](uint32_t ms) { r("wait " + std::to_string(ms)); };
    s.HandLogonBack = [this] { r("handback"); };
    s.ShowForm = [this] { r("show"); };
    s.HideForm = [this] { r("hide"); };
    s.MinimizeForm = [this] { r("minimize"); };
    s.RestoreForm = [this] { r("restore"); };
    return s;
  }

  void create() {
    form = std::make_unique<TfrmMain>(services());
    pump();
  }
  // The outermost loop's turns: posted messages, and those posted again from them.
  void pump() {
    for (int i = 0; i < 10; ++i) DispatchMessages();
  }
  // The event belongs to the scene, and the pump may free that scene, so the event is not touched
  // after the call. Firing it does not switch at once; the switch happens in the pump.
  void finish(const TSceneFinishEvent& e) {
    ASSERT_TRUE(e);
    e();
    pump();
  }
  // The three helpers build on one another and reach a state through the real switches, not by
  // setting it. Their calls stay in the recorder, so a test takes them away before the step it
  // checks.
  void toServerList() {
    create();
    finish(login->onFinish);
  }
  // The result code has to be set before the event is fired, because the form reads it while
  // handling the finish.
  void toHall() {
    toServerList();
    list->code = kServerListEnterHall;
    finish(list->onFinish);
  }
  void toTable() {
    toHall();
    hall->code = THallFinishCode::JoinTable;
    finish(hall->onFinish);
  }

  TLogFolder logs;
  TTempFolder program;
  Recorder r;
  TtagMainServerData logonData;
  std::unique_ptr<TfrmMain> form;
  FakeLogin* login = nullptr;
  FakeServerList* list = nullptr;
  FakeServerList* demoList = nullptr;
  FakeHall* hall = nullptr;
  FakeTable* table = nullptr;
  // Read when a scene is created, so these flags must be set before the switch that creates it; a
  // later change does not affect a living scene.
  bool hallThrows = false;
  bool tableThrows = false;
};

TEST_F(SceneMachine, CreationStartsTheLoginAndAsksForTheSounds) {
  create();
  // The hand cursor is loaded twice before the login exists, and the sounds are asked for after
  // the login has started.
  EXPECT_EQ(r.take(), (Calls{"cursor", "cursor", "login.Create", "login.Start", "sound.Create"}));
  EXPECT_EQ(MainFormControl, form.get());
  EXPECT_EQ(form->GetScreenTypeSet(), 3);
  EXPECT_EQ(form->GetScreenType(), 7);
}

TEST_F(SceneMachine, EachStateAndMessageMakesItsCalls) {
  // The first function brings the form to a state and its calls are dropped; the second makes the
  // step under test. The calls must match exactly, in order. The last two fields tell whether the
  // form has closed and whether it holds a main server document afterwards.
  struct Case {
    std::string name;
    std::function<void()> reach;
    std::function<void()> act;
    Calls calls;
    bool closed = false;
    bool renewed = false;
  };
  // The functions capture by reference and read the scene pointers when they run; while this table
  // is built, those pointers are still null.
  const std::vector<Case> cases = {
      {"login succeeds", [&] { create(); }, [&] { finish(login->onFinish); },
       {"soundcheck", "~login", "show", "cursor", "list.Create", "list.SetMainServerData", "list.Start"}},
      {"login fails", [&] { create(); },
       [&] {
         // A failed login skips the sound check and does not show the form; it is hidden and
         // closed.
         login->succeeded = false;
         finish(login->onFinish);
       },
       {"~login", "hide"}, true},
      {"server list 1 quits", [&] { toServerList(); },
       [&] {
         list->code = kServerListQuit;
         finish(list->onFinish);
       },
       {"~list"}, true},
      {"server list 2 goes back to the login", [&] { toServerList(); },
       [&] {
         list->code = kServerListBackToLogin;
         finish(list->onFinish);
       },
       {"~list", "login.Create", "login.Start"}},
      {"server list 3 renews the link and keeps the list", [&] { toServerList(); },
       [&] {
         // The same list object stays and gets its data again, so no "~list" or "list.Create" may
         // appear, although a new document is made.
         list->code = kServerListRenewLink;
         finish(list->onFinish);
       },
       {"list.SetMainServerData", "list.PostLeagueQuery", "list.RefreshView"}, false, true},
      {"server list 4 enters the hall", [&] { toServerList(); },
       [&] {
         list->code = kServerListEnterHall;
         finish(list->onFinish);
       },
       {"~list", "hall.Create alice 1.26 KRT KRT", "hall.Start", "hall.SetBusinessHandler(none)"}},
      {"server list 9 does nothing", [&] { toServerList(); },
       [&] {
         // A code outside the known ones leaves the list in place and the form open.
         list->code = 9;
         finish(list->onFinish);
       },
       {}},
      {"hall 1 exits", [&] { toHall(); },
       [&] {
         hall->code = THallFinishCode::Exit;
         finish(hall->onFinish);
       },
       {"~hall"}, true},
      {"hall 3 lost its link", [&] { toHall(); },
       [&] {
         // The hall goes before the new list is created, and the link is renewed, so a document
         // exists afterwards.
         hall->code = THallFinishCode::LinkLost;
         finish(hall->onFinish);
       },
       {"~hall", "list.Create", "list.SetMainServerData", "list.Start"}, false, true},
      {"hall 4 back to the server list", [&] { toHall(); },
       [&] {
         hall->code = THallFinishCode::BackToServerList;
         finish(hall->onFinish);
       },
       {"~hall", "list.Create", "list.SetMainServerData", "list.Start"}, false, true},
      {"hall 5 not enough money", [&] { toHall(); },
       [&] {
         // Same path as going back to the list, with StoreAction added once the new list has
         // started.
         hall->code = THallFinishCode::NotEnoughMoney;
         finish(hall->onFinish);
       },
       {"~hall", "list.Create", "list.SetMainServerData", "list.Start", "list.StoreAction"}, false, true},
      {"hall 6 joins a table", [&] { toHall(); },
       [&] {
         // The hall gets the table's handler before the table starts, and the dispatcher is
         // unlocked after the start. The hall stays alive under the table.
         hall->code = THallFinishCode::JoinTable;
         finish(hall->onFinish);
       },
       {"table.Create", "hall.SetBusinessHandler(table)", "table.Start", "table.UnlockDispatcher"}},
      {"hall 0 does nothing", [&] { toHall(); },
       [&] {
         hall->code = THallFinishCode::None;
         finish(hall->onFinish);
       },
       {}},
      {"the table ends", [&] { toTable(); }, [&] { finish(table->onFinish); },
       {"hall.SetBusinessHandler(none)", "~table", "hall.EnterHall(true)", "hall.ReleaseDispatcher"}},
      {"hall 1 at the table", [&] { toTable(); },
       [&] {
         // The table was built on the hall, so it is freed first.
         hall->code = THallFinishCode::Exit;
         finish(hall->onFinish);
       },
       {"~table", "~hall"}, true},
      {"hall 4 at the table", [&] { toTable(); },
       [&] {
         hall->code = THallFinishCode::BackToServerList;
         finish(hall->onFinish);
       },
       {"~table", "~hall", "list.Create", "list.SetMainServerData", "list.Start"}, false, true},
      {"a further process asks to restore", [&] { toServerList(); }, [&] { form->PostMessage(WM_REACTIVE); pump(); },
       {"restore"}},
      {"hide from outside", [&] { toServerList(); }, [&] { form->PostMessage(WM_HIDE_FORM); pump(); }, {"hide"}},
      {"the demo server list is refused over the server list", [&] { toServerList(); },
       [&] { form->PostMessage(WM_DEMO_SERVER_LIST); pump(); }, {}},
      {"a window size before any chooser", [&] { toServerList(); }, [&] { form->ChangeScreenType(2); pump(); }, {}},
      {"the tool bar minimises", [&] { toServerList(); }, [&] { form->MinimizeForm(); }, {"minimize"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.reach();
    r.take();
    c.act();
    EXPECT_EQ(r.take(), c.calls);
    EXPECT_EQ(form->Closed(), c.closed);
    EXPECT_EQ(form->MainServerDoc() != nullptr, c.renewed);
    // Each case starts with a new form. The messages left for the old one are drained, and the
    // second take drops the calls of its shut-down, such as "sound.Free".
    form.reset();
    DispatchMessages();
    r.take();
  }
}

// Whatever step fails, the form must end with no table, the hall entered again and its dispatcher
// released; otherwise the player would be stuck in a locked hall.
TEST_F(SceneMachine, AHandOverThatFailsBeforeTheTableStartsGivesTheHallBackUnlocked) {
  const std::vector<std::pair<std::string, TTableFactory>> failures = {
      {"no table factory", nullptr},
      {"the factory makes none", [](const TSceneHost&, IHallScene&) -> std::unique_ptr<ITableScene> { return nullptr; }},
      {"the table's start fails",
       [this](const TSceneHost&, IHallScene&) -> std::unique_ptr<ITableScene> {
         // This factory does not record "table.Create", so the expected calls for this case begin
         // with the handler.
         auto t = std::make_unique<FakeTable>(r, false);
         t->startThrows = true;
         table = t.get();
         return t;
       }},
  };
  // Matched to the failures by index. In the first two there was no table and no handler was set,
  // so none is taken back; in the third the handler is removed before the table is freed.
  const std::vector<Calls> expected = {
      {"hall.EnterHall(true)", "hall.ReleaseDispatcher"},
      {"hall.EnterHall(true)", "hall.ReleaseDispatcher"},
      {"hall.SetBusinessHandler(table)", "table.Start", "hall.SetBusinessHandler(none)", "~table",
       "hall.EnterHall(true)", "hall.ReleaseDispatcher"},
  };
  for (size_t i = 0; i < failures.size(); ++i) {
    SCOPED_TRACE(failures[i].first);
    // Replaced before the form is built; the other factories still serve the way to the hall.
    SceneFactories().Table = failures[i].second;
    toHall();
    r.take();
    hall->code = THallFinishCode::JoinTable;
    finish(hall->onFinish);
    EXPECT_EQ(r.take(), expected[i]);
    EXPECT_EQ(form->Table(), nullptr);
    EXPECT_NE(form->Hall(), nullptr);
    form.reset();
    DispatchMessages();
    r.take();
  }
}

TEST_F(SceneMachine, TheDemoListShowsOnceAtATimeAndFreesItselfWhenItEnds) {
  create();
  r.take();
  form->PostMessage(WM_DEMO_SERVER_LIST);
  pump();
  EXPECT_EQ(r.take(), (Calls{"show", "restore", "list.Create(demo)", "list.Start"}));
  form->PostMessage(WM_DEMO_SERVER_LIST);
  pump();
  EXPECT_EQ(r.take(), Calls{}) << "a second demo would free the first one's sprites";
  ASSERT_NE(demoList, nullptr);
  // For the real list this code enters the hall; for the demo it must do no more than free the
  // list, so no "hall.Create" follows.
  demoList->code = kServerListEnterHall;
  finish(demoList->onFinish);
  EXPECT_EQ(r.take(), Calls{"~list"});
  // Once the first demo has ended, the refusal is lifted and the list is created anew.
  form->PostMessage(WM_DEMO_SERVER_LIST);
  pump();
  EXPECT_EQ(r.take(), (Calls{"show", "restore", "list.Create(demo)", "list.Start"}));
}

TEST_F(SceneMachine, AKickedHallIsFreedUnderAGuardEvenWhenItsDestructorFails) {
  hallThrows = true;
  toHall();
  r.take();
  hall->code = THallFinishCode::Kicked;
  finish(hall->onFinish);
  // The exception from the destructor is caught in the form: it still closes and no longer holds
  // the hall.
  EXPECT_EQ(r.take(), (Calls{"~hall(throws)"}));
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(form->Hall(), nullptr);

  // A failing table destructor leaves the hall to the shut-down, which frees it.
  hallThrows = false;
  tableThrows = true;
  // The old form has to go first. The helper constructs the new form before its assignment frees
  // the old one, so two would otherwise exist at once.
  form.reset();
  r.take();
  toTable();
  r.take();
  hall->code = THallFinishCode::Kicked;
  finish(hall->onFinish);
  EXPECT_EQ(r.take(), (Calls{"~table(throws)"}));
  EXPECT_TRUE(form->Closed());
  // The table's exception ended the guarded step before the hall's turn, so the hall is still held
  // here.
  ASSERT_NE(form->Hall(), nullptr);
  form.reset();
  const Calls shutDown = r.take();
  // Looks for the one entry that matters, as the other calls of the shut-down are checked in a
  // test of their own.
  EXPECT_NE(std::find(shutDown.begin(), shutDown.end(), "~hall"), shutDown.end());
}

TEST_F(SceneMachine, ASwitchPostedUnderABoxWaitsForTheOutermostLoop) {
  std::string error;
  ASSERT_TRUE(StartWindowSystem(error)) << error;
  toServerList();
  r.take();
  list->code = kServerListEnterHall;
  {
    std::unique_ptr<PlatformWindow> box = PlatformWindow::Create("box", 0, 0, 40, 20, false, error);
    ASSERT_TRUE(box) << error;
    // A modal box's nested loop runs the posted finish; the switch waits.
    int turns = 0;
    Calls duringTheBox;
    // The function runs once per turn and ends the loop by returning true, at the sixth call. The
    // finish is fired at turn 0 and the calls are taken at turn 5, which leaves turns in between
    // for a switch that comes too early to show up. The event is called directly because the
    // finish helper would pump messages itself.
    RunModalLoop(*box, [&] {
      if (turns == 0) list->onFinish();
      if (turns == 5) duringTheBox = r.take();
      return ++turns > 5;
    });
    EXPECT_TRUE(duringTheBox.empty());
    EXPECT_NE(form->ServerList(), nullptr);
  }
  // The box is gone by now, so this pump is the outermost loop and the waiting switch may run.
  pump();
  EXPECT_EQ(r.take(), (Calls{"~list", "hall.Create alice 1.26 KRT KRT", "hall.Start", "hall.SetBusinessHandler(none)"}));
  form.reset();
  StopWindowSystem();
}

TEST_F(SceneMachine, OnlyTheFirstSuccessfulLoginReloadsTheHandCursor) {
  toServerList();
  Calls first = r.take();
  // Two calls come from creating the form and one from the first successful login.
  EXPECT_EQ(std::count(first.begin(), first.end(), "cursor"), 3);
  list->code = kServerListBackToLogin;
  finish(list->onFinish);
  // The pointer already refers to the second login, set when the form asked for a new one.
  finish(login->onFinish);
  Calls second = r.take();
  EXPECT_EQ(std::count(second.begin(), second.end(), "cursor"), 0);
  // Shows that the second login did succeed, so the count of zero is not due to a login that never
  // finished.
  EXPECT_NE(std::find(second.begin(), second.end(), "list.Start"), second.end());
}

TEST_F(SceneMachine, StartedByTheLauncherTheServerListsBackToLoginEndsTheProgram) {
  // Set before the form is built; without this flag the same code leads to a new login.
  GetUserLogonData().StartedByLauncher = true;
  toServerList();
  r.take();
  list->code = kServerListBackToLogin;
  finish(list->onFinish);
  EXPECT_EQ(r.take(), (Calls{"~list"}));
  EXPECT_TRUE(form->Closed());
}

TEST_F(SceneMachine, ShutDownAtTheTableForceClosesThenWaitsBeforeTheFrees) {
  toTable();
  r.take();
  form.reset();
  // The running game is closed first and given 500 ms before its scenes are freed. The table goes
  // before the hall, and the sounds go last.
  EXPECT_EQ(r.take(), (Calls{"table.ForceCloseIfPlaying", "wait 500", "~table", "~hall", "sound.Free"}));
  EXPECT_EQ(MainFormControl, nullptr);

  // Started by the launcher: the window goes before the logon is handed back.
  GetUserLogonData().StartedByLauncher = true;
  toServerList();
  r.take();
  form.reset();
  // The hand-back is the last call, and it is made just for a start by the launcher; the shut-down
  // above has none.
  EXPECT_EQ(r.take(), (Calls{"~list", "sound.Free", "hide", "handback"}));
}

// A file that cannot be opened gives an empty string, which the launcher thread below treats as a
// missing id.
std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(SceneMachine, TheLogonGoesBackToTheLauncherThroughTheBlockNeverOnItsCommandLine) {
  const std::filesystem::path argvFile = program.Path() / "argv.txt";
  // Stands in for the launcher and writes one argument per line. It writes to a temporary name and
  // then renames it, so a reader that polls for the final name cannot see a half-written file.
  const std::filesystem::path script =
      program.Write("launcher.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" + argvFile.string() +
                                       ".tmp\" && mv \"" + argvFile.string() + ".tmp\" \"" + argvFile.string() +
                                       "\"\n");
  ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
  TUserLogonData& logon = GetUserLogonData();
  logon.StartedByLauncher = true;
  logon.LauncherPath = script.string();
  logon.UserName = "alice";
  logon.Password = "TopSecret";
  logon.PasswordIsPlain = true;

  // The launcher's side: read the id from its command line and take the block.
  std::atomic<bool> taken{false};
  // The thread writes the block and the text without a lock, so they may be read here only after
  // the join.
  TLogonHandOverBlock block;
  std::string argv;
  std::thread launcher([&] {
    // Polls for at most 500 times 10 ms, about 5 seconds, so a launcher that never starts fails
    // the test and does not hang it.
    for (int i = 0; i < 500 && !std::filesystem::exists(argvFile); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    argv = readAll(argvFile);
    const std::string key = "RondomID=";
    if (argv.rfind(key, 0) != 0) return;
    TPasswordCom com;
    // Just the id's fixed length is taken after the key, which leaves out the line end added by
    // the script.
    if (com.ReadBlock(argv.substr(key.size(), kLauncherIdLength))) {
      block = com.Block();
      taken = true;
    }
  });

  TMainFormServices s = services();
  // An empty hook makes the form use its own hand-back, so the form is built directly here and not
  // through the helper, which would install the recording one.
  s.HandLogonBack = nullptr;  // the real hand-back
  form = std::make_unique<TfrmMain>(s);
  pump();
  // The hand-back is part of the shut-down, so the script is started by destroying the form.
  form.reset();
  launcher.join();
  EXPECT_TRUE(taken);
  EXPECT_EQ(argv.find("TopSecret"), std::string::npos);
  EXPECT_EQ(argv.find("password"), std::string::npos);
  // The script ends each argument with a line end, so a single one means a single argument.
  EXPECT_EQ(std::count(argv.begin(), argv.end(), '\n'), 1);  // one parameter
  EXPECT_EQ(block.UserName, "alice");
  // The logon was given as plain text, but the block must carry the password in its stored form.
  EXPECT_EQ(block.Password, StoredPasswordForm("TopSecret"));
}

}  // namespace
