/*
 * Checks the one-line crash report from its text to its upload. The line is built from the
 * caption, a context, the code location, the system name and the error, then the installed handler
 * writes it to cError.log, uploads it and asks whether to end the program. Hooks replace the
 * boxes, the exit and, in some tests, the upload, while a local HTTP server receives the real
 * uploads. Handler, settings, call count and current folder are shared by the whole process, so
 * the tests that change them put them back.
 */
#include "net/ExceptionReport.h"

#include <gtest/gtest.h>

#include <gnu/libc-version.h>

#include <filesystem>
#include <stdexcept>

#include "foundation/Errors.h"
#include "net/DebugLog.h"
#include "net/UnitSendReport.h"
#include "platform/TextCodec.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempFolder.h"

using namespace std::string_literals;

namespace {

TEST(CrashLine, FieldsInOrderWithBreaksReplaced) {
  TCrashReportContext context{"bob", "[sh_Foo]", "QJ77"};
  EXPECT_EQ(BuildCrashLine("Korvath", context, "test$0000ABCD", "Linux(6.1)x64", "std::runtime_error", "it broke"),
            "|A=Korvath|U=bob|D=test$0000ABCD|S=Linux(6.1)x64|I=[sh_Foo]|K=QJ77|E=std::runtime_error:it broke");
  // CR, LF and the null byte each become one underscore, so "\r\n" gives two. The s suffix is
  // needed for the user text: a plain literal would end at its null byte.
  EXPECT_EQ(BuildCrashLine("a\r\nb", {"u\0v"s, "", ""}, "", "", "E", "line 1\nline 2\r"),
            "|A=a__b|U=u_v|D=|S=|I=|K=|E=E:line 1_line 2_");
  // A GBK second byte is never a break, so characters stay whole.
  std::string name = Gbk("张三");
  EXPECT_EQ(BuildCrashLine("", {name, "", ""}, "", "", "E", ""), "|A=|U=" + name + "|D=|S=|I=|K=|E=E:");
}

TEST(CrashLine, ClassNamesAndQuestion) {
  EXPECT_EQ(ErrorClassName(std::runtime_error("x")), "std::runtime_error");
  EXPECT_EQ(ErrorClassName(EConvertError("x")), "EConvertError");
  // The reference keeps the temporary alive and hides its type, so the name can only come from the
  // type at run time.
  const std::exception& base = std::out_of_range("x");
  EXPECT_EQ(ErrorClassName(base), "std::out_of_range");  // the dynamic class
  EXPECT_EQ(CrashQuestionText("EConvertError", "bad"),
            Gbk("程序检测到一个运行时错误！要终止该程序的运行吗? \r\n\r\n错误描述:EConvertError:bad"));
}

void aFunctionOfTheProgram() {}

// The form is file name, $ and offset in upper-case hex, padded to at least eight digits: 0x1234
// minus 0x1000 is 0x234, written 00000234. The expected file name is that of the test program, so
// renaming the program breaks this test.
TEST(CrashLine, CodeLocationNamesTheLoadedFile) {
  std::string own = CrashCodeLocation(reinterpret_cast<const void*>(&aFunctionOfTheProgram));
  EXPECT_EQ(own.rfind("test_net$", 0), 0u) << own;
  std::string offset = own.substr(own.find('$') + 1);
  EXPECT_GE(offset.size(), 8u);
  EXPECT_EQ(offset.find_first_not_of("0123456789ABCDEF"), std::string::npos) << own;
  EXPECT_NE(std::stoull(offset, nullptr, 16), 0u);

  // This function belongs to the C library, so its address has to be found in a shared library and
  // not in the program.
  std::string libc = CrashCodeLocation(reinterpret_cast<const void*>(&gnu_get_libc_version));
  EXPECT_EQ(libc.rfind("libc.so", 0), 0u) << libc;

  // An address in no loaded file: the program, address minus 0x1000.
  EXPECT_EQ(CrashCodeLocation(reinterpret_cast<const void*>(uintptr_t{0x1234})), "test_net$00000234");
}

TEST(CrashLine, SystemName) {
  std::string name = CrashSystemName();
  EXPECT_EQ(name.rfind("Linux(", 0), 0u) << name;
#if defined(__x86_64__)
  EXPECT_EQ(name.substr(name.size() - 4), ")x64");
#endif
}

// The hooks record what the handler would show or do, so no box opens and the process goes on.
// They are not installed in SetUp, because each test first completes them and then installs them
// itself.
class CrashHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    savedFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());  // "cError.log" is in the current folder
    // The count of handled errors belongs to the process. Left as it was, errors from earlier
    // tests would bring the limit of eight closer.
    ResetCrashHandlerCalls();
    hooks.ApplicationTitle = "Title";
    // Returning true means that the user agreed to end the program.
    hooks.AskTerminate = [this](std::string_view caption, std::string_view text) {
      boxes.emplace_back(std::string(caption), std::string(text));
      return answerOk;
    };
    hooks.ShowError = [this](const std::exception& e) { shown.push_back(e.what()); };
    hooks.Terminate = [this] { ++terminated; };
    hooks.EndProcess = [this](int code) { exitCodes.push_back(code); };
  }
  void TearDown() override {
    // The installed hooks capture this fixture, so they have to be removed before it is destroyed.
    RemoveCrashHandler();
    SetCrashReportSettings({});
    ResetCrashHandlerCalls();
    // Leaves the temporary folder before the dir member is destroyed.
    std::filesystem::current_path(savedFolder_);
  }
  std::string errorLog() const { return ReadFileBytes(dir.Path() / "cError.log"); }

  TTempFolder dir;
  std::filesystem::path savedFolder_;
  TCrashHandlerHooks hooks;
  bool answerOk = false;
  std::vector<std::pair<std::string, std::string>> boxes;
  std::vector<std::string> shown;
  int terminated = 0;
  std::vector<int> exitCodes;
};

