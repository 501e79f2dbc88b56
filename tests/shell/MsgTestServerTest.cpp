// The message test server: the log line parser as tables, the steps and the run over a
// recording feed and a timer the test ticks, logs written by the client's own debug log
// loaded back (a text holding a line feed, sent texts around it), the save names and the
// overwrite question, and the fed messages going through a real dispatcher between the
// hall's own, also while the form's modal loop runs.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Errors.h"
#include "foundation/LocalCfg.h"
#include "net/DebugLog.h"
#include "net/Dispatcher.h"
#include "net/MsgTestServerTool.h"
#include "platform/MessageLoop.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "shell/MsgTestServer.h"
#include "tests/support/FakeFileDialogs.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/LogFolder.h"
#include "tests/support/ManualTimer.h"
#include "tests/support/WindowInput.h"
#include "widgets/EditSprite.h"
#include "widgets/FormControls.h"
#include "widgets/FormMemo.h"
#include "widgets/FormMessageBox.h"
#include "widgets/MemoSprite.h"

namespace {

// A line counts as a start when it holds "Received:", and the text is what follows the first such
// marker; other lines come back whole, time stamp included. One line-break character at most is
// cut from either end: "x\r\n" gives "x\r", and "\n\r\n" gives "\r". The cut comes before
// "{/#13/}" turns into a carriage return, so the leading returns made from escapes survive, and an
// unfinished "{/#13" stays as it is.
TEST(MsgTestServerTool, ParseLogLine) {
  struct Case {
    std::string line;
    bool start;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"2026-12-19 10:00:00 Received:0012[sh_Chat]{/#13/}a\r\n", true, "0012[sh_Chat]\ra\r"},
      {"\r\nReceived:x\r\n", true, "x\r"},
      {"\nReceived:x\r", true, "x"},
      {"Received:x\n\n", true, "x\n"},
      {"joined{/#13/}part", false, "joined\rpart"},
      {"\r\n", false, ""},
      {"\n\r\n", false, "\r"},
      {"", false, ""},
      {"t Received:a Received:b", true, "a Received:b"},
      {"{/#13/}{/#13/}{/#13", false, "\r\r{/#13"},
      {"Received:", true, ""},
      {"2026-12-19 10:00:00 Received: 003D[sg_QiJu_ID]x", true, " 003D[sg_QiJu_ID]x"},
      {"2026-12-19 10:00:00 Send    : 0000[c_Delay]", false, "2026-12-19 10:00:00 Send    : 0000[c_Delay]"},
      // A GBK character whose second byte is "{" is left alone.
      {"Received:\x81{/#13/}", true, "\x81\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Both results start out wrong on purpose. A call that left one of them unset would fail
    // instead of passing by luck.
    bool start = !c.start;
    std::string text = "left over";
    TMsgTestServerTool::ParseLogLine(c.line, start, text);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(text, c.text);
  }
}

// Unlike ParseLogLine, this keeps the marker, the escapes and a trailing carriage return: it cuts
// off what stands before the first "Received:" and nothing else. A line without the marker gives
// an empty text, and the colon is part of the marker.
TEST(MsgTestServerTool, ExtractReceived) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2026-12-19 10:00:00 Received:0000[s_Delay]\r", "Received:0000[s_Delay]\r"},
      {"2026-12-19 10:00:00 Send    : 0000[c_Delay]", ""},
      {"2026-12-19 10:00:00 lock 1", ""},
      {"a Received:b Received:c", "Received:b Received:c"},
      {"2026-12-19 10:00:00 Received: 003D[sg_QiJu_ID]x", "Received: 003D[sg_QiJu_ID]x"},
      {"Received", ""},
      {"", ""},
  };
  for (const auto& [line, want] : cases) EXPECT_EQ(TMsgTestServerTool::ExtractReceived(line), want) << line;
}

