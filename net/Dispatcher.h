#pragma once
// The message dispatcher of one server link. The owning document hands it every received
// text; it parses and queues the message and, on its own posted message 0xA001, hands
// each queued message to the handler registered for its name. Between queueing and
// handling it can hold messages back: a busy lock (everything), a generic lock (all but
// the names registered to pass it), a second and a third lock group, and barrier names
// that later messages may not overtake. Everything runs on the GUI thread.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "net/MultiEvent.h"
#include "net/ProcessCtrl.h"

inline constexpr uint32_t kDispatchMessage = 0xA001;

class EDispatchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A message's fields; item 0 is the first field after the name.
using TMsgFields = std::vector<std::string>;

// A handler reads the fields and may keep neither the list nor a reference into it.
using TMsgRoutine = std::function<void(const TMsgFields& fields, uint32_t tick)>;

// A handler and whose it is: Object lets a disposer remove its own registrations, and only
// those, when it goes.
struct TMsgHandler {
  const void* Object = nullptr;
  TMsgRoutine Routine;
};

class IMsgRegister {
 public:
  // RegisterEx(name, false, handler).
  virtual void Register(std::string_view name, TMsgHandler handler) = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // A later registration of a name replaces the earlier one.
  virtual void RegisterEx(std::string_view name, bool passGeneric, TMsgHandler handler) = 0;
  virtual void GenericLock() = 0;
  virtual void GenericUnlock() = 0;
  // Created on the first call.
  virtual std::shared_ptr<IMultiEvent> GetMultiEvent() = 0;
  virtual void AddBarrier(std::string_view name) = 0;
  virtual int Count() const = 0;
  // Index outside the queue: std::out_of_range.
  virtual void SetMsg(int index, TGameMsg msg) = 0;
  virtual TGameMsg GetMsg(int index) const = 0;
  virtual void AddSecondLockName(std::string_view name) = 0;
  virtual void SecondLock() = 0;
  virtual void SecondUnlock() = 0;
  virtual void AddThirdLockName(std::string_view name) = 0;
  virtual void ThirdLock() = 0;
  virtual void ThirdUnlock() = 0;
  // Removes the name's handler when it is object's registration; true when it was.
  virtual bool Unregister(std::string_view name, const void* object) = 0;

 protected:
  ~IMsgRegister() = default;
};

// The name of the last message whose handler raised (the crash report writes it).
std::string LastFailedMessageName();

class TDispatcher final : public TProcessCtrl, public IMsgRegister {
 public:
  TDispatcher();
  ~TDispatcher() override;

  // The dispatcher has no work of its own to begin.
  void Start() override {}

  // Parses, queues and announces the text, then requests a drain when not busy.
  void AddMessage(std::string_view text);

  void Register(std::string_view name, TMsgHandler handler) override;
  void Lock() override;
  void Unlock() override;
  void RegisterEx(std::string_view name, bool passGeneric, TMsgHandler handler) override;
  void GenericLock() override;
  void GenericUnlock() override;
  std::shared_ptr<IMultiEvent> GetMultiEvent() override;
  void AddBarrier(std::string_view name) override;
  int Count() const override;
  void SetMsg(int index, TGameMsg msg) override;
  TGameMsg GetMsg(int index) const override;
  void AddSecondLockName(std::string_view name) override;
  void SecondLock() override;
  void SecondUnlock() override;
  void AddThirdLockName(std::string_view name) override;
  void ThirdLock() override;
  void ThirdUnlock() override;
  bool Unregister(std::string_view name, const void* object) override;

  int32_t BusyCount() const { return busy_; }
  int32_t GenericCount() const { return generic_; }
  int32_t SecondCount() const { return second_; }
  int32_t ThirdCount() const { return third_; }
  int32_t QueuedBarriers() const { return queuedBarriers_; }

 private:
  class BusyRaise;

  bool canDispatch(const std::string& name) const;
  void requestDrain();
  void drain();
  void handle(TGameMsg msg);
  void lockUp(std::atomic<int32_t>& count, std::string_view line);
  void unlockDown(std::atomic<int32_t>& count, std::string_view line, std::string_view operation);

  std::deque<TGameMsg> queue_;
  std::unordered_map<std::string, TMsgHandler> handlers_;
  std::unordered_map<std::string, bool> passGeneric_;
  std::unordered_set<std::string> barriers_;
  std::unordered_set<std::string> secondNames_;
  std::unordered_set<std::string> thirdNames_;
  std::atomic<int32_t> busy_{0};
  std::atomic<int32_t> generic_{0};
  std::atomic<int32_t> second_{0};
  std::atomic<int32_t> third_{0};
  std::atomic<int32_t> queuedBarriers_{0};
  std::shared_ptr<TMultiEvent> multiEvent_;
  const TGameMsg* current_ = nullptr;  // the message being announced
  // Expires when the dispatcher goes: what runs after a handler or listener checks it,
  // since either may free the dispatcher's owner and with it the dispatcher.
  std::shared_ptr<char> life_ = std::make_shared<char>();
};
