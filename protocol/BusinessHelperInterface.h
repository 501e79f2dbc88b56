#pragma once
// Business messages: each is stored whole under its name (GetProtoDataContain) and then
// announced by name to the business handler, which lets the panels that show match and
// league state read the stored lines.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/DisposerBase.h"

class IBusinessHandlerInterface {
 public:
  // True when the name was handled.
  virtual bool HandleBusiness(std::string_view name) = 0;

 protected:
  ~IBusinessHandlerInterface() = default;
};

// Fills a list with the business names to register.
using TBusinessNamesProc = std::function<void(std::vector<std::string>& names)>;

// Registers every business name twice in the second lock group: the plain name with a
// handler that does nothing and name + ":proxy" with the store-and-announce handler, so
// the dispatcher hands it the message with the name as field 0. Create through
// CreateDisposer.
class TBusinessDisposeDoc : public TDisposerBase {
 public:
  // handler: borrowed, may be none; it must outlive the disposer.
  TBusinessDisposeDoc(IMsgRegister& dispatcher, TBusinessNamesProc names, IBusinessHandlerInterface* handler);

  virtual void GetBusinessNames(std::vector<std::string>& names);

 protected:
  void RegisterHandlers() override;

 private:
  void handleBusiness(const TMsgFields& fields, uint32_t tick);

  TBusinessNamesProc names_;
  IBusinessHandlerInterface* handler_;
};

// A panel class's published parameterless operations, found by name.
class IBusinessPanel {
 public:
  // False when the class publishes no operation of that name; may throw.
  virtual bool CallPublishedMethod(std::string_view method, int32_t& result) = 0;

 protected:
  ~IBusinessPanel() = default;
};

// Calls the panel's operation named by the text between the first "[" and the next "]"
// (the whole name without a "["); its result, or 0 when there is no panel or no such
// operation. An error while calling is written to "cError.log" and gives 0.
int32_t InvokeBusinessMethod(IBusinessPanel* panel, std::string_view name);
