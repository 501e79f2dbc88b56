/*
 * Drives a hall controller without its real surroundings and logs what it does. A test fills the
 * data, calls Start, then clicks sprites or calls the controller, and reads the outcome from three
 * logs: the listener's calls, the events and the box texts. Box answers are queued in advance, and
 * the clock moves when the test changes it. The callbacks capture the fixture's address, so it
 * must stay in place and outlive the controller.
 */
#pragma once
// A hall screen on the kit's lists: hall data the test fills, a controller started on it,
// a listener and events that record what the screen asks of the hall document, and
// scripted boxes.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "hall/HallProcess.h"
#include "model/InHallType.h"
#include "platform/MessageLoop.h"
#include "sprites/Sprites.h"
#include "tests/support/HallFixtures.h"
#include "tests/support/KitFolder.h"

// Every call, as "Operation(arg|arg)".
class TRecordingHallListener : public IHallListener {
 public:
  // In call order over the operations together, so tests can compare whole sequences. The three
  // queries with fixed answers further down are not logged, so they cannot disturb an expected
  // list.
  std::vector<std::string> Calls;

  void JoinRoom(const std::string& a, const std::string& b, const std::string& c) override { add("JoinRoom", {a, b, c}); }
  void ExitHall() override { add("ExitHall", {}); }
  void BackToServerList() override { add("BackToServerList", {}); }
  void Chat(const std::string& a, const std::string& b, const std::string& c) override { add("Chat", {a, b, c}); }
  void ChannelChat(const std::string& a, const std::string& b, uint8_t c) override {
    add("ChannelChat", {a, b, std::to_string(c)});
  }
  // The four list operations return what add returns, which is true: the screen sees them succeed.
  bool AddFriend(const std::string& a) override { return add("AddFriend", {a}); }
  bool DeleteFriend(const std::string& a) override { return add("DeleteFriend", {a}); }
  bool AddBadMan(const std::string& a) override { return add("AddBadMan", {a}); }
  bool DeleteBadMan(const std::string& a) override { return add("DeleteBadMan", {a}); }
  void AutoJoin() override { add("AutoJoin", {}); }
  void CreateRoom(const std::string& a, const std::string& b, const std::string& c) override {
    add("CreateRoom", {a, b, c});
  }
  void Queue(uint8_t a) override { add("Queue", {std::to_string(a)}); }
  void RequestGroupUserList() override { add("RequestGroupUserList", {}); }
  void GroupQueue(uint8_t a) override { add("GroupQueue", {std::to_string(a)}); }
  void GroupInvite(const std::string& a) override { add("GroupInvite", {a}); }
  void GroupInviteResult(const std::string& a, int32_t b) override { add("GroupInviteResult", {a, std::to_string(b)}); }
  void GroupBreak() override { add("GroupBreak", {}); }
  void RoomPageChanged(int32_t a) override { add("RoomPageChanged", {std::to_string(a)}); }
  void ConsortiaInvite(const std::string& a, const std::string& b, const std::string& c) override {
    add("ConsortiaInvite", {a, b, c});
  }
  void ConsortiaLeaguer(const std::string& a, const std::string& b) override { add("ConsortiaLeaguer", {a, b}); }
  void ConsortiaReplyInvite(const std::string& a, const std::string& b, const std::string& c, bool d) override {
    add("ConsortiaReplyInvite", {a, b, c, d ? "1" : "0"});
  }
  int32_t GetHallVariant() override { return 0; }
  bool IsInitFinished() override { return true; }
  int32_t GetServerValue() override { return 0; }
  void UpdatePlayerMoney(const std::string& a) override { add("UpdatePlayerMoney", {a}); }
  void UpdatePlayerGrade(const std::string& a) override { add("UpdatePlayerGrade", {a}); }

 private:
  // Joins the arguments with bars: Chat with a, b, c becomes "Chat(a|b|c)", no arguments give
  // "ExitHall()". An empty argument keeps its bar, so a missing value still shows in the
  // comparison.
  bool add(const char* name, const std::vector<std::string>& args) {
    std::string call = std::string(name) + "(";
    for (size_t i = 0; i < args.size(); ++i) call += (i ? "|" : "") + args[i];
    Calls.push_back(call + ")");
    return true;
  }
};

struct THallScreenFixture {
  // The hall data is filled by the test before Start.
  THallScreenFixture() {
    data.UserName = "me";
    data.Server.Name = "Server A";
    data.ServerValue = 7;
    // The own record carries the same name as UserName, which is how the screen finds it. A test
    // that wants another own user calls AddOrUpdate with "me" again before Start.
    data.Users().AddOrUpdate(HallUser("me", 5000), false);
  }
  // The controller goes first, because events, shown and the answer queues are declared after it
  // and would otherwise be destroyed before it. The dispatch then runs a release that was left to
  // the message loop.
  ~THallScreenFixture() {
    hall.reset();
    DispatchMessages();
  }

