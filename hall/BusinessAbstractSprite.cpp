#include "hall/BusinessAbstractSprite.h"

#include <utility>

VBusinessAbstractSprite::~VBusinessAbstractSprite() { activeHandler_ = nullptr; }

void VBusinessAbstractSprite::DoCommand(int32_t a, int32_t b, const std::string& c) {
  if (onCommand_) onCommand_(a, b, c);
}

void VBusinessAbstractSprite::GetOnCommand(CommandEvent& event) { event = onCommand_; }

void VBusinessAbstractSprite::SetOnCommand(CommandEvent event) { onCommand_ = std::move(event); }

void VBusinessAbstractSprite::SetActiveHandler(IBusinessHandlerInterface* handler) {
  activeHandler_ = handler;
}

bool VBusinessAbstractSprite::HandleBusiness(std::string_view name) {
  return InvokeBusinessMethod(this, name) != 0;
}

void VBusinessAbstractSprite::DoNotify() {
  if (onNotify_) onNotify_(this);
}

void VBusinessAbstractSprite::DoNotifyOther() {
  if (onNotifyOther_) onNotifyOther_(this);
}

bool VBusinessAbstractSprite::CallPublishedMethod(std::string_view method, int32_t& result) {
  const TPublishedTable table = PublishedMethods();
  for (size_t i = 0; i < table.count; ++i) {
    if (table.items[i].name == method) {
      result = table.items[i].call(*this);
      return true;
    }
  }
  return false;
}
