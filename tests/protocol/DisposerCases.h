#pragma once
// What the disposer tests share: messages through a real dispatcher into a document that
// records one line per call, and a table of field lists with the one call each gives, or
// none when the handler raises before its document hears anything.
#include <gtest/gtest.h>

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
