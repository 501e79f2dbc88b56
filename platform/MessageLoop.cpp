/*
 * A mutex-guarded queue carries work from other threads to the GUI thread. post() appends an
 * entry, notifies the condition variable and then runs the wakeup hook; DispatchOneMessage takes
 * entries from the front in posting order and runs a call or a target's HandleMessage. Handles
 * rather than pointers travel in the queue, and they are looked up again at dispatch, so a target
 * may disappear in between. SynchronizeWithGui builds on the same queue and blocks a worker on a
 * small shared state until its call has run or been dropped.
 */
#include "platform/MessageLoop.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace {

struct Posted {
  MessageTargetHandle target = 0;
  uint32_t msg = 0;
  WParam wParam = 0;
  LParam lParam = 0;
  std::function<void()> call;  // set for posted calls instead of a message
};

struct Queue {
  std::mutex mutex;
  std::condition_variable waiting;
  std::deque<Posted> messages;
  std::unordered_map<MessageTargetHandle, IMessageTarget*> targets;
  MessageTargetHandle nextHandle = 1;
  std::function<void()> wakeup;
};

Queue& queue() {
  static Queue q;
  return q;
}

// The GUI thread is the one that registers the first target or runs the queue first.
std::atomic<std::thread::id> guiThread{};

// The exchange succeeds just while no thread is recorded, so the first caller stays the GUI thread
// and later calls change nothing.
void noteGuiThread() {
  std::thread::id none{};
  guiThread.compare_exchange_strong(none, std::this_thread::get_id());
}

// Returns false without queueing if a nonzero target is not registered; target 0 skips the check.
// The hook is copied under the lock but called after it is released, so it may use the queue
// itself without deadlocking.
bool post(Posted posted) {
  Queue& q = queue();
  std::function<void()> wakeup;
  {
    std::lock_guard lock(q.mutex);
    if (posted.target != 0 && !q.targets.contains(posted.target)) return false;
    q.messages.push_back(std::move(posted));
    wakeup = q.wakeup;
  }
  q.waiting.notify_all();
  if (wakeup) wakeup();
  return true;
}

// Shared by a synchronising worker and the GUI thread that runs its call.
struct SyncState {
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false;
  bool finished = false;
  bool abandoned = false;
  bool ran = false;
};

}  // namespace

MessageTargetHandle RegisterMessageTarget(IMessageTarget& target) {
  noteGuiThread();
  Queue& q = queue();
  std::lock_guard lock(q.mutex);
  MessageTargetHandle handle = q.nextHandle++;
  q.targets.emplace(handle, &target);
  return handle;
}

void UnregisterMessageTarget(MessageTargetHandle handle) {
  Queue& q = queue();
  std::deque<Posted> dropped;  // destroyed outside the lock: a dropped call may notify a waiter
  {
    std::lock_guard lock(q.mutex);
    q.targets.erase(handle);
    // Entries are moved out and kept until the lock is gone, since destroying a captured object
    // could call back into the queue and block on its mutex.
    for (auto it = q.messages.begin(); it != q.messages.end();) {
      if (it->target == handle) {
        dropped.push_back(std::move(*it));
        it = q.messages.erase(it);
      } else {
        ++it;
      }
    }
  }
}

bool IsMessageTargetAlive(MessageTargetHandle handle) {
  Queue& q = queue();
  std::lock_guard lock(q.mutex);
  return q.targets.contains(handle);
}

bool PostMessageTo(MessageTargetHandle target, uint32_t msg, WParam wParam, LParam lParam) {
  if (target == 0) return false;
  return post(Posted{target, msg, wParam, lParam, {}});
}

bool PostCallTo(MessageTargetHandle target, std::function<void()> call) {
  return post(Posted{target, 0, 0, 0, std::move(call)});
}

bool SynchronizeWithGui(MessageTargetHandle target, std::function<void()> call, const std::atomic<bool>* cancel) {
  // The GUI thread must not wait for its own queue, so it runs the call directly.
  if (guiThread.load() == std::this_thread::get_id()) {
    if (target != 0 && !IsMessageTargetAlive(target)) return false;
    call();
    return true;
  }
  auto state = std::make_shared<SyncState>();
  // The guard's destructor runs when the posted call is run or dropped, so the worker
  // never waits for a call that will not come.
  struct Finisher {
    explicit Finisher(std::shared_ptr<SyncState> s) : state(std::move(s)) {}
    Finisher(const Finisher&) = delete;
    Finisher& operator=(const Finisher&) = delete;
    std::shared_ptr<SyncState> state;
    ~Finisher() {
      std::lock_guard lock(state->mutex);
      state->finished = true;
      state->changed.notify_all();
    }
  };
  auto finisher = std::make_shared<Finisher>(state);
  // call is captured by reference, which holds because the worker's frame lasts until finished is
  // set, or abandoned makes this lambda return before touching it.
  bool posted = PostCallTo(target, [finisher, &call] {
    SyncState& s = *finisher->state;
    {
      std::lock_guard lock(s.mutex);
      if (s.abandoned) return;
      s.started = true;
    }
    call();
    std::lock_guard lock(s.mutex);
    s.ran = true;
  });
  // The worker gives up its own reference so that the queued call holds the last one; otherwise
  // the destructor would not run and the loop below would not end.
  finisher.reset();
  if (!posted) return false;

  std::unique_lock lock(state->mutex);
  while (!state->finished) {
    if (cancel != nullptr && cancel->load() && !state->started) {
      state->abandoned = true;
      return false;
    }
    // Nothing notifies on a change of *cancel, so the wait wakes about every 20 ms to read it.
    // Once started is set, cancelling has no effect and the worker waits for the end.
    state->changed.wait_for(lock, std::chrono::milliseconds(20));
  }
  return state->ran;
}

bool IsMessageWaiting() {
  Queue& q = queue();
  std::lock_guard lock(q.mutex);
  return !q.messages.empty();
}

bool DispatchOneMessage() {
  noteGuiThread();
  Queue& q = queue();
  // Declared outside the locked block so that a dropped entry is destroyed after the mutex is
  // released.
  Posted posted;
  IMessageTarget* target = nullptr;
  {
    std::lock_guard lock(q.mutex);
    if (q.messages.empty()) return false;
    posted = std::move(q.messages.front());
    q.messages.pop_front();
    if (posted.target != 0) {
      auto it = q.targets.find(posted.target);
      if (it == q.targets.end()) return true;  // target gone: dropped
      target = it->second;
    }
  }
  if (posted.call) posted.call();
  else if (target != nullptr) target->HandleMessage(posted.msg, posted.wParam, posted.lParam);
  return true;
}

// Messages posted by handlers during the run are taken too: with 3 queued and one handler posting
// another, the result is 4.
size_t DispatchMessages() {
  size_t n = 0;
  while (DispatchOneMessage()) ++n;
  return n;
}

bool WaitForMessage(uint32_t timeoutMs) {
  Queue& q = queue();
  std::unique_lock lock(q.mutex);
  return q.waiting.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !q.messages.empty(); });
}

void SetMessageWakeup(std::function<void()> wakeup) {
  Queue& q = queue();
  std::lock_guard lock(q.mutex);
  q.wakeup = std::move(wakeup);
}
