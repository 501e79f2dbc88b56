#pragma once
// The base of every disposer: the object of one server kind that registers a handler for
// each message name it knows with the dispatcher of its link, reads the message's fields
// and hands the values to its document. It owns the registrations, forwards the
// dispatcher's locks and holds the field parsers several disposers share.
//
// Handlers read fields by index: a missing field throws std::out_of_range, a field that is
// not a number where one is read throws EConvertError; the handler stops before it calls
// its document and the dispatcher logs the message.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "net/Dispatcher.h"
#include "foundation/Errors.h"
#include "protocol/ServerRecords.h"

// The field at index, or std::out_of_range "List index out of bounds (index)".
const std::string& FieldAt(const TMsgFields& fields, size_t index);

// Decimal text (leading blanks, an optional sign) to a number; anything else, or a number
// out of range, throws EConvertError "'text' is not a valid integer value".
int32_t TextToInt32(std::string_view text);
int64_t TextToInt64(std::string_view text);

// The conversions of the field at index.
int32_t FieldToInt32(const TMsgFields& fields, size_t index);
int64_t FieldToInt64(const TMsgFields& fields, size_t index);
bool FieldFlagAsNumber(const TMsgFields& fields, size_t index);  // the integer is not 0
bool FieldFlagAsText(const TMsgFields& fields, size_t index);    // the field is "1"

// Integers separated by ";", up to the first empty piece: "3;5" and "3;5;" give [3, 5],
// "" gives [], "3;;5" gives [3].
TDiamondType ParseIntList(std::string_view text);

// The voice region folder of a region code (the client globals' rule). The disposers sit
// below the client globals, so the application installs the rule at start-up; until then
// a code of even length that is a plain name gives the code and "\", any other "00\".
using TRegionFolderRule = std::function<void(std::string_view code, std::string& folder)>;
void SetRegionFolderRule(TRegionFolderRule rule);
// A rule other than the built-in one is installed.
bool RegionFolderRuleInstalled();

// "未知的错误！" (GBK).
std::string UnknownErrorText();

class TDisposerBase : public VObject {
 public:
  // Keeps the dispatcher, which must outlive the disposer; registers nothing yet (see
  // CreateDisposer).
  explicit TDisposerBase(IMsgRegister& dispatcher);
  // Removes the registrations the disposer made and no other: a name another disposer
  // registered since stays with it.
  ~TDisposerBase() override;

  // RegisterHandlers, then RegisterBarriers, of the most derived class.
  void Reregister();

  void Lock() { dispatcher_.Lock(); }
  void Unlock() { dispatcher_.Unlock(); }
  void GenericLock() { dispatcher_.GenericLock(); }
  void GenericUnlock() { dispatcher_.GenericUnlock(); }
  void SecondLock() { dispatcher_.SecondLock(); }
  void SecondUnlock() { dispatcher_.SecondUnlock(); }

  // The fields from first to the last (empty when first is past the last).
  static TStringArray FieldsFrom(const TMsgFields& fields, size_t first);
  // The same joined with CR LF, none after the last.
  static std::string JoinFields(const TMsgFields& fields, size_t first);
  // JoinFields from 0, or UnknownErrorText() when that is empty.
  static std::string JoinFieldsOrError(const TMsgFields& fields);
  // The user record of "[sh_UI]" and "[sh_Player_Info]".
  static TtagUser ParseUser(const TMsgFields& fields);

 protected:
  virtual void RegisterHandlers() {}
  // The five barrier names every disposer of a link adds.
  virtual void RegisterBarriers();

  void Register(std::string_view name, TMsgRoutine handler);
  // Also handled while the generic lock is held (when no barrier is queued).
  void RegisterLockPass(std::string_view name, TMsgRoutine handler);
  // Waits while the second lock is held; passes the generic lock.
  void RegisterSecondLock(std::string_view name, TMsgRoutine handler);
  // No later message overtakes a queued message of this name.
  void AddBarrier(std::string_view name) { dispatcher_.AddBarrier(name); }

  IMsgRegister& Dispatcher() { return dispatcher_; }

 private:
  IMsgRegister& dispatcher_;
  std::set<std::string, std::less<>> registered_;
};

// Every disposer is made here: constructed whole, then registered, so the registration
// runs the most derived class's RegisterHandlers and RegisterBarriers.
template <typename Disposer, typename... Args>
std::unique_ptr<Disposer> CreateDisposer(Args&&... args) {
  auto disposer = std::make_unique<Disposer>(std::forward<Args>(args)...);
  disposer->Reregister();
  return disposer;
}
