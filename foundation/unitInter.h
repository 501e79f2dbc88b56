#pragma once
// The object base. Interface references never own objects: owners create and free them,
// and an interface pointer to a VObject is a borrowed view.

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "platform/MessageLoop.h"

class VObject {
 public:
  VObject() = default;
  virtual ~VObject() = default;
  VObject(const VObject&) = delete;
  VObject& operator=(const VObject&) = delete;

  // The interface I when the object's class declares it, else nullptr. Counts nothing.
  template <typename I>
  I* QueryInterface() {
    return dynamic_cast<I*>(this);
  }
};

// A VObject that receives posted messages on the GUI thread. A handler that throws a
// std::exception is reported to the debugger output as
// "MsgObject Dispatch Error(<number>):<message>" and swallowed, so the loop goes on.
class VMsgObject : public VObject, private IMessageTarget {
 public:
  using MessageHandler = std::function<void(WParam wParam, LParam lParam)>;

  VMsgObject();
  ~VMsgObject() override;  // messages still queued for the object are dropped

  // Any thread. Never runs the handler at once; false when the post failed.
  bool PostMessage(uint32_t msg, WParam wParam = 0, LParam lParam = 0);

  MessageTargetHandle Handle() const { return handle_; }

 protected:
  // Subclasses declare the numbers they own; a number without a handler does nothing.
  void SetMessageHandler(uint32_t msg, MessageHandler handler);

  // Runs the handler for msg inside the guard.
  virtual void WndProc(uint32_t msg, WParam wParam, LParam lParam);

 private:
  void HandleMessage(uint32_t msg, WParam wParam, LParam lParam) final;

  MessageTargetHandle handle_;
  std::unordered_map<uint32_t, MessageHandler> handlers_;
};
