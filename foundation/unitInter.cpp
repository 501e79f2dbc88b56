/*
 * Gives each object a message handle for its lifetime and runs handlers stored by message number.
 * PostMessage queues through the handle; on delivery HandleMessage passes the message to WndProc,
 * which finds the handler.
 */
#include "foundation/unitInter.h"

#include <exception>
#include <string>

#include "platform/DebugOutput.h"

VMsgObject::VMsgObject() : handle_(RegisterMessageTarget(*this)) {}

VMsgObject::~VMsgObject() { UnregisterMessageTarget(handle_); }

bool VMsgObject::PostMessage(uint32_t msg, WParam wParam, LParam lParam) {
  return PostMessageTo(handle_, msg, wParam, lParam);
}

void VMsgObject::SetMessageHandler(uint32_t msg, MessageHandler handler) { handlers_[msg] = std::move(handler); }

void VMsgObject::WndProc(uint32_t msg, WParam wParam, LParam lParam) {
  auto it = handlers_.find(msg);
  if (it == handlers_.end()) return;
  try {
    // A copy: the handler may replace its own entry.
    MessageHandler handler = it->second;
    // An exception not derived from std::exception leaves WndProc and reaches its caller.
    handler(wParam, lParam);
  } catch (const std::exception& e) {
    DebugOutput("MsgObject Dispatch Error(" + std::to_string(msg) + "):" + e.what());
  }
}

// The virtual call lets a subclass's WndProc see the message first.
void VMsgObject::HandleMessage(uint32_t msg, WParam wParam, LParam lParam) { WndProc(msg, wParam, lParam); }