// The client's debug log, written by its own writer, holding a received text with a line
// feed (the log escapes only carriage returns), a sent text with one, and a lock line.
class DebugLogFixture : public ::testing::Test {
 protected:
  // The writer needs the switch on, and the prefix goes into the name of the file that logPath
  // looks up.
  void SetUp() override {
    LocalCfg.IsWriteDebugLog = true;
    SetDebugLogPrefix("dev");
  }
  void TearDown() override { SetDebugLogPrefix(""); }
  // The log's name comes in GBK while the path is built from UTF-8, hence the conversion. The name
  // is asked for again at each call and not stored.
  std::filesystem::path logPath() const { return logs.Path() / GbkToUtf8(CurrentDebugLogFileName()); }
  TLogFolder logs;
};

// A line without a marker or time stamp belongs to the entry before it. So "second" is kept,
// because it follows a received text, and "still mine" is dropped, because it follows a sent one.
TEST_F(DebugLogFixture, ALoggedTextHoldingALineFeedLoadsAsOneMessage) {
  LogReceived("0000[sh_Chat]\r0\rServer\rfirst\nsecond");
  LogSent("0000[ch_Chat]\rmine\nstill mine");
  // The stamp is put in by hand to make the lock line look like an entry of its own and not the
  // tail of the sent text.
  WriteDebugLogC(LogTimeStamp() + " Lock 1");
  LogReceived("0000[s_Delay]\r5");
  const std::vector<std::string> lines = TMsgTestServerTool::ReceivedLines(TMsgTestServerTool::LoadFromFile(logPath()));
  const std::vector<std::string> want = {"Received:0000[sh_Chat]{/#13/}0{/#13/}Server{/#13/}first", "second",
                                         "Received:0000[s_Delay]{/#13/}5"};
  EXPECT_EQ(lines, want);

  // The same lines from a file saved with CR LF read alike.
  std::string crlf;
  // These lines have lost their time stamps, so this also shows that a list once extracted, saved
  // and read again comes out unchanged.
  for (const std::string& line : want) crlf += line + "\r\n";
  EXPECT_EQ(TMsgTestServerTool::ReceivedLines(crlf), want);
}

TEST(MsgTestServerTool, LogsAreBoundedAndMissingOnesRaise) {
  TTempFolder folder;
  const std::filesystem::path big = folder.Path() / "big.Log";
  { std::ofstream(big) << "x"; }
  // Sparse: the size is claimed, not written.
  std::filesystem::resize_file(big, kMaxMessageLogBytes + 1);
  // One byte over the limit is refused. The file holds a single written byte, so it is the size
  // that counts and not the content.
  EXPECT_THROW(TMsgTestServerTool::LoadFromFile(big), EMessageLogTooLarge);
  std::filesystem::resize_file(big, 3);
  // Growing the file to three bytes fills it with zeros, and loading keeps them. The explicit
  // length is needed because a plain literal would end at the first zero.
  EXPECT_EQ(TMsgTestServerTool::LoadFromFile(big), std::string("x\0\0", 3));
  EXPECT_THROW(TMsgTestServerTool::LoadFromFile(folder.Path() / "none.Log"), EMessageLogError);
  TMsgTestServerTool::SaveToFile("a\r\nb", folder.Path() / "s.Log");
  // Line ends pass through saving and loading untouched: CR LF comes back as CR LF.
  EXPECT_EQ(TMsgTestServerTool::LoadFromFile(folder.Path() / "s.Log"), "a\r\nb");
  EXPECT_THROW(TMsgTestServerTool::SaveToFile("x", folder.Path() / "no folder" / "s.Log"), EMessageLogError);
}

// ---- The form ----------------------------------------------------------------------------

struct BoxCall {
  // The text is markup, not plain text, so the tests compare names in it through MemoLiteral.
  std::string markup, caption;
  uint32_t flags;
};