TEST_F(CrashHandler, WritesTheLineAndAsks) {
  std::vector<std::string> uploads;
  hooks.Upload = [&](std::string_view line) { uploads.emplace_back(line); };
  hooks.MainFormCaption = [] { return std::optional<std::string>("Main form"); };
  InstallCrashHandler(hooks);
  SetCrashReportUser("bob");
  SetCrashReportLastFailedMessage("[sh_Bad]");
  SetCrashReportGameId("G1");

  // The line feed in the message is replaced in the report line only; the question and the
  // standard display get the original text.
  HandleApplicationException(std::runtime_error("two\nlines"), reinterpret_cast<const void*>(&aFunctionOfTheProgram));
  std::string expectedStart = "|A=Main form|U=bob|D=test_net$";
  std::string expectedEnd = "|I=[sh_Bad]|K=G1|E=std::runtime_error:two_lines";
  std::string log = errorLog();
  EXPECT_EQ(log.rfind(expectedStart, 0), 0u) << log;
  EXPECT_NE(log.find(expectedEnd + "\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("|S=" + CrashSystemName() + "|"), log.find("|S="));
  ASSERT_EQ(uploads.size(), 1u);
  // The upload gets the same line as the log, without the line feed at the end.
  EXPECT_EQ(uploads[0] + "\n", log);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, "Title");
  EXPECT_EQ(boxes[0].second, CrashQuestionText("std::runtime_error", "two\nlines"));
  // Cancel: the standard display, and the program goes on.
  EXPECT_EQ(shown, std::vector<std::string>{"two\nlines"});
  EXPECT_EQ(terminated, 0);

  answerOk = true;
  // The code address may be left out. With answerOk set, Terminate is called and the standard
  // display is skipped, so shown keeps its single entry.
  HandleApplicationException(std::logic_error("again"));
  EXPECT_EQ(terminated, 1);
  EXPECT_EQ(shown.size(), 1u);

  // Without a main form the caption is the application's title; removing clears the texts.
  RemoveCrashHandler();
  hooks.MainFormCaption = [] { return std::optional<std::string>(); };
  InstallCrashHandler(hooks);
  HandleApplicationException(std::runtime_error("x"));
  EXPECT_EQ(uploads.back().rfind("|A=Title|U=|D=", 0), 0u) << uploads.back();
  EXPECT_NE(uploads.back().find("|I=|K=|E="), std::string::npos);
}

// Seven errors are reported with a box each. The eighth is counted, but it is neither logged nor
// shown and goes straight to EndProcess with code 1.
TEST_F(CrashHandler, TheEighthErrorEndsTheProcessWithoutABox) {
  hooks.Upload = [](std::string_view) {};
  InstallCrashHandler(hooks);
  for (int i = 1; i <= 7; ++i) {
    HandleApplicationException(std::runtime_error("e" + std::to_string(i)));
    EXPECT_EQ(boxes.size(), size_t(i));
    EXPECT_TRUE(exitCodes.empty());
  }
  HandleApplicationException(std::runtime_error("e8"));
  EXPECT_EQ(exitCodes, std::vector<int>{1});
  EXPECT_EQ(boxes.size(), 7u);
  EXPECT_EQ(errorLog().find("e8"), std::string::npos);
  EXPECT_EQ(CrashHandlerCalls(), 8);
}

TEST_F(CrashHandler, TheEighthErrorReallyExits) {
  // The statement runs in a child process, so a real exit does not end the test program. Without
  // an EndProcess hook the handler ends the process itself; should it fail to, the code 5 tells
  // the difference.
  EXPECT_EXIT(
      {
        hooks.EndProcess = nullptr;
        hooks.Upload = [](std::string_view) {};
        InstallCrashHandler(hooks);
        for (int i = 0; i < 8; ++i) HandleApplicationException(std::runtime_error("e"));
        std::exit(5);  // not reached
      },
      ::testing::ExitedWithCode(1), "");
}

// Reporting is secondary: if the upload or the log fails, the user must still get the box.
TEST_F(CrashHandler, AFailingUploadOrLogNeverStopsTheHandler) {
  hooks.Upload = [](std::string_view) { throw std::runtime_error("upload failed"); };
  InstallCrashHandler(hooks);
  HandleApplicationException(std::runtime_error("x"));
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(shown.size(), 1u);

  // The real upload to a port where nothing listens, and a log that cannot be written.
  hooks.Upload = nullptr;
  // An empty Upload hook selects the real upload, and the changed hooks have to be installed
  // again.
  InstallCrashHandler(hooks);
  SetCrashReportSettings({"127.0.0.1:" + std::to_string(UnusedLoopbackPort()), "", 2000});
  std::filesystem::remove(dir.Path() / "cError.log");
  // A folder with the log's name makes opening the file for writing fail.
  std::filesystem::create_directory(dir.Path() / "cError.log");
  HandleApplicationException(std::runtime_error("y"));
  EXPECT_EQ(boxes.size(), 2u);
}

// The first request has a code and a bare host with port, the second an empty code and a full
// address with a slash at the end. Both must reach the same target.
TEST(CrashUpload, FormFieldsInOrder) {
  LoopbackHttpServer server;
  std::string line = "|A=t|U=" + Gbk("张三") + "|E=E:m";
  SetCrashReportSettings({"127.0.0.1:" + std::to_string(server.Port()), "0123456789", 5000});
  EXPECT_TRUE(SendCrashReport(line));
  SetCrashReportSettings({"http://127.0.0.1:" + std::to_string(server.Port()) + "/", "", 5000});
  EXPECT_TRUE(SendCrashReport(line));
  SetCrashReportSettings({});
  EXPECT_FALSE(SendCrashReport(line));  // no server set: nothing is sent

  auto requests = server.Requests();
  // The call with empty settings returned false and left no request here.
  ASSERT_EQ(requests.size(), 2u);
  for (const THttpTestRequest& r : requests) {
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Target, "/clientLog/clientLog.php");
  }
  auto withCode = ParseMultipartForm(requests[0]);
  ASSERT_EQ(withCode.size(), 2u);
  EXPECT_EQ(withCode[0].Name, "password");
  EXPECT_EQ(withCode[0].Value, "0123456789");
  EXPECT_EQ(withCode[1].Name, "msg");
  EXPECT_EQ(withCode[1].Value, line);  // the GBK bytes as they are
  // With an empty code the password field is left out altogether, not sent empty.
  auto withoutCode = ParseMultipartForm(requests[1]);
  ASSERT_EQ(withoutCode.size(), 1u);
  EXPECT_EQ(withoutCode[0].Name, "msg");
}

