/*
 * Passes commands and notices to callbacks the owner sets, and turns business names into calls on
 * a subclass's published methods. HandleBusiness goes through InvokeBusinessMethod, and
 * CallPublishedMethod finds the method in the subclass's table. The free functions read fields of
 * a stored message for the panels.
 */
#include "hall/BusinessAbstractSprite.h"

#include <utility>

#include "foundation/NumberText.h"
#include "platform/DebugOutput.h"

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
      // The result is written only on a match, and the first entry of that name wins.
      result = table.items[i].call(*this);
      return true;
    }
  }
  return false;
}

const std::string* BusinessField(const VProtocolData& data, int k) {
  if (k < 0 || k + 1 >= data.GetCount()) return nullptr;
  return &data.GetLine(k + 1);
}

const std::string* BusinessOldField(const VProtocolData& data, int k) {
  if (k < 0 || k + 1 >= data.GetOldCount()) return nullptr;
  return &data.GetOldLine(k + 1);
}

std::optional<int64_t> BusinessNumber(const VProtocolData& data, std::string_view name, int k) {
  const std::string* field = BusinessField(data, k);
  // A missing field and a text that does not parse both give nothing; only the log tells them
  // apart.
  std::optional<int64_t> value = field ? ParseInteger<int64_t>(*field) : std::nullopt;
  if (!value)
    DebugOutput(std::string(name) + ": field " + std::to_string(k) + (field ? " is no number" : " is missing"));
  return value;
}