// Builds the form with its outside connections replaced: the timer, the error report, the message
// box, the file dialogs and the feed. Each replacement writes to a member here, so a test clicks
// buttons and ticks the timer, then reads what was recorded.
class MsgTestServerForm : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(StartWindowSystem(error)) << error;
    // The factory has to be set before the form is built, as the form gets its timer from it and
    // timer() takes the last one made.
    TfrmMsgTestServer::SetTimerFactory([this] {
      auto timer = std::make_unique<TManualTimer>(journal);
      // The form owns the timer; this is a plain pointer to it. Once the form is gone the pointer
      // must not be used, and what remains to look at is the journal.
      timers.push_back(timer.get());
      return timer;
    });
    TfrmMsgTestServer::SetErrorReport([this](const std::exception& e) { errors.emplace_back(e.what()); });
    // Stands in for a box that would wait for the user. It answers at once with boxAnswer, which a
    // test sets before the click that asks.
    SetFormMessageBoxRunner([this](const std::string& markup, const std::string& caption, uint32_t flags) {
      boxes.push_back({markup, caption, flags});
      return boxAnswer;
    });
    form = std::make_unique<TfrmMsgTestServer>();
    form->SetFeed([this](const std::string& text) { fed.push_back(text); });
  }
  // The form goes first, while the window system and the hooks it uses still exist. Then the
  // hooks, which capture this fixture, are cleared, and the calls and SDL events left over are
  // used up so that the next test does not receive them.
  void TearDown() override {
    form.reset();
    TfrmMsgTestServer::SetTimerFactory(nullptr);
    TfrmMsgTestServer::SetErrorReport(nullptr);
    SetFormMessageBoxRunner(nullptr);
    DispatchMessages();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    StopWindowSystem();
  }
  // Replaces the whole content of the memo; the run reads its messages from there.
  void lines(const std::vector<std::string>& all) {
    form->MemoMsg().Clear();
    for (const std::string& l : all) form->MemoMsg().AddLine(l);
  }
  TManualTimer& timer() { return *timers.back(); }
  // Ticks until the run stops; the ticks that fed.
  int runToEnd() {
    // Tick gives false once the timer is off, which ends the loop. With three messages in the memo
    // the result is 3. A run that failed to switch its timer off would keep this loop going.
    int ticks = 0;
    while (timer().Tick()) ++ticks;
    return ticks;
  }

  TLogFolder logs;
  TFakeFileDialogs dialogs;
  // Shared with the timers, so it can still be read after they are freed and can hold the entry
  // "freed" itself.
  TManualTimer::Journal journal = std::make_shared<std::vector<std::string>>();
  std::vector<TManualTimer*> timers;
  std::vector<std::string> errors;
  std::vector<BoxCall> boxes;
  int boxAnswer = kFormBoxAnswerOk;
  std::vector<std::string> fed;
  std::unique_ptr<TfrmMsgTestServer> form;
};

TEST_F(MsgTestServerForm, LaidOutAsTheForm) {
  EXPECT_EQ(form->Form().Window().ClientWidth(), kMsgTestServerWidth);
  EXPECT_EQ(form->Form().Window().ClientHeight(), kMsgTestServerHeight);
  // SDL takes and gives titles in UTF-8, so this literal is compared as it stands, while the
  // captions of the widgets are GBK and go through Gbk().
  EXPECT_EQ(SDL_GetWindowTitle(form->Form().Window().Handle()), std::string("消息调试服务器"));
  // The rectangles are left, top, right, bottom: this button runs from 8 to 97, so it is 89 wide
  // and 25 high.
  EXPECT_EQ(form->BtnLoad().GetBoundsRect(), (TRect{8, 8, 97, 33}));
  EXPECT_EQ(form->BtnSaveAs().GetBoundsRect(), (TRect{104, 8, 193, 33}));
  EXPECT_EQ(form->BtnRun().GetBoundsRect(), (TRect{208, 8, 257, 33}));
  EXPECT_EQ(form->BtnStop().GetBoundsRect(), (TRect{264, 8, 313, 33}));
  EXPECT_TRUE(form->CheckBoxIsRunAll().GetChecked());
  EXPECT_EQ(form->CheckBoxIsRunAll().GetCaption(), Gbk("全部执行"));
  // The default interval; the test that destroys a running form sees it as "start 100".
  EXPECT_EQ(form->EditSleepTime().GetText(), "100");
  EXPECT_NE(form->EdittmpPaiPu().GetText().find("Received:"), std::string::npos);
  EXPECT_EQ(form->MemoMsg().GetBoundsRect(), (TRect{0, 69, 567, 307}));
  EXPECT_NE(form->MemoMsg().GetVerticalBar(), nullptr);
  EXPECT_NE(form->MemoMsg().GetHorizontalBar(), nullptr);
  EXPECT_FALSE(timer().GetEnabled());
  EXPECT_EQ(form->GetLineIndex(), 0);
}

