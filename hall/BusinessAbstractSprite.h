#pragma once
// Base of the panels that show business messages (league and match state): a sprite that
// answers business names and passes commands and notices to its owner.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/BusinessHelperInterface.h"
#include "protocol/ProtocolData.h"
#include "sprites/Sprites.h"

// A command source the owner can listen to; not reference counted.
class ICommandHelper {
 public:
  using CommandEvent = std::function<void(int32_t a, int32_t b, const std::string& c)>;

  virtual void DoCommand(int32_t a, int32_t b, const std::string& c) = 0;
  virtual void GetOnCommand(CommandEvent& event) = 0;
  virtual void SetOnCommand(CommandEvent event) = 0;

 protected:
  ~ICommandHelper() = default;
};

class VBusinessAbstractSprite : public AbstractSprite,
                                public ICommandHelper,
                                public IBusinessHandlerInterface,
                                public IBusinessPanel {
 public:
  ~VBusinessAbstractSprite() override;

  // ICommandHelper
  void DoCommand(int32_t a, int32_t b, const std::string& c) override;
  void GetOnCommand(CommandEvent& event) override;
  void SetOnCommand(CommandEvent event) override;

  // Borrowed: a sub-panel (usually a child) that the subclass routes names to; may be none.
  virtual void SetActiveHandler(IBusinessHandlerInterface* handler);
  IBusinessHandlerInterface* GetActiveHandler() const { return activeHandler_; }

  // The base calls the published operation named by the name without its brackets; false
  // when there is none or it answers 0.
  bool HandleBusiness(std::string_view name) override;

  virtual void DoNotify();
  virtual void DoNotifyOther();

  void SetOnNotify(NotifyEvent event) { onNotify_ = std::move(event); }
  void SetOnNotifyOther(NotifyEvent event) { onNotifyOther_ = std::move(event); }

  // IBusinessPanel: looks the method up in PublishedMethods.
  bool CallPublishedMethod(std::string_view method, int32_t& result) override;

 protected:
  struct TPublishedMethod {
    std::string_view name;
    int32_t (*call)(VBusinessAbstractSprite& self);
  };
  struct TPublishedTable {
    const TPublishedMethod* items = nullptr;
    size_t count = 0;
  };
  // The operations a subclass publishes to business names; the base publishes none.
  virtual TPublishedTable PublishedMethods() const { return {}; }

 private:
  IBusinessHandlerInterface* activeHandler_ = nullptr;
  CommandEvent onCommand_;
  NotifyEvent onNotify_;
  NotifyEvent onNotifyOther_;
};

// ---- Reading stored business messages ---------------------------------------------------
// A panel reads the fields of the stored message (field k is line 1 + k). A server may send
// fewer fields than a panel reads, or text where a number belongs: the readers answer
// nothing then, and the number reader logs it under the message's name, so that the panel
// leaves that part as it was.

// Field k of the current lines, null when there is none.
const std::string* BusinessField(const VProtocolData& data, int k);
// Field k of the lines before the last update, null when there is none.
const std::string* BusinessOldField(const VProtocolData& data, int k);
// Field k as a 64-bit number.
std::optional<int64_t> BusinessNumber(const VProtocolData& data, std::string_view name, int k);
