#pragma once
// What the disposer tests share: messages through a real dispatcher into a document that
// records one line per call, and a table of field lists with the one call each gives, or
// none when the handler raises before its document hears anything.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/Dispatcher.h"
#include "net/GameMessageFormat.h"
#include "platform/MessageLoop.h"
#include "tests/support/LogFolder.h"

struct TDisposerCase {
  std::string name;
  std::vector<std::string> fields;
  std::string call;  // empty: the handler raises
};

class TDisposerMessages {
 public:
  // calls is the recording document's list of lines.
  TDisposerMessages(TDispatcher& dispatcher, std::vector<std::string>& calls) : dispatcher_(dispatcher), calls_(calls) {}

  void Post(const std::string& name, const std::vector<std::string>& fields = {}) {
    dispatcher_.AddMessage(BuildGameMessage(name, fields));
  }
  // Everything the dispatcher may handle now; the calls it made.
  std::vector<std::string> Drain() {
    DispatchMessages();
    std::vector<std::string> out;
    out.swap(calls_);
    return out;
  }
  std::vector<std::string> Handle(const std::string& name, const std::vector<std::string>& fields) {
    Post(name, fields);
    return Drain();
  }

  // Each case on its own: its call and a clean error log, or no call and the logged error.
  void ExpectCases(TLogFolder& logs, const std::vector<TDisposerCase>& cases) {
    for (const TDisposerCase& c : cases) {
      SCOPED_TRACE(c.name + " with " + std::to_string(c.fields.size()) + " fields");
      logs.ClearErrorLog();
      std::vector<std::string> calls = Handle(c.name, c.fields);
      if (c.call.empty()) {
        EXPECT_TRUE(calls.empty());
        EXPECT_NE(logs.ErrorLog().find("DisposeMessage Error :" + c.name), std::string::npos);
      } else {
        EXPECT_EQ(calls, std::vector<std::string>{c.call});
        EXPECT_EQ(logs.ErrorLog(), "");
      }
    }
  }

 private:
  TDispatcher& dispatcher_;
  std::vector<std::string>& calls_;
};

// The frame of a disposer test: an empty message queue before and after each test, the
// logs, the dispatcher, the recording document (a public `calls` list) and the helpers
// posting into it. The test adds its disposer as a member of its own, so it goes first.
template <typename Doc>
class TDisposerTest : public ::testing::Test {
 protected:
  void SetUp() override { DispatchMessages(); }
  void TearDown() override { DispatchMessages(); }

  void post(const std::string& name, const std::vector<std::string>& fields = {}) { messages.Post(name, fields); }
  std::vector<std::string> drain() { return messages.Drain(); }
  std::vector<std::string> handle(const std::string& name, const std::vector<std::string>& fields) {
    return messages.Handle(name, fields);
  }

  TLogFolder logs;
  TDispatcher dispatcher;
  Doc doc;
  TDisposerMessages messages{dispatcher, doc.calls};
};