TEST_F(MsgTestServerForm, StepsOneClickAtATime) {
  // With this box off, a click on Run does one step itself and leaves the timer alone.
  form->CheckBoxIsRunAll().SetChecked(false);
  lines({"a line that starts nothing", "Received:0000[sh_A]{/#13/}x", "y", "z", "Received:0000[sh_B]{/#13/}1",
         "Received:0000[sh_C]"});
  struct Step {
    int32_t indexAfter;
    std::vector<std::string> fedSoFar;
  };
  const std::vector<Step> steps = {
      {1, {}},                                                         // one line consumed, nothing fed
      {4, {"0000[sh_A]\rxyz"}},                                        // three lines joined as they stand
      {5, {"0000[sh_A]\rxyz", "0000[sh_B]\r1"}},                       // the next start stays for its step
      {0, {"0000[sh_A]\rxyz", "0000[sh_B]\r1", "0000[sh_C]"}},         // the end stops and resets
      {1, {"0000[sh_A]\rxyz", "0000[sh_B]\r1", "0000[sh_C]"}},         // and starts over
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    form->BtnRun().Click();
    EXPECT_EQ(form->GetLineIndex(), steps[i].indexAfter);
    EXPECT_EQ(fed, steps[i].fedSoFar);
    EXPECT_FALSE(timer().Running());
  }
  // The last step left the index at 1, so the 0 expected next comes from Stop.
  form->BtnStop().Click();
  EXPECT_EQ(form->GetLineIndex(), 0);
  // A memo with nothing in it feeds nothing and stays at 0.
  lines({});
  form->BtnRun().Click();
  EXPECT_EQ(form->GetLineIndex(), 0);
  EXPECT_EQ(fed.size(), 3u);
}

