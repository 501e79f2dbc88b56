/*
 * Posts messages and calls from worker threads to registered targets and checks that they are
 * handled when the test's own thread pumps the queue. A target is registered first, its handle can
 * then be used from another thread, and the target hears nothing until DispatchMessages runs. The
 * queue is shared by the tests, so those that depend on its exact contents drain it at the start.
 */
#include "platform/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Recorder : IMessageTarget {
  std::vector<uint32_t> seen;
  std::thread::id thread;
  void HandleMessage(uint32_t msg, WParam, LParam) override {
    seen.push_back(msg);
    thread = std::this_thread::get_id();
  }
};

// The handle's initializer uses the recorder, so the recorder must stay declared first. The
// destructor body unregisters while the recorder still exists.
struct Registered {
  Recorder recorder;
  MessageTargetHandle handle = RegisterMessageTarget(recorder);
  ~Registered() { UnregisterMessageTarget(handle); }
};

TEST(MessageLoop, PostFromWorkerIsHandledOnGuiThreadInOrder) {
  DispatchMessages();
  Registered target;
  std::thread worker([&] {
    for (uint32_t m = 1; m <= 3; ++m) EXPECT_TRUE(PostMessageTo(target.handle, 0xA000 + m, m, -1));
  });
  // After the join all three posts are queued and nothing has been dispatched, which makes the
  // count of 3 below exact.
  worker.join();
  EXPECT_TRUE(IsMessageWaiting());
  EXPECT_EQ(DispatchMessages(), 3u);
  EXPECT_EQ(target.recorder.seen, (std::vector<uint32_t>{0xA001, 0xA002, 0xA003}));
  EXPECT_EQ(target.recorder.thread, std::this_thread::get_id());
  EXPECT_FALSE(IsMessageWaiting());
}

TEST(MessageLoop, MessagesToAGoneTargetAreDropped) {
  auto target = std::make_unique<Registered>();
  // Copied out because the handle is used after its owner is destroyed.
  MessageTargetHandle handle = target->handle;
  ASSERT_TRUE(PostMessageTo(handle, 0xA001, 0, 0));
  target.reset();
  EXPECT_FALSE(IsMessageWaiting());
  EXPECT_FALSE(PostMessageTo(handle, 0xA001, 0, 0));
  EXPECT_FALSE(PostCallTo(handle, [] { FAIL(); }));
  EXPECT_EQ(DispatchMessages(), 0u);
}

TEST(MessageLoop, WParamCarriesAPointer) {
  struct Catch : IMessageTarget {
    void* got = nullptr;
    void HandleMessage(uint32_t, WParam w, LParam) override { got = reinterpret_cast<void*>(w); }
  } target;
  MessageTargetHandle handle = RegisterMessageTarget(target);
  int object = 0;
  PostMessageTo(handle, 1, reinterpret_cast<WParam>(&object), 0);
  DispatchMessages();
  EXPECT_EQ(target.got, &object);
  UnregisterMessageTarget(handle);
}

TEST(MessageLoop, SynchronizeRunsOnGuiThreadAndWaits) {
  DispatchMessages();  // this thread runs the queue
  Registered target;
  std::atomic<bool> ran{false}, returned{false}, result{false};
  std::thread::id ranOn;
  std::thread worker([&] {
    result = SynchronizeWithGui(target.handle, [&] {
      ranOn = std::this_thread::get_id();
      ran = true;
    });
    returned = true;
  });
  // The worker stays blocked until this thread dispatches its call, so joining before this loop
  // would hang.
  while (!returned) {
    WaitForMessage(10);
    DispatchMessages();
  }
  worker.join();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(result);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(MessageLoop, SynchronizeReturnsWhenTargetGoesOrCancelled) {
  DispatchMessages();
  auto target = std::make_unique<Registered>();
  std::atomic<bool> result{true};
  // The worker reads target->handle itself, so the reset must wait until the call is seen in the
  // queue.
  std::thread worker([&] { result = SynchronizeWithGui(target->handle, [] { FAIL(); }); });
  while (!IsMessageWaiting()) std::this_thread::yield();
  target.reset();  // drops the queued call, which releases the worker
  worker.join();
  EXPECT_FALSE(result);

  Registered other;
  std::atomic<bool> cancel{false};
  std::thread cancelled([&] { result = SynchronizeWithGui(other.handle, [] { FAIL(); }, &cancel); });
  while (!IsMessageWaiting()) std::this_thread::yield();
  // Nothing is dispatched before the join, so the flag alone has to release the worker.
  cancel = true;
  cancelled.join();
  EXPECT_FALSE(result);
  DispatchMessages();  // the abandoned call does not run
}

}  // namespace