// A missing scheme becomes http, a given one is kept, and a slash at the end is not doubled.
TEST(CrashUpload, Urls) {
  EXPECT_EQ(CrashReportUrl("log.example"), "http://log.example/clientLog/clientLog.php");
  EXPECT_EQ(CrashReportUrl("https://log.example/"), "https://log.example/clientLog/clientLog.php");
  EXPECT_EQ(CrashReportUrl("10.0.0.1:8080"), "http://10.0.0.1:8080/clientLog/clientLog.php");
}

// No Upload hook is set, so this covers the whole way from the exception through the settings to
// the server.
TEST(CrashUpload, TheHandlerUploadsThroughTheSettings) {
  LoopbackHttpServer server;
  TTempFolder dir;
  auto saved = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  ResetCrashHandlerCalls();
  TCrashHandlerHooks hooks;
  hooks.ApplicationTitle = "T";
  InstallCrashHandler(hooks);
  SetCrashReportSettings({"127.0.0.1:" + std::to_string(server.Port()), "", 5000});
  HandleApplicationException(std::runtime_error("boom"));
  // All shared state is put back before the first ASSERT, which would leave the function on
  // failure.
  RemoveCrashHandler();
  SetCrashReportSettings({});
  std::filesystem::current_path(saved);
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  auto fields = ParseMultipartForm(requests[0]);
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].Value + "\n", ReadFileBytes(dir.Path() / "cError.log"));
}

}  // namespace