TEST_F(MsgTestServerForm, RunsAllOnTheTimerAtTheInterval) {
  lines({"Received:0000[sh_A]", "Received:0000[sh_B]", "tail", "Received:0000[sh_C]"});
  struct Case {
    std::string interval;
    std::string started;
  };
  // Intervals below 1 are raised to 1, so "0" and "-20" both start the timer with 1. A plus sign
  // is accepted.
  for (const Case& c : std::vector<Case>{{"100", "start 100"}, {"0", "start 1"}, {"-20", "start 1"}, {"+7", "start 7"}}) {
    SCOPED_TRACE(c.interval);
    fed.clear();
    journal->clear();
    form->EditSleepTime().SetText(c.interval);
    form->BtnRun().Click();
    // Only the last entry is compared, since the click may write others before it starts the
    // timer.
    EXPECT_EQ(journal->back(), c.started);
    // Four lines but three ticks: "tail" starts no message and goes out with the one before it.
    EXPECT_EQ(runToEnd(), 3);
    EXPECT_EQ(fed, (std::vector<std::string>{"0000[sh_A]", "0000[sh_B]tail", "0000[sh_C]"}));
    EXPECT_FALSE(timer().Running());
    EXPECT_EQ(form->GetLineIndex(), 0);
  }
  // Stopped half way: off, and the next run begins at the top.
  fed.clear();
  form->BtnRun().Click();
  // One tick feeds the first message and leaves two in the memo. The run after the stop feeds the
  // first one again, not the second, which shows that the place was given up.
  timer().Tick();
  form->BtnStop().Click();
  EXPECT_FALSE(timer().Running());
  EXPECT_EQ(form->GetLineIndex(), 0);
  form->BtnRun().Click();
  timer().Tick();
  EXPECT_EQ(fed, (std::vector<std::string>{"0000[sh_A]", "0000[sh_A]"}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(MsgTestServerForm, AnIntervalThatIsNoNumberIsReportedWithTheTimerOff) {
  lines({"Received:0000[sh_A]", "Received:0000[sh_B]"});
  // A valid run is started first, so the first bad text meets a running timer and has to switch it
  // off as well as report.
  form->BtnRun().Click();
  ASSERT_TRUE(timer().Running());
  // The last text consists of digits alone but is too large for a 32-bit number; it is reported in
  // the same words as "abc".
  for (const std::string text : {"abc", "", "1.5", "99999999999"}) {
    SCOPED_TRACE(text);
    errors.clear();
    form->EditSleepTime().SetText(text);
    form->BtnRun().Click();
    EXPECT_FALSE(timer().Running());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], NotAnIntegerText(text));
  }
  // These errors take the error report, unlike failed loads and saves, which show a box.
  EXPECT_TRUE(boxes.empty());
}

TEST_F(MsgTestServerForm, TheTimerStopsBeforeTheFormGoes) {
  lines({"Received:0000[sh_A]", "Received:0000[sh_B]"});
  form->BtnRun().Click();
  ASSERT_TRUE(timer().Running());
  form.reset();
  // The order matters: stopped while the timer still exists, then freed. The journal is read here
  // because timer() would follow a pointer to a freed object.
  EXPECT_EQ(*journal, (std::vector<std::string>{"start 100", "stop", "freed"}));
  EXPECT_TRUE(fed.empty());
}

TEST_F(MsgTestServerForm, LoadsTheReceivedLinesOfALog) {
  TTempFolder folder;
  const std::filesystem::path log = folder.Write(
      "day.Log",
      "2026-12-19 10:00:00 Received:0000[sh_A]{/#13/}one\n"
      "rest of one\n"
      "2026-12-19 10:00:01 Send    : 0000[ch_B]{/#13/}x\n"
      "sent tail\n"
      "2026-12-19 10:00:02 Lock 1\n"
      "2026-12-19 10:00:03 Received:0000[sh_C]\n");
  lines({"old"});
  dialogs.Choose(log);
  form->BtnLoad().Click();
  ASSERT_EQ(dialogs.Requests.size(), 1u);
  EXPECT_FALSE(dialogs.Requests[0].Save);
  // The filter is made of pairs, a description and its patterns, so this one offers three choices.
  EXPECT_EQ(dialogs.Requests[0].Filter, "(*.Log;*.Txt)|*.Log;*.Txt|*.Log|*.Log|*.Txt|*.Txt");
  // The three kept lines replace the old content. "sent tail" goes with the sent entry before it,
  // and the time stamps are cut off.
  EXPECT_EQ(form->MemoMsg().GetLines(),
            (std::vector<std::string>{"Received:0000[sh_A]{/#13/}one", "rest of one", "Received:0000[sh_C]"}));
  form->CheckBoxIsRunAll().SetChecked(false);
  form->BtnRun().Click();
  // The line break inside the logged message is not put back: "one" and "rest of one" are joined
  // directly.
  EXPECT_EQ(fed, (std::vector<std::string>{"0000[sh_A]\ronerest of one"}));

  // Cancelled: the memo stays.
  dialogs.Cancel();
  form->BtnLoad().Click();
  EXPECT_EQ(form->MemoMsg().LineCount(), 3);
}

TEST_F(MsgTestServerForm, ALogThatCannotBeLoadedIsShownAsLiteralText) {
  TTempFolder folder;
  // Names with braces would be read as tags if the box took them as markup.
  const std::filesystem::path big = folder.Write("{\\\\anchor=x;y}.Log", "x");
  std::filesystem::resize_file(big, kMaxMessageLogBytes + 1);
  lines({"kept"});
  // The two answers are used in order: the first click gets the file that is too large, the second
  // the one that does not exist.
  dialogs.Choose(big);
  dialogs.Choose(folder.Path() / "{missing}.Log");
  form->BtnLoad().Click();
  form->BtnLoad().Click();
  ASSERT_EQ(boxes.size(), 2u);
  for (const BoxCall& box : boxes) {
    EXPECT_EQ(box.caption, Gbk("消息调试服务器"));
    // The markup shows the text as it is: the name's braces cannot open a tag.
    EXPECT_NE(box.markup.find(MemoLiteral("{")), std::string::npos);
  }
  EXPECT_NE(boxes[0].markup.find(MemoLiteral(big.string())), std::string::npos);
  // A failed load leaves the memo as it was; the old lines go only when there are new ones to put
  // in.
  EXPECT_EQ(form->MemoMsg().GetLines(), std::vector<std::string>{"kept"});
  EXPECT_TRUE(errors.empty());
}

// Filter 1 stands for ".Log" and filter 2 for ".txt". The ending is added unless the name already
// has it in whatever case, so "b.log" stays. A different ending is not replaced: "e.txt" becomes
// "e.txt.Log". The name "log" has no dot and therefore gets the ending too.
TEST(MsgTestServerSaveName, ExtensionOfTheFilter) {
  struct Case {
    std::string chosen;
    int filter;
    std::string saved;
  };
  const std::vector<Case> cases = {
      {"a", 1, "a.Log"},         {"b.log", 1, "b.log"},       {"c", 2, "c.txt"},
      {"d.TXT", 2, "d.TXT"},     {"e.txt", 1, "e.txt.Log"},   {"f.LoG", 2, "f.LoG.txt"},
      {"/tmp/g.Log", 1, "/tmp/g.Log"}, {"log", 1, "log.Log"},  {"\xC8\xD5.LOG", 1, "\xC8\xD5.LOG"},
  };
  for (const Case& c : cases) EXPECT_EQ(TfrmMsgTestServer::SaveFileName(c.chosen, c.filter), c.saved) << c.chosen;
}

TEST_F(MsgTestServerForm, SavesTheMemoAndAsksBeforeOverwriting) {
  TTempFolder folder;
  lines({"Received:0000[sh_A]", "second"});
  dialogs.Choose(folder.Path() / "a", 1);
  form->BtnSaveAs().Click();
  ASSERT_EQ(dialogs.Requests.size(), 1u);
  EXPECT_TRUE(dialogs.Requests[0].Save);
  EXPECT_EQ(dialogs.Requests[0].Filter, "*.Log|*.Log|*.Txt|*.Txt");
  // The lines are joined with CR LF and there is none after the last.
  EXPECT_EQ(ReadFileBytes(folder.Path() / "a.Log"), "Received:0000[sh_A]\r\nsecond");
  EXPECT_TRUE(boxes.empty());

  // An existing file: the question names it as literal text; Cancel leaves it untouched.
  const std::filesystem::path existing = folder.Write("c{x}.txt", "before");
  lines({"after"});
  boxAnswer = kFormBoxAnswerCancel;
  // The chosen name lacks its ending. The question comes up all the same, because the file looked
  // for is the completed "c{x}.txt".
  dialogs.Choose(folder.Path() / "c{x}", 2);
  form->BtnSaveAs().Click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].markup, Gbk("文件\"") + MemoLiteral(existing.string()) + Gbk("\"已经存在,要覆盖吗?"));
  EXPECT_EQ(boxes[0].caption, Gbk("文件覆盖:"));
  EXPECT_EQ(boxes[0].flags, kFormBoxOkCancel | kFormBoxIconQuestion);
  EXPECT_EQ(ReadFileBytes(existing), "before");
  // OK replaces it.
  boxAnswer = kFormBoxAnswerOk;
  dialogs.Choose(folder.Path() / "c{x}.txt", 2);
  form->BtnSaveAs().Click();
  EXPECT_EQ(ReadFileBytes(existing), "after");
  // A folder that does not exist: the write's failure in the box.
  dialogs.Choose(folder.Path() / "none" / "d", 1);
  form->BtnSaveAs().Click();
  // The count adds up over the test: the question answered with Cancel, the one answered with OK,
  // and the failure. The new file in the missing folder raised no question.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_NE(boxes[2].markup.find("d.Log"), std::string::npos);
  EXPECT_TRUE(errors.empty());
}

