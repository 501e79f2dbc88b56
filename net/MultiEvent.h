#pragma once
// An ordered list of listeners for queued server messages. The object is shared by its
// holders; its owner callback decides how a listener is called.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One queued server message.
struct TGameMsg {
  std::string Name;                 // brackets included; exact
  std::vector<std::string> Fields;  // in order
  uint32_t Tick = 0;                // GetTickCount32() when it was queued
};

// A method taking one message: the routine and the object it is called on. Two listeners
// are the same when both match, so an object can remove what it added.
struct TGameMsgListener {
  void* Object = nullptr;
  void (*Routine)(void* object, const TGameMsg& msg) = nullptr;

  void operator()(const TGameMsg& msg) const { Routine(Object, msg); }
  bool operator==(const TGameMsgListener&) const = default;
};

// The listener that calls method on object.
template <auto Method, typename Object>
TGameMsgListener MakeGameMsgListener(Object& object) {
  return {&object, [](void* o, const TGameMsg& msg) { (static_cast<Object*>(o)->*Method)(msg); }};
}

class IMultiEvent {
 public:
  virtual ~IMultiEvent() = default;
  virtual void Add(const TGameMsgListener& listener) = 0;
  // Removes every occurrence; true when at least one was removed.
  virtual bool Remove(const TGameMsgListener& listener) = 0;
  // The owner callback once per listener, in list order.
  virtual void Fire() = 0;
};

class TMultiEvent final : public IMultiEvent {
 public:
  using TOwnerCallback = std::function<void(const TGameMsgListener& listener)>;

  explicit TMultiEvent(TOwnerCallback owner = {}) : owner_(std::move(owner)) {}

  void Add(const TGameMsgListener& listener) override;
  bool Remove(const TGameMsgListener& listener) override;
  // Listeners added or removed by a listener take effect from the next Fire; one removed
  // during a Fire is not called after its removal.
  void Fire() override;

  // The owner clears it before it goes; without one Fire calls nothing.
  void SetOwnerCallback(TOwnerCallback owner) { owner_ = std::move(owner); }
  size_t Count() const { return listeners_.size(); }

 private:
  TOwnerCallback owner_;
  std::vector<TGameMsgListener> listeners_;
};