  // Call it before Start, or follow it with RefreshRooms to make the grid show the change.
  void AddRooms(const std::vector<TtagRoom>& rooms) {
    for (const TtagRoom& room : rooms) data.Rooms().AddOrUpdate(room);
  }

  // The document's order: resources, listener, finish, start, then the events.
  void Start() {
    hall->LoadResources(data);
    hall->SetListener(&listener);
    hall->SetOnFinish([](TProcessCtrl&) {});
    hall->SetBoxes(boxes());
    // Reads the member at each call, so a test can advance the time after Start.
    hall->SetTickSource([this] { return tick; });
    hall->Start();
    // Builds a handler that logs three arguments under the given name. The returned lambda copies
    // the name pointer and not this local, so it stays valid after Start returns; the names are
    // string literals.
    auto record = [this](const char* name) {
      return [this, name](const std::string& a, const std::string& b, const std::string& c) {
        events.push_back(std::string(name) + "(" + a + "|" + b + "|" + c + ")");
      };
    };
    // Set after Start, so an event fired during the start would not be logged, while listener
    // calls made there are.
    hall->SetOnJoinRoom(record("OnJoinRoom"));
    hall->SetOnCreateRoom(record("OnCreateRoom"));
    auto named = [this](const char* name) {
      return [this, name](const std::string& a) { events.push_back(std::string(name) + "(" + a + ")"); };
    };
    hall->SetOnAddFriend(named("OnAddFriend"));
    hall->SetOnDeleteFriend(named("OnDeleteFriend"));
    hall->SetOnAddBadMan(named("OnAddBadMan"));
    hall->SetOnDeleteBadMan(named("OnDeleteBadMan"));
    hall->SetOnQueue([this](uint8_t join) { events.push_back("OnQueue(" + std::to_string(join) + ")"); });
    // Runs what the start posted, so the test begins with an empty message queue.
    DispatchMessages();
  }

  // Scripted boxes: each input box takes the next answer (none left: Cancel); each
  // confirm box the next confirm answer (none left: Cancel). Every box's text is kept.
  THallBoxes boxes() {
    THallBoxes b;
    b.InputBox = [this](const std::string& prompt, std::string& text) {
      shown.push_back("input:" + prompt);
      // Runs while the box counts as open, after its prompt is logged and before an answer is
      // taken. A test can free the controller here.
      if (onInput) onInput();
      // Cancel leaves text untouched. It differs from a queued empty string, which is OK with
      // nothing typed.
      if (inputs.empty()) return false;
      text = inputs.front();
      inputs.pop_front();
      return true;
    };
    b.ConfirmBox = [this](const std::string& text, bool invite) {
      shown.push_back(std::string(invite ? "invite:" : "confirm:") + text);
      if (confirms.empty()) return false;
      const bool answer = confirms.front();
      confirms.pop_front();
      return answer;
    };
    b.MessageBox = [this](const std::string& text) { shown.push_back("message:" + text); };
    // Takes nothing from confirms: the box gives its own default answer, as if its time had run
    // out. The log keeps the time and that answer, as in "timed:20000:cancel:" and the text.
    b.TimedOkBox = [this](const std::string& text, uint32_t ms, bool answerOk) {
      shown.push_back("timed:" + std::to_string(ms) + (answerOk ? ":ok:" : ":cancel:") + text);
      return answerOk;
    };
    return b;
  }

  // Sends move, press and release to the engine at the sprite's centre instead of calling the
  // sprite, so a disabled button really gets no click. The absolute rectangle makes this work for
  // nested sprites.
  void Click(AbstractSprite* sprite) {
    const TRect r = sprite->GetAbsoluteRect();
    const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    VSpriteEngine& engine = hall->Engine();
    engine.MouseMove(0, x, y);
    engine.MouseDown(TMouseButton::mbLeft, 0, x, y);
    engine.MouseUp(TMouseButton::mbLeft, 0, x, y);
  }

  // Declared first, so it is set up before the other members and destroyed after them.
  TKitFolder kit;
  THallData data;
  TRecordingHallListener listener;
  THallProcessPtr hall = CreateHallProcess(nullptr, nullptr);
  std::vector<std::string> events;
  std::vector<std::string> shown;
  std::deque<std::string> inputs;
  // One entry for each confirm or invite box that will open. Message and timed boxes use none.
  std::deque<bool> confirms;
  std::function<void()> onInput;
  // In milliseconds. It stands still unless a test adds to it, which makes waiting limits exact.
  uint32_t tick = 100000;
};