// The hall's dispatcher with recording handlers: what the form feeds and what the hall
// receives meanwhile are handled in the order they arrived.
TEST_F(MsgTestServerForm, FedMessagesInterleaveWithTheHallsOwnInADispatcher) {
  auto dispatcher = std::make_unique<TDispatcher>();
  std::vector<std::string> handled;
  for (const char* name : {"[sh_Hall]", "[sh_Fed]"})
    dispatcher->Register(name, {this, [&handled, name](const TMsgFields& fields, uint32_t) {
                                 handled.push_back(std::string(name) + (fields.empty() ? "" : fields[0]));
                               }});
  // The feed keeps a plain pointer to the dispatcher, which is why the form is destroyed before it
  // at the end of the test.
  form->SetFeed([d = dispatcher.get()](const std::string& text) { d->AddMessage(text); });
  lines({"Received:0000[sh_Fed]1", "Received:0000[sh_Fed]2", "Received:0000[sh_Fed]3"});
  form->BtnRun().Click();
  // The click on Run has started the timer but fed nothing yet, so this message is first in line,
  // ahead of the first fed one.
  dispatcher->AddMessage("0000[sh_Hall]a");
  timer().Tick();
  timer().Tick();
  dispatcher->AddMessage("0000[sh_Hall]b");
  DispatchMessages();
  timer().Tick();
  DispatchMessages();
  // The third fed message is added after the first dispatch and so comes after the hall's second;
  // neither source has priority.
  EXPECT_EQ(handled, (std::vector<std::string>{"[sh_Hall]a", "[sh_Fed]1", "[sh_Fed]2", "[sh_Hall]b", "[sh_Fed]3"}));
  form.reset();
  dispatcher.reset();
}

