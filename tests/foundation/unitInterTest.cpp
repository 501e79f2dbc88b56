/*
 * Checks interface views borrowed from an object, and messages that are queued from any thread and
 * run later. PostMessage only queues; the handler set for that number runs inside
 * DispatchMessages, so the tests post, dispatch and then look at what was handled.
 */
#include "foundation/unitInter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "platform/DebugOutput.h"

namespace {

// Without a virtual destructor, nothing may be deleted through this type; the test's unique_ptr
// owns the Greeter itself.
struct IGreeter {
  virtual int Greet() = 0;
};

class Greeter : public VObject, public IGreeter {
 public:
  int Greet() override { return 7; }
};

TEST(VObject, InterfaceQueriesBorrowWithoutOwning) {
  auto object = std::make_unique<Greeter>();
  for (int i = 0; i < 100; ++i) {
    IGreeter* view = object->QueryInterface<IGreeter>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Greet(), 7);
  }
  struct IOther {
    virtual ~IOther() = default;
  };
  EXPECT_EQ(object->QueryInterface<IOther>(), nullptr);
}

class Worker : public VMsgObject {
 public:
  std::vector<int> handled;
  Worker() {
    SetMessageHandler(0xA010, [this](WParam w, LParam) { handled.push_back(static_cast<int>(w)); });
    SetMessageHandler(0xA011, [](WParam, LParam) { throw std::runtime_error("boom"); });
  }
};

// The hook holds this, so the destructor must take it off before lines is gone.
struct CaptureDebug {
  std::vector<std::string> lines;
  CaptureDebug() { SetDebugOutputHook([this](std::string_view l) { lines.emplace_back(l); }); }
  ~CaptureDebug() { SetDebugOutputHook(nullptr); }
};

TEST(VMsgObject, PostFromAnotherThreadRunsLaterOnGuiThread) {
  // Clears whatever earlier tests left in the queue.
  DispatchMessages();
  Worker worker;
  std::thread t([&] { EXPECT_TRUE(worker.PostMessage(0xA010, 5)); });
  t.join();
  EXPECT_TRUE(worker.handled.empty());  // never at once
  DispatchMessages();
  EXPECT_EQ(worker.handled, std::vector<int>{5});
}

TEST(VMsgObject, RaisingHandlerWritesOneLineAndTheLoopGoesOn) {
  CaptureDebug debug;
  Worker worker;
  worker.PostMessage(0xA011);
  worker.PostMessage(0xA7FF);  // no handler: nothing happens
  worker.PostMessage(0xA010, 9);
  DispatchMessages();
  // 40977 is 0xA011 in decimal. The message without a handler adds no line.
  EXPECT_EQ(debug.lines, std::vector<std::string>{"MsgObject Dispatch Error(40977):boom"});
  EXPECT_EQ(worker.handled, std::vector<int>{9});
}

TEST(VMsgObject, PostsToADestroyedObjectAreDropped) {
  auto worker = std::make_unique<Worker>();
  worker->PostMessage(0xA010, 1);
  worker.reset();
  // The queued message is neither run nor counted once its object is gone.
  EXPECT_EQ(DispatchMessages(), 0u);
}

}  // namespace
