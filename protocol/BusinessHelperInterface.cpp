/*
 * Receives business messages, stores their lines and tells a handler which name arrived;
 * separately, it calls a panel's operation by name. RegisterHandlers ties each name to
 * handleBusiness, which stores before it announces, so the handler can already read the new lines.
 */
#include "protocol/BusinessHelperInterface.h"

#include <exception>

#include "net/DebugLog.h"
#include "protocol/ProtoDataContain.h"

namespace {

constexpr std::string_view kProxySuffix = ":proxy";

}  // namespace

TBusinessDisposeDoc::TBusinessDisposeDoc(IMsgRegister& dispatcher, TBusinessNamesProc names,
                                         IBusinessHandlerInterface* handler)
    : TDisposerBase(dispatcher), names_(std::move(names)), handler_(handler) {}

void TBusinessDisposeDoc::GetBusinessNames(std::vector<std::string>& names) {
  // An empty std::function would throw when called; without one no names are registered.
  if (names_) names_(names);
}

void TBusinessDisposeDoc::RegisterHandlers() {
  std::vector<std::string> names;
  GetBusinessNames(names);
  for (const std::string& name : names) {
    if (name.empty()) continue;
    // A proxy takes over a name only when the name itself has a handler too.
    RegisterSecondLock(name, [](const TMsgFields&, uint32_t) {});
    RegisterSecondLock(name + std::string(kProxySuffix),
                       [this](const TMsgFields& fields, uint32_t tick) { handleBusiness(fields, tick); });
  }
}

void TBusinessDisposeDoc::handleBusiness(const TMsgFields& fields, uint32_t tick) {
  const std::string& name = FieldAt(fields, 0);  // the dispatcher puts the name first
  GetProtoDataContain().PutLines(name, fields, tick);
  // The lines are stored by now, so they remain readable even when nobody is told.
  if (handler_ == nullptr) {
    WriteErrorLogList(" No BusinessHandler : ", fields);
    return;
  }
  try {
    if (!handler_->HandleBusiness(name)) WriteErrorLogList(" Business Is ignored: ", fields);
  } catch (const std::exception& e) {
    // Counted as handled: the dispatcher does not see it.
    WriteErrorLogLine(" Business Handle  Exception: ", e.what());
    WriteErrorLogList(" Business Handle  Exception: ", fields);
  }
}

int32_t InvokeBusinessMethod(IBusinessPanel* panel, std::string_view name) {
  if (panel == nullptr) return 0;
  std::string_view method = name;
  // "Panel[Refresh]x" gives "Refresh". Without a closing bracket, "Panel[Refresh" does too,
  // because find returns npos and substr then takes the rest.
  if (size_t open = name.find('['); open != std::string_view::npos) {
    method = name.substr(open + 1);
    method = method.substr(0, method.find(']'));
  }
  try {
    int32_t result = 0;
    // The result counts only when the panel knew the operation, so 0 can also be a genuine result.
    return panel->CallPublishedMethod(method, result) ? result : 0;
  } catch (const std::exception&) {
    WriteErrorLogLine("DisposeHelper:", name);
    return 0;
  }
}