// Shown modally: the loop runs the hall's posts and the form's steps alike until the
// window's close button, which stops the run.
TEST_F(MsgTestServerForm, ModalOverTheHallWhoseMessagesKeepArriving) {
  auto dispatcher = std::make_unique<TDispatcher>();
  std::vector<std::string> handled;
  dispatcher->Register("[sh_X]", {this, [&handled](const TMsgFields& fields, uint32_t) {
                                   handled.push_back(fields.empty() ? "" : fields[0]);
                                 }});
  form->SetFeed([d = dispatcher.get()](const std::string& text) { d->AddMessage(text); });
  lines({"Received:0000[sh_X]fed1", "Received:0000[sh_X]fed2", "Received:0000[sh_X]fed3"});
  TfrmMsgTestServer* f = form.get();
  TDispatcher* d = dispatcher.get();
  // Posted before ShowModal, which does not return until the window closes, so this runs inside
  // the modal loop. The nested posts come in later turns of that loop. Capturing by reference
  // works because the locals outlive the blocked call.
  PostCallTo(0, [&] {
    EXPECT_EQ(ModalLoopDepth(), 1);
    f->BtnRun().Click();
    timer().Tick();
    d->AddMessage("0000[sh_X]hall");
    PostCallTo(0, [&] {
      timer().Tick();
      PostCallTo(0, [&] {
        // The close comes after two ticks with a third message still in the memo, so the run is
        // cut off in the middle.
        QueueWindowClose(f->Form().Window());
      });
    });
  });
  form->ShowModal(nullptr);
  DispatchMessages();
  EXPECT_TRUE(form->Closed());
  EXPECT_FALSE(timer().Running());
  // "hall" was added between the two ticks and is handled between them. "fed3" is missing because
  // closing the window stopped the timer before its tick.
  EXPECT_EQ(handled, (std::vector<std::string>{"fed1", "hall", "fed2"}));
  form.reset();
  dispatcher.reset();
}

}  // namespace
