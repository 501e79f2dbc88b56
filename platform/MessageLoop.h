#pragma once
// The GUI thread's queue of posted messages. Objects register as message targets and get
// a handle; a message posted to a handle (from any thread) is handled later on the GUI
// thread, and a message whose target has gone is dropped, never delivered to freed memory.

#include <atomic>
#include <cstdint>
#include <functional>

using MessageTargetHandle = uint64_t;  // 0 names no target; handles are never reused
using WParam = uintptr_t;              // pointer-sized: an object may travel in it
using LParam = intptr_t;

class IMessageTarget {
 public:
  virtual void HandleMessage(uint32_t msg, WParam wParam, LParam lParam) = 0;

 protected:
  ~IMessageTarget() = default;
};

// Register and unregister on the GUI thread. Unregistering drops what is still queued.
MessageTargetHandle RegisterMessageTarget(IMessageTarget& target);
void UnregisterMessageTarget(MessageTargetHandle handle);
bool IsMessageTargetAlive(MessageTargetHandle handle);

// Any thread. False when the target is not (or no longer) registered.
bool PostMessageTo(MessageTargetHandle target, uint32_t msg, WParam wParam, LParam lParam);

// Any thread: run call on the GUI thread later, unless target has gone by then
// (target 0: always). False when the target is already gone.
bool PostCallTo(MessageTargetHandle target, std::function<void()> call);

// A worker thread hands call to the GUI thread and waits until it has run ("synchronise").
// Returns false when it did not run: the target went away, or *cancel became true before
// the GUI thread started it. Called on the GUI thread it runs call at once. call must
// never wait for the thread that synchronises.
bool SynchronizeWithGui(MessageTargetHandle target, std::function<void()> call,
                        const std::atomic<bool>* cancel = nullptr);

// GUI thread side.
bool IsMessageWaiting();
bool DispatchOneMessage();    // true when a message was taken (handled or dropped)
size_t DispatchMessages();    // until the queue is empty; returns how many were taken
bool WaitForMessage(uint32_t timeoutMs);  // true when a message is waiting

// Called after every post, from the posting thread; a window loop sets it to wake
// its event wait (SDL_PushEvent).
void SetMessageWakeup(std::function<void()> wakeup);
